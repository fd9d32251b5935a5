/*
 * Builds small print files, statistics and resin profiles in memory and holds Build and the figure
 * formatters to exact numbers and wordings. The tests of Build start from makeFile, add statsFor
 * and profile where needed, and then look at the plans, resin options and items that come back.
 * Null statistics or a null profile are passed on purpose, since each leaves out a part of the
 * advice. The expected times rest on the helpers' default values and the messages are compared
 * literally, so a change to either has to be carried through here.
 */
#include "advice/advice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace advice {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

// A print of n layers of 0.05 mm on a 50 x 50 mm plate: the first `bottom`
// layers exposed for bottomExposure seconds, the others for exposure.
slice::File makeFile(int n, int bottom = 1, double bottomExposure = 9.5, double exposure = 4.5,
                     double liftHeight = 0, double liftSpeed = 0) {
  slice::File f;
  f.Path = "/prints/part.pm7";
  // 1000 pixels of 50 µm make 50 mm a side, so the plate is 2500 mm², the base of the percentages
  // in the peel test. The name stays empty, which matters to profiles bound to one printer.
  f.Printer = {"", 1000, 1000, 50, 50, 200};
  for (int i = 0; i < n; ++i) {
    // Z is the underside of a layer: layer 0 lies at 0 and layer 5 at 0.25 mm. The values must
    // stand in the member order of slice::Layer.
    f.Layers.push_back(
        {i, i * 0.05, 0.05, i < bottom ? bottomExposure : exposure, liftHeight, liftSpeed});
  }
  return f;
}

// Gives every layer the same lit area and no cavity area; tests then overwrite single layers.
// VolumeML is a fixed 10 that does not follow from area, so the file counts as having something to
// print even when area is 0.
analysis::Stats statsFor(const slice::File& f, double area = 0) {
  analysis::Stats s;
  s.AreaMM2.assign(f.Layers.size(), area);
  s.CavityArea.assign(f.Layers.size(), 0);
  s.VolumeML = 10;
  return s;
}

resin::ProfilePtr profile(const std::string& name, double price,
                          std::vector<resin::Preset> presets = {}) {
  auto p = std::make_shared<resin::Profile>();
  p->Name = name;
  p->Price = price;
  p->BottleML = 1000;
  p->Density = 1.1;
  p->Presets = std::move(presets);
  return p;
}

resin::Preset preset(double height, double exposure) {
  resin::Preset p;
  p.LayerHeight = height;
  p.Exposure = exposure;
  return p;
}

// The pointers lead into a.Items, so they hold only while that Advice lives and its items are
// unchanged; after assigning a new result to it, call this again.
std::vector<const Item*> withTopic(const Advice& a, const std::string& topic) {
  std::vector<const Item*> out;
  for (const Item& i : a.Items) {
    if (i.Topic == topic) out.push_back(&i);
  }
  return out;
}

// 59 min 30 s has to carry into the hour and give 1h 00m, not 60m. The longest duration is in the
// table because adding half a minute to it before dividing would overflow.
TEST(FmtDuration, HoursAndMinutesRoundedOrADash) {
  struct Case {
    Duration d;
    const char* want;
  } cases[] = {
      {Duration::zero(), "–"},
      {-minutes(5), "–"},
      {seconds(29), "0m"},
      {seconds(30), "1m"},
      {seconds(59), "1m"},
      {minutes(45), "45m"},
      {minutes(59) + seconds(30), "1h 00m"},
      {minutes(61), "1h 01m"},
      {minutes(180), "3h 00m"},
      {minutes(125) + seconds(29), "2h 05m"},
      {minutes(84) + seconds(40), "1h 25m"},
      {Duration::max(), "2562047h 47m"},
  };
  for (const Case& c : cases) EXPECT_EQ(FmtDuration(c.d), c.want) << c.d.count();
}

