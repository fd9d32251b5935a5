#include "ui/workspace/job/previewmarks.h"

#include <gtest/gtest.h>

#include <memory>

#include "slice/slice.h"
#include "ui/rooms.h"
#include "ui/viewer/document.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/platepreview.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

TEST(PlatePreview, ModelHeightsFindThePreviewLayerThatReachesThem) {
  auto app = NewApp({});
  meshDoc md;
  EXPECT_EQ(previewLayerAt(*app, md, 1), -1);  // no preview
  workOf(*app).preview = std::make_shared<previewState>();
  workOf(*app).preview->d = std::make_shared<document>();
  auto f = std::make_shared<slice::File>();
  for (int i = 0; i < 10; i++)
    f->Layers.push_back(slice::Layer{.Index = i, .Z = 0.05 * i, .Thickness = 0.05});
  workOf(*app).preview->d->file = f;
  md.placed.lift = 2;
  workOf(*app).preview->bottom = 0.5f;
  // Heights in the preview's frame: z − lift + bottom.
  struct Case {
    float z;
    int want;
  } cases[] = {{1.59f, 1}, {1.58f, 1}, {1.99f, 9}, {2.02f, -1}, {0.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(previewLayerAt(*app, md, c.z), c.want) << c.z;
  EXPECT_STREQ(dropShortText(2), "too close to the base for a support");
  EXPECT_STREQ(dropShortText(7), "");
}

}  // namespace
}  // namespace ui
