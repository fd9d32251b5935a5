/*
 * Runs jobs through Write and Open, and hand-built archives through Open, to pin both directions
 * of the format. Written archives are also read back with the ZIP reader to check member names,
 * order and bytes, and some tests call the member generators directly. Jobs come from
 * testdata::MakeJob and are changed in one or a few fields; archives that Write would not make
 * come from the small JSON builders further down. The files share one temporary folder, where a
 * later test case may overwrite an earlier file of the same name. Error texts are compared in
 * full, so rewording a message means changing it here as well.
 */
#include "format/pm7/pm7.h"
#include "core/testdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

#include "core/bytes.h"
#include "core/file.h"
#include "core/parallel.h"
#include "format/pm7/internal.h"
#include "format/pm7/json.h"
#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "slice/png.h"

namespace pm7 {
namespace {

// A folder of this test process, removed when the process ends, so that
// concurrent runs never share files.
std::filesystem::path tempPath(const std::string& name) {
  // The folder is made on first use and its static object lives until the process ends, so files
  // written by one test are still there for the next one.
  static core::TestDir t("pm7_test");
  return t / name;
}

// A 96 x 60 plate keeps the layers small enough to decode and compare pixel by pixel in every run.
const testdata::Plate kPlate{96, 60, 5, 7};

std::string written(const Job& job, int workers) {
  std::string out;
  auto s = Write(zip::StringSink(out), job, workers);
  // A failure is recorded but does not stop the caller, which then gets whatever reached the
  // string before the error.
  EXPECT_TRUE(s.ok()) << s.error().Message();
  return out;
}

// Layer values go through single precision in the file, so a job's 0.05 comes back as
// 0.05000000074505806. Comparing through this helper allows exact equality instead of a tolerance.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

TEST(Pm7, WrittenFileReopensWithEveryFieldAndLayer) {
  Job job = testdata::MakeJob(kPlate, 12);
  auto path = tempPath("roundtrip.pm7");
  ASSERT_TRUE(testdata::Save(path, job).ok());
  // Saving must leave no temporary file beside the finished archive.
  EXPECT_TRUE(core::TemporariesIn(path.parent_path()).empty());
  auto f = Open(path);
  ASSERT_TRUE(f.ok()) << f.error().Message();

  EXPECT_EQ(f->Path, path.string());
  EXPECT_EQ(f->Format, "Anycubic PM7 (zip/PW0)");
  EXPECT_EQ(f->Printer.Name, "Anycubic Photon Mono M7");
  EXPECT_EQ(f->Printer.ResX, 96);
  EXPECT_EQ(f->Printer.ResY, 60);
  // Exact comparison works here because the pitch is read from the profile's full number text,
  // with no rounding on the way.
  EXPECT_EQ(f->Printer.PixelX, 16.800029754638672);
  EXPECT_EQ(f->Printer.PixelY, 24.703126907348633);
  EXPECT_EQ(f->Printer.BuildZ, 230.0);
  EXPECT_EQ(f->Resin.Name, "user_resin");
  EXPECT_EQ(f->Resin.Density, 1.1);
  EXPECT_EQ(f->Resin.Price, 25);
  EXPECT_EQ(f->Resin.BottleML, 1000);
  EXPECT_EQ(f->Resin.Currency, "€");
  EXPECT_EQ(f->Summary.Software, "Quillomer v0.9.4");
  EXPECT_EQ(f->Summary.PrintTime, std::chrono::seconds(114));
  EXPECT_EQ(f->Summary.VolumeML, 12.25);
  // The expected value is the price per kilogram, 25 / 1.1, times the print's weight, 1.1 x 12.25
  // / 1000 = 0.013475 kg. That gives 0.30625, with a tolerance for the rounding of the divisions.
  EXPECT_NEAR(f->Summary.Cost, 25.0 / 1.1 * (1.1 * 12.25 / 1000), 1e-12);
  EXPECT_EQ(f->Summary.Currency, "€");
  EXPECT_EQ(f->Lift2.Height, 0);
  EXPECT_EQ(f->Lift2.Speed, 0);

  ASSERT_EQ(f->LayerCount(), 12);
  for (size_t i = 0; i < job.Layers.size(); ++i) {
    const auto& got = f->Layers[i];
    const auto& want = job.Layers[i];
    EXPECT_EQ(got.Index, static_cast<int64_t>(i));
    // The whole table is compared in order, so layer i of the job has to come back at position i
    // with the same index.
    EXPECT_EQ(got.Z, single(want.Z));
    EXPECT_EQ(got.Thickness, single(want.Thickness));
    EXPECT_EQ(got.ExposureTime, single(want.Exposure));
    EXPECT_EQ(got.LiftHeight, single(want.LiftHeight));
    EXPECT_EQ(got.LiftSpeed, single(want.LiftSpeed));
  }
  auto st = f->Settings();
  EXPECT_EQ(st.BottomLayers, 3);
  EXPECT_EQ(st.BottomExposure, 25);
  EXPECT_EQ(st.Exposure, 2.5);

  ASSERT_EQ(f->Previews.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(f->Previews[k].W, 168);
    EXPECT_EQ(f->Previews[k].Pix, job.Previews[k].Pix);
  }

  // Every layer decodes to its source image, read from all cores at once.
  std::vector<int> same(job.Layers.size(), 0);
  auto s = core::ParallelFor(f->LayerCount(), 0, {}, [&](int64_t i) -> core::Status {
    std::vector<uint8_t> px(static_cast<size_t>(f->PixelCount()));
    CORE_TRY(f->DecodeLayer(i, px));
    // The flags are ints and not a vector<bool>, whose elements share bytes, so that threads can
    // set neighbouring entries without a data race.
    same[static_cast<size_t>(i)] = px == testdata::LayerPixels(kPlate, i, 12);
    return core::Ok();
  });
  ASSERT_TRUE(s.ok()) << s.error().Message();
  for (int v : same) EXPECT_TRUE(v);
  // Valid indices run from 0 to 11, so 12 is the first one past the end.
  EXPECT_EQ(f->Codec->ReadLayer(12).error().Message(), "pm7: layer 12 out of range");
  EXPECT_TRUE(f->Close().ok());
  // The layers are read from the archive on demand, so once the file is closed a read must return
  // an error even for an index that worked before.
  EXPECT_FALSE(f->Codec->ReadLayer(0).ok());
}

TEST(Pm7, TwoStageLiftReadsBackAsSecondStage) {
  Job job = testdata::MakeJob(kPlate, 4);
  // Both values have to be above zero for Settings::TwoStage to hold; with a height or a speed
  // alone the job counts as single stage.
  job.Settings.Lift2Height = 4.5;
  job.Settings.Lift2Speed = 12;
  auto path = tempPath("twostage.pm7");
  ASSERT_TRUE(testdata::Save(path, job).ok());
  auto f = Open(path);
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->Lift2.Height, 4.5);
  EXPECT_EQ(f->Lift2.Speed, 12);
}

TEST(Pm7, BytesAndMemberOrderDoNotDependOnWorkers) {
  Job job = testdata::MakeJob(kPlate, 40);
  std::string one = written(job, 1);
  // At least four workers are asked for, so the parallel path also runs on a machine with fewer
  // cores.
  std::string all = written(job, std::max(4, core::Workers()));
  EXPECT_EQ(one, all);

  auto path = tempPath("order.pm7");
  ASSERT_TRUE(core::WriteFileDirect(path, all).ok());
  auto zr = zip::Reader::Open(path);
  ASSERT_TRUE(zr.ok());
  std::vector<std::string> want = {"preview_images/preview_0.png",
                                   "preview_images/preview_1.png",
                                   "software_info.conf",
                                   "layers_controller.conf",
                                   "print_info.json",
                                   "anycubic_photon_resins.pwsp",
                                   "scene.slice"};
  for (int i = 0; i < 40; ++i)
    want.push_back("layer_images/layer_" + std::to_string(i) + ".pw0Img");
  // The whole name list is compared, which fixes the order as well as the set: previews first,
  // then the five other members, then the layers by number, with layer_10 after layer_9 and not
  // after layer_1.
  EXPECT_EQ((*zr)->Names(), want);
  // Method 8 is deflate in the ZIP format; no member may be stored uncompressed, not even a small
  // one.
  for (const auto& e : (*zr)->Entries()) EXPECT_EQ(e.Method, 8) << e.Name;
  EXPECT_EQ(*(*zr)->Read("software_info.conf"),
            "{\n    \"mark\": \"Quillomer\",\n    \"opengl\": \"3.3-CoreProfile\",\n"
            "    \"os\": \"windows-64\",\n    \"version\": \"v0.9.4\"\n}");
}

// Layers that repeat an earlier image are deflated once; every member still
// holds exactly the bytes deflating its own image gives, under its own name,
// and the archive does not depend on the workers.
TEST(Pm7, RepeatedLayerImagesAreStoredAsTheirOwnMembers) {
  Job job = testdata::MakeJob(kPlate, 40);
  // The repeats lie at different distances from layer 3 and include the last layer, while 20 and
  // 21 are neighbours with the same source, so a repeat can come up while other layers are still
  // being worked on.
  for (int i : {7, 12, 39}) job.Layers[size_t(i)].Image = job.Layers[3].Image;
  job.Layers[20].Image = job.Layers[0].Image;
  job.Layers[21].Image = job.Layers[0].Image;
  const std::string one = written(job, 1);
  const std::string all = written(job, std::max(4, core::Workers()));
  EXPECT_EQ(one, all);

  auto path = tempPath("repeated.pm7");
  ASSERT_TRUE(core::WriteFileDirect(path, all).ok());
  auto zr = zip::Reader::Open(path);
  ASSERT_TRUE(zr.ok());
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const std::string name = "layer_images/layer_" + std::to_string(i) + ".pw0Img";
    const int64_t at = (*zr)->Find(name);
    ASSERT_GE(at, 0);
    const zip::Entry& e = (*zr)->Entries()[size_t(at)];
    // Compressing the image separately gives the reference, so a shared result must not differ
    // from what the layer would have got by itself.
    auto want = zip::Compress(name, job.Layers[size_t(i)].Image);
    ASSERT_TRUE(want.ok());
    EXPECT_EQ(e.CRC, want->CRC);
    ASSERT_EQ(e.CompressedSize, want->Data.size());
    // A local ZIP header has 30 fixed bytes followed by the name, and this sum assumes no extra
    // field after it. For layer 3 the name has 27 characters, so the data begins 57 bytes after
    // the header's offset.
    const size_t data = size_t(e.HeaderOffset) + 30 + name.size();
    // Checked before the comparison because compare throws when its start lies past the end of the
    // string.
    ASSERT_LE(data + want->Data.size(), all.size());
    EXPECT_EQ(all.compare(data, want->Data.size(), want->Data), 0);
    EXPECT_EQ(*(*zr)->Read(at), job.Layers[size_t(i)].Image);
  }
}