// Cost and weight are worked out from the volume in the statistics, so without them even the
// priced profile in the list yields no option.
TEST(Advice, WithoutStatsOrProfileOnlyTheAsSlicedPlan) {
  slice::File f = makeFile(1200);
  Advice a = Build(f, nullptr, nullptr, {profile("A", 10)});
  EXPECT_TRUE(a.Items.empty());
  EXPECT_TRUE(a.Options.empty());
  EXPECT_TRUE(a.Islands.empty());
  ASSERT_EQ(a.Plans.size(), 1u);
  EXPECT_EQ(a.Plans[0].Name, "As sliced");
  EXPECT_EQ(a.Plans[0].Layers, 1200);
  EXPECT_EQ(a.Plans[0].LayerHeight, 0.05);
  // The exact sum is 6005 s. Plan times are whole minutes, so rounding takes away the last 5 s.
  EXPECT_EQ(a.Plans[0].Time, minutes(100));  // 10 s + 1199 x 5 s
  EXPECT_FALSE(a.Plans[0].Preset.has_value());
  EXPECT_EQ(a.TimeFactor, 1);
}

// The slicer's stated time scales the estimates while the ratio is plausible: 1.2 is taken over,
// whereas 2.0 and 0.5 lie outside the limits and leave the factor at 1.
TEST(Advice, TimeFactorFollowsTheFilesOwnEstimateWithinLimits) {
  slice::File f = makeFile(1200);
  resin::ProfilePtr p = profile("Mine", 20, {preset(0.05, 4.5)});
  struct Case {
    double stated;  // times this component's estimate
    double factor;
    Duration asSliced;
  } cases[] = {{2.0, 1, minutes(100)}, {1.2, 1.2, minutes(120)}, {0.5, 1, minutes(100)}};
  for (const Case& c : cases) {
    // 6005 s is the unrounded estimate for this file. Using the rounded 6000 s would turn 1.2 into
    // about 1.199 and miss the tolerance of 1e-9.
    f.Summary.PrintTime =
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(6005 * c.stated));
    Advice a = Build(f, nullptr, p.get(), {p});
    EXPECT_NEAR(a.TimeFactor, c.factor, 1e-9) << c.stated;
    ASSERT_EQ(a.Plans.size(), 2u);
    EXPECT_EQ(a.Plans[0].Time, c.asSliced) << c.stated;
    // The preset takes 1200 x 4.5 s = 90 minutes, 10 less than as sliced. With the factor 1.2 that
    // is 108 against 120 minutes, 12 less, so the factor has to reach the preset plans as well.
    EXPECT_EQ(a.Plans[1].Time, c.asSliced - minutes(c.factor == 1 ? 10 : 12)) << c.stated;
    // Two times of the file as sliced are never shown without saying why.
    auto notes = withTopic(a, "Print time");
    if (c.stated == 1.2) {
      EXPECT_TRUE(notes.empty());
      continue;
    }
    ASSERT_EQ(notes.size(), 1u) << c.stated;
    // 12010 s round to 200 minutes and 3002.5 s to 50.
    const std::string slicer = c.stated == 2 ? "3h 20m" : "50m";
    EXPECT_EQ(notes[0]->Message, "The slicer states " + slicer +
                                     ", the layers' own settings give 1h 40m: the print-time plans "
                                     "and resin times use 1h 40m, and " +
                                     slicer + " is shown only as the slicer's.");
    EXPECT_EQ(notes[0]->Severity, resin::Severity::Info);
  }
}

// Going from 100 to 90 minutes saves exactly a tenth and must give no tip; 1200 x 4.4 s = 88
// minutes saves 12 and does. The list of all profiles is empty, so the preset plan comes from the
// chosen profile alone.
TEST(Advice, PrintTimeTipOnlyWhenAPresetSavesMoreThanATenth) {
  slice::File f = makeFile(1200);                                       // 100 minutes as sliced
  resin::ProfilePtr tenth = profile("Tenth", 20, {preset(0.05, 4.5)});  // 90 minutes
  resin::ProfilePtr more = profile("More", 20, {preset(0.05, 4.4)});    // 88 minutes
  Advice plain = Build(f, nullptr, tenth.get(), {});
  EXPECT_TRUE(withTopic(plain, "Print time").empty());
  Advice a = Build(f, nullptr, more.get(), {});
  ASSERT_EQ(a.Plans.size(), 2u);
  EXPECT_EQ(a.Plans[1].Name, "More 0.05 mm preset");
  EXPECT_EQ(a.Plans[1].Layers, 1200);
  ASSERT_TRUE(a.Plans[1].Preset.has_value());
  EXPECT_EQ(a.Plans[1].Preset->Exposure, 4.4);
  auto tips = withTopic(a, "Print time");
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0]->Message,
            "With the More 0.05 mm preset print time drops from 1h 40m to 1h 28m (1200 layers).");
  EXPECT_EQ(tips[0]->Severity, resin::Severity::Tip);
  EXPECT_EQ(tips[0]->Layer, -1);
}

