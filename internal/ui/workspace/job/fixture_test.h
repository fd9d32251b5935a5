// Helpers of the job tests: the application they prepare models with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/toolprefs.h"

namespace ui::testing {

// The application with the built-in resins and its settings in configDir;
// new models take supports off and 0.1 mm layers from the saved tool
// settings.
inline std::unique_ptr<App> preparingApp(const std::filesystem::path& configDir) {
  std::unique_ptr<App> app = NewApp(Host{nullptr, nullptr, "v0.9.4"});
  app->configDir = configDir;
  app->rooms->loadStores(*app);
  toolPrefs t;
  t.Saved = true;
  t.Supports = false;
  t.LayerH = 0.1;
  auto text = encodeToolPrefs(t);
  EXPECT_TRUE(text.ok());
  if (text.ok()) app->prefs.Tools = *text;
  return app;
}

}  // namespace ui::testing
