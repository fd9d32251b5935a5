/*
 * Turns a TestFile into bytes: an 84-byte file header with a 16-slot address table, then the
 * sections, then the layer images. Each section's data comes from its own helper, and
 * BuildTestFile adds the 16-byte section heads and the addresses. Layer records hold offsets of
 * images that come after every section, so the LAYERDEF data is built twice: first for its size,
 * then with the real offset. Field order and widths have to match the decoders in records.cpp.
 */
#include "format/pws/pws_testfile.h"

#include <cassert>

#include "core/bytes.h"
#include "core/file.h"

namespace pws {

namespace {

// Cuts or zero-pads to exactly width bytes; a string that fills the field gets no terminating
// zero.
void putText(std::string& out, const std::string& s, size_t width) {
  std::string field = s.substr(0, width);
  field.resize(width, '\0');
  out += field;
}

std::string machineData(const TestFile& f) {
  std::string d;
  putText(d, f.MachineName, 96);
  putText(d, f.ImageFormat, 16);
  d.append(8, '\0');
  core::PutF32(d, f.DisplayWMM);
  core::PutF32(d, f.DisplayHMM);
  core::PutF32(d, f.MachineZMM);
  return d;
}

// The sides are widened to 64 bits before multiplying, so huge ones cannot wrap. Above 2^24 pixels
// the list is written as given, which lets a test state an enormous preview without allocating it.
std::string previewData(const TestFile& f) {
  std::string d;
  core::PutU32(d, f.PreviewW);
  core::PutU32(d, 42);
  core::PutU32(d, f.PreviewH);
  std::vector<uint16_t> pix = f.PreviewRGB565;
  uint64_t n = uint64_t{f.PreviewW} * f.PreviewH;
  if (n <= (uint64_t{1} << 24)) pix.resize(static_cast<size_t>(n), 0);
  for (uint16_t v : pix) core::PutU16(d, v);
  return d;
}

std::string extraData(const TestFile& f) {
  if (f.ExtraData) return *f.ExtraData;
  if (!f.ExtraBottom && !f.ExtraNormal) return std::string(24, '\0');
  std::string d;
  for (const std::optional<TestLiftStages>& g : {f.ExtraBottom, f.ExtraNormal}) {
    // An unset group needs an explicit count of 0, because the struct's default is 2.
    TestLiftStages st = g.value_or(TestLiftStages{0});
    core::PutU32(d, st.Count);
    for (float v : {st.Height1MM, st.Speed1MMPerS, st.Retract1MMPerS, st.Height2MM, st.Speed2MMPerS,
                    st.Retract2MMPerS}) {
      core::PutF32(d, v);
    }
  }
  return d;
}

// LAYERDEF data, given the file offset where the first layer image starts.
std::string layerDefData(const TestFile& f, uint64_t imagesAt) {
  std::string d;
  core::PutU32(d, f.LayerCount.value_or(static_cast<uint32_t>(f.Layers.size())));
  uint64_t at = imagesAt;
  // The offset advances by the real image size even when Length is overridden, so one bogus record
  // does not shift the next. With images of 10 and 5 bytes starting at 500, the addresses are 500
  // and 510.
  for (const TestLayer& l : f.Layers) {
    core::PutU32(d, l.Address.value_or(static_cast<uint32_t>(at)));
    core::PutU32(d, l.Length.value_or(static_cast<uint32_t>(l.Image.size())));
    core::PutF32(d, l.LiftHeightMM);
    core::PutF32(d, l.LiftSpeedMMPerS.value_or(f.LiftSpeedMMPerS));
    core::PutF32(d, l.ExposureS);
    core::PutF32(d, l.ThicknessMM);
    core::PutU32(d, l.NonZero);
    core::PutU32(d, 0);
    at += l.Image.size();
  }
  return d;
}

std::string section(const std::string& name, const std::string& data) {
  std::string s;
  putText(s, name, 12);
  core::PutU32(s, static_cast<uint32_t>(data.size()));
  return s + data;
}

}  // namespace

// Eighteen four-byte values make the 72 bytes that ReadHeader expects, in the same order.
std::string TestHeaderData(const TestFile& f) {
  std::string d;
  for (float v :
       {f.PixelSizeUM, f.LayerHeightMM, f.ExposureS, f.OffTimeS, f.BottomExposureS, f.BottomLayers,
        f.LiftHeightMM, f.LiftSpeedMMPerS, f.RetractSpeedMMPerS, f.VolumeML}) {
    core::PutF32(d, v);
  }
  core::PutU32(d, f.AntiAliasing);
  core::PutU32(d, f.ResX);
  core::PutU32(d, f.ResY);
  core::PutF32(d, f.WeightG);
  core::PutF32(d, f.Price);
  core::PutU32(d, f.Currency);
  core::PutU32(d, f.PerLayer);
  core::PutU32(d, f.PrintTimeS);
  return d;
}

std::string BuildTestFile(const TestFile& f) {
  // Section sizes do not depend on addresses, so lay them out first with a
  // placeholder LAYERDEF and fill it in once the image offset is known.
  std::vector<std::pair<std::string, std::string>> secs;
  // A name that matches no helper becomes a section with empty data, and a repeated name is
  // written again.
  for (const std::string& name : f.Order) {
    std::string data;
    if (name == "HEADER") data = TestHeaderData(f);
    if (name == "PREVIEW") data = previewData(f);
    if (name == "LAYERDEF") data = layerDefData(f, 0);
    if (name == "EXTRA") data = extraData(f);
    if (name == "MACHINE") data = machineData(f);
    secs.emplace_back(name, data);
  }
  for (const auto& s : f.ExtraSections) secs.push_back(s);
  assert(f.LeadingAddresses.size() + secs.size() <= 16);

  std::vector<uint32_t> table = f.LeadingAddresses;
  uint64_t at = 84;
  for (const auto& [name, data] : secs) {
    table.push_back(static_cast<uint32_t>(at));
    // Each section takes 16 head bytes plus its data: HEADER at 84 with 72 data bytes puts the
    // next section at 172. After the loop, this is the offset of the first image.
    at += 16 + data.size();
  }
  for (auto& [name, data] : secs) {
    if (name == "LAYERDEF") data = layerDefData(f, at);
  }

  std::string out = "ANYCUBIC";
  core::PutU32(out, 0);
  core::PutU32(out, f.Version);
  core::PutU32(out, static_cast<uint32_t>(secs.size()));
  // Unused slots are written as zeros, so the sections start at byte 84 however many there are.
  for (size_t k = 0; k < 16; ++k) core::PutU32(out, k < table.size() ? table[k] : 0);
  for (const auto& [name, data] : secs) out += section(name, data);
  for (const TestLayer& l : f.Layers) out += l.Image;
  return out;
}

core::Status WriteTestFile(const std::filesystem::path& path, const TestFile& f) {
  return core::WriteFileDirect(path, BuildTestFile(f));
}

}  // namespace pws