// A layer deflated ahead is stored as it is when it is the image's own
// member; one that does not match its image (another layer's) is ignored
// and the image deflated anew, so the archive is the same either way.
TEST(Pm7, LayersDeflatedAheadAreStoredOnlyWhenTheyMatch) {
  Job job = testdata::MakeJob(kPlate, 12);
  // Taken before any layer has a deflated copy, so it is the reference for both runs below.
  const std::string plain = written(job, 2);
  auto ahead = [&](size_t from) {
    // The empty name is deliberate: the writer has to put the layer's own name in its place, or
    // the archive would differ from the reference.
    auto c = zip::Compress("", job.Layers[from].Image);
    EXPECT_TRUE(c.ok());
    return std::make_shared<const zip::Compressed>(std::move(*c));
  };
  job.Layers[1].Deflated = ahead(1);
  job.Layers[5].Deflated = ahead(5);
  job.Layers[6].Deflated = ahead(2);  // stale: another image
  // A copy is needed because ahead returns a pointer to const. The data and CRC stay those of
  // layer 7 and just the size is off by one, so this case fails if the writer compares the CRC
  // alone.
  auto wrongSize = std::make_shared<zip::Compressed>(*ahead(7));
  wrongSize->Size += 1;
  job.Layers[7].Deflated = wrongSize;
  EXPECT_EQ(written(job, 1), plain);
  EXPECT_EQ(written(job, std::max(4, core::Workers())), plain);
}

