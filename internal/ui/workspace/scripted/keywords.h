// The scripted-start keywords of the preparation workspace, which the shell
// hands on through its services (shell/start.h).
#pragma once

#include <string>

namespace ui {

struct App;

// The scripted-start keywords that act on the selected model (or, for
// "erase", on the brush); false for any other word.
bool modelKeyword(App& app, const std::string& w);
// Every keyword of the workspace: the tools, "holenums", "island",
// "midlayer", "erase" and those of modelKeyword (skipped without a model);
// false for any other word.
bool workspaceKeyword(App& app, const std::string& w);

}  // namespace ui
