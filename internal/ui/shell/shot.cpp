#include "ui/shell/shot.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <backends/imgui_impl_opengl3.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/file.h"
#include "slice/png.h"
#include "ui/kit/platform.h"
#include "ui/shell/app.h"
#include "ui/shell/pending.h"

namespace ui {
namespace {

const auto kStart = std::chrono::steady_clock::now();
// Frames drawn with nothing pending before a settled screenshot: enough for
// the GUI's own short fades.
constexpr int kSettledFrames = 10;

}  // namespace

double shotDelaySeconds(std::string_view text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return 8;
  return v;
}

double secondsSinceStart() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

void flipOpaque(std::vector<uint8_t>& rgba, int w, int h) {
  const size_t row = size_t(w) * 4;
  if (rgba.size() < row * size_t(h)) return;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < h / 2; y++) {
    uint8_t* a = rgba.data() + size_t(y) * row;
    uint8_t* b = rgba.data() + size_t(h - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

std::vector<uint8_t> captureFrame(int& w, int& h) {
  ImGuiIO& io = ImGui::GetIO();
  w = int(io.DisplaySize.x * io.DisplayFramebufferScale.x);
  h = int(io.DisplaySize.y * io.DisplayFramebufferScale.y);
  if (w <= 0 || h <= 0) return {};
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (ImDrawData* dd = ImGui::GetDrawData()) ImGui_ImplOpenGL3_RenderDrawData(dd);
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
  flipOpaque(px, w, h);
  return px;
}

bool writePNG(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) return false;
  slice::Image img;
  img.W = w;
  img.H = h;
  img.Pix.assign(rgba.begin(), rgba.begin() + ptrdiff_t(size_t(w) * size_t(h) * 4));
  core::Result<std::string> png = slice::EncodePNG(img);
  return png.ok() && core::WriteFileAtomic(path, *png).ok();
}

void App::AfterRender() {
  if (script.shot.empty()) return;
  const double delay = shotDelaySeconds(script.shotAfter);
  const double now = secondsSinceStart();
  if (now < delay) return;
  if (shotWait.on) {
    const std::vector<std::string> busy = pendingWork(*this);
    shotWait.quiet = busy.empty() ? shotWait.quiet + 1 : 0;
    const bool late = now > delay + shotWait.timeoutS;
    if (shotWait.quiet < kSettledFrames && !late) return;
    if (!busy.empty()) shotWait.stillPending = pendingText(busy);
  }
  const std::string path = script.shot;
  // The shot is taken once, and a program this one starts takes none.
  script.shot.clear();
  clearEnv("QUILLOMER_SHOT");
  int w = 0, h = 0;
  std::vector<uint8_t> px = captureFrame(w, h);
  writePNG(path, px, w, h);  // a shot that cannot be written is skipped
  if (host.Quit) host.Quit();
}

}  // namespace ui