TEST(Pm7, SinkFailureWhileLayersAreDeflatedStopsTheWriteWithItsError) {
  Job job = testdata::MakeJob(kPlate, 240);
  const std::string one = written(job, 1);
  // The name occurs first in the local header of layer 0, since the archive's directory comes at
  // the end. This offset therefore marks where the layers start.
  const size_t full = one.size(), first = one.find("layer_images/layer_0.pw0Img");
  ASSERT_NE(first, std::string::npos);
  // With too little data the sink might see the layers in a single call, and the limits below
  // would no longer fall at different moments of the write.
  ASSERT_GT(full - first, 8u * 4096) << "the layers must span several sink chunks";
  for (int workers : {1, std::max(4, core::Workers())}) {
    // The three limits make the sink fail as the first layer starts, halfway through the layers
    // and on the very last byte, when the layers are already out and the directory is being
    // written.
    for (size_t limit : {first + 1, first + (full - first) / 2, full - 1}) {
      size_t seen = 0;
      auto sink = [&](std::string_view b) -> core::Status {
        // The count includes the refused piece and is never lowered, so after the first failure
        // any further call fails too. With a limit of full - 1 the sink accepts everything up to
        // the last call and refuses that one.
        seen += b.size();
        if (seen > limit) return core::Error("disk full");
        return core::Ok();
      };
      auto s = Write(sink, job, workers);
      ASSERT_FALSE(s.ok()) << workers << " " << limit;
      // The sink's own text must come back unchanged, not an error about workers that were stopped
      // because of it.
      EXPECT_EQ(s.error().Message(), "disk full") << workers << " " << limit;
    }
  }
}

