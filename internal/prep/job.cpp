// Slicing a prepared plate into a .pm7 job: full-resolution passes with
// supports added under islands, per-layer exposures and lifts, print time,
// volume and the preview pictures; and writing the job safely.
#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

#include "core/file.h"
#include "core/parallel.h"
#include "prep/internal.h"
#include "prep/prep.h"
#include "preview/preview.h"
#include "zip/zip.h"

namespace prep {

namespace {

// The most passes and the most rounds of island supports of one slicing.
constexpr int kLastPass = 3;

// The preview pictures of the plate as it is now, drawn on a thread of their
// own while the pass slices; drawn later by the caller when no thread can
// be started.
std::future<std::vector<slice::Image>> drawPreviews(const Prepared& p) {
  try {
    return std::async(std::launch::async, [&p] { return p.Previews(); });
  } catch (const std::system_error&) {
    return {};
  }
}

// Layer images deflated ahead, on threads the island checks and support
// rounds leave idle; the writer then only stores them. A later pass keeps
// those of the layers it took over unchanged.
class packer {
 public:
  // Stops deflating, waiting for the images being deflated; an exception
  // that ended the deflating (out of memory) is rethrown here.
  void stop() {
    if (work_) work_->Stop();
    work_.reset();
  }

  // After a pass sliced: keeps the members of the layers it took over
  // unchanged (same) and drops the others.
  void keep(const std::vector<uint8_t>& same) {
    if (same.size() != packed_.size()) packed_.assign(same.size(), nullptr);
    for (size_t i = 0; i < same.size(); ++i) {
      if (same[i] == 0) packed_[i] = nullptr;
    }
    stable_ = same;
    all_ = false;
  }

  // Starts deflating layers that have no member. In the last pass every
  // one, beside the island check as much as on idle threads (all of them
  // are needed before the file is written); in another pass only those it
  // took over unchanged (the ones a round of island supports most likely
  // leaves alone too) and only on idle threads. The layers must stay as
  // they are until stop.
  void start(const std::vector<slicer::Layer>& layers, bool last) {
    if (all_ && work_) return;  // already deflating every layer of this pass
    stop();                     // before reading what it wrote
    if (layers.size() != packed_.size()) return;
    std::vector<size_t> todo;
    for (size_t i = 0; i < layers.size(); ++i) {
      if (packed_[i] || !(last || stable_[i])) continue;
      // A layer that repeats the one below (the walls of a hollow part) is
      // stored from that layer's member by the writer.
      if (i > 0 && layers[i].Image.size() == layers[i - 1].Image.size() &&
          layers[i].Image == layers[i - 1].Image)
        continue;
      todo.push_back(i);
    }
    all_ = last;
    work_.emplace(
        static_cast<int64_t>(todo.size()),
        [this, &layers, todo](int64_t k) {
          const size_t i = todo[static_cast<size_t>(k)];
          auto c = zip::Compress("", layers[i].Image);
          if (c.ok()) packed_[i] = std::make_shared<const zip::Compressed>(std::move(*c));
        },
        last ? core::BackgroundWork::When::Now : core::BackgroundWork::When::Idle);
  }

  std::shared_ptr<const zip::Compressed> take(size_t i) const {
    return i < packed_.size() ? packed_[i] : nullptr;
  }

