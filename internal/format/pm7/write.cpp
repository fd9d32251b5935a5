// Writing a job as a .pm7 archive: previews, three small JSON members, the
// filled-in machine profile, the scene summary and the layer images, which
// are deflated on all workers while the archive is written in layer order.
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/bytes.h"
#include "core/parallel.h"
#include "core/text.h"
#include "format/pm7/internal.h"
#include "format/pm7/json.h"
#include "slice/png.h"

namespace pm7 {

namespace {

// The double of the nearest single-precision value; out-of-range values
// become infinities rather than undefined conversions.
double single(double v) {
  if (std::isnan(v)) return v;
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<double>(static_cast<float>(v));
}

float f32(double v) { return static_cast<float>(single(v)); }

// A JSON object of already formatted values, keys in the given order.
std::string objectJSON(const std::vector<std::pair<std::string, std::string>>& fields, int depth) {
  std::string pad(static_cast<size_t>(depth + 1) * 4, ' ');
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += pad + json::Quoted(fields[i].first) + ": " + fields[i].second;
  }
  out += "\n" + std::string(static_cast<size_t>(depth) * 4, ' ') + "}";
  return out;
}

core::Result<std::string> num(double v, std::string_view member) {
  auto t = json::NumberText(v);
  if (!t.ok()) return t.error().Prefixed(member);
  return t;
}

core::Result<std::string> printInfoJSON(const Job& job) {
  const Resin& r = job.Resin;
  double cost = CostPerKG(r) * (r.Density * job.VolumeML / 1000);
  auto c = num(cost, "print_info.json");
  if (!c.ok()) return c.error();
  auto v = num(job.VolumeML, "print_info.json");
  if (!v.ok()) return v.error();
  return objectJSON({{"cost", *c},
                     {"currency", json::Quoted(r.Currency)},
                     {"print_time", std::to_string(core::RoundToInt64(job.PrintTime))},
                     {"volume", *v}},
                    0);
}

std::string softwareInfoJSON(const Job& job) {
  return objectJSON({{"mark", json::Quoted(job.Software)},
                     {"opengl", json::Quoted("3.3-CoreProfile")},
                     {"os", json::Quoted("windows-64")},
                     {"version", json::Quoted(job.Version)}},
                    0);
}

std::string layerName(size_t i) { return core::Sprintf("layer_images/layer_%zu.pw0Img", i); }

// Each layer's first twin: the earliest layer with the same image bytes (a
// hollow wall repeats for hundreds of layers), or the layer itself.
std::vector<size_t> firstTwins(const std::vector<Layer>& layers, int workers) {
  const size_t n = layers.size();
  std::vector<size_t> hashes(n);
  (void)core::ParallelFor(static_cast<int64_t>(n), workers, {}, [&](int64_t i) {
    hashes[size_t(i)] = std::hash<std::string_view>{}(layers[size_t(i)].Image);
  });
  std::vector<size_t> first(n);
  std::unordered_map<size_t, std::vector<size_t>> seen;
  for (size_t i = 0; i < n; ++i) {
    std::vector<size_t>& same = seen[hashes[i]];
    first[i] = i;
    for (size_t j : same) {
      if (layers[j].Image == layers[i].Image) {
        first[i] = j;
        break;
      }
    }
    if (first[i] == i) same.push_back(i);
  }
  return first;
}

// The layer members of an archive: compressed on `workers` threads from the
// moment this is made, each into its own slot, while the archive's other
// members are written; store then writes finished slots strictly in layer
// order. A layer whose image repeats an earlier one is not compressed
// again: the earlier member's bytes (the same, as deflating is
// deterministic) are stored under its name; one deflated ahead
// (Layer::Deflated) is stored as it is. Members are stored under the
// layer's name whatever name they were made with.
class layerMembers {
 public:
  layerMembers(const std::vector<Layer>& layers, int workers)
      : layers_(layers), slots_(layers.size()), done_(layers.size(), 0) {
    compressor_ = std::jthread([this, workers] {
      try {
        compress(workers);
      } catch (...) {
        failed(std::current_exception());
      }
    });
  }
  ~layerMembers() {
    if (!compressor_.joinable()) return;  // store has finished
    stop_.request_stop();
    compressor_.join();
  }
  layerMembers(const layerMembers&) = delete;
  layerMembers& operator=(const layerMembers&) = delete;