bool have(const char* tool) {
  // The shell's `command -v` exits with 0 when it finds the tool; its output is discarded to keep
  // the test log clear.
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Pm7, ExternalZipToolsAcceptTheArchive) {
  Job job = testdata::MakeJob(kPlate, 6);
  auto path = tempPath("external.pm7");
  ASSERT_TRUE(testdata::Save(path, job).ok());
  bool any = false;
  if (have("unzip")) {
    any = true;
    // The -t option inflates each member and checks its CRC without extracting anything, and the
    // quotes keep a path with spaces in one piece.
    EXPECT_EQ(std::system(("unzip -tqq '" + path.string() + "'").c_str()), 0);
  }
  if (have("python3")) {
    any = true;
    // testzip returns the name of the first bad member or None. The count of 13 is made up of six
    // layers, two previews and the five other members.
    std::string cmd =
        "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "sys.exit(1 if z.testzip() is not None or len(z.namelist()) != 13 else 0)\" '" +
        path.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // Without either tool nothing has been checked, so the test reports itself as skipped instead of
  // passed.
  if (!any) GTEST_SKIP() << "neither unzip nor python3 is installed";
}

TEST(Pm7, PrintInfoRoundsTimeAndCostsByWeight) {
  // 12.5 s rounds up to 13 and 12.49 s down to 12. A density of 0 gives no price per kilogram, so
  // the cost is written as a plain 0 and not as a division by zero.
  struct Case {
    double time;
    double density;
    std::string want;
  } cases[] = {
      {12.5, 1.1,
       "{\n    \"cost\": 0.30625,\n    \"currency\": \"€\",\n    \"print_time\": 13,\n"
       "    \"volume\": 12.25\n}"},
      {12.49, 0,
       "{\n    \"cost\": 0,\n    \"currency\": \"€\",\n    \"print_time\": 12,\n"
       "    \"volume\": 12.25\n}"},
  };
  for (const auto& c : cases) {
    Job job = testdata::MakeJob(kPlate, 1);
    job.PrintTime = c.time;
    job.Resin.Density = c.density;
    auto path = tempPath("info.pm7");
    ASSERT_TRUE(core::WriteFileDirect(path, written(job, 1)).ok());
    auto zr = zip::Reader::Open(path);
    ASSERT_TRUE(zr.ok());
    auto got = (*zr)->Read("print_info.json");
    ASSERT_TRUE(got.ok());
    std::string text = *got;
    // The cost of 25 per 1.1 kg times 13.475 g is not exact in binary.
    if (c.density > 0) {
      auto doc = json::Parse(text);
      double cost = 0;
      ASSERT_TRUE(json::GetNumber(*doc, "cost", cost).ok());
      EXPECT_NEAR(cost, 0.30625, 1e-12);
      // Once the cost has been checked with a tolerance, it is replaced by the exact 0.30625, so
      // that the remaining text, with its key order and layout, can be compared literally.
      doc->Fields["cost"] = json::Number(0.30625).value();
      text = json::Write(*doc);
    }
    EXPECT_EQ(text, c.want);
  }
}

TEST(Pm7, GeneratedMembersHaveTheirLayout) {
  // The second layer leaves its exposure, lift and area at 0, which is enough for checking sizes,
  // counts and the first record.
  std::vector<Layer> layers(2);
  layers[0].Z = 0;
  layers[0].Thickness = 0.05;
  layers[0].Exposure = 2.5;
  layers[0].AreaMM2 = 12.5;
  layers[1].Z = 0.05;
  layers[1].Thickness = 0.05;
  std::string scene = sceneSlice(layers);
  // For two layers the file ends with a four-byte mark at 524, and the table starts with its mark
  // at 388 and a count at 392. That leaves bytes 396 to 523, or 128 bytes, for the two layer
  // records.
  ASSERT_EQ(scene.size(), 528u);
  core::ByteReader br(scene);
  uint32_t n1, n2;
  float top, area;
  // The chain stops at the first failed read and the assertion then ends the test, so the
  // variables are not used uninitialised. After the count at 392 the reader stands at 396, the
  // start of the first layer's record.
  ASSERT_TRUE(br.Seek(100) && br.U32(n1) && br.Seek(392) && br.U32(n2) && br.F32(top) &&
              br.F32(area));
  EXPECT_EQ(n1, 2u);
  EXPECT_EQ(n2, 2u);
  // The record holds the top of the layer, not its bottom: Z 0 plus thickness 0.05.
  EXPECT_EQ(top, 0.05f);
  EXPECT_EQ(area, 12.5f);
  EXPECT_EQ(scene.substr(0, 13), "ANYCUBIC-PWSZ");
  EXPECT_EQ(scene.substr(388, 4), "<---");
  EXPECT_EQ(scene.substr(524), "--->");

  auto conf = layersJSON(layers);
  ASSERT_TRUE(conf.ok());
  // The thickness shows the digits of the single-precision value, while 2.5 below is exact in
  // binary and stays short.
  EXPECT_NE(conf->find("\"layer_thickness\": 0.05000000074505806,"), std::string::npos);
  // Twelve spaces are three levels of four: the outer object, the list and the layer's own object.
  EXPECT_NE(conf->find("            \"exposure_time\": 2.5,"), std::string::npos);
  EXPECT_EQ(conf->substr(0, 37), "{\n    \"count\": 2,\n    \"paras\": [\n    ");
  layers[1].LiftSpeed = NAN;
  // JSON has no text for NaN, so the whole table is refused instead of being written with a
  // substitute value.
  EXPECT_FALSE(layersJSON(layers).ok());
}

TEST(Pm7, WriterRefusesJobsItCannotWrite) {
  // Each case starts from a valid two-layer job and changes one thing, so the message can be tied
  // to that change. The broken preview loses one byte of 168 x 126 x 4 = 84672, which gives the
  // 84671 in its message.
  struct Case {
    std::string name;
    std::function<void(Job&)> change;
    std::string want;
  } cases[] = {
      {"printer name in other case",
       [](Job& j) {
         // A profile carried by the job would be used instead of the built-in one, so it has to be
         // removed before the printer's name matters.
         j.Profile.reset();
         j.Printer = "anycubic photon mono m7 pro";
       },
       "pm7: no machine profile for \"anycubic photon mono m7 pro\""},
      {"no layers", [](Job& j) { j.Layers.clear(); }, "pm7: no layers"},
      {"no machine_extern", [](Job& j) { j.Profile = "{\"machine_type\": {}}"; },
       "pm7: machine profile: no machine_extern"},
      {"empty user resins",
       [](Job& j) { j.Profile = "{\"machine_extern\": {\"user_resins\": []}}"; },
       "pm7: machine profile: no user resin to fill in"},
      {"user resin is a number",
       [](Job& j) { j.Profile = "{\"machine_extern\": {\"user_resins\": [3]}}"; },
       "pm7: machine profile: bad user resin"},
      {"user resin without property",
       [](Job& j) { j.Profile = "{\"machine_extern\": {\"user_resins\": [{}]}}"; },
       "pm7: machine profile: user resin has no property"},
      {"NaN exposure", [](Job& j) { j.Settings.Exposure = NAN; },
       "pm7: machine profile: json: unsupported value NaN"},
      {"broken preview", [](Job& j) { j.Previews[0].Pix.pop_back(); },
       "png: invalid 168x126 picture with 84671 bytes"},
  };
  for (const auto& c : cases) {
    Job job = testdata::MakeJob(kPlate, 2);
    c.change(job);
    std::string out;
    auto s = Write(zip::StringSink(out), job);
    // The output string is not looked at, because a failed write may leave a partial archive in
    // it.
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.error().Message(), c.want) << c.name;
  }
  // The counterpart of the first case: with the exact name and no profile of its own, the job is
  // written from the built-in one.
  Job ok = testdata::MakeJob(kPlate, 1);
  ok.Profile.reset();
  ok.Printer = "Anycubic Photon Mono M7 Pro";
  std::string out;
  EXPECT_TRUE(Write(zip::StringSink(out), ok).ok());
}

// The user resin of a filled-in profile.
json::Value userResin(const std::string& profile) {
  auto doc = json::Parse(profile);
  EXPECT_TRUE(doc.ok());
  const auto* me = doc->Get("machine_extern");
  // These counts are checked on each call, so filling in the settings may change the one user
  // resin but must not add a second, drop a factory resin or activate a different one.
  EXPECT_EQ(me->Get("user_resins")->Items.size(), 1u);
  EXPECT_EQ(me->Get("factory_resins")->Items.size(), 3u);
  EXPECT_EQ(me->Get("active_resins")->Items.size(), 1u);
  EXPECT_EQ(me->Get("active_resins")->Items[0].Text, "user_resin");
  // Returned by value, because the document it belongs to ends with this function.
  return me->Get("user_resins")->Items[0];
}

