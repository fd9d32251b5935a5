// The voxel view's GL side: the shader program, the 3D texture of the grid,
// the offscreen target with its two colour attachments, the render on demand
// with the read-back of the hit distances, and the projection of world points
// into the image.
#include "ui/viewer/view3d.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

namespace ui {
namespace {

// The info log of a shader or program, without its trailing NULs.
template <class GetIv, class GetLog>
std::string infoLog(unsigned obj, GetIv getIv, GetLog getLog) {
  GLint n = 0;
  getIv(obj, GL_INFO_LOG_LENGTH, &n);
  // One byte more than reported keeps the buffer non-empty when the length is 0; the NULs left
  // over are stripped below, so an absent log comes back as an empty string.
  std::string log(size_t(std::max(0, n)) + 1, '\0');
  GLsizei got = 0;
  getLog(obj, GLsizei(log.size()), &got, log.data());
  while (!log.empty() && log.back() == '\0') log.pop_back();
  return log;
}

core::Result<unsigned> compile(GLenum kind, const std::string& src) {
  GLuint sh = glCreateShader(kind);
  const GLchar* text = src.c_str();  // NUL-terminated
  glShaderSource(sh, 1, &text, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::string log = infoLog(
        sh, [](GLuint o, GLenum p, GLint* v) { glGetShaderiv(o, p, v); },
        [](GLuint o, GLsizei n, GLsizei* l, GLchar* s) { glGetShaderInfoLog(o, n, l, s); });
    // The log belongs to the shader object, so it has to be read before this delete.
    glDeleteShader(sh);
    return core::Error("shader: " + log);
  }
  return unsigned(sh);
}

// init() looks these names up and render() sets them by the same spelling. A name the linked
// program does not use gets location -1, which glUniform* ignores without an error.
constexpr const char* kUniforms[] = {"uVol",  "uInvViewProj", "uOrg",   "uSize",
                                     "uCell", "uCutZ",        "uPlate", "uColor"};

// The interface's highlight cyan (0.4, 0.85, 1.0) scaled by (0.85, 0.85, 0.9).
constexpr float kSolidColor[3] = {0.34f, 0.7225f, 0.9f};

}  // namespace

// The caller owns the returned program. Each failure path deletes the objects made so far, so an
// error leaves nothing behind in GL.
core::Result<unsigned> linkProgram(const std::string& vertexSrc, const std::string& fragmentSrc) {
  auto vs = compile(GL_VERTEX_SHADER, vertexSrc);
  if (!vs.ok()) return vs.error();
  auto fs = compile(GL_FRAGMENT_SHADER, fragmentSrc);
  if (!fs.ok()) {
    glDeleteShader(*vs);
    return fs.error();
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, *vs);
  glAttachShader(p, *fs);
  // Output locations take effect only at the next link, so both are bound before glLinkProgram.
  // The numbers match the order of the attachments that render() passes to glDrawBuffers.
  glBindFragDataLocation(p, 0, "outColor");
  glBindFragDataLocation(p, 1, "outDepth");
  glLinkProgram(p);
  // Shaders still attached are only marked for deletion and go when the program does, so this
  // serves both the linked and the failed case.
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::string log = infoLog(
        p, [](GLuint o, GLenum q, GLint* v) { glGetProgramiv(o, q, v); },
        [](GLuint o, GLsizei n, GLsizei* l, GLchar* s) { glGetProgramInfoLog(o, n, l, s); });
    glDeleteProgram(p);
    return core::Error("link: " + log);
  }
  return unsigned(p);
}

void renderer3D::init() {
  // Either outcome is final: a built program or a stored error makes later calls return at once,
  // so this can be called every frame.
  if (prog != 0 || !err.empty()) return;
  auto p = linkProgram(kVoxelVertexShader, kVoxelFragmentShader);
  if (!p.ok()) {
    err = p.error().Message();
    return;
  }
  prog = *p;
  GLuint v = 0;
  glGenVertexArrays(1, &v);
  vao = v;
  for (const char* name : kUniforms) loc[name] = glGetUniformLocation(prog, name);
}

