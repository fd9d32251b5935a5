// The layer viewer: background decoding of one layer with its islands,
// cavity cross-sections and the previous layer, the upload into R8 textures
// (reduced by an integer factor with a maximum filter when the image is
// larger than the GL limit), and the canvas with its overlays and tooltip.
#include "ui/viewer/layerview.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/viewer/document.h"
#include "ui/viewer/issues.h"

namespace ui {
namespace {

// Layers larger than this are refused instead of allocated (1 GiB).
constexpr int64_t kMaxLayerPixels = int64_t(1) << 30;

ImU32 col32(const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); }
ImVec4 withAlpha(ImVec4 c, float a) {
  c.w = a;
  return c;
}

// The limit is compared by division, so no product has to be formed: with h = 32768 the widest
// image accepted is 2^30 / 32768 = 32768 pixels. Zero and negative sizes fail first, which also
// keeps the divisor positive.
core::Status checkSize(const slice::Printer& p) {
  const int64_t w = p.ResX, h = p.ResY;
  if (w <= 0 || h <= 0 || w > kMaxLayerPixels / h)
    return core::Error(core::Sprintf("layer image of %lld x %lld pixels cannot be shown",
                                     (long long)w, (long long)h));
  return core::Ok();
}

}  // namespace

// What a decode task writes; the interface reads it only in upload, after
// the task's done was posted back. Only one decode of a viewer runs at a time.
struct decodeSlot {
  // Swapped with the viewer's front buffer by upload, so afterwards it holds the image that was on
  // screen before.
  std::vector<uint8_t> back;
  int shownNext = -1;
  std::vector<analysis::IslandShape> islandsNext;
  std::vector<analysis::HoleShape> holesNext;
  std::vector<uint8_t> ghostBuf;
  int ghostNext = -1;
  bool ready = false;  // a decode succeeded and was not uploaded yet
};

// The division by 1000 means the pixel pitch is in micrometres: 4000 pixels of 50 give a plate 200
// mm wide. The product is formed in double and narrowed once at the end.
plateMM plateOf(const slice::Printer& p) {
  return {float(double(p.ResX) * p.PixelX / 1000), float(double(p.ResY) * p.PixelY / 1000)};
}