// Joins height, up speed and down speed as their literal number texts. This way a test can tell an
// untouched 4.0 of the profile from a 4 written by the job.
std::string stage(const json::Value& u, const std::string& name) {
  const auto* st = u.Get("slice_extpara")->Get("multi_state_paras")->Get(name);
  return st->Get("height")->Text + "/" + st->Get("up_speed")->Text + "/" +
         st->Get("down_speed")->Text;
}

TEST(Pm7, ProfileIsFilledWithTheJobSettings) {
  Job job = testdata::MakeJob(kPlate, 1);
  job.Settings.Lift2Height = 4;  // no speed: single stage
  // The empty density and currency must not end up in the profile as 0 and an empty text; 1.2 and
  // $ are expected in their place below, while the price still comes from the job.
  job.Resin.Density = 0;
  job.Resin.Currency.clear();
  auto single = profileWithSettings(builtinProfile(), job);
  ASSERT_TRUE(single.ok()) << single.error().Message();
  json::Value u = userResin(*single);
  EXPECT_EQ(u.Get("slice_extpara")->Get("multi_state_used")->Text, "0");
  // The trailing .0 shows that the second stage kept the profile's own text: with the speed
  // missing, the job's height of 4 is not written either.
  EXPECT_EQ(stage(u, "normal_1"), "4.0/15.0/15.0");
  // The first stage is written from the job even without a second one: up 6 mm at 2 mm/s, then
  // down at 4 mm/s.
  EXPECT_EQ(stage(u, "normal_0"), "6/2/4");
  EXPECT_EQ(stage(u, "bott_0"), "8/1.5/4");
  EXPECT_EQ(u.Get("property")->Get("density")->Text, "1.2");
  EXPECT_EQ(u.Get("property")->Get("currency")->Text, "$");
  EXPECT_EQ(u.Get("property")->Get("price")->Text, "25");
  const auto* sp = u.Get("slicepara");
  EXPECT_EQ(sp->Get("bott_layers")->Text, "3");
  EXPECT_EQ(sp->Get("exposure_time")->Text, "2.5");
  EXPECT_EQ(sp->Get("zthick")->Text, "0.05");
  // A number outside the filled-in fields keeps its spelling, so 230.0 does not turn into 230.
  EXPECT_NE(single->find("\"print_zsize\": 230.0,"), std::string::npos);

  // Together with the height of 4 set earlier, this speed turns the same job into a two-stage one.
  job.Settings.Lift2Speed = 10;
  job.Settings.RetractSpeed = 5;
  job.Settings.Retract2Speed = 3;
  auto two = profileWithSettings(builtinProfile(), job);
  ASSERT_TRUE(two.ok());
  u = userResin(*two);
  EXPECT_EQ(u.Get("slice_extpara")->Get("multi_state_used")->Text, "1");
  // The way down begins in the upper stage, so normal_1 takes the first-stage RetractSpeed of 5 as
  // its down speed and not the 3 of Retract2Speed.
  EXPECT_EQ(stage(u, "normal_1"), "4/10/5");
  EXPECT_EQ(stage(u, "bott_1"), "3/3/5");
}

// Builds an archive from (name, content) pairs.
std::filesystem::path archive(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& members) {
  // Members are stored exactly as given, so a test can leave some out, misname them or fill them
  // with broken content. Using a name again replaces the earlier file, which the table-driven
  // tests below rely on.
  std::string out;
  zip::Writer w(zip::StringSink(out));
  for (const auto& [n, c] : members) EXPECT_TRUE(w.Add(n, c).ok());
  EXPECT_TRUE(w.Finish().ok());
  auto path = tempPath(name);
  EXPECT_TRUE(core::WriteFileDirect(path, out).ok());
  return path;
}

// Both arguments are pasted in as raw JSON, so callers can pass wrong types and odd numbers; text
// values need their own quotes.
std::string machine(const std::string& type, const std::string& ext = "{}") {
  return "{\"machine_type\": " + type + ", \"machine_extern\": " + ext + "}";
}

// Carries no xy_pixel_y, so the pitch along Y has to come from xy_pixel.
const std::string kGrid = R"({"name": "P", "res_x": 4, "res_y": 4, "xy_pixel": 50})";

std::string paras(const std::vector<int>& indices) {
  // The count stays 0 however many entries follow. Archives built from this table still open with
  // their layers, so the reader must go by the entries and not by the count.
  std::string s = "{\"count\": 0, \"paras\": [";
  for (size_t i = 0; i < indices.size(); ++i) {
    s += (i ? ", " : "") + std::string("{\"layer_index\": ") + std::to_string(indices[i]) +
         ", \"exposure_time\": 2}";
  }
  return s + "]}";
}

const std::string kLayer = std::string("\xF0\x10", 2);  // 16 lit pixels

// These two members are the required ones. Previews, software details, totals and resin data may
// be missing and then read as empty or 0.
TEST(Pm7, MinimalArchiveOpensEmpty) {
  auto f = Open(archive("minimal.pm7", {{"layers_controller.conf", "{\"paras\": []}"},
                                        {"anycubic_photon_resins.pwsp", machine(kGrid)}}));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->LayerCount(), 0);
  EXPECT_TRUE(f->Previews.empty());
  EXPECT_EQ(f->Summary.Software, "");
  EXPECT_EQ(f->Lift2.Height, 0);
  EXPECT_EQ(f->Printer.Name, "P");
  EXPECT_EQ(f->Printer.PixelY, 50);
}