 private:
  std::vector<std::shared_ptr<const zip::Compressed>> packed_;  // per layer, or none
  std::vector<uint8_t> stable_;  // per layer: taken over from the pass before
  bool all_ = false;             // every layer of the pass is being deflated
  std::optional<core::BackgroundWork> work_;
};

}  // namespace

core::Result<pm7::Job> Prepared::Slice(std::stop_token stop, core::Progress* progress) {
  if (!(Settings.LayerHeight > 0)) return core::Error("no layer height");
  if (!Printer) return core::Error("no printer");
  CORE_TRY(CheckPrintable(Settings));
  const slicer::Raster raster = Printer->Raster();
  slicer::Options opt;
  opt.Raster = raster;
  opt.LayerHeight = Settings.LayerHeight;
  opt.Clip = clip(raster);

  // The layers of one pass live only until the next pass slices anew, and
  // their images move into the job at the end, so at most one set of layer
  // images is held at any time. A pass takes over the layers of the one
  // before where the supports added in between changed nothing.
  std::optional<slice::File> file;
  std::shared_ptr<std::vector<slicer::Layer>> sliced;
  slicer::Earlier earlier;
  opt.Earlier = &earlier;
  analysis::Earlier checked;  // the island check of the pass before
  std::future<std::vector<slice::Image>> previews;
  packer ahead;  // declared after the layers it reads, so it stops first
  for (int pass = 0;; pass++) {
    step(StepSlice, pass);
    ahead.stop();
    file.reset();
    if (sliced && sliced.use_count() == 1) earlier.Layers = std::move(*sliced);
    sliced.reset();
    auto [ms, unclipped] = meshes();
    opt.Unclipped = unclipped;
    opt.Changing = unclipped;
    // The pictures only read the meshes, which stay as they are until the
    // next round of island supports.
    previews = drawPreviews(*this);
    auto layers = slicer::Slice(stop, std::span<const mesh::Mesh* const>(ms), progress, opt);
    if (!layers.ok()) return layers.error();

    step(StepAnalyse, pass);
    sliced = std::make_shared<std::vector<slicer::Layer>>(std::move(*layers));
    // What the pass took over keeps its deflated image and its check.
    checked.Same = earlier.TakenOver;
    ahead.keep(checked.Same);
    ahead.start(*sliced, pass >= kLastPass || !anySupported(*this));
    auto analysed = analyse(stop, sliced, &checked);
    if (!analysed.ok()) return analysed.error();
    file = std::move(analysed->first);
    Stats = std::move(analysed->second);

    // A round of island supports follows every pass but the last that finds
    // islands; it ends the loop when no object could be supported again
    // (without supports on the plate the points are not even worked out).
    if (Stats->Islands.empty() || pass >= kLastPass) {
      ahead.start(*sliced, true);
      break;
    }
    step(StepFix, pass);
    if (!anySupported(*this)) break;
    if (previews.valid()) previews.wait();  // before the supports change under it
    if (!supportIslands(islandPoints(*file, *Stats))) {
      ahead.start(*sliced, true);
      break;
    }
    if (progress != nullptr) progress->Done.store(0);
  }

  step(StepPackage, 0);
  ahead.stop();
  // The in-memory file shares the layers; once it is gone the images are
  // ours to move.
  file.reset();
  const bool own = sliced.use_count() == 1;
  pm7::Job job;
  job.Printer = Printer->Name;
  job.Software = Software;
  job.Version = Version;
  job.Settings = Settings;
  job.Resin = Resin;
  double volume = 0;
  const double pixel = raster.PxX * raster.PxY;
  job.Layers.reserve(sliced->size());
  for (size_t i = 0; i < sliced->size(); i++) {
    slicer::Layer& sl = (*sliced)[i];
    double area = static_cast<double>(sl.Lit) * pixel;
    double peel = area;
    if (i < Stats->CavityArea.size()) peel += Stats->CavityArea[i];
    LayerParam lp = LayerParams(static_cast<int64_t>(i), Split, peel, Settings);
    pm7::Layer l;
    l.Image = own ? std::move(sl.Image) : sl.Image;
    l.Deflated = ahead.take(i);
    l.Z = static_cast<double>(i) * Settings.LayerHeight;
    l.Thickness = Settings.LayerHeight;
    l.Exposure = lp.Exposure;
    l.LiftHeight = lp.LiftHeightMM;
    l.LiftSpeed = lp.LiftSpeed;
    l.AreaMM2 = area;
    job.Layers.push_back(std::move(l));
    job.PrintTime +=
        LayerSeconds(static_cast<int64_t>(i), lp.Exposure, lp.LiftHeightMM, lp.LiftSpeed, Settings);
    volume += area * Settings.LayerHeight;
  }
  job.VolumeML = volume / 1000;
  job.Previews = previews.valid() ? previews.get() : Previews();
  return job;
}

std::vector<slice::Image> Prepared::Previews() const {
  std::vector<preview::Part> drawn;
  for (const Prepared* part : parts()) {
    drawn.push_back({&part->Placed, {30, 120, 210, 255}});
    if (part->Sup && part->Sup->Mesh)
      drawn.push_back({part->Sup->Mesh.get(), {180, 180, 180, 255}});
  }
  const preview::RGBA back{20, 27, 41, 255};
  // The two views are drawn side by side; each reads the meshes only.
  const mesh::Vec views[2] = {{1, 1, -0.7f}, {0, 1, -0.15f}};
  std::vector<slice::Image> out(2);
  (void)core::ParallelFor(2, 2, {}, [&](int64_t i) {
    out[static_cast<size_t>(i)] = preview::Render(drawn, 168, 126, back, views[i]);
  });
  return out;
}

core::Status WriteFile(const std::filesystem::path& path, const pm7::Job& job) {
  core::AtomicFile f;
  CORE_TRY(f.Open(path, ".part"));
  if (auto s = pm7::Write(zip::FileSink(f), job); !s.ok()) {
    f.Abandon();
    return s;
  }
  return f.Commit();
}

}  // namespace prep