namespace canvasMath {

float basePPM(float W, float H, plateMM plate) {
  // Written as negated comparisons so that a NaN side is refused as well as zero and negative
  // ones. The result 0 means that no scale is known, which focus tests for.
  if (!(plate.w > 0) || !(plate.h > 0)) return 0;
  // On an 820 x 620 canvas a 200 x 100 mm plate gives min(800 / 200, 600 / 100) = 4 pixels per
  // millimetre.
  const float v = std::min((W - 20) / plate.w, (H - 20) / plate.h);
  return std::isfinite(v) && v > 0 ? v : 0;
}

// With pan at zero the plate is centred on the canvas; pan shifts it in screen pixels and does not
// scale with zoom here, so code that changes the zoom must adjust the pan itself.
imageRect rectFor(float cx, float cy, float W, float H, float zoom, float ppm, plateMM plate,
                  ImVec2 pan) {
  imageRect r;
  r.w = zoom * ppm * plate.w;
  r.h = zoom * ppm * plate.h;
  r.x0 = cx + (W - r.w) / 2 + pan.x;
  r.y0 = cy + (H - r.h) / 2 + pan.y;
  return r;
}

void wheel(float& zoom, ImVec2& pan, const imageRect& r, float v, float mx, float my) {
  if (v == 0 || !std::isfinite(v) || !(zoom > 0)) return;
  const float z = std::clamp(zoom * std::pow(1.2f, v), 0.5f, 4000.0f);
  // The factor is taken after clamping, so at either zoom limit it is 1 and further wheel steps
  // leave the pan alone.
  const float k = z / zoom;
  // Example with k = 1.2, left edge 100, width 400 and the mouse at 200: the new left edge is 200
  // - 100 * 1.2 = 80. The pan then grows by -20 + (480 - 400) / 2 = 20, which moves the centre
  // from 300 to 320 and puts the left edge at 80 as wanted.
  const float x0 = mx - (mx - r.x0) * k, y0 = my - (my - r.y0) * k;
  // The pan is the offset of the plate's centre, so the growth of the
  // rectangle about its centre counts too; then the point under the mouse
  // stays where it is.
  pan.x += x0 - r.x0 + (r.w * k - r.w) / 2;
  pan.y += y0 - r.y0 + (r.h * k - r.h) / 2;
  zoom = z;
}

bool pixelAt(const imageRect& r, int resX, int resY, float mx, float my, int& px, int& py) {
  if (!(r.w > 0) || !(r.h > 0)) return false;
  const double fx = double(resX) * (mx - r.x0) / r.w, fy = double(resY) * (my - r.y0) / r.h;
  if (!std::isfinite(fx) || !std::isfinite(fy)) return false;
  const double tx = std::trunc(fx), ty = std::trunc(fy);
  // The range is tested while the values are still doubles, because converting a double that does
  // not fit into an int is undefined. Both outputs stay untouched when the result is false.
  if (tx < 0 || tx >= resX || ty < 0 || ty >= resY) return false;
  px = int(tx);
  py = int(ty);
  return true;
}

ImVec2 screenOf(const imageRect& r, int resX, int resY, double x, double y) {
  // The half moves from a pixel's left or top edge to its centre: with 100 pixels drawn 200 wide
  // from x0 = 10, x = 0 lands at 11. Fractional positions such as centroids work too.
  return ImVec2(float((x + 0.5) / resX * r.w + r.x0), float((y + 0.5) / resY * r.h + r.y0));
}

void runRect(const imageRect& r, int resX, int resY, const analysis::Run& run, float& x0, float& y0,
             float& x1, float& y1) {
  x0 = r.x0 + r.w * float(run.X0) / float(resX);
  // X1 is exclusive, so the width is X1 - X0 pixels. A run of 2 pixels in a 4000 pixel image drawn
  // 1000 wide would be half a pixel wide and is widened to 1.
  x1 = std::max(r.x0 + r.w * float(run.X1) / float(resX), x0 + 1);
  y0 = r.y0 + r.h * float(run.Y) / float(resY);
  y1 = std::max(r.y0 + r.h * float(run.Y + 1) / float(resY), y0 + 1);
}

std::vector<screenRect> runRects(const imageRect& r, int resX, int resY,
                                 const std::vector<analysis::Run>& runs) {
  std::vector<screenRect> out;
  // The quotient is the screen height of one image row. From one pixel up, each run keeps its own
  // rectangle, and the output matches the runs one to one.
  if (r.h / float(resY) >= 1) {
    out.reserve(runs.size());
    for (const analysis::Run& run : runs) {
      screenRect q;
      runRect(r, resX, resY, run, q.x0, q.y0, q.x1, q.y1);
      out.push_back(q);
    }
    return out;
  }
  // Rows thinner than a pixel: gather the spans of each whole screen row.
  std::vector<std::pair<float, float>> spans;
  // NaN differs from every number, so the first run starts a new row; the flush it causes finds no
  // spans and adds nothing.
  float row = NAN;
  auto flush = [&] {
    // The spans of one screen row come from several image rows and so are not ordered by x; the
    // merge below needs them sorted by their left end.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i < spans.size();) {
      float a = spans[i].first, b = spans[i].second;
      // Overlapping and touching spans join: (0, 3), (2, 5), (7, 8) become (0, 5) and (7, 8). The
      // canvas fills with translucent colours, which would look denser wherever two rectangles
      // overlapped.
      for (i++; i < spans.size() && spans[i].first <= b; i++) b = std::max(b, spans[i].second);
      out.push_back({a, row, b, row + 1});
    }
    spans.clear();
  };
  for (const analysis::Run& run : runs) {
    float x0, y0, x1, y1;
    runRect(r, resX, resY, run, x0, y0, x1, y1);
    const float sy = std::floor(y0);
    // This relies on runs arriving in row order. If a screen row came back later it would be
    // flushed twice, and its rectangles could overlap.
    if (sy != row) {
      flush();
      row = sy;
    }
    spans.emplace_back(x0, x1);
  }
  // The last row has no successor to trigger its flush.
  flush();
  return out;
}