TEST(Pm7, ReaderFailuresNameTheirCause) {
  const std::string L = "layers_controller.conf", M = "anycubic_photon_resins.pwsp";
  // In the overflowing grid the width is 2^62, and times 4 rows that is 2^64, which wraps to 0 in
  // 64 bits, so the size has to be bounded without trusting the plain product. The absurd grid of
  // 10^12 pixels fits in 64 bits and is refused for its size. The broken JSON ends right after its
  // 11 characters, hence offset 11.
  struct Case {
    std::string name;
    // Some layer cases rest on small details. The missing-image table lists layer 1 before 0 and
    // still gets as far as the images, so the order of entries is free as long as the indices have
    // no gap. The names layer_1 and layer_01 both read as number 1, which makes them duplicates.
    std::vector<std::pair<std::string, std::string>> members;
    std::string want;  // message after "<path>: pm7: "
  } cases[] = {
      {"no layer table", {{M, machine(kGrid)}}, "missing layers_controller.conf"},
      {"no profile", {{L, paras({})}}, "missing anycubic_photon_resins.pwsp"},
      {"zero width",
       {{L, paras({})}, {M, machine(R"({"res_x": 0, "res_y": 4, "xy_pixel": 50})")}},
       "bad machine geometry 0x4 @ 50µm"},
      {"negative rows",
       {{L, paras({})}, {M, machine(R"({"res_x": 4, "res_y": -1, "xy_pixel": 50})")}},
       "bad machine geometry 4x-1 @ 50µm"},
      {"zero pitch",
       {{L, paras({})}, {M, machine(R"({"res_x": 4, "res_y": 4, "xy_pixel": 0})")}},
       "bad machine geometry 4x4 @ 0µm"},
      {"pitch of a metre",
       {{L, paras({})}, {M, machine(R"({"res_x": 4, "res_y": 4, "xy_pixel": 1e6})")}},
       "bad machine geometry 4x4 @ 1e+06µm"},
      {"pitch along of a metre",
       {{L, paras({})},
        {M, machine(R"({"res_x": 4, "res_y": 4, "xy_pixel": 50, "xy_pixel_y": 1e6})")}},
       "bad machine geometry 4x4 @ 50µm"},
      {"overflowing grid",
       {{L, paras({})},
        {M, machine(R"({"res_x": 4611686018427387904, "res_y": 4, "xy_pixel": 50})")}},
       "bad machine geometry 4611686018427387904x4 @ 50µm"},
      {"absurd grid",
       {{L, paras({})}, {M, machine(R"({"res_x": 1000000, "res_y": 1000000, "xy_pixel": 50})")}},
       "bad machine geometry 1000000x1000000 @ 50µm"},
      {"width as text",
       {{L, paras({})}, {M, machine(R"({"res_x": "4", "res_y": 4, "xy_pixel": 50})")}},
       "anycubic_photon_resins.pwsp: json: res_x: want integer, got text"},
      {"fractional index",
       {{L, R"({"paras": [{"layer_index": 0.5}]})"}, {M, machine(kGrid)}},
       "layers_controller.conf: json: layer_index: 0.5 is not a 64-bit integer"},
      {"paras as object",
       {{L, R"({"paras": {}})"}, {M, machine(kGrid)}},
       "layers_controller.conf: json: paras: want list"},
      {"member not an object",
       {{L, "[]"}, {M, machine(kGrid)}},
       "layers_controller.conf: json: member: want object, got list"},
      {"broken JSON",
       {{L, "{\"paras\": ["}, {M, machine(kGrid)}},
       "layers_controller.conf: json: unexpected end of input at offset 11"},
      {"price as text",
       {{L, paras({})}, {M, machine(kGrid, R"({"user_resins": [{"property": {"price": "9"}}]})")}},
       "anycubic_photon_resins.pwsp: json: price: want number, got text"},
      {"png layers",
       {{L, paras({0})}, {M, machine(kGrid)}, {"layer_images/layer_3.png", "x"}},
       "unsupported layer image encoding \"png\""},
      {"gap in indices",
       {{L, paras({0, 2})},
        {M, machine(kGrid)},
        {"layer_images/layer_0.pw0Img", kLayer},
        {"layer_images/layer_2.pw0Img", kLayer}},
       "layer indices not contiguous at 1"},
      {"missing image",
       {{L, paras({1, 0})}, {M, machine(kGrid)}, {"layer_images/layer_0.pw0Img", kLayer}},
       "missing image for layer 1"},
      {"duplicate image",
       {{L, paras({0, 1})},
        {M, machine(kGrid)},
        {"layer_images/layer_0.pw0Img", kLayer},
        {"layer_images/layer_1.pw0Img", kLayer},
        {"layer_images/layer_01.pw0Img", kLayer}},
       "duplicate image for layer 1"},
  };
  for (const auto& c : cases) {
    auto path = archive("bad.pm7", c.members);
    auto f = Open(path);
    ASSERT_FALSE(f.ok()) << c.name;
    // The path comes first in the message, so someone opening many files can tell which one
    // failed.
    EXPECT_EQ(f.error().Message(), path.string() + ": pm7: " + c.want) << c.name;
  }
}