// Pixel sizes are in µm, hence the division by 1000. Image rows count downwards while world Y goes
// up, so the lower edge comes from the grid's last row: with ResY 100, Y0 30, 8 cells of 5 rows
// and 100 µm pixels, (100 - 30 - 40) * 100 / 1000 = 3 mm.
gridBox gridPlacement(const slice::Printer& p, const analysis::Volume& v) {
  gridBox b;
  b.org = glm::vec3(float(double(v.X0) * p.PixelX / 1000),
                    float(double(p.ResY - v.Y0 - int64_t(v.NY) * v.CellY) * p.PixelY / 1000), 0);
  b.size = glm::vec3(float(v.SizeMM[0]), float(v.SizeMM[1]), float(v.SizeMM[2]));
  return b;
}

glm::mat4 viewProjection(const orbit& cam, int w, int h) {
  const float aspect = float(w) / float(std::max(1, h));
  // The vertical field of view is 30 degrees. Both clip planes scale with the distance, so zooming
  // keeps their ratio: at 100 mm they lie at 1 and 2000 mm. The distance must be above 0.
  const glm::mat4 proj = glm::perspective(0.5235988f, aspect, 0.01f * cam.dist, 20.0f * cam.dist);
  // With Z as the up vector the line of sight must not be exactly vertical, or lookAt has no
  // sideways axis to build from.
  const glm::mat4 view = glm::lookAt(cam.eye(), cam.target, glm::vec3(0, 0, 1));
  return proj * view;
}

imagePoint projectInto(const glm::mat4& viewProj, const glm::vec3& camPos, int w, int h,
                       const glm::vec3& p) {
  const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
  // Written as a negation so that a NaN is refused along with points at or behind the camera,
  // whose division by w would fail or mirror them.
  if (!(c.w > 0)) return {};
  imagePoint r;
  r.ok = true;
  r.x = (c.x / c.w + 1) * 0.5f * float(w);
  // Clip space has Y up and the image has Y down, hence 1 - y: a point at +1 lands on row 0, one
  // at -1 on h. Points beyond the edges still come back with ok set.
  r.y = (1 - c.y / c.w) * 0.5f * float(h);
  r.dist = glm::length(p - camPos);
  return r;
}

bool visibleAt(const std::vector<float>& depth, int w, int h, float x, float y, float d,
               float tolerance) {
  // A NaN or far-off position is outside the image (and never converted).
  if (!(std::fabs(x) < 1e9f && std::fabs(y) < 1e9f)) return false;
  // The read-back starts at the bottom row: with h = 48, y = 24 reads row 23.
  const int col = int(x), row = h - int(y) - 1;
  if (col < 0 || col >= w || row < 0 || row >= h) return false;
  const size_t i = size_t(row) * size_t(w) + size_t(col);
  if (i >= depth.size()) return false;
  // A pixel whose ray missed holds 1e30, so everything in front of the background passes.
  return d <= depth[i] + 3 * tolerance;
}

void view3D::setVolume(analysis::Volume v) {
  vol = std::make_shared<const analysis::Volume>(std::move(v));
  if (vol->NX == 0) return;
  if (f) {
    // The placement needs the printer, so f has to be set before the volume, and the camera reset
    // below relies on the box found here.
    const gridBox b = gridPlacement(f->Printer, *vol);
    org = b.org;
    size = b.size;
  }
  pendingUpload_ = true;
  resetCamera();
}

void view3D::upload() {
  // Cleared before the checks, so a refused grid is not tried again on every frame.
  pendingUpload_ = false;
  if (!vol || vol->NX == 0) return;
  const size_t cells = size_t(vol->NX) * size_t(vol->NY) * size_t(vol->NZ);
  if (vol->Data.size() < cells) return;  // a malformed grid is never sent
  if (tex == 0) {
    GLuint t = 0;
    glGenTextures(1, &t);
    tex = t;
  }
  glBindTexture(GL_TEXTURE_3D, tex);
  // Linear filtering gives the shader a smooth field between cells. It also replaces the default
  // minifying filter, which needs mipmaps that are not made here.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Samples outside the grid read the default border, 0, so the shader's gradient and shading
  // lookups see empty space past the edges.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_BORDER);
  // Rows are NX bytes with no padding; under the default alignment of 4, a row of 5 cells would be
  // read as 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_R8, vol->NX, vol->NY, vol->NZ, 0, GL_RED, GL_UNSIGNED_BYTE,
               vol->Data.data());
  glBindTexture(GL_TEXTURE_3D, 0);
  dirty = true;
}

