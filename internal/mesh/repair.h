// Mesh repair: turns the triangles of a model file into the closed,
// outward-wound solid that orientation, hollowing, supports and slicing all
// work from. Scanned models often come with open bases and exports with
// flipped normals; without this, each stage would read such a mesh its own
// way (the slicer closes every layer's open contour, while the support and
// orientation stages would see no underside at all).
//
// Glossary:
//   boundary edge  an edge that only one triangle uses
//   loop           a closed chain of boundary edges around a hole
//   cap            the triangles that close a loop, wound like the part
//   part           a set of triangles connected through shared vertices
//   cavity shell   a part wound inside out that lies inside another part
#pragma once

#include "mesh/mesh.h"

namespace mesh {

// What Solid changed.
struct Repair {
  int Loops = 0;         // open boundary loops closed with a cap
  int CapTriangles = 0;  // triangles added to close them
  int OpenEdges = 0;     // boundary edges left open: chains that do not close, loops of sheets
  int Flipped = 0;       // connected parts turned outward

  bool Changed() const { return CapTriangles > 0 || Flipped > 0; }
};

// The mesh as a closed solid wound outward:
//   1. every loop of boundary edges is closed with a cap, triangulated in the
//      loop's best-fitting plane and wound so that the part stays consistent,
//      except on sheets: a part that encloses no volume even with its caps
//      (a lone face, a flat open surface) keeps its loops open;
//   2. every connected part is wound outward by the sign of its enclosed
//      volume, except that the parts inside an outer part keep their winding
//      relative to it (an inward shell inside an outward one is a cavity, and
//      stays one; when the outer part is turned, so are the parts inside it).
// No vertex is added or moved, so the bounds stay the same; caps are appended
// after the existing triangles and turning a part swaps indices in place, so
// triangle indices of m (paint masks) stay valid. A mesh that needs nothing
// is returned as it is, sharing its lists. Runs on `workers` threads (0 for
// all), with the same result on any number.
Mesh Solid(const Mesh& m, Repair* done = nullptr, int workers = 0);

}  // namespace mesh
