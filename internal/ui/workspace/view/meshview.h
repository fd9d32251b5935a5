// The model view of the preparation workspace: every plate object owns a
// meshView, an offscreen OpenGL rendering of the plate, the object, its
// paint, supports, hole bores, the other plate objects and markers, seen
// through the object's orbit camera; the same view answers the tools'
// geometric questions (projection, occlusion, rays, triangle picking). One
// meshRenderer (the shader program) serves all views. The model canvas, the
// 3D pane of the Prepare workspace, is canvas.h. Interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "mesh/mesh.h"
#include "ui/viewer/orbit.h"
#include "ui/workspace/model/placement.h"

namespace ui {

struct App;
struct meshDoc;

// The shader program shared by every model view.
struct meshRenderer {
  unsigned prog = 0;               // 0 until init succeeded
  std::map<std::string, int> loc;  // uniform locations by name
  std::string err;                 // the link error; the view is then unavailable
  unsigned quad = 0;               // empty vertex array for the plate
  // Links the program once; a failure is kept and never retried.
  void init();
  int at(const char* name) const;  // a uniform location, −1 when unknown
};

// The shader sources of the model view.
extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
// The names of the 16 uniforms the renderer looks up.
extern const std::array<const char*, 16> kMeshUniforms;

// What a part is drawn as (the shader's uMode).
enum meshMode : int {
  modeObject = 0,
  modePlate = 1,
  modeSupport = 2,
  modeOther = 4,
  modePaint1 = 5,
  modePaint2 = 6,
  modePaint3 = 7,
  modeBore = 8,
  modeMarkerModel = 9,
  modeMarkerWorld = 10,
};

// One uploaded mesh.
struct meshPart {
  unsigned vao = 0, vbo = 0, ebo = 0;
  int32_t count = 0;  // indices, 3 × triangles
  int32_t mode = 0;
};

// Uploads each present mesh with triangles, paired with modes[i]; absent or
// empty meshes are skipped together with their mode.
std::vector<meshPart> uploadParts(const std::vector<const mesh::Mesh*>& meshes,
                                  const std::vector<int>& modes);
void freeParts(std::vector<meshPart>& parts);

// The entries of a mesh list that uploadParts keeps, as (mesh index, mode).
std::vector<std::pair<size_t, int>> keptParts(const std::vector<const mesh::Mesh*>& meshes,
                                              const std::vector<int>& modes);

// The nearest triangle a ray hits (both sides count; ties keep the lower
// index) and its ray parameter; −1 and +∞ when none.
struct rayHitResult {
  int tri = -1;
  float t = std::numeric_limits<float>::infinity();
};
rayHitResult rayHit(const mesh::Mesh& m, const glm::vec3& origin, const glm::vec3& dir);

struct worldRay {
  glm::vec3 origin{0, 0, 0};
  glm::vec3 dir{0, 0, -1};  // unit
};

struct pickResult {
  int tri = -1;              // −1: nothing hit
  glm::vec3 point{0, 0, 0};  // model space
};

struct screenPoint {
  float x = 0, y = 0;
  bool ok = false;  // in front of the camera
};

struct meshView : orbit {
  unsigned vao = 0, vbo = 0, ebo = 0;
  int32_t count = 0;
  unsigned fbo = 0, colorTex = 0, depthRB = 0;
  int fboW = 0, fboH = 0;
  bool dirty = true;
  glm::mat4 model{1.0f};
  std::vector<meshPart> parts;  // prepared supports and hole bores (world)
  std::vector<meshPart> others;
  std::string othersKey;
  std::vector<meshPart> paint;  // model space
  std::string paintKey;
  std::vector<meshPart> problem;
  std::string problemKey;
  glm::mat4 viewProj{1.0f};
  glm::vec3 camPos{0, 0, 0};
  float lift = 0;                            // mm
  worldBox box{glm::vec3(0), glm::vec3(0)};  // world box
  float cut = 0;                             // mm, 0 = no cut
  std::vector<glm::vec3> holeA, holeB;
  std::vector<float> holeR;
  unsigned coreTex = 0;
  bool coreOn = false;
  glm::vec2 coreLo{0, 0}, coreSize{0, 0};
  std::string coreKey;
  std::vector<float> depth;  // read-back depth, bottom row first
  bool wantDepth = false;
  float nearD = 0, farD = 0;  // clip distances of the last render
  glm::vec2 shownAt{0, 0};    // screen position where the canvas last drew the image

  void upload(const mesh::Mesh& m);
  // Draws the model where the placement puts it (marked dirty when it moved).
  void place(const placement& p);
  void setParts(const std::vector<const mesh::Mesh*>& meshes, const std::vector<int>& modes);
  void setOthers(const std::vector<const mesh::Mesh*>& meshes, const std::vector<int>& modes);
  // The markers on the model (mode 9) and in the world (mode 10); either may
  // be null.
  void setProblem(const mesh::Mesh* onModel, const mesh::Mesh* inWorld);
  // The hollow-core mask at the cut height; null turns it off.
  void setCore(const uint8_t* mask, int nx, int ny, float voxel, float x0, float y0);
  void clearParts();
  void release();
  void ensureFBO(int w, int h);
  void freeFBO();
  void render(meshRenderer& r, int w, int h, float plateW, float plateH, float overhangDeg,
              float liftMM);
  // Sets the camera (position, clip distances, view-projection) for a frame
  // of w × h pixels from the orbit; render does it before it draws.
  void aim(int w, int h);

  screenPoint project(const glm::vec3& p) const;
  bool visibleAt(float x, float y, float slack, const glm::vec3& p) const;
  worldRay ray(float x, float y) const;
  pickResult pickAt(const mesh::Mesh& m, const glm::vec3& origin, const glm::vec3& dir) const;
  // Where the ray through pixel (x, y) meets the plane at height z.
  bool planeAt(float x, float y, float z, glm::vec3& out) const;
  // Applies camera preset i of the shared table, aimed at the object.
  void preset(int i);
};

// Whether the depth read-back at pixel (x, y) leaves point p visible, for a
// camera at camPos looking at target with the given clip distances.
bool depthVisible(const std::vector<float>& depth, int w, int h, float nearD, float farD,
                  const glm::vec3& camPos, const glm::vec3& target, float x, float y, float slack,
                  const glm::vec3& p);

}  // namespace ui