TEST(Advice, NoPrintTimeTipWhenTheAsSlicedTimeIsNotPositive) {
  // Negative exposures in the layer table: as sliced takes no time at all, or
  // so little that its minutes sit at the lower limit.
  for (double exposure : {-0.5, -1e30}) {
    // Each layer takes half a second on top of its exposure (9.5 s count as 10 s), so at -0.5 s
    // the whole print comes to exactly zero. The first layer gets the same exposure, or its 10 s
    // would remain.
    slice::File f = makeFile(1200, 1, exposure, exposure);
    resin::ProfilePtr p = profile("Fast", 20, {preset(0.05, 2)});
    Advice a = Build(f, nullptr, p.get(), {});
    ASSERT_EQ(a.Plans.size(), 2u) << exposure;
    EXPECT_LE(a.Plans[0].Time, Duration::zero()) << exposure;
    EXPECT_GT(a.Plans[1].Time, Duration::zero()) << exposure;
    // A saving as a share of a zero or negative time has no meaning, so the tip must stay away
    // although both plans are listed.
    EXPECT_TRUE(withTopic(a, "Print time").empty()) << exposure;
  }
}

// The number of layers depends on dividing by the layer height, which zero and NaN do not allow.
// Those two presets are passed over, and the valid third one still gets its plan.
TEST(Advice, PresetWithoutLayerHeightGivesNoPlanAndNoEndlessTime) {
  slice::File f = makeFile(100);
  resin::ProfilePtr p = profile("Broken", 20, {preset(0, 2), preset(NAN, 2), preset(0.05, 4.5)});
  Advice a = Build(f, nullptr, p.get(), {p});
  ASSERT_EQ(a.Plans.size(), 2u);
  EXPECT_EQ(a.Plans[1].LayerHeight, 0.05);
  EXPECT_EQ(TimeWithPreset(f, preset(0, 2)).Layers, 0);
  // NaN becomes zero, while values far outside the range keep their sign. Converting them to an
  // integer count directly would be undefined behaviour.
  EXPECT_EQ(RoundToMinutes(NAN), Duration::zero());
  EXPECT_GT(RoundToMinutes(1e300), Duration::zero());
  EXPECT_LT(RoundToMinutes(-1e300), Duration::zero());
}

// Files built in memory are not range-checked as read ones are: whatever
// their values, plans and tips are computed without overflowing a duration.
TEST(Advice, AbsurdLayerValuesGiveNoOverflowingDurations) {
  // Each row spoils the lift or the exposure. In the second, 1e9 mm at 1e-300 mm/s would take
  // 1e309 s, more than a double holds, so the quotient is already infinite.
  struct Case {
    double liftHeight, liftSpeed, exposure;
  } cases[] = {
      {-1e9, 3, 2}, {1e9, 1e-300, 2}, {6, 3, 1e300}, {6, 3, -1e300}, {NAN, 3, 2}, {6, 3, INFINITY},
  };
  resin::ProfilePtr p = profile("P", 20, {preset(0.05, 2), preset(0.1, 2)});
  for (const Case& c : cases) {
    slice::File f = makeFile(200, 1, 9.5, c.exposure, c.liftHeight, c.liftSpeed);
    // A stated time is set so that its ratio to these absurd estimates is put to the test too.
    f.Summary.PrintTime = minutes(40);
    analysis::Stats st = statsFor(f);
    Advice a = Build(f, &st, p.get(), {p});
    // One plan as sliced and one for each of the two presets: bad layer values must not cost a
    // plan.
    ASSERT_EQ(a.Plans.size(), 3u) << c.liftHeight;
    for (const Plan& plan : a.Plans) {
      EXPECT_GE(plan.Time, Duration::zero()) << c.liftHeight << " " << c.exposure;
      EXPECT_FALSE(FmtDuration(plan.Time).empty());
    }
  }
}

