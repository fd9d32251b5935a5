// The model view's GL side and geometry: the shared program, uploading
// meshes into static buffers, the offscreen target with its depth buffer,
// the render on demand with the optional depth read-back, and the queries
// of the tools (projection, occlusion, rays, triangle picking).
#include "ui/workspace/view/meshview.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "ui/viewer/overlay.h"
#include "ui/viewer/view3d.h"

namespace ui {
namespace {

// Turns meshes into GPU buffers, draws them into an offscreen colour and depth target, and answers
// screen-to-model questions from the camera of that drawing. Setters replace buffers or placement
// and raise dirty; render then makes sure the target fits, aims the camera, draws once and lowers
// the flag. Projection, rays and occlusion read the matrix, clip distances, target size and depth
// that this leaves behind, so aim or render has to come before them. Calls that touch GL need the
// context current. The limit below equals the length of the hole arrays in the fragment shader.
constexpr int kMaxHoles = 48;

// Positions are the sole vertex attribute, because the fragment shader derives its normals. The
// vertex struct has to be three packed floats (12 bytes) and the triangle three 32-bit indices,
// since both arrays are handed to GL as raw memory.
meshPart uploadOne(const mesh::Mesh& m, int mode) {
  meshPart p;
  GLuint a = 0, b[2] = {0, 0};
  glGenVertexArrays(1, &a);
  glGenBuffers(2, b);
  glBindVertexArray(a);
  glBindBuffer(GL_ARRAY_BUFFER, b[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.V.size() * sizeof(mesh::Vec)), m.V.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.T.size() * sizeof(mesh::Triangle)), m.T.data(),
               GL_STATIC_DRAW);
  // The vertex array records the element buffer binding, so it is unbound while that buffer is
  // still bound. Unbinding the element buffer first would leave the array without indices.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  p.vao = a;
  p.vbo = b[0];
  p.ebo = b[1];
  p.count = int32_t(m.T.size() * 3);
  p.mode = mode;
  return p;
}

// Takes the names by reference and zeroes them, so a second call does nothing. GL ignores the name
// 0 on deletion, which lets both buffers go in one call even if just one exists.
void freeOne(unsigned& vao, unsigned& vbo, unsigned& ebo) {
  if (vao) {
    GLuint a = vao;
    glDeleteVertexArrays(1, &a);
  }
  GLuint b[2] = {vbo, ebo};
  if (vbo || ebo) glDeleteBuffers(2, b);
  vao = vbo = ebo = 0;
}

// Sets the mode per part but not uModel, so the caller must first load the matrix for the space
// these parts live in: the object's for paint, identity for supports and others.
void drawParts(const meshRenderer& r, const std::vector<meshPart>& parts) {
  for (const meshPart& p : parts) {
    glUniform1i(r.at("uMode"), p.mode);
    glBindVertexArray(p.vao);
    glDrawElements(GL_TRIANGLES, p.count, GL_UNSIGNED_INT, nullptr);
  }
}

}  // namespace

// --- Renderer ---------------------------------------------------------------

void meshRenderer::init() {
  // Either outcome of the first call ends later ones: a program that linked, or a stored error
  // message.
  if (prog != 0 || !err.empty()) return;
  auto p = linkProgram(kMeshVertexShader, kMeshFragmentShader);
  if (!p.ok()) {
    err = p.error().Message();
    return;
  }
  prog = *p;
  for (const char* name : kMeshUniforms) loc[name] = glGetUniformLocation(prog, name);
  GLuint v = 0;
  // A core profile context refuses to draw without a bound vertex array, even when the shader
  // makes the plate's corners from the vertex index alone.
  glGenVertexArrays(1, &v);
  quad = v;
}

int meshRenderer::at(const char* name) const {
  auto it = loc.find(name);
  // GL silently ignores a uniform write to location -1, so an unknown name has no effect on
  // drawing.
  return it == loc.end() ? -1 : it->second;
}

// --- Parts ------------------------------------------------------------------