  // Stores every layer; an exception that ended the compression (out of
  // memory on one of its threads) is rethrown here, on the caller's thread.
  core::Status store(zip::Writer& zw) {
    core::Status stored;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [&] { return ready_ || finished_; });
      if (!ready_) return joined(stored);
    }
    for (size_t i = 0; i < layers_.size() && stored.ok(); ++i) {
      const size_t f = first_[i];
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return done_[f] != 0 || finished_; });
        if (done_[f] == 0) break;  // compression failed before reaching f
      }
      stored = zw.AddAs(layerName(i), *slots_[f]);
      if (lastUse_[f] == i) slots_[f].reset();
    }
    if (!stored.ok()) stop_.request_stop();
    return joined(stored);
  }

 private:
  core::Status joined(const core::Status& stored) {
    compressor_.join();
    if (thrown_) std::rethrow_exception(thrown_);
    if (!stored.ok()) return stored;
    return compressed_;
  }

  void failed(std::exception_ptr e) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      thrown_ = std::move(e);
      finished_ = true;
    }
    cv_.notify_all();
  }

  void compress(int workers) {
    const size_t n = layers_.size();
    first_ = firstTwins(layers_, workers);
    lastUse_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) lastUse_[first_[i]] = i;
    {
      std::lock_guard<std::mutex> lock(mu_);
      ready_ = true;
    }
    cv_.notify_all();
    core::Status s = core::ParallelFor(
        static_cast<int64_t>(n), workers, stop_.get_token(), [&](int64_t i) -> core::Status {
          if (first_[size_t(i)] != size_t(i)) return core::Ok();
          const Layer& l = layers_[size_t(i)];
          if (const auto& d = l.Deflated;
              d && d->Size == l.Image.size() && d->CRC == zip::CRC32(l.Image)) {
            slots_[size_t(i)] = d;
          } else {
            auto c = zip::Compress(layerName(size_t(i)), l.Image);
            if (!c.ok()) return c.error();
            slots_[size_t(i)] = std::make_shared<const zip::Compressed>(std::move(*c));
          }
          {
            std::lock_guard<std::mutex> lock(mu_);
            done_[size_t(i)] = 1;
          }
          cv_.notify_all();
          return core::Ok();
        });
    {
      std::lock_guard<std::mutex> lock(mu_);
      compressed_ = s;
      finished_ = true;
    }
    cv_.notify_all();
  }

  const std::vector<Layer>& layers_;
  std::vector<size_t> first_, lastUse_;  // written before ready_ is set
  std::vector<std::shared_ptr<const zip::Compressed>> slots_;
  std::vector<uint8_t> done_;  // guarded by mu_
  bool ready_ = false;         // guarded by mu_
  bool finished_ = false;      // guarded by mu_
  core::Status compressed_;    // guarded by mu_
  std::exception_ptr thrown_;  // guarded by mu_; read once joined
  std::mutex mu_;
  std::condition_variable cv_;
  std::stop_source stop_;
  std::jthread compressor_;  // last: started once the rest is made, joined first
};

}  // namespace

core::Result<std::string> layersJSON(const std::vector<Layer>& layers) {
  std::string out = "{\n    \"count\": " + std::to_string(layers.size()) + ",\n    \"paras\": [";
  if (layers.empty()) return out + "]\n}";
  for (size_t i = 0; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    std::vector<std::pair<std::string, std::string>> f = {{"layer_index", std::to_string(i)}};
    const std::pair<const char*, double> values[] = {{"exposure_time", l.Exposure},
                                                     {"layer_minheight", l.Z},
                                                     {"layer_thickness", l.Thickness},
                                                     {"zup_height", l.LiftHeight},
                                                     {"zup_speed", l.LiftSpeed}};
    for (const auto& [key, v] : values) {
      auto t = json::NumberText(single(v));
      if (!t.ok()) {
        return t.error().Prefixed(core::Sprintf("layers_controller.conf: layer %zu: %s", i, key));
      }
      f.emplace_back(key, std::move(*t));
    }
    out += i == 0 ? "\n        " : ",\n        ";
    out += objectJSON(f, 2);
  }
  return out + "\n    ]\n}";
}