// Free has no price and stays out of the list until it is the chosen profile. A and D cost the
// same and keep the order they have in the input, ahead of the dearer B.
TEST(Advice, ResinOptionsByCostWithTimesOnlyForFittingPresets) {
  slice::File f = makeFile(1200);
  analysis::Stats st = statsFor(f);
  resin::ProfilePtr b = profile("B", 30, {preset(0.05, 4.5)});
  resin::ProfilePtr a = profile("A", 10, {preset(0.1, 2)});  // ratio 2: no time
  resin::ProfilePtr free = profile("Free", 0);
  resin::ProfilePtr d = profile("D", 10);
  std::vector<resin::ProfilePtr> all = {b, a, free, d};

  Advice none = Build(f, &st, nullptr, all);
  ASSERT_EQ(none.Options.size(), 3u);
  EXPECT_EQ(none.Options[0].Profile, a);
  EXPECT_EQ(none.Options[1].Profile, d);
  EXPECT_EQ(none.Options[2].Profile, b);
  EXPECT_DOUBLE_EQ(none.Options[0].Cost, 0.1);
  EXPECT_DOUBLE_EQ(none.Options[0].WeightG, 11);
  // Zero means that no time is known: this is A, whose single preset is for layers twice as thick
  // as the file's.
  EXPECT_EQ(none.Options[0].Time, Duration::zero());
  EXPECT_EQ(none.Options[2].Time, minutes(90));  // 1200 x 4.5 s
  EXPECT_TRUE(withTopic(none, "Exposure").empty());

  Advice chosen = Build(f, &st, free.get(), all);
  ASSERT_EQ(chosen.Options.size(), 4u);
  EXPECT_EQ(chosen.Options[0].Profile, free);
  EXPECT_TRUE(chosen.Options[0].Selected);
  EXPECT_FALSE(chosen.Options[1].Selected);
}

TEST(Advice, IslandsAndCavitiesAreFilteredAndCounted) {
  slice::File f = makeFile(40);
  analysis::Stats st = statsFor(f);
  // The single-pixel island is dropped, so the message must count 2 although the statistics hold
  // 3.
  st.Islands = {{5, 10, 0.025}, {5, 1, 0.005}, {7, 40, 0.1}};
  analysis::Cavity trap;
  trap.FirstLayer = 12;
  trap.LastLayer = 18;
  trap.MaxLayer = 15;
  trap.VolumeMM3 = 1500;
  // 1 mm³ is too little to report, while the 4.9 mm³ used further down is enough: the lower limit
  // lies between them.
  analysis::Cavity tiny = trap;
  tiny.VolumeMM3 = 1;
  analysis::Cavity cup = trap;
  // The copy keeps the trap's 1500 mm³; its kind is what sends it to Cups instead of Traps.
  cup.Kind = analysis::CavityKind::SuctionCup;
  cup.FirstLayer = 20;
  cup.LastLayer = 29;
  cup.MaxLayer = 22;
  cup.MaxAreaMM2 = 42.4;
  st.Cavities = {trap, tiny, cup};

  Advice a = Build(f, &st, nullptr, {});
  ASSERT_EQ(a.Islands.size(), 2u);
  ASSERT_EQ(a.Traps.size(), 1u);
  ASSERT_EQ(a.Cups.size(), 1u);
  ASSERT_EQ(a.Items.size(), 3u);
  EXPECT_EQ(a.Items[0].Topic, "Islands");
  EXPECT_EQ(a.Items[0].Layer, 5);
  EXPECT_EQ(a.Items[0].Message,
            "2 unsupported islands, first at layer 5 (Z 0.25 mm): they start in mid-air and "
            "will fail or float in the vat. Add supports under them.");
  EXPECT_EQ(a.Items[1].Topic, "Resin traps");
  EXPECT_EQ(a.Items[1].Layer, 15);
  // Searching backwards from position 0 can match just at the start, so a result of 0 means that
  // the message begins with this text. The rest of the sentence is not compared.
  EXPECT_EQ(a.Items[1].Message.rfind("1 sealed cavity holding 1.50 ml of uncured resin (largest "
                                     "1.50 ml, layers 12–18). Add a drain hole (2 mm or more) near "
                                     "layer 12 and a vent near layer 18",
                                     0),
            0u)
      << a.Items[1].Message;
  EXPECT_EQ(a.Items[2].Message,
            "1 cavity sealed towards the plate and open only to the FEP (largest: 42 mm² "
            "cross-section, 0.5 mm deep, layers 20–29). Each peel pulls a vacuum there: add a vent "
            "hole at its closed end (layer 20) or turn the opening towards the plate.");

  // The added trap is the smaller one: the total grows to 1500 + 500 mm³ = 2.00 ml, but the item
  // must go on pointing at layer 15 of the larger trap, not at layer 13.
  trap.VolumeMM3 = 500;
  trap.MaxLayer = 13;
  st.Cavities.push_back(trap);
  a = Build(f, &st, nullptr, {});
  auto traps = withTopic(a, "Resin traps");
  ASSERT_EQ(traps.size(), 1u);
  EXPECT_EQ(traps[0]->Message.rfind("2 sealed cavities holding 2.00 ml", 0), 0u);
  EXPECT_EQ(traps[0]->Layer, 15);

  // One island is one; a trap that would show as 0.00 ml shows as less than
  // the smallest amount shown.
  st.Islands = {{5, 10, 0.025}};
  trap.VolumeMM3 = 4.9;
  st.Cavities = {trap};
  a = Build(f, &st, nullptr, {});
  ASSERT_EQ(withTopic(a, "Islands").size(), 1u);
  EXPECT_EQ(withTopic(a, "Islands")[0]->Message,
            "1 unsupported island, first at layer 5 (Z 0.25 mm): it starts in mid-air and "
            "will fail or float in the vat. Add supports under it.");
  ASSERT_EQ(withTopic(a, "Resin traps").size(), 1u);
  EXPECT_EQ(withTopic(a, "Resin traps")[0]->Message.rfind(
                "1 sealed cavity holding < 0.01 ml of uncured resin (largest < 0.01 ml, layers "
                "12–18).",
                0),
            0u)
      << withTopic(a, "Resin traps")[0]->Message;
}