TEST(Pm7, LayerValuesThatNoPrinterUsesAreRefusedByLayerAndName) {
  const std::string L = "layers_controller.conf", M = "anycubic_photon_resins.pwsp";
  // The tested field is added at the end of the second layer, which already has a valid value
  // under the same key. The object then holds that key twice, and the test needs the later one to
  // win.
  auto table = [](const std::string& second) {
    return R"({"paras": [{"layer_index": 0, "exposure_time": 30, "layer_thickness": 0.05,
                "zup_height": 6, "zup_speed": 3},
               {"layer_index": 1, "exposure_time": 2, "layer_minheight": 0.05,
                "layer_thickness": 0.05, "zup_height": 6, "zup_speed": 3, )" +
           second + "}]}";
  };
  // 1e300 fits in a double and is caught by the range check, while 1e400 does not and fails
  // earlier, when the number is read, with a message that names the key and not the layer. A speed
  // of 0 lies on the inclusive lower bound, so that file opens.
  struct Case {
    std::string field;  // JSON of the second layer's changed field
    std::string want;   // after "<path>: pm7: "; empty: the file opens
  } cases[] = {
      {R"("zup_height": -1e9)", L + ": layer 1: lift height -1e+09 mm is outside 0 to 1000 mm"},
      {R"("zup_speed": -3)", L + ": layer 1: lift speed -3 mm/s is outside 0 to 1000 mm/s"},
      {R"("layer_thickness": -0.05)", L + ": layer 1: thickness -0.05 mm is outside 0 to 10 mm"},
      {R"("exposure_time": 1e300)", L + ": layer 1: exposure 1e+300 s is outside 0 to 3600 s"},
      {R"("exposure_time": 1e400)", L + ": json: exposure_time: number 1e400 out of range"},
      {R"("layer_minheight": -1)", L + ": layer 1: Z -1 mm is outside 0 to 10000 mm"},
      {R"("zup_speed": 0)", ""},
  };
  for (const Case& c : cases) {
    auto path = archive("values.pm7", {{L, table(c.field)},
                                       {M, machine(kGrid)},
                                       {"layer_images/layer_0.pw0Img", kLayer},
                                       {"layer_images/layer_1.pw0Img", kLayer}});
    auto f = Open(path);
    if (c.want.empty()) {
      EXPECT_TRUE(f.ok()) << c.field << ": " << f.error().Message();
      continue;
    }
    ASSERT_FALSE(f.ok()) << c.field;
    EXPECT_EQ(f.error().Message(), path.string() + ": pm7: " + c.want);
  }
}

TEST(Pm7, NegativeTotalsAndResinDataAreNotStated) {
  // The second stage is valid here, so its height of 4 must come through although the resin data
  // around it is dropped.
  const std::string two =
      R"({"multi_state_used": 1, "multi_state_paras": {"normal_1": {"height": 4, "up_speed": 9}}})";
  const std::string resin = R"({"user_resins": [{"property": {"name": "r", "density": -1.1,
      "price": -25, "volume": -1000}, "slice_extpara": )" +
                            two + "}]}";
  const std::string grid = R"({"name": "P", "res_x": 4, "res_y": 4, "xy_pixel": 50,
      "print_zsize": -200})";
  auto f =
      Open(archive("negative.pm7",
                   {{"layers_controller.conf", paras({})},
                    {"anycubic_photon_resins.pwsp", machine(grid, resin)},
                    {"print_info.json", R"({"cost": -0.03, "print_time": -60, "volume": -1.4})"}}));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  // Negative totals and resin data are only informative, so they read as 0 and the file still
  // opens.
  EXPECT_EQ(f->Summary.Cost, 0);
  EXPECT_EQ(f->Summary.VolumeML, 0);
  EXPECT_EQ(f->Summary.PrintTime.count(), 0);
  EXPECT_EQ(f->Printer.BuildZ, 0);
  EXPECT_EQ(f->Resin.Density, 0);
  EXPECT_EQ(f->Resin.Price, 0);
  EXPECT_EQ(f->Resin.BottleML, 0);
  EXPECT_EQ(f->Lift2.Height, 4);

  // Unlike the totals, an impossible lift speed refuses the whole file: 1e9 mm/s is far above the
  // limit of 1000 that also holds for layers.
  const std::string far =
      R"({"multi_state_used": 1, "multi_state_paras": {"normal_1": {"height": 4, "up_speed": 1e9}}})";
  auto path = archive("lift2.pm7",
                      {{"layers_controller.conf", paras({})},
                       {"anycubic_photon_resins.pwsp",
                        machine(kGrid, R"({"user_resins": [{"slice_extpara": )" + far + "}]}")}});
  auto g = Open(path);
  ASSERT_FALSE(g.ok());
  EXPECT_EQ(g.error().Message(),
            path.string() +
                ": pm7: anycubic_photon_resins.pwsp: second lift stage: speed 1e+09 mm/s is "
                "outside 0 to 1000 mm/s");
}

