// The thumbnail renderer: a tiny software renderer that draws coloured
// meshes in an orthographic view along a direction, fitted into the picture,
// with flat shading from one fixed light and a depth buffer. Used by the
// preparation pipeline for the preview pictures of a sliced job.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "slice/slice.h"

namespace preview {

// An 8-bit red, green, blue, alpha colour.
using RGBA = std::array<uint8_t, 4>;

// One mesh to draw (not owned) in one colour; the alpha is not used.
struct Part {
  const mesh::Mesh* M = nullptr;
  RGBA Color{0, 0, 0, 255};
};

// Draws the parts along dir (from the viewer into the scene, any length) into
// a w x h RGBA picture on the background (its alpha ignored; every pixel's
// alpha is 255). Without vertices the picture is the background only.
slice::Image Render(const std::vector<Part>& parts, int w, int h, RGBA background, mesh::Vec dir);

// Fills one triangle with corners (x[k], y[k]) in picture coordinates and
// depths z[k] (smaller is nearer) into the picture and its depth buffer;
// an edge-on triangle draws nothing, and at equal depth the earlier
// triangle keeps the pixel.
void raster(slice::Image& img, std::vector<float>& depth, int w, int h,
            const std::array<float, 3>& x, const std::array<float, 3>& y,
            const std::array<float, 3>& z, uint8_t r, uint8_t g, uint8_t b);

}  // namespace preview