// The edge is 0.005, from where two decimals round up to 0.01. An exact zero is still written as
// 0.00.
TEST(FmtVolumeML, TwoDecimalsAndTinyAmountsAsLessThanTheLast) {
  const std::pair<double, const char*> cases[] = {
      {0, "0.00 ml"}, {0.0049, "< 0.01 ml"}, {0.005, "0.01 ml"}, {1.234, "1.23 ml"}};
  for (const auto& [ml, want] : cases) EXPECT_EQ(FmtVolumeML(ml), want) << ml;
}

// That nothing is lit can be known only from statistics. Without them a file with layers of some
// height is not flagged, as the last row expects.
TEST(Advice, AFileThatCannotPrintIsFlaggedFirstWithTheReason) {
  struct Case {
    const char* name;
    slice::File file;
    double volumeML;  // of the statistics; negative: none
    std::string want;
  } cases[] = {
      {"no layers", makeFile(0), -1, "it has no layers"},
      {"no layers, analysed", makeFile(0), 0, "it has no layers"},
      {"zero thickness", makeFile(20), -1, "its layers have no thickness, so it is 0 mm tall"},
      {"nothing lit", makeFile(20), 0,
       "none of its layers has anything lit, so its volume is 0 ml"},
      {"printable", makeFile(20), 5, ""},
      {"printable, not analysed yet", makeFile(20), -1, ""},
  };
  // Index 2 is the row "zero thickness" and has to be adjusted when rows are inserted before it.
  // The comma keeps both assignments inside the loop.
  for (slice::Layer& l : cases[2].file.Layers) l.Thickness = 0, l.Z = 0;
  for (Case& c : cases) {
    analysis::Stats st = statsFor(c.file);
    st.VolumeML = c.volumeML;
    resin::ProfilePtr p = profile("P", 20, {preset(0.05, 4.5)});
    // A negative volume stands for a file not analysed yet and passes null, whereas 0 passes
    // statistics of an empty print.
    Advice a = Build(c.file, c.volumeML < 0 ? nullptr : &st, p.get(), {p});
    EXPECT_EQ(a.CannotPrint, c.want) << c.name;
    if (c.want.empty()) {
      EXPECT_TRUE(withTopic(a, "Cannot print").empty()) << c.name;
      continue;
    }
    ASSERT_FALSE(a.Items.empty()) << c.name;
    EXPECT_EQ(a.Plans.size(), 1u) << c.name;  // no preset plans of nothing to print
    EXPECT_EQ(a.Items[0].Topic, "Cannot print") << c.name;
    EXPECT_EQ(a.Items[0].Severity, resin::Severity::Warn) << c.name;
    EXPECT_EQ(a.Items[0].Message, "This file cannot be printed: " + c.want + ".") << c.name;
  }
}

