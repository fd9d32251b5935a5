// The model view's geometry without a GL context: placement, projection and
// rays, the depth test, part pairing and triangle picking.
#include "ui/workspace/view/meshview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "mesh/models.h"

namespace ui {
namespace {

mesh::Mesh cube(float size) {
  mesh::Mesh m;
  m.Prism({{0, 0}, {size, 0}, {size, size}, {0, size}}, 0, size);
  return m;
}

// A view of w × h pixels whose camera matrices are set as a render sets them.
meshView viewAt(float yaw, float pitch, float dist, glm::vec3 target, int w, int h) {
  meshView v;
  v.yaw = yaw;
  v.pitch = pitch;
  v.dist = dist;
  v.target = target;
  v.fboW = w;
  v.fboH = h;
  v.aim(w, h);
  return v;
}

TEST(MeshView, APlacementStandsTheRotatedModelOnItsFootprintCentre) {
  const mesh::Mesh m = cube(10);
  const mesh::Rot R = mesh::AxisAngle({0, 0, 1}, 0.5).Mul(mesh::AxisAngle({1, 0, 0}, 0.3));
  const float scale = 2;
  const mesh::Box b = m.RotatedBounds(R, scale);
  meshView v;
  v.place(placeModel(scale, 100, 60, 5, R, b.Lo, b.Hi));
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (size_t i = 0; i < m.V.size(); i++) {
    const glm::vec3 p = glm::vec3(v.model * glm::vec4(m.V[i].X, m.V[i].Y, m.V[i].Z, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  EXPECT_NEAR((lo.x + hi.x) / 2, 100, 1e-3);
  EXPECT_NEAR((lo.y + hi.y) / 2, 60, 1e-3);
  EXPECT_NEAR(lo.z, 5, 1e-3);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(v.box[0][k], lo[k], 1e-3) << k;
    EXPECT_NEAR(v.box[1][k], hi[k], 1e-3) << k;
  }
  EXPECT_FLOAT_EQ(v.lift, 5);
  EXPECT_TRUE(v.dirty);
}

TEST(MeshView, RayThroughAProjectedPointPassesThroughIt) {
  const meshView v = viewAt(-0.9f, 0.45f, 300, {110, 60, 10}, 640, 400);
  for (const glm::vec3 p : {glm::vec3(110, 60, 10), glm::vec3(30, 100, 0), glm::vec3(200, 5, 40)}) {
    const screenPoint s = v.project(p);
    ASSERT_TRUE(s.ok);
    const worldRay r = v.ray(s.x, s.y);
    EXPECT_NEAR(glm::length(r.dir), 1, 1e-5);
    const glm::vec3 q = r.origin + r.dir * glm::dot(p - r.origin, r.dir);
    EXPECT_LT(glm::length(q - p), 0.05f) << p.x;
  }
  // The target lands in the image centre; a point in the camera plane does
  // not project.
  const screenPoint c = v.project({110, 60, 10});
  EXPECT_NEAR(c.x, 320, 1e-2);
  EXPECT_NEAR(c.y, 200, 1e-2);
  const glm::vec3 fwd = glm::normalize(v.target - v.camPos);
  const glm::vec3 side = glm::normalize(glm::cross(fwd, glm::vec3(0, 0, 1)));
  EXPECT_FALSE(v.project(v.camPos + side * 5.0f).ok);
}

TEST(MeshView, PlaneHitNeedsARayThatMeetsThePlaneAhead) {
  const meshView v = viewAt(-0.9f, 0.45f, 300, {110, 60, 0}, 640, 400);
  glm::vec3 p;
  ASSERT_TRUE(v.planeAt(320, 200, 0, p));
  EXPECT_LT(glm::length(p - glm::vec3(110, 60, 0)), 1e-2f);
  // The plane above the camera lies behind the rays pointing down.
  EXPECT_FALSE(v.planeAt(320, 200, 1000, p));
  meshView empty;
  EXPECT_FALSE(empty.planeAt(0, 0, 0, p));
  // Looking along the plate: the centre ray is horizontal.
  const meshView flat = viewAt(0, 0, 300, {0, 0, 0}, 640, 400);
  EXPECT_FALSE(flat.planeAt(320, 200, -5, p));
}

TEST(MeshView, DepthTestAnswersVisibleWithoutUsableDepth) {
  const glm::vec3 cam(0, 0, 100), target(0, 0, 0);
  const float n = 1, f = 2000;
  // A stored depth of a surface 50 mm in front of the camera.
  const float z = 50;
  const float d = ((f + n - 2 * n * f / z) / (f - n) + 1) / 2;
  const std::vector<float> depth(4 * 3, d);
  struct Case {
    const char* name;
    std::vector<float> depth;
    int w, h;
    float x, y, slack;
    glm::vec3 p;
    bool visible;
  };
  const Case cases[] = {
      {"no read-back", {}, 4, 3, 1, 1, 0, {0, 0, 0}, true},
      {"size mismatch", std::vector<float>(5, d), 4, 3, 1, 1, 0, {0, 0, 0}, true},
      {"outside the image", depth, 4, 3, 7, 1, 0, {0, 0, 0}, true},
      {"NaN pixel", depth, 4, 3, NAN, 1, 0, {0, 0, 0}, true},
      {"behind the surface", depth, 4, 3, 1, 1, 1, {0, 0, 40}, false},
      {"on the surface", depth, 4, 3, 1, 1, 1, {0, 0, 50.5f}, true},
      {"within the slack", depth, 4, 3, 1, 1, 1.5f, {0, 0, 48.8f}, true},
      {"in front", depth, 4, 3, 1, 1, 0, {0, 0, 80}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(depthVisible(c.depth, c.w, c.h, n, f, cam, target, c.x, c.y, c.slack, c.p), c.visible)
        << c.name;
}

TEST(MeshView, PartListsKeepTheirModesPairedWhenMeshesAreSkipped) {
  const mesh::Mesh a = cube(1), b = cube(2);
  const mesh::Mesh empty;
  const auto kept = keptParts({&a, nullptr, &empty, &b}, {2, 8, 4, 9});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], (std::pair<size_t, int>{0, 2}));
  EXPECT_EQ(kept[1], (std::pair<size_t, int>{3, 9}));
}

TEST(MeshView, RayHitTakesTheNearestTriangleAndTheLowerIndexOnATie) {
  mesh::Mesh m;
  // Two identical triangles at z = 5, one at z = 2, one degenerate.
  m.V = {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}, {-1, -1, 2}, {1, -1, 2}, {0, 1, 2}, {0, 0, 3}};
  m.T = {{6, 6, 6}, {0, 1, 2}, {2, 1, 0}, {3, 4, 5}};
  const glm::vec3 down(0, 0, -1);
  rayHitResult h = rayHit(m, {0, 0, 10}, down);
  EXPECT_EQ(h.tri, 1);
  EXPECT_FLOAT_EQ(h.t, 5);
  // From below, the z = 2 triangle is first, hit on its back side.
  h = rayHit(m, {0, 0, -10}, {0, 0, 1});
  EXPECT_EQ(h.tri, 3);
  EXPECT_FLOAT_EQ(h.t, 12);
  // A miss, and a ray starting past every triangle.
  EXPECT_EQ(rayHit(m, {5, 5, 10}, down).tri, -1);
  EXPECT_TRUE(std::isinf(rayHit(m, {0, 0, 1}, down).t));
}

TEST(MeshView, PickingWorksInModelSpaceThroughThePlacement) {
  const mesh::Mesh m = cube(10);
  const mesh::Rot R = mesh::AxisAngle({0, 0, 1}, 0.7);
  const mesh::Box b = m.RotatedBounds(R, 3);
  meshView v;
  v.place(placeModel(3, 50, 40, 2, R, b.Lo, b.Hi));
  const pickResult p = v.pickAt(m, {50, 40, 500}, {0, 0, -1});
  ASSERT_GE(p.tri, 0);
  // The top face of the model, z = 10 in model space, at 2 + 30 mm.
  EXPECT_NEAR(p.point.z, 10, 1e-3);
  const glm::vec3 w = glm::vec3(v.model * glm::vec4(p.point, 1));
  EXPECT_NEAR(w.z, 32, 1e-3);
  EXPECT_EQ(v.pickAt(m, {0, 0, 500}, {0, 0, -1}).tri, -1);
}

}  // namespace
}  // namespace ui