std::vector<std::pair<size_t, int>> keptParts(const std::vector<const mesh::Mesh*>& meshes,
                                              const std::vector<int>& modes) {
  std::vector<std::pair<size_t, int>> out;
  for (size_t i = 0; i < meshes.size(); i++) {
    if (!meshes[i] || meshes[i]->T.size() == 0) continue;
    // The original index travels with the mode, so a skipped mesh doesn't shift the pairing. For
    // meshes {null, M} with modes {9, 10} the result is {(1, 10)}. A missing mode counts as 0, the
    // object mode.
    out.push_back({i, i < modes.size() ? modes[i] : 0});
  }
  return out;
}

std::vector<meshPart> uploadParts(const std::vector<const mesh::Mesh*>& meshes,
                                  const std::vector<int>& modes) {
  std::vector<meshPart> out;
  for (const auto& [i, mode] : keptParts(meshes, modes)) out.push_back(uploadOne(*meshes[i], mode));
  return out;
}

// Leaves the entries in the vector with zeroed names but their old counts; callers clear or
// replace the vector before the next draw.
void freeParts(std::vector<meshPart>& parts) {
  for (meshPart& p : parts) freeOne(p.vao, p.vbo, p.ebo);
}

// --- Geometry -----------------------------------------------------------------

rayHitResult rayHit(const mesh::Mesh& m, const glm::vec3& origin, const glm::vec3& dir) {
  // Solves for the barycentric weights u and v and the ray parameter t by cross products. For the
  // triangle (0,0,0), (1,0,0), (0,1,0), origin (0.25, 0.25, 5) and direction (0,0,-1): det = 1, u
  // = 0.25, v = 0.25, t = 5. The parameter counts in lengths of dir, so it is a distance only for
  // a unit direction.
  rayHitResult best;
  const size_t n = m.T.size(), nv = m.V.size();
  for (size_t i = 0; i < n; i++) {
    const mesh::Triangle& tr = m.T[i];
    if (tr[0] >= nv || tr[1] >= nv || tr[2] >= nv) continue;
    const mesh::Vec& A = m.V[tr[0]];
    const mesh::Vec& B = m.V[tr[1]];
    const mesh::Vec& C = m.V[tr[2]];
    const glm::vec3 a(A.X, A.Y, A.Z), b(B.X, B.Y, B.Z), c(C.X, C.Y, C.Z);
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(dir, e2);
    const float det = glm::dot(e1, p);
    // Near zero the ray runs parallel to the triangle or the triangle has no area. The sign of det
    // is not tested, which is why back sides are hit as well.
    if (std::fabs(det) < 1e-12f) continue;
    const glm::vec3 s = origin - a;
    const float u = glm::dot(s, p) / det;
    // Written as a negated range so that a NaN is rejected too.
    if (!(u >= 0 && u <= 1)) continue;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(dir, q) / det;
    if (v < 0 || u + v > 1) continue;
    const float t = glm::dot(e2, q) / det;
    if (t > 0 && t < best.t) best = {int(i), t};
  }
  return best;
}

bool depthVisible(const std::vector<float>& depth, int w, int h, float nearD, float farD,
                  const glm::vec3& camPos, const glm::vec3& target, float x, float y, float slack,
                  const glm::vec3& p) {
  // With no depth, or depth of another size, nothing can be proved hidden, so the point counts as
  // visible.
  if (depth.empty() || w <= 0 || h <= 0 || depth.size() != size_t(w) * size_t(h)) return true;
  if (!(x >= 0 && x < float(w) && y >= 0 && y < float(h))) return true;  // also NaN
  // Screen y runs down while the buffer starts at the bottom row: with h = 240, y = 0 reads row
  // 239.
  const int col = int(x), row = h - int(y) - 1;
  if (col < 0 || col >= w || row < 0 || row >= h) return true;
  const float d = depth[size_t(row) * size_t(w) + size_t(col)];
  // Undoes the perspective depth mapping to get the distance from the camera in world units. d = 0
  // gives nearD and d = 1 gives farD; with 2.5 and 5000, d = 0.99 gives about 238.
  const float z = 2 * nearD * farD / (farD + nearD - (2 * d - 1) * (farD - nearD));
  // The depth buffer measures along the view axis, not along the line to the point, so the point
  // is projected on that axis before the two are compared. The slack keeps a point lying on a
  // surface from being hidden by rounding.
  const float along = glm::dot(glm::normalize(target - camPos), p - camPos);
  return slack + z >= along;
}