// Names need not be equal: a file naming the same model without the last word still gets the
// preset. Another model does not, and neither does a file with no printer name.
TEST(Advice, PresetsOfOnePrinterApplyOnlyToAFileNamingIt) {
  resin::ProfilePtr p = profile("P", 20, {preset(0.05, 4.5)});
  p->Printer = "Anycubic Photon Mono M7 Pro";
  const std::pair<const char*, size_t> cases[] = {
      {"Anycubic Photon Mono M7", 2}, {"Anycubic Photon Mono X", 1}, {"", 1}};
  for (const auto& [printer, plans] : cases) {
    slice::File f = makeFile(100);
    f.Printer.Name = printer;
    analysis::Stats st = statsFor(f);
    Advice a = Build(f, &st, p.get(), {p});
    EXPECT_EQ(a.Plans.size(), plans) << printer;
    ASSERT_EQ(a.Options.size(), 1u);
    // The time of a resin option follows the same printer rule as the plans, while the option
    // itself, with its cost, stays listed.
    EXPECT_EQ(a.Options[0].Time > Duration::zero(), plans == 2) << printer;
  }
  // A profile for no printer in particular fits a file that names none.
  p->Printer.clear();
  slice::File f = makeFile(100);
  EXPECT_EQ(Build(f, nullptr, p.get(), {p}).Plans.size(), 2u);
}

// The "less than" forms take over where the last decimal would round to zero: below 0.005 mm² and
// below 0.05 g. From 1 mm² on, areas lose their decimals.
TEST(Figures, SmallAreasAndWeightsNeverShowAsZero) {
  const std::pair<double, const char*> areas[] = {
      {0, "0 mm²"},        {0.004, "< 0.01 mm²"}, {0.018, "0.02 mm²"}, {0.16, "0.16 mm²"},
      {0.994, "0.99 mm²"}, {1, "1 mm²"},          {1234.4, "1234 mm²"}};
  for (const auto& [mm2, want] : areas) EXPECT_EQ(FmtAreaMM2(mm2), want) << mm2;
  const std::pair<double, const char*> weights[] = {
      {0, "0.0 g"}, {0.04, "< 0.1 g"}, {0.05, "0.1 g"}, {12.34, "12.3 g"}};
  for (const auto& [g, want] : weights) EXPECT_EQ(FmtWeightG(g), want) << g;
}

TEST(Figures, LiftShowsASecondStageOnlyWithHeightAndSpeed) {
  EXPECT_EQ(FmtLift(2, 1, 6, 1.5), "2.0 mm @ 1.0 mm/s + 6.0 mm @ 1.5 mm/s");
  EXPECT_EQ(FmtLift(6, 3, 0, 3), "6.0 mm @ 3.0 mm/s");
  EXPECT_EQ(FmtLift(6, 3, 4, 0), "6.0 mm @ 3.0 mm/s");
}

// The bottom count and exposures come from Settings(), which reads them off the layers. A file
// without layers has no exposure to name and gives a dash.
TEST(Figures, BottomLayersOrThatThereAreNone) {
  EXPECT_EQ(FmtBottom(makeFile(10, 4, 25, 2).Settings()), "25.0 s × 4 layers");
  EXPECT_EQ(FmtBottom(makeFile(10, 1, 25, 2).Settings()), "25.0 s × 1 layer");
  EXPECT_EQ(FmtBottom(makeFile(10, 0, 25, 2).Settings()), "none, every layer 2.00 s");
  EXPECT_EQ(FmtBottom(makeFile(0).Settings()), "–");
}

