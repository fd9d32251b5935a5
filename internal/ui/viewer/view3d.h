// The voxel 3D view of a sliced file: the coarse occupancy grid of the layer
// analysis uploaded as a single-channel 3D texture and ray-marched into an
// offscreen framebuffer, whose colour image the voxel canvas draws and whose
// second attachment (the hit distance per pixel) is read back so that the
// canvas can fade markers hidden by the solid. One view per document; one
// renderer (the shader program) per application. linkProgram compiles and
// links every shader program of the interface. Interface thread only.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "analysis/analysis.h"
#include "core/result.h"
#include "slice/slice.h"
#include "ui/viewer/orbit.h"

namespace ui {

// Compiles a vertex and a fragment shader (GLSL 3.30 core) and links them,
// binding the fragment outputs outColor to colour number 0 and outDepth to
// 1. Errors read "shader: <log>" or "link: <log>".
core::Result<unsigned> linkProgram(const std::string& vertexSrc, const std::string& fragmentSrc);

// The ray-marching program shared by every voxel view.
struct renderer3D {
  unsigned prog = 0;               // 0 until built
  unsigned vao = 0;                // empty vertex array for the attribute-less draw
  std::map<std::string, int> loc;  // uniform locations by name
  std::string err;                 // the build error; the view is then unavailable
  // Builds the program once; a failure is kept and never retried.
  void init();
};

// The shader sources of the voxel view.
extern const char* const kVoxelVertexShader;
extern const char* const kVoxelFragmentShader;

// Where a grid lies in the world (mm, Z up, plate from (0, 0)).
struct gridBox {
  glm::vec3 org{0, 0, 0};   // the grid's minimum corner
  glm::vec3 size{0, 0, 0};  // its extent
};
gridBox gridPlacement(const slice::Printer& p, const analysis::Volume& v);

// The camera matrices of one render of w × h pixels.
glm::mat4 viewProjection(const orbit& cam, int w, int h);

// A world point in an image of w × h pixels (origin top-left) with its
// distance from the camera; ok is false behind the camera.
struct imagePoint {
  bool ok = false;
  float x = 0, y = 0, dist = 0;
};
imagePoint projectInto(const glm::mat4& viewProj, const glm::vec3& camPos, int w, int h,
                       const glm::vec3& p);

// The hit distance of one pixel of the read-back image, x and y from the
// top-left; whether a point at distance d is visible there (within
// 3 × tolerance of the surface). Outside the image counts as hidden.
bool visibleAt(const std::vector<float>& depth, int w, int h, float x, float y, float d,
               float tolerance);

struct view3D : orbit {
  std::shared_ptr<const slice::File> f;
  std::shared_ptr<const analysis::Volume> vol;  // none until the analysis delivers it
  unsigned tex = 0;                             // the grid's 3D texture
  unsigned fbo = 0, colorTex = 0, depthTex = 0;
  int fboW = 0, fboH = 0;
  std::vector<float> depth;  // hit distances of the last render, bottom row first
  bool dirty = true;
  glm::mat4 viewProj{1.0f};
  glm::vec3 camPos{0, 0, 0};
  glm::vec3 org{0, 0, 0}, size{0, 0, 0};
  bool cut = false;    // the "Cut at layer" toggle
  bool cutOn = false;  // the cut was in force at the last check
  float cutZ = 0;      // mm, the top of the current layer
  bool markers = true;
  glm::vec2 lastSize{0, 0};

  // Keeps the grid; with cells, places it and resets the camera. The
  // texture is sent at the next render (on the interface thread with GL).
  void setVolume(analysis::Volume v);
  void resetCamera();
  void preset(float yaw, float pitch);
  void ensureFBO(int w, int h);
  void freeFBO();
  void release();
  // Renders when dirty (and the texture and program exist), then reads the
  // hit distances back. Makes the offscreen target w × h on every call.
  void render(renderer3D& r, int w, int h);
  imagePoint project(const glm::vec3& p) const;

 private:
  bool pendingUpload_ = false;
  void upload();
};

}  // namespace ui