// --- View -------------------------------------------------------------------

void meshView::upload(const mesh::Mesh& m) {
  // The GL names are made once and kept; later uploads just replace the contents of the same
  // buffers.
  if (vao == 0) {
    GLuint a = 0, b[2] = {0, 0};
    glGenVertexArrays(1, &a);
    glGenBuffers(2, b);
    vao = a;
    vbo = b[0];
    ebo = b[1];
  }
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.V.size() * sizeof(mesh::Vec)), m.V.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.T.size() * sizeof(mesh::Triangle)), m.T.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  count = int32_t(m.T.size() * 3);
  dirty = true;
}

void meshView::place(const placement& p) {
  // An unchanged placement must not raise dirty, or calling this each frame would redraw each
  // frame.
  if (model == p.model && box == p.box && lift == p.lift) return;
  model = p.model;
  box = p.box;
  lift = p.lift;
  dirty = true;
}

void meshView::setParts(const std::vector<const mesh::Mesh*>& meshes,
                        const std::vector<int>& modes) {
  // This also empties the hole lists, so they have to be filled after setParts, not before.
  clearParts();
  parts = uploadParts(meshes, modes);
  dirty = true;
}

void meshView::setOthers(const std::vector<const mesh::Mesh*>& meshes,
                         const std::vector<int>& modes) {
  freeParts(others);
  others = uploadParts(meshes, modes);
  dirty = true;
}

void meshView::setProblem(const mesh::Mesh* onModel, const mesh::Mesh* inWorld) {
  freeParts(problem);
  // The mode stored with each part tells render which space it is in, even when one of the two is
  // null and gets dropped.
  problem = uploadParts({onModel, inWorld}, {modeMarkerModel, modeMarkerWorld});
  dirty = true;
}

void meshView::setCore(const uint8_t* mask, int nx, int ny, float voxel, float x0, float y0) {
  dirty = true;
  if (!mask || nx <= 0 || ny <= 0) {
    // The texture is kept for the next mask; the flag alone switches it off.
    coreOn = false;
    return;
  }
  if (coreTex == 0) {
    GLuint t = 0;
    glGenTextures(1, &t);
    coreTex = t;
  }
  glBindTexture(GL_TEXTURE_2D, coreTex);
  // Mask rows are packed bytes. Under the default alignment of 4, a row of nx = 5 would be read as
  // 8 bytes and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, nx, ny, 0, GL_RED, GL_UNSIGNED_BYTE, mask);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  coreOn = true;
  coreLo = {x0, y0};
  // World extent of the mask, by which the shader turns a position into texture coordinates: 40 ×
  // 20 cells of 0.5 mm cover 20 × 10 mm.
  coreSize = {float(nx) * voxel, float(ny) * voxel};
}

void meshView::clearParts() {
  holeA.clear();
  holeB.clear();
  holeR.clear();
  if (parts.empty()) return;
  freeParts(parts);
  parts.clear();
  dirty = true;
}

void meshView::release() {
  clearParts();
  freeParts(problem);
  problem.clear();
  freeParts(paint);
  paint.clear();
  freeParts(others);
  others.clear();
  // Zeroes vao, so render draws nothing until upload makes new buffers.
  freeOne(vao, vbo, ebo);
  count = 0;
  if (coreTex) {
    GLuint t = coreTex;
    glDeleteTextures(1, &t);
    coreTex = 0;
  }
  coreOn = false;
  coreKey.clear();
  freeFBO();
}

void meshView::ensureFBO(int w, int h) {
  if (fbo != 0 && fboW == w && fboH == h) return;
  freeFBO();
  GLuint t = 0, rb = 0, fb = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, and without them the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  fbo = fb;
  colorTex = t;
  depthRB = rb;
  fboW = w;
  fboH = h;
  // The new target has no picture yet, so a resize has to force a draw.
  dirty = true;
}