void focus(float& zoom, ImVec2& pan, ImVec2 canvasSize, float ppm, const slice::Printer& p,
           double x, double y, double sizeMM) {
  // Before the canvas has been drawn there is no scale to work with, so the view stays as it is.
  if (ppm == 0) return;
  // Targets smaller than 4 mm are framed as if they were 4 mm, which limits how far a tiny one
  // zooms in; fmax also turns a NaN size into 4.
  const double s = std::fmax(sizeMM, 4.0);
  // The target takes a third of the shorter canvas side: 10 mm on a 900 x 600 canvas at 2 pixels
  // per millimetre gives 600 / 3 / (10 * 2) = zoom 10.
  const double z = std::min(canvasSize.x, canvasSize.y) / 3.0 / (s * ppm);
  zoom = float(std::isfinite(z) ? std::clamp(z, 1.0, 4000.0) : 1.0);
  const plateMM pl = plateOf(p);
  // The pan is the distance from the target to the plate's centre in screen pixels, which brings
  // the target to the middle of the canvas. It uses the zoom set just above, so the order matters.
  pan.x = float((pl.w / 2 - x * p.PixelX / 1000) * ppm * zoom);
  pan.y = float((pl.h / 2 - y * p.PixelY / 1000) * ppm * zoom);
}

}  // namespace canvasMath

// The cavity, mark and island may each be null, and a null one simply leaves its section out. The
// pixel part is always present.
std::string canvasTooltip(const slice::Printer& p, int px, int py, int value,
                          const analysis::Cavity* hole, const layerMark* mark,
                          const analysis::Island* island, float minIslandArea) {
  std::string t = core::Sprintf("px %d, %d\n%.2f, %.2f mm\nvalue %d", px, py, px * p.PixelX / 1000,
                                py * p.PixelY / 1000, value);
  if (hole) {
    std::string kind(analysis::String(hole->Kind));
    // The cast is needed because toupper is undefined for negative char values.
    for (char& c : kind) c = char(std::toupper(static_cast<unsigned char>(c)));
    t += core::Sprintf(
        "\n\n%s: %.1f mm\xC2\xB3, layers %lld\xE2\x80\x93%lld\nlargest section %.1f mm\xC2\xB2 at "
        "layer %lld",
        kind.c_str(), hole->VolumeMM3, (long long)hole->FirstLayer, (long long)hole->LastLayer,
        hole->MaxAreaMM2, (long long)hole->MaxLayer);
  }
  if (mark) t += "\n\n" + mark->tip;
  if (island) {
    t += core::Sprintf("\n\nISLAND: %.3f mm\xC2\xB2 (%lld px)\nstarts in mid-air on this layer",
                       island->AreaMM2, (long long)island->Pixels);
    if (island->AreaMM2 < minIslandArea) t += "\n(below the minimum area filter)";
  }
  return t;
}

int textureScale(int resX, int resY, int limit) {
  // A limit that is zero or negative counts as no limit. Otherwise 15000 x 6000 with a limit of
  // 8192 gives 2, since 7500 fits.
  if (limit <= 0) return 1;
  int s = 1;
  while (resX / s > limit || resY / s > limit) s++;
  return s;
}

void downscaleMax(const uint8_t* src, int resX, int resY, int scale, uint8_t* dst, int texW,
                  int texH) {
  (void)resY;
  // Taking the maximum keeps a single lit pixel visible where an average would fade it. At scale 2
  // the texel in column 3 of row 1 covers source columns 6 to 7 and rows 2 to 3.
  for (int i = 0; i < texH; i++) {
    uint8_t* out = dst + size_t(i) * size_t(texW);
    // The output row accumulates the maximum over its source rows, so whatever the reused buffer
    // held must be cleared first.
    std::fill(out, out + texW, uint8_t(0));
    for (int r = 0; r < scale; r++) {
      const uint8_t* row = src + (size_t(i) * size_t(scale) + size_t(r)) * size_t(resX);
      for (int j = 0; j < texW; j++) {
        const uint8_t* b = row + size_t(j) * size_t(scale);
        uint8_t m = out[j];
        for (int c = 0; c < scale; c++) m = std::max(m, b[c]);
        out[j] = m;
      }
    }
  }
}