TEST(Pm7, DamagedArchivesAndLayersFailWithoutCrashing) {
  auto good = tempPath("damaged_src.pm7");
  ASSERT_TRUE(testdata::Save(good, testdata::MakeJob(kPlate, 3)).ok());
  std::string bytes = *core::ReadFile(good);
  // The cuts leave nothing, part of the start, half, and all but ten bytes. A ZIP's closing record
  // takes at least 22 bytes at the very end, so losing ten already makes the directory impossible
  // to find.
  for (size_t n : {size_t(0), size_t(100), bytes.size() / 2, bytes.size() - 10}) {
    auto path = tempPath("cut.pm7");
    ASSERT_TRUE(core::WriteFileDirect(path, bytes.substr(0, n)).ok());
    auto f = Open(path);
    ASSERT_FALSE(f.ok()) << n;
    // A .pm7 cut short says so, whatever is left of it.
    EXPECT_EQ(f.error().Message(),
              path.string() + ": pm7: zip: " +
                  (n == 0 ? "the file is empty"
                          : "the file is truncated: the archive's directory at its end is missing"))
        << n;
  }
  // A missing file is told apart by its error kind, so callers need not search the message text.
  EXPECT_EQ(Open(tempPath("does_not_exist.pm7")).error().Kind(), core::ErrorKind::NotFound);

  // A layer member that inflates far beyond what a 4 x 4 layer can need stops
  // with an error instead of being inflated.
  const std::string L = "layers_controller.conf", M = "anycubic_photon_resins.pwsp";
  auto f = Open(archive("bomb.pm7", {{L, paras({0, 1})},
                                     {M, machine(kGrid)},
                                     {"layer_images/layer_0.pw0Img", kLayer},
                                     {"layer_images/layer_1.pw0Img", std::string(20000, '\0')}}));
  // Opening succeeds because the oversized layer is refused when it is decoded, and layer 0 of the
  // same file stays readable.
  ASSERT_TRUE(f.ok()) << f.error().Message();
  // One byte for each pixel of the 4 x 4 grid.
  std::vector<uint8_t> px(16);
  EXPECT_TRUE(f->DecodeLayer(0, px).ok());
  auto s = f->DecodeLayer(1, px);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(),
            "zip: layer_images/layer_1.pw0Img: member of 20000 bytes exceeds the limit of 4128");
}

TEST(Pm7, PreviewsStopAtTheFirstGapAndSkipBadPictures) {
  slice::Image img{2, 1, {1, 2, 3, 255, 4, 5, 6, 255}};
  std::string png = *slice::EncodePNG(img);
  const std::string L = "layers_controller.conf", M = "anycubic_photon_resins.pwsp";
  auto f = Open(archive("previews.pm7", {{L, paras({})},
                                         {M, machine(kGrid)},
                                         {"preview_images/preview_0.png", "not a png"},
                                         {"preview_images/preview_1.png", png},
                                         {"preview_images/preview_3.png", png}}));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  // Preview 0 is not a picture and is skipped, 1 is taken, and the missing 2 ends the search
  // before 3 is reached. One preview is left, and it comes from member 1.
  ASSERT_EQ(f->Previews.size(), 1u);
  EXPECT_EQ(f->Previews[0].Pix, img.Pix);

  // A header announcing 100000 x 100000 pixels is refused before decoding.
  std::string huge = png;
  // In a PNG the width follows the four letters IHDR and the height comes four bytes later, so
  // both fields are overwritten with 100000, or 0x000186A0.
  size_t ihdr = huge.find("IHDR");
  for (size_t at : {ihdr + 4, ihdr + 8}) {
    std::string v;
    v += '\0';
    v += '\x01';
    v += '\x86';
    v += '\xA0';  // 100000 big-endian
    huge.replace(at, 4, v);
  }
  // The checksum covers the four letters and the 13 data bytes, 17 in all, and is stored right
  // after them with the high byte first. It is recomputed so that the picture is refused for its
  // size and not for a bad checksum.
  uint32_t crc = zip::CRC32(huge.substr(ihdr, 17));
  for (int i = 0; i < 4; ++i) huge[ihdr + 17 + i] = static_cast<char>(crc >> (24 - 8 * i));
  auto big = slice::DecodePNG(huge, kMaxPreviewPixels);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().Message(), "png: picture of 100000x100000 pixels is too large");
}

TEST(Pm7, ActiveResinAndSecondStageComeFromTheProfile) {
  // The density is built from the length of the name, so a one-letter resin gets 1.1.
  auto entry = [](const std::string& name, const std::string& ext) {
    return "{\"property\": {\"name\": \"" + name + "\", \"density\": 1." +
           std::to_string(name.size()) + "}, \"slice_extpara\": " + ext + "}";
  };
  const std::string two =
      R"({"multi_state_used": 1, "multi_state_paras": {"normal_1": {"height": 4, "up_speed": 9}}})";
  // The flag claims a second stage but the stage itself is missing, which has to read as height 0
  // and not as an error.
  const std::string noStage = R"({"multi_state_used": 1, "multi_state_paras": {}})";
  // A resin named as active wins even from the factory list. When the active name matches nothing,
  // the user resin comes before the factory one, and a factory resin is used when there is no user
  // resin. Only one resin in each mixed case has a second stage, so the height also shows which
  // entry was taken.
  struct Case {
    std::string name, ext, want;
    double lift2;
  } cases[] = {
      {"factory named",
       R"({"active_resins": ["f"], "user_resins": [)" + entry("u", noStage) +
           R"(], "factory_resins": [)" + entry("f", two) + "]}",
       "f", 4},
      {"nothing named",
       R"({"active_resins": ["x"], "user_resins": [)" + entry("u", two) +
           R"(], "factory_resins": [)" + entry("f", noStage) + "]}",
       "u", 4},
      {"only factory", R"({"factory_resins": [)" + entry("f", noStage) + "]}", "f", 0},
      {"no alias of name", R"({"alias": "A"})", "", 0},
  };
  for (const auto& c : cases) {
    // The case without resins also leaves out the printer's name, so that the alias from
    // machine_extern has to fill it in.
    std::string grid = c.want.empty() ? R"({"res_x": 4, "res_y": 4, "xy_pixel": 50})" : kGrid;
    auto f = Open(archive("resin.pm7", {{"layers_controller.conf", paras({})},
                                        {"anycubic_photon_resins.pwsp", machine(grid, c.ext)}}));
    ASSERT_TRUE(f.ok()) << c.name << ": " << f.error().Message();
    EXPECT_EQ(f->Resin.Name, c.want) << c.name;
    EXPECT_EQ(f->Lift2.Height, c.lift2) << c.name;
    if (c.want.empty()) {
      EXPECT_EQ(f->Printer.Name, "A");
    }
  }
}

}  // namespace
}  // namespace pm7