// scene.slice, little-endian: a 396-byte header ("ANYCUBIC-PWSZ" in 16 bytes,
// "chitubox-ex" in 64, u32 3, u32 1, 8 zero bytes, f32 1.0, u32 n, 284 zero
// bytes, "<---", u32 n), then 64 bytes per layer (f32 top height, f32 area,
// 16 zero bytes, i32 1, f32 area, 32 zero bytes), then "--->".
std::string sceneSlice(const std::vector<Layer>& layers) {
  const auto n = static_cast<uint32_t>(layers.size());
  std::string out;
  out.reserve(396 + 64 * layers.size() + 4);
  auto fixed = [&](std::string_view text, size_t width) {
    out += text;
    out.append(width - text.size(), '\0');
  };
  fixed("ANYCUBIC-PWSZ", 16);
  fixed("chitubox-ex", 64);
  core::PutU32(out, 3);
  core::PutU32(out, 1);
  out.append(8, '\0');
  core::PutF32(out, 1.0f);
  core::PutU32(out, n);
  out.append(284, '\0');
  out += "<---";
  core::PutU32(out, n);
  for (const Layer& l : layers) {
    core::PutF32(out, f32(l.Z + l.Thickness));
    core::PutF32(out, f32(l.AreaMM2));
    out.append(16, '\0');
    core::PutU32(out, 1);
    core::PutF32(out, f32(l.AreaMM2));
    out.append(32, '\0');
  }
  out += "--->";
  return out;
}

size_t MaxLayers(size_t previews) {
  constexpr size_t kOtherMembers = 5;
  size_t fixed = kOtherMembers + previews;
  return fixed >= zip::kMaxMembers ? 0 : zip::kMaxMembers - fixed;
}

core::Status Write(const zip::Sink& sink, const Job& job, int workers) {
  std::string profile;
  if (job.Profile) {
    profile = *job.Profile;
  } else if (auto t = Template(job.Printer)) {
    profile = std::move(*t);
  } else {
    return core::Error("pm7: no machine profile for " + core::Quote(job.Printer));
  }
  if (job.Layers.empty()) return core::Error("pm7: no layers");
  if (job.Layers.size() > MaxLayers(job.Previews.size())) {
    return core::Error(core::Sprintf("pm7: %zu layers are more than a .pm7 file can hold (%zu)",
                                     job.Layers.size(), MaxLayers(job.Previews.size())));
  }
  layerMembers layers(job.Layers, workers);  // compressed while the rest is written
  auto filled = profileWithSettings(profile, job);
  if (!filled.ok()) return filled.error().Prefixed("pm7: machine profile");

  // The other members in archive order, each made and deflated on a worker
  // of its own (the layer table of a tall print is hundreds of kilobytes).
  using maker = std::function<core::Result<std::string>()>;
  std::vector<std::pair<std::string, maker>> members;
  for (size_t i = 0; i < job.Previews.size(); ++i) {
    members.emplace_back(core::Sprintf("preview_images/preview_%zu.png", i),
                         [&job, i] { return slice::EncodePNG(job.Previews[i]); });
  }
  members.emplace_back("software_info.conf",
                       [&job]() -> core::Result<std::string> { return softwareInfoJSON(job); });
  members.emplace_back("layers_controller.conf", [&job]() -> core::Result<std::string> {
    auto t = layersJSON(job.Layers);
    if (!t.ok()) return t.error().Prefixed("pm7");
    return t;
  });
  members.emplace_back("print_info.json", [&job]() -> core::Result<std::string> {
    auto t = printInfoJSON(job);
    if (!t.ok()) return t.error().Prefixed("pm7");
    return t;
  });
  members.emplace_back("anycubic_photon_resins.pwsp",
                       [&filled]() -> core::Result<std::string> { return *filled; });
  members.emplace_back("scene.slice",
                       [&job]() -> core::Result<std::string> { return sceneSlice(job.Layers); });
  std::vector<core::Result<zip::Compressed>> made(members.size(), core::Error("not made"));
  (void)core::ParallelFor(static_cast<int64_t>(members.size()), workers, {}, [&](int64_t i) {
    auto& [name, make] = members[static_cast<size_t>(i)];
    auto bytes = make();
    made[static_cast<size_t>(i)] = bytes.ok() ? zip::Compress(name, *bytes) : bytes.error();
  });
  zip::Writer zw(sink);
  for (auto& m : made) {
    if (!m.ok()) return m.error();
    CORE_TRY(zw.Add(*m));
  }
  CORE_TRY(layers.store(zw));
  return zw.Finish();
}

}  // namespace pm7