layerViewer::layerViewer(std::shared_ptr<const slice::File> file,
                         std::shared_ptr<taskGroup> readers, std::shared_ptr<taskGroup> appTasks)
    : f(std::move(file)),
      wg(std::move(readers)),
      appTasks_(std::move(appTasks)),
      slot_(std::make_shared<decodeSlot>()) {}

// The prologue runs on the caller's thread and already touches the slot, so a new decode may start
// only once the previous task has finished. A refused image size is not reported here but reaches
// done through the task, like the other errors.
void layerViewer::decode(int n, std::function<void(core::Status)> done) {
  decodes++;
  core::Status ok = checkSize(f->Printer);
  const size_t size = ok.ok() ? size_t(f->Printer.ResX) * size_t(f->Printer.ResY) : 0;
  // The first upload swaps an empty front buffer in here, so the second decode allocates once
  // more; after that the two buffers alternate.
  if (ok.ok() && slot_->back.size() != size) slot_->back.assign(size, 0);
  auto file = f;
  // The atomics are read once here and the task works on these copies. It captures the file and
  // the slot by shared pointer and never the viewer, so it does not depend on the viewer's
  // lifetime.
  auto st = stats.load();
  const bool withGhost = ghost.load();
  spawn(holdAll({wg, appTasks_}), [file, st, n, withGhost, ok, size, done, slot = slot_] {
    core::Status s = ok;
    // A result that was not uploaded yet is given up here, because its buffers are about to be
    // overwritten.
    slot->ready = false;
    if (s.ok()) s = file->DecodeLayer(n, slot->back);
    if (s.ok()) {
      slot->shownNext = n;
      auto isl = analysis::IslandsAt(*file, n);
      if (isl.ok())
        slot->islandsNext = std::move(*isl);
      else
        s = isl.error();
    }
    if (s.ok()) {
      auto holes = analysis::HolesAt(*file, n, st.get());
      if (holes.ok())
        slot->holesNext = std::move(*holes);
      else
        s = holes.error();
    }
    // Reset before the conditions, so that layer 0, a switched-off ghost or an earlier error
    // leaves no previous layer announced.
    slot->ghostNext = -1;
    if (s.ok() && n > 0 && withGhost) {
      if (slot->ghostBuf.size() != size) slot->ghostBuf.assign(size, 0);
      // A failure on the previous layer fails the whole decode, even though layer n itself was
      // read.
      s = file->DecodeLayer(n - 1, slot->ghostBuf);
      if (s.ok()) slot->ghostNext = n - 1;
    }
    // Set before done is called, so that an upload prompted by it finds the result. After an error
    // the slot may hold partial data, which upload ignores because this stays false.
    slot->ready = s.ok();
    done(s);
  });
}

void layerViewer::upload(bool gl) {
  decodeSlot& s = *slot_;
  // Without a new result the layer on screen stays complete: image, lists and textures are left
  // alone.
  if (!s.ready) return;
  s.ready = false;
  std::swap(front, s.back);
  shown = s.shownNext;
  islands = std::move(s.islandsNext);
  holes = std::move(s.holesNext);
  // A moved-from vector is valid but its content is unspecified, so both lists are emptied
  // explicitly.
  s.islandsNext.clear();
  s.holesNext.clear();
  ghostShown = s.ghostNext;
  if (!gl) return;
  const int resX = f->Printer.ResX, resY = f->Printer.ResY;
  // The reduction factor and texture size are worked out only when the layer texture is created.
  // The ghost texture reuses them, so it has to come after this block.
  if (!tex) {
    if (texLimit <= 0) {
      GLint lim = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &lim);
      texLimit = lim > 0 ? lim : 4096;
    }
    scale = textureScale(resX, resY, texLimit);
    texW = std::max(1, resX / scale);
    texH = std::max(1, resY / scale);
    tex = newTexture();
  }
  send(tex, front);
  // With no previous layer the old ghost texture keeps its pixels; the canvas does not draw it
  // because ghostShown is -1.
  if (ghostShown >= 0) {
    if (!ghostTex) ghostTex = newTexture();
    // The ghost image is sent straight from the slot, not swapped out, so this must happen before
    // the next decode starts.
    send(ghostTex, s.ghostBuf);
  }
}

