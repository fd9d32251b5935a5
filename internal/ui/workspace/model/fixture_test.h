// Helpers of the model document tests: box meshes made in the test, an
// application without a window, documents on its plate, and running the
// background work to completion.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mesh/mesh.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui::testing {

// A closed box w x d x h mm with its low corner at (x0, y0, 0).
inline mesh::Mesh box(float w, float d, float h, float x0 = 0, float y0 = 0) {
  mesh::Mesh m;
  m.Prism({{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + d}, {x0, y0 + d}}, 0, h);
  return m;
}

// Waits for every background task, then runs what they posted, until the
// queue stays empty.
inline void settle(App& app) {
  for (int i = 0; i < 100; i++) {
    app.tasks->wait();
    if (app.queue->run() == 0) return;
  }
}

// A document for a box, appended to the plate (selected when it is the first).
inline meshDocPtr put(App& app, float w, float d, float h, const std::string& path = "box.stl") {
  mesh::Mesh m = box(w, d, h);
  meshDocPtr doc = newMeshDoc(app, path, m, m);
  doc->apply("As loaded", orient::Evaluate(doc->base, doc->opt, {0, 0, -1}));
  workOf(app).plate.push_back(doc);
  if (!workOf(app).mdoc) workOf(app).mdoc = doc;
  return doc;
}

}  // namespace ui::testing