void view3D::resetCamera() {
  target = org + size * 0.5f;
  yaw = -0.9f;
  pitch = 0.45f;
  // The 20 mm floor keeps small parts at a distance: a 4 mm cube has a diagonal of 6.9 mm, and 1.8
  // times that is only 12.5.
  dist = std::max(1.8f * glm::length(size), 20.0f);
  dirty = true;
}

// Changes the angles and recentres, but keeps the current zoom distance.
void view3D::preset(float y, float p) {
  target = org + size * 0.5f;
  yaw = y;
  pitch = p;
  dirty = true;
}

void view3D::ensureFBO(int w, int h) {
  if (fbo != 0 && fboW == w && fboH == h) return;
  freeFBO();
  fboW = w;
  fboH = h;
  auto tex2D = [&](GLint internal, GLenum format, GLenum type) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, nullptr);
    return unsigned(t);
  };
  colorTex = tex2D(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
  // A float format, since distances in mm and the 1e30 of a miss do not fit a normalized one.
  depthTex = tex2D(GL_R32F, GL_RED, GL_FLOAT);
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  fbo = fb;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, depthTex, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Zeros make nearly every point count as hidden until a render fills in real distances.
  depth.assign(size_t(std::max(0, w)) * size_t(std::max(0, h)), 0.0f);
  dirty = true;
}

void view3D::freeFBO() {
  if (fbo == 0) return;
  GLuint fb = fbo, t[2] = {colorTex, depthTex};
  glDeleteFramebuffers(1, &fb);
  glDeleteTextures(2, t);
  fbo = colorTex = depthTex = 0;
}

// Needs the GL context current. The texture is not sent again until another setVolume().
void view3D::release() {
  if (tex != 0) {
    GLuint t = tex;
    glDeleteTextures(1, &t);
    tex = 0;
  }
  freeFBO();
}

void view3D::render(renderer3D& r, int w, int h) {
  // Both calls can set dirty, so they come before the test. When something is still missing, dirty
  // stays set and the image is drawn once it is there.
  if (pendingUpload_) upload();
  ensureFBO(w, h);
  if (!dirty || tex == 0 || r.prog == 0 || !f) return;
  dirty = false;

  const glm::vec3 eyePos = eye();
  // Kept with camPos so that project() agrees with the image last drawn, even if the orbit has
  // moved since.
  viewProj = viewProjection(*this, w, h);
  camPos = eyePos;
  const glm::mat4 inv = glm::inverse(viewProj);

  GLint saved[4], savedFB = 0;
  glGetIntegerv(GL_VIEWPORT, saved);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFB);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  const GLenum bufs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, bufs);
  glViewport(0, 0, w, h);
  // Blending, depth test and scissor stay off afterwards; only the viewport and framebuffer
  // binding are put back.
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);

  glUseProgram(r.prog);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_3D, tex);
  const analysis::Volume& v = *vol;
  const slice::Printer& pr = f->Printer;
  glUniform1i(r.loc["uVol"], 0);
  glUniformMatrix4fv(r.loc["uInvViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3f(r.loc["uOrg"], org.x, org.y, org.z);
  glUniform3f(r.loc["uSize"], size.x, size.y, size.z);
  glUniform3f(r.loc["uCell"], float(v.CellMM[0]), float(v.CellMM[1]), float(v.CellMM[2]));
  // Without a cut the plane is put at 1e9 mm, far above the grid.
  glUniform1f(r.loc["uCutZ"], cutOn ? cutZ : 1e9f);
  glUniform2f(r.loc["uPlate"], float(double(pr.ResX) * pr.PixelX / 1000),
              float(double(pr.ResY) * pr.PixelY / 1000));
  glUniform3f(r.loc["uColor"], kSolidColor[0], kSolidColor[1], kSolidColor[2]);

  // A core profile context refuses to draw without a bound vertex array, even an empty one.
  glBindVertexArray(r.vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);

  glReadBuffer(GL_COLOR_ATTACHMENT1);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  depth.resize(size_t(w) * size_t(h));
  // Waits for the GPU to finish the draw, which is one reason to render only when dirty.
  glReadPixels(0, 0, w, h, GL_RED, GL_FLOAT, depth.data());
  glReadBuffer(GL_COLOR_ATTACHMENT0);

  glUseProgram(0);
  glBindTexture(GL_TEXTURE_3D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFB));
  glViewport(saved[0], saved[1], saved[2], saved[3]);
}

imagePoint view3D::project(const glm::vec3& p) const {
  return projectInto(viewProj, camPos, fboW, fboH, p);
}

}  // namespace ui
