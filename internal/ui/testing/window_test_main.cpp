// The main of the window-test binaries. Started without a display, a binary
// starts itself again under a virtual display of its own (tools/with-display,
// when the build found Xvfb), so that ctest runs every window test alone and
// by its name, and none of them skips. Listing the tests needs no display.
#include <gtest/gtest.h>

#include <string_view>

#include "ui/testing/gl_testing.h"

#if defined(QUILLOMER_WITH_DISPLAY) && !defined(_WIN32)
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>
#endif

namespace {

bool listing(int argc, char** argv) {
  for (int i = 1; i < argc; i++)
    if (std::string_view(argv[i]).starts_with("--gtest_list_tests")) return true;
  return false;
}

// Runs this binary again, with its arguments, under a virtual display; it
// returns only when that cannot be done, and the tests then run here.
void runUnderADisplay(int argc, char** argv) {
  if (ui::testgl::haveDisplay() || listing(argc, argv)) return;
#if defined(QUILLOMER_WITH_DISPLAY) && !defined(_WIN32)
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return;
  std::vector<char*> args{const_cast<char*>(QUILLOMER_WITH_DISPLAY),
                          const_cast<char*>(self.c_str())};
  for (int i = 1; i < argc; i++) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(QUILLOMER_WITH_DISPLAY, args.data());
#endif
}

}  // namespace

int main(int argc, char** argv) {
  runUnderADisplay(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