// Shares of the 2500 mm² plate decide: 800 + 200 is 40%, above the limit of 35%; 500 is 20%, above
// 15%; 350 is 14% and gives no item.
TEST(Advice, PeelForceSkipsTheBottomLayers) {
  struct Case {
    double peelArea, cavityArea, layerLiftSpeed;
    resin::Severity severity;
    const char* want;  // empty: no item
  } cases[] = {
      {800, 200, 6, resin::Severity::Warn,
       "Layer 15 peels 1000 mm² (40% of the plate) including cavity suction. Expect high peel "
       "force: slow the lift there, or tilt the part 20–45° so each layer is a thin line."},
      {800, 200, 3, resin::Severity::Info,
       "Layer 15 peels 1000 mm² (40% of the plate) including cavity suction; the file already "
       "lifts slower there (3.0 mm/s instead of 6.0). Tilting the part 20–45° would make each "
       "layer a thin line."},
      {500, 0, 6, resin::Severity::Info,
       "Largest peel area 500 mm² (20% of the plate) at layer 15."},
      {350, 0, 6, resin::Severity::Info, ""},
  };
  for (const Case& c : cases) {
    slice::File f = makeFile(30, 1, 9.5, 4.5, 8, 6);
    // The file lifts at 6 mm/s. A speed of 3 on layer 15 is under nine tenths of that, 5.4, and
    // turns the warning into information.
    f.Layers[15].LiftSpeed = c.layerLiftSpeed;
    analysis::Stats st = statsFor(f, 300);
    // At 96% of the plate these ten layers would win if they counted, although makeFile gives just
    // the first of them a bottom exposure.
    for (int i = 0; i < 10; ++i) st.AreaMM2[i] = 2400;  // bottom layers never count
    st.AreaMM2[15] = c.peelArea;
    st.CavityArea[15] = c.cavityArea;
    Advice a = Build(f, &st, nullptr, {});
    auto items = withTopic(a, "Peel force");
    if (*c.want == 0) {
      EXPECT_TRUE(items.empty()) << c.peelArea;
      continue;
    }
    ASSERT_EQ(items.size(), 1u) << c.peelArea;
    EXPECT_EQ(items[0]->Message, c.want);
    EXPECT_EQ(items[0]->Severity, c.severity);
    EXPECT_EQ(items[0]->Layer, 15);
  }
}

TEST(Advice, AreaJumpReportsOnlyTheFirstFromLayerEleven) {
  slice::File f = makeFile(20);
  analysis::Stats st = statsFor(f, 50);
  st.AreaMM2[10] = 1000;  // a jump at layer 10 is never looked at
  st.AreaMM2[11] = 50;
  // 250 is above 200 and above three times the 50 before it. Layer 16 would qualify as well, but
  // the search has ended by then.
  st.AreaMM2[13] = 250;
  st.AreaMM2[16] = 900;
  Advice a = Build(f, &st, nullptr, {});
  auto jumps = withTopic(a, "Area jump");
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_EQ(jumps[0]->Layer, 13);
  EXPECT_EQ(jumps[0]->Message,
            "Layer 13 jumps from 50 to 250 mm²: a flat overhang printed in one go. Check it is "
            "supported densely.");
}

// The area jump is information and has to end up last, behind the tips, wherever it was added.
TEST(Advice, ItemsAreOrderedWarnTipInfoStably) {
  slice::File f = makeFile(1200, 1, 9.5, 1.0);  // far under the preset's exposure
  analysis::Stats st = statsFor(f, 50);
  // 250 mm² is also just 10% of the plate, too little for a peel item, which is why the expected
  // list has none.
  st.AreaMM2[13] = 250;  // info: area jump
  st.Islands = {{3, 10, 1}};
  resin::ProfilePtr p = profile("P", 20, {preset(0.05, 2), preset(0.1, 2)});
  Advice a = Build(f, &st, p.get(), {p});
  std::vector<std::string> topics;
  for (const Item& i : a.Items) topics.push_back(i.Topic);
  EXPECT_EQ(topics, (std::vector<std::string>{"Islands", "Exposure", "Layer height", "Print time",
                                              "Area jump"}));
}

}  // namespace
}  // namespace advice
