// Mesh repair: turns the triangles of a model file into the closed,
// outward-wound solid that orientation, hollowing, supports and slicing all
// work from. Scanned models often come with open bases and exports with
// flipped normals; without this, each stage would read such a mesh its own
// way (the slicer closes every layer's open contour, while the support and
// orientation stages would see no underside at all).
//
// Glossary:
//   boundary edge  an edge that only one triangle uses
//   stand-in       the one vertex that boundary ends lying within kWeldMM of
//                  each other count as when holes are found (a seam whose
//                  sides lie a hair apart is no hole)
//   loop           a closed chain of boundary edges around a hole
//   cap            the triangles that close a loop, wound like the part
//   part           a set of triangles connected through shared vertices
//   cavity shell   a part wound inside out that lies inside another part
#pragma once

#include "mesh/mesh.h"

namespace mesh {

// Ends of boundary edges closer than this (mm) are one vertex for finding
// holes: far below a pixel or a layer, far above the rounding of coordinates.
constexpr float kWeldMM = 0.005f;

// What Solid changed.
struct Repair {
  int Loops = 0;         // open boundary loops closed with a cap
  int CapTriangles = 0;  // triangles added to close them
  int OpenEdges = 0;     // boundary edges left open: chains that do not close, loops of sheets
                         // and loops left to the slicer
  int Uncapped = 0;      // loops left to the slicer: not flat, or a cap would lose volume
  int Welded = 0;        // boundary vertices joined to another within kWeldMM to find holes
  int Flipped = 0;       // connected parts turned outward

  bool Changed() const { return CapTriangles > 0 || Flipped > 0; }
};

// The mesh as a closed solid wound outward, as far as that keeps the volume
// that slicing the mesh as it is gives:
//   1. holes are found with the ends of boundary edges that lie within
//      kWeldMM of each other taken as one vertex, so a seam whose sides lie a
//      hair apart is no hole;
//   2. every flat hole is closed with a cap in its own plane (by ear
//      clipping), wound so that the part stays consistent. A hole that is
//      not flat, or whose cap would leave the part less volume than the
//      slicer gives it with the hole open (it closes each layer's open
//      contour with a straight segment), stays open for the slicer; so do
//      the holes of sheets: a part that encloses no volume even with its
//      caps (a lone face, a flat open surface);
//   3. every connected part is wound outward by the sign of its enclosed
//      volume, except that the parts inside an outer part keep their winding
//      relative to it (an inward shell inside an outward one is a cavity, and
//      stays one; when the outer part is turned, so are the parts inside it).
// No vertex is added or moved, so the bounds stay the same; caps are appended
// after the existing triangles (through the vertices standing for welded
// ones) and turning a part swaps indices in place, so triangle indices of m
// (paint masks) stay valid. A mesh that needs nothing is returned as it is,
// sharing its lists. Runs on `workers` threads (0 for all), with the same
// result on any number.
Mesh Solid(const Mesh& m, Repair* done = nullptr, int workers = 0);

}  // namespace mesh