unsigned layerViewer::newTexture() {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Zoomed out, the mipmaps smooth the many pixels that share a screen pixel; zoomed in, nearest
  // sampling shows the image's pixels as sharp squares.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Every texel white with the pixel as alpha: the tint gives the colour.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  // The null pointer only reserves storage; the pixels arrive through send.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texW, texH, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  return t;
}

// The returned buffer is shared by the layer and the ghost, so its content lasts only until the
// next call.
const std::vector<uint8_t>& layerViewer::downscale(const std::vector<uint8_t>& img) {
  if (small_.size() != size_t(texW) * size_t(texH)) small_.assign(size_t(texW) * size_t(texH), 0);
  downscaleMax(img.data(), f->Printer.ResX, f->Printer.ResY, scale, small_.data(), texW, texH);
  return small_;
}

void layerViewer::send(unsigned t, const std::vector<uint8_t>& img) {
  // An image shorter than the printer's resolution would be read past its end, so the texture
  // keeps what it had.
  if (img.size() < size_t(f->Printer.ResX) * size_t(f->Printer.ResY)) return;
  const std::vector<uint8_t>& data = scale >= 2 ? downscale(img) : img;
  glBindTexture(GL_TEXTURE_2D, t);
  // The rows are packed without padding. With OpenGL's default alignment of 4, a width of 1001
  // would be read as rows of 1004 bytes and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // At scale 1 the rows are the image's own: texW = ResX.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texW, texH, GL_RED, GL_UNSIGNED_BYTE, data.data());
  // The minifying filter samples the smaller levels, which would otherwise still show the previous
  // layer.
  glGenerateMipmap(GL_TEXTURE_2D);
}

// Needs the GL context that owns the textures. The zeroed ids make the next upload with gl set
// create them again.
void layerViewer::release() {
  for (unsigned* t : {&tex, &ghostTex}) {
    if (*t) {
      GLuint id = *t;
      glDeleteTextures(1, &id);
      *t = 0;
    }
  }
}

void layerViewer::wait() { wg->wait(); }

void layerViewer::fit() {
  zoom = 1;
  pan = ImVec2(0, 0);
}

void layerViewer::zoomBy(float k) {
  const float z = std::clamp(zoom * k, 0.5f, 4000.0f);
  if (!std::isfinite(z) || !(zoom > 0)) return;
  // Scaling the pan by the zoom ratio keeps the plate point at the canvas centre in place: from
  // zoom 2 and pan 50, a factor of 1.5 gives zoom 3 and pan 75. The clamped ratio is used, so
  // nothing drifts at the limits.
  pan.x *= z / zoom;
  pan.y *= z / zoom;
  zoom = z;
}

void layerViewer::focus(double x, double y, double sizeMM) {
  canvasMath::focus(zoom, pan, canvasSize, basePPM, f->Printer, x, y, sizeMM);
}