void meshView::freeFBO() {
  if (fbo == 0) return;
  GLuint fb = fbo, t = colorTex, rb = depthRB;
  glDeleteFramebuffers(1, &fb);
  glDeleteTextures(1, &t);
  glDeleteRenderbuffers(1, &rb);
  fbo = colorTex = depthRB = 0;
}

void meshView::aim(int w, int h) {
  camPos = eye();
  // Both clip distances scale with the orbit distance, so their ratio stays 2000 at any zoom. At
  // dist = 250 they are 2.5 and 5000.
  nearD = 0.01f * dist;
  farD = 20.0f * dist;
  viewProj = glm::perspective(0.5235988f, float(w) / float(h), nearD, farD) *
             glm::lookAt(camPos, target, glm::vec3(0, 0, 1));
}

void meshView::render(meshRenderer& r, int w, int h, float plateW, float plateH, float overhangDeg,
                      float liftMM) {
  w = std::max(1, w);
  h = std::max(1, h);
  // Must precede the dirty test, because a changed size raises the flag. The size was clamped to 1
  // above, which also keeps the aspect ratio finite.
  ensureFBO(w, h);
  // Leaving here without a program or a mesh keeps dirty set, so the picture is drawn once both
  // exist.
  if (!dirty || r.prog == 0 || vao == 0) return;
  dirty = false;

  aim(w, h);

  GLint saved[4];
  glGetIntegerv(GL_VIEWPORT, saved);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glClearColor(0.063f, 0.071f, 0.082f, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glUseProgram(r.prog);
  const glm::mat4 ident(1.0f);
  glUniformMatrix4fv(r.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(r.at("uEye"), camPos.x, camPos.y, camPos.z);
  glUniform2f(r.at("uPlate"), plateW, plateH);
  glUniform1f(r.at("uCos"), std::cos(overhangDeg * 3.14159265f / 180));
  glUniform1f(r.at("uLift"), liftMM);
  // A cut of 0 becomes a height no model reaches, and the shader takes values from 1e8 up as no
  // cut.
  const float cutV = cut == 0 ? 1e9f : cut;
  glUniform1f(r.at("uCut"), cutV);
  const bool core = coreOn && coreTex != 0 && cutV < 1e8f;
  if (core) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, coreTex);
    glUniform1i(r.at("uCore"), 0);
    glUniform2f(r.at("uCoreLo"), coreLo.x, coreLo.y);
    glUniform2f(r.at("uCoreSize"), coreSize.x, coreSize.y);
  }
  // Written on both paths, since the program is shared and would otherwise keep the value of the
  // view drawn before.
  glUniform1i(r.at("uCoreOn"), core ? 1 : 0);
  // The shortest list bounds the count, so no array is read past its end; 50 holes are cut to 48.
  const int nh = int(std::min({holeA.size(), holeB.size(), holeR.size(), size_t(kMaxHoles)}));
  glUniform1i(r.at("uHoles"), nh);
  if (nh > 0) {
    glUniform3fv(r.at("uHoleA"), nh, glm::value_ptr(holeA[0]));
    glUniform3fv(r.at("uHoleB"), nh, glm::value_ptr(holeB[0]));
    glUniform1fv(r.at("uHoleR"), nh, holeR.data());
  }

  // Plate, then the object.
  glUniformMatrix4fv(r.at("uModel"), 1, GL_FALSE, glm::value_ptr(ident));
  glUniform1i(r.at("uMode"), modePlate);
  glBindVertexArray(r.quad);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glUniformMatrix4fv(r.at("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  glUniform1i(r.at("uMode"), modeObject);
  glBindVertexArray(vao);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);

  // Paint lies on the object's faces: pulled towards the camera.
  if (!paint.empty()) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Paint is coplanar with the faces below, and GL_LESS would reject it at equal depth. Markers
    // get a larger offset further down, so they win over paint.
    glPolygonOffset(-1, -2);
    drawParts(r, paint);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  for (const meshPart& p : problem) {
    if (p.mode == modeMarkerModel) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-2, -4);
      glUniformMatrix4fv(r.at("uModel"), 1, GL_FALSE, glm::value_ptr(model));
    } else {
      glUniformMatrix4fv(r.at("uModel"), 1, GL_FALSE, glm::value_ptr(ident));
    }
    // Both kinds are drawn with the model marker's mode, as that is the one the shader stripes;
    // the stored mode only picked the matrix.
    glUniform1i(r.at("uMode"), modeMarkerModel);
    glBindVertexArray(p.vao);
    glDrawElements(GL_TRIANGLES, p.count, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  glUniformMatrix4fv(r.at("uModel"), 1, GL_FALSE, glm::value_ptr(ident));
  drawParts(r, parts);
  drawParts(r, others);

  glBindVertexArray(0);
  if (core) glBindTexture(GL_TEXTURE_2D, 0);
  if (wantDepth) {
    // Read while the offscreen target is still bound. The size matches what depthVisible checks
    // against fboW and fboH.
    if (depth.size() != size_t(w) * size_t(h)) depth.resize(size_t(w) * size_t(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  } else {
    depth.clear();
  }
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(saved[0], saved[1], saved[2], saved[3]);
}

screenPoint meshView::project(const glm::vec3& p) const {
  const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
  // At or behind the camera plane the division would mirror the point or blow up, so ok stays
  // false.
  if (!(c.w > 0)) return {};
  return {float(fboW) * (c.x / c.w + 1) * 0.5f, float(fboH) * 0.5f * (1 - c.y / c.w), true};
}

bool meshView::visibleAt(float x, float y, float slack, const glm::vec3& p) const {
  return depthVisible(depth, fboW, fboH, nearD, farD, camPos, target, x, y, slack, p);
}

worldRay meshView::ray(float x, float y) const {
  const glm::mat4 inv = glm::inverse(viewProj);
  const float nx = x / float(std::max(1, fboW)) * 2 - 1;
  const float ny = 1 - y / float(std::max(1, fboH)) * 2;
  // Unprojects the pixel on the near and far planes; the ray therefore starts on the near plane,
  // not at the eye. In a 320 × 240 target, pixel (160, 120) maps to (0, 0).
  glm::vec4 a = inv * glm::vec4(nx, ny, -1, 1);
  glm::vec4 b = inv * glm::vec4(nx, ny, 1, 1);
  a /= a.w;
  b /= b.w;
  worldRay r;
  r.origin = glm::vec3(a);
  const glm::vec3 d = glm::vec3(b) - glm::vec3(a);
  const float l = glm::length(d);
  r.dir = l > 0 ? d / l : glm::vec3(0, 0, -1);
  return r;
}

pickResult meshView::pickAt(const mesh::Mesh& m, const glm::vec3& origin,
                            const glm::vec3& dir) const {
  const glm::mat4 inv = glm::inverse(model);
  const glm::vec3 o = glm::vec3(inv * glm::vec4(origin, 1.0f));
  // w = 0 keeps the translation out of the direction. It is not normalised again, so the hit
  // parameter is the same in model and world space.
  const glm::vec3 d = glm::vec3(inv * glm::vec4(dir, 0.0f));
  const rayHitResult h = rayHit(m, o, d);
  pickResult r;
  r.tri = h.tri;
  if (h.tri >= 0) r.point = o + h.t * d;
  return r;
}

bool meshView::planeAt(float x, float y, float z, glm::vec3& out) const {
  if (fboW <= 0 || fboH <= 0) return false;
  const worldRay r = ray(x, y);
  if (std::fabs(r.dir.z) < 1e-4f) return false;
  const float t = (z - r.origin.z) / r.dir.z;
  // The plane lies behind the ray's start, or t is NaN. On each false return out stays untouched.
  if (!(t > 0)) return false;
  out = r.origin + r.dir * t;
  return true;
}

void meshView::preset(int i) {
  const cameraPreset& p = presetAt(i);
  yaw = p.yaw;
  pitch = p.pitch;
  // Aims at the middle of the world box; the orbit distance is left as it was.
  target = (box[0] + box[1]) * 0.5f;
  dirty = true;
}

}  // namespace ui