void layerViewer::canvas(const document& doc, bool showIslands, bool showHoles,
                         float minIslandArea) {
  const ImVec2 c = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float W = avail.x, H = avail.y;
  if (W < 10 || H < 10) return;
  ImGui::InvisibleButton("canvas", ImVec2(W, H),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
  // Both queries refer to the last item submitted, so they must directly follow the button.
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  const slice::Printer& P = f->Printer;
  const int resX = P.ResX, resY = P.ResY;
  const plateMM plate = plateOf(P);
  canvasSize = ImVec2(W, H);
  basePPM = canvasMath::basePPM(W, H, plate);
  imageRect r = canvasMath::rectFor(c.x, c.y, W, H, zoom, basePPM, plate, pan);
  ImGuiIO& io = ImGui::GetIO();
  const float mx = io.MousePos.x, my = io.MousePos.y;
  if (hovered && io.MouseWheel != 0) {
    canvasMath::wheel(zoom, pan, r, io.MouseWheel, mx, my);
    // The rectangle is rebuilt so that this frame's drawing and hit tests already use the new
    // zoom.
    r = canvasMath::rectFor(c.x, c.y, W, H, zoom, basePPM, plate, pan);
  }
  if (active && (ImGui::IsMouseDragging(ImGuiMouseButton_Left) ||
                 ImGui::IsMouseDragging(ImGuiMouseButton_Middle))) {
    pan.x += io.MouseDelta.x;
    pan.y += io.MouseDelta.y;
    // Moving the rectangle along with the pan gives the same result as computing it again.
    r.x0 += io.MouseDelta.x;
    r.y0 += io.MouseDelta.y;
  }
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) fit();

  ImDrawList* d = ImGui::GetWindowDrawList();
  d->PushClipRect(c, ImVec2(c.x + W, c.y + H), true);
  const ImVec2 a(r.x0, r.y0), b(r.x0 + r.w, r.y0 + r.h);
  d->AddRectFilled(a, b, col32(colPlateBg));
  // The ghost is drawn only if it is the layer directly below the one shown, for example 11 under
  // 12, and before the layer so that the layer covers it.
  if (ghost.load() && ghostTex && ghostShown >= 0 && shown == ghostShown + 1)
    d->AddImage(ImTextureID(intptr_t(ghostTex)), a, b, ImVec2(0, 0), ImVec2(1, 1),
                col32(colGhostTint));
  if (tex)
    d->AddImage(ImTextureID(intptr_t(tex)), a, b, ImVec2(0, 0), ImVec2(1, 1), col32(colLayerTint));
  d->AddRect(a, b, col32(colPlateEdge));

  int px = 0, py = 0;
  const bool onPixel = hovered && shown >= 0 && canvasMath::pixelAt(r, resX, resY, mx, my, px, py);
  // The document's layer can change before its decode is uploaded. Until both agree, the lists
  // belong to another layer, so the cavity, island and mark overlays are held back.
  const bool current = doc.layer == shown;
  const analysis::Cavity* hoverHole = nullptr;
  if (showHoles && current) {
    for (const analysis::HoleShape& hs : holes) {
      if (!doc.cavs.visible(hs.Cavity)) continue;
      const analysis::Cavity& cav = doc.cavs.all[size_t(hs.Cavity)];
      const ImU32 fill =
          col32(withAlpha(cav.Kind == analysis::CavityKind::ResinTrap ? colTrap : colCup, 0.55f));
      for (const canvasMath::screenRect& q : canvasMath::runRects(r, resX, resY, hs.Runs))
        d->AddRectFilled(ImVec2(q.x0, q.y0), ImVec2(q.x1, q.y1), fill);
      if (onPixel)
        for (const analysis::Run& run : hs.Runs)
          if (run.Y == py && run.X0 <= px && px < run.X1) hoverHole = &cav;
    }
  }
  const analysis::Island* hoverIsland = nullptr;
  if (showIslands && current) {
    for (const analysis::IslandShape& is : islands) {
      // Islands below the minimum area get no fill and a fainter ring, but they can still be
      // hovered.
      const bool big = is.AreaMM2 >= minIslandArea;
      if (big)
        for (const canvasMath::screenRect& q : canvasMath::runRects(r, resX, resY, is.Runs))
          d->AddRectFilled(ImVec2(q.x0, q.y0), ImVec2(q.x1, q.y1), col32(colIslandFill));
      const ImVec2 ctr = canvasMath::screenOf(r, resX, resY, is.CX, is.CY);
      const float bw = float(is.MaxX - is.MinX) / resX * r.w;
      const float bh = float(is.MaxY - is.MinY) / resY * r.h;
      // The ring clears the island's box by 4 pixels and never drops below 8: a box of 40 x 10 on
      // screen gives 20 + 4 = 24.
      const float rad = std::max(8.0f, 0.5f * std::max(bw, bh) + 4);
      d->AddCircle(ctr, rad, col32(big ? colIslandRing : colIslandRingSmall), 0, 1.5f);
      const float dx = mx - ctr.x, dy = my - ctr.y;
      // Where rings overlap the last island wins, which is also the one drawn on top.
      if (hovered && dx * dx + dy * dy <= rad * rad) hoverIsland = &is;
    }
  }
  const layerMark* hoverMark = nullptr;
  if (current) {
    const ImU32 mc = col32(hex(0xF5B45A));
    for (const layerMark& m : marks) {
      if (m.layer != shown) continue;
      const ImVec2 p = canvasMath::screenOf(r, resX, resY, m.x, m.y);
      d->AddCircle(p, 7, mc, 0, 2);
      d->AddLine(ImVec2(p.x - 4, p.y), ImVec2(p.x + 4, p.y), mc);
      d->AddLine(ImVec2(p.x, p.y - 4), ImVec2(p.x, p.y + 4), mc);
      const float dx = mx - p.x, dy = my - p.y;
      // 64 is 8 squared, so the hover area reaches one pixel beyond the ring's radius of 7.
      if (hovered && dx * dx + dy * dy <= 64) hoverMark = &m;
    }
  }
  // The selection: the selected island on its layer, else the selected
  // cavity on the layer of its largest section.
  bool target = false;
  ImVec2 t;
  const issueView& iv = doc.issues;
  const cavityView& cv = doc.cavs;
  // The selection is an index into the filtered list, which may be shorter than the index, so it
  // is checked before use.
  if (iv.selected >= 0 && size_t(iv.selected) < iv.shown.size() &&
      iv.shown[size_t(iv.selected)].Layer == shown) {
    const analysis::Island& is = iv.shown[size_t(iv.selected)];
    t = canvasMath::screenOf(r, resX, resY, is.CX, is.CY);
    target = true;
  } else if (cv.selected >= 0 && size_t(cv.selected) < cv.shown.size()) {
    // The shown list holds indices into all cavities, so the selection goes through two lookups,
    // each with its own range check.
    const int ci = cv.shown[size_t(cv.selected)];
    if (ci >= 0 && size_t(ci) < cv.all.size() && cv.all[size_t(ci)].MaxLayer == shown) {
      t = canvasMath::screenOf(r, resX, resY, cv.all[size_t(ci)].CX, cv.all[size_t(ci)].CY);
      target = true;
    }
  }
  if (target) {
    const ImU32 hair = col32(withAlpha(colFocus, 0.55f));
    d->AddLine(ImVec2(c.x, t.y), ImVec2(t.x - 14, t.y), hair);
    d->AddLine(ImVec2(t.x + 14, t.y), ImVec2(c.x + W, t.y), hair);
    d->AddLine(ImVec2(t.x, c.y), ImVec2(t.x, t.y - 14), hair);
    d->AddLine(ImVec2(t.x, t.y + 14), ImVec2(t.x, c.y + H), hair);
    const float el = std::chrono::duration<float>(std::chrono::steady_clock::now() - flash).count();
    float ring = 12;
    const float span = std::chrono::duration<float>(kFlashTime).count();
    if (el >= 0 && el < span) {
      // Falls from 1 to 0 over the flash time: after 0.5 of 2 seconds it is 0.75, which gives a
      // radius of 60 * 0.75 + 12 = 57 at 75 % opacity.
      const float m = 1 - el / span;
      d->AddCircle(t, 60 * m + 12, col32(withAlpha(colFocus, m)), 0, 3);
      ring = 12 + 4 * pulse(this, 0);
    }
    d->AddCircle(t, ring, col32(colFocus), 0, 2);
  }
  d->PopClipRect();

  if (onPixel && front.size() >= size_t(resX) * size_t(resY)) {
    // Read from the full-size image and not from the texture, so the value is exact even when the
    // texture is reduced.
    const int value = front[size_t(py) * size_t(resX) + size_t(px)];
    const std::string tip =
        canvasTooltip(P, px, py, value, hoverHole, hoverMark, hoverIsland, minIslandArea);
    // The text goes through a %s format because it includes a mark's own text, where a percent
    // sign would otherwise be taken as a conversion.
    ImGui::SetTooltip("%s", tip.c_str());
  }
}

}  // namespace ui
