/*
 * Renders reports from a small made-up print file and searches the page text for exact fragments.
 * Fixture owns the file, statistics, advice and resin, and its input() hands out pointers to them,
 * so a test can change a member and render again. The expected strings follow from the fixture's
 * numbers and the template's markup, so a change to either has to be carried into the tests. The
 * last test writes a page to disk and lets a Python parser check its tags.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "core/file.h"
#include "slice/png.h"

namespace report {
namespace {

namespace fs = std::filesystem;

// The bytes step by 7 and wrap at 256, so neighbouring pixels differ and the data is not blank.
slice::Image image(int w, int h) {
  slice::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 0)};
  for (size_t i = 0; i < img.Pix.size(); ++i) img.Pix[i] = static_cast<uint8_t>(i * 7);
  return img;
}

// A file of 20 layers of 0.05 mm whose texts carry markup and ampersands for the escaping test.
slice::File makeFile() {
  slice::File f;
  // The page title is the part after the last slash. A closing tag with its slash would cut the
  // name short, so both tags here are opening ones.
  f.Path = "/prints/<script>alert(1)<script> & co.pm7";
  f.Printer = {"Photon & <b>Mono</b>", 1000, 1000, 50, 50, 200};
  f.Summary.Software = "Slicer <i>9</i>";
  f.Summary.PrintTime = std::chrono::minutes(95);
  // Layer i sits at i × 0.05, which puts layer 3 at the 0.15 expected below. The first two layers
  // are exposed 25 s and the rest 2 s, so the settings read back show two bottom layers.
  for (int i = 0; i < 20; ++i) f.Layers.push_back({i, i * 0.05, 0.05, i < 2 ? 25.0 : 2.0, 6, 3});
  return f;
}

// Counts occurrences of needle in hay.
size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  // The search resumes one character further on, so overlapping matches would count as well.
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

// Must outlive the Input it hands out, which holds plain pointers into it.
struct Fixture {
  slice::File file = makeFile();
  analysis::Stats stats;
  advice::Advice adv;
  resin::ProfilePtr resin = std::make_shared<resin::Profile>();

  Fixture() {
    stats.AreaMM2.assign(20, 10);
    stats.VolumeML = 12.5;
    stats.MaxArea = 321.4;
    stats.MaxLayer = 7;
    resin->Name = "Grey <script>x</script> & Co";
    resin->Currency = "€";
    resin->Elongation = {12, 16};
    resin->Wash = "IPA & water";
    adv.Items = {{resin::Severity::Warn, "Islands", "2 islands <here> & there", 3},
                 {resin::Severity::Tip, "Print time", "faster", -1},
                 {resin::Severity::Info, "Peel force", "50% of the plate", 9}};
    // Two plans are the fewest that make the plan section appear.
    adv.Plans = {{"As sliced", 0.05, 20, std::chrono::minutes(90), std::nullopt},
                 {"Grey 0.10 mm preset", 0.1, 10, std::chrono::minutes(50), std::nullopt}};
    // The cost of 0 is deliberate input for two cases: the material section omits it and the
    // options table shows a dash.
    adv.Options = {{resin, 11.2, 0, std::chrono::minutes(61), true}};
    analysis::Cavity trap;
    trap.FirstLayer = 4;
    trap.LastLayer = 9;
    trap.VolumeMM3 = 1234;
    // Prints as "55.5" with one decimal, because the nearest double lies just below 55.55.
    trap.MaxAreaMM2 = 55.55;
    // At a pitch of 50 micrometres, 100 and 300 pixels become 5.0 and 15.0 mm.
    trap.CX = 100;
    trap.CY = 300;
    adv.Traps = {trap};
    adv.Islands = {{3, 10, 0.025, 0, 0, 1, 1, 20, 40}, {99, 1, 0.0025}};
  }
  // Now keeps its default, the clock's epoch, so the tests do not look for a particular date.
  Input input() {
    Input in;
    in.File = &file;
    in.Stats = &stats;
    in.Advice = &adv;
    in.Resin = resin.get();
    in.Version = "v0.9.4";
    return in;
  }
};

TEST(Report, PngDataUriOfAnImageAndNothingForNone) {
  slice::Image img = image(3, 2);
  std::string uri = DataURI(&img);
  // rfind with position 0 tests the start of the string only.
  EXPECT_EQ(uri.rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u) << uri;
  EXPECT_EQ(DataURI(nullptr), "");
  // A 4 × 4 image needs 64 bytes and has 5, so encoding fails and the address comes back empty.
  slice::Image bad{4, 4, std::vector<uint8_t>(5)};
  EXPECT_EQ(DataURI(&bad), "");
  EXPECT_FALSE(slice::EncodePNG(slice::Image{}).ok());
}

TEST(Report, TextFromFilesAndProfilesIsEscaped) {
  Fixture fx;
  auto page = Render(fx.input());
  ASSERT_TRUE(page.ok()) << page.error().Message();
  // Leaving the tag open also catches one with attributes. The template itself must therefore hold
  // no script tag either.
  EXPECT_EQ(page->find("<script"), std::string::npos);
  EXPECT_EQ(page->find("<b>Mono"), std::string::npos);
  // The absence checks would also pass if the text were dropped, so the escaped forms have to be
  // found too.
  EXPECT_NE(
      page->find(
          "<title>&lt;script&gt;alert(1)&lt;script&gt; &amp; co.pm7 — Quillomer report</title>"),
      std::string::npos);
  EXPECT_NE(page->find("Grey &lt;script&gt;x&lt;/script&gt; &amp; Co"), std::string::npos);
  EXPECT_NE(page->find("2 islands &lt;here&gt; &amp; there"), std::string::npos);
  EXPECT_NE(page->find("IPA &amp; water"), std::string::npos);
}

TEST(Report, PageHoldsTheSectionsOfTheAdvice) {
  Fixture fx;
  slice::Image snap = image(4, 4);
  // Two previews of different sizes tell which one is used: the page must hold the last.
  fx.file.Previews = {image(2, 2), image(5, 3)};
  Input in = fx.input();
  in.Snapshot = &snap;
  auto page = Render(in);
  ASSERT_TRUE(page.ok()) << page.error().Message();
  const std::string& p = *page;
  EXPECT_NE(p.find("<img src=\"" + DataURI(&snap) + "\" alt=\"3D view\">"), std::string::npos);
  EXPECT_NE(p.find("<img src=\"" + DataURI(&fx.file.Previews[1]) + "\" alt=\"slicer preview\">"),
            std::string::npos);
  // The snapshot and one preview make two pictures, which shows that the first preview is not
  // embedded.
  EXPECT_EQ(count(p, "<img "), 2u);
  EXPECT_NE(p.find("<dd>12.50 ml</dd>"), std::string::npos);
  EXPECT_NE(p.find("<dd>321 mm² at 7</dd>"), std::string::npos);
  EXPECT_NE(p.find("<dd>25.0 s × 2 layers</dd>"), std::string::npos);
  EXPECT_NE(p.find("<dd>6.0 mm @ 3.0 mm/s</dd>"), std::string::npos);
  // These are the 95 minutes of the file's summary, not the 90 of the first plan.
  EXPECT_NE(p.find("<dd>1h 35m</dd>"), std::string::npos);
  EXPECT_NE(p.find("<dd>11.2 g</dd>"), std::string::npos);
  EXPECT_EQ(p.find("<dt>Cost</dt>"), std::string::npos);  // a zero cost is left out
  EXPECT_NE(p.find("<li class=\"warn\"><b>Islands</b>"), std::string::npos);
  EXPECT_NE(p.find("<li class=\"tip\"><b>Print time</b>"), std::string::npos);
  EXPECT_NE(p.find("<li class=\"info\"><b>Peel force</b> 50% of the plate</li>"),
            std::string::npos);
  EXPECT_NE(p.find("<td>Grey 0.10 mm preset</td><td class=\"n\">0.10 mm</td>"), std::string::npos);
  // The leading dash is the cost cell; the 61 minutes of the option become "1h 01m".
  EXPECT_NE(p.find("<td class=\"n\">–</td><td class=\"n\">11.2 g</td><td class=\"n\">1h 01m</td>"
                   "<td class=\"n\">12–16 %</td>"),
            std::string::npos);
  EXPECT_NE(p.find("<tr class=\"sel\">"), std::string::npos);
  EXPECT_NE(p.find("<td>resin trap</td><td class=\"n\">4–9</td><td class=\"n\">1.23 ml</td>"
                   "<td class=\"n\">55.5 mm²</td><td class=\"n\">5.0, 15.0</td>"),
            std::string::npos);
  // The island on layer 99 lies outside the file: its Z cell is empty.
  EXPECT_NE(p.find("<td class=\"n\">3</td><td class=\"n\">0.15</td><td class=\"n\">0.025</td>"
                   "<td class=\"n\">1.0, 2.0</td>"),
            std::string::npos);
  EXPECT_NE(p.find("<td class=\"n\">99</td><td class=\"n\"></td>"), std::string::npos);
  // Two islands are under the row limit, so the heading carries no count.
  EXPECT_NE(p.find("<h2>Islands</h2>"), std::string::npos);
  // The searched text stops before the date, which depends on the local time zone.
  EXPECT_NE(p.find("Quillomer · v0.9.4 · "), std::string::npos);
  EXPECT_EQ(p.find("times scaled"), std::string::npos);
  EXPECT_EQ(p.find("Nothing to fix."), std::string::npos);
}

TEST(Report, EmptyAdviceAndManyIslands) {
  Fixture fx;
  fx.adv = advice::Advice{};
  // One plan alone must not bring up the print time section.
  fx.adv.Plans = {{"As sliced", 0.05, 20, std::chrono::minutes(90), std::nullopt}};
  fx.adv.TimeFactor = 1.2;
  auto page = Render(fx.input());
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page->find("<p class=\"ok\">Nothing to fix.</p>"), std::string::npos);
  EXPECT_EQ(page->find("<img "), std::string::npos);
  EXPECT_EQ(page->find("Print time options"), std::string::npos);
  EXPECT_EQ(page->find("Resin options"), std::string::npos);
  EXPECT_EQ(page->find("<h2>Cavities"), std::string::npos);
  EXPECT_EQ(page->find("<h2>Islands"), std::string::npos);
  EXPECT_NE(page->find(" · times scaled ×1.20 to match the slicer's estimate</footer>"),
            std::string::npos);

  fx.adv.Islands.assign(250, analysis::Island{5, 4, 0.01});
  page = Render(fx.input());
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page->find("<h2>Islands (first 100 of 250)</h2>"), std::string::npos);
  // Every island lies on layer 5 and its row starts with that cell, so this counts the island
  // rows.
  EXPECT_EQ(count(*page, "<tr><td class=\"n\">5</td>"), 100u);

  // Cavities stop at 100 rows too, traps first: 17,424 suction cups would
  // make a page of megabytes.
  analysis::Cavity cup;
  cup.Kind = analysis::CavityKind::SuctionCup;
  cup.VolumeMM3 = 3;
  fx.adv.Traps.assign(3, analysis::Cavity{});
  fx.adv.Cups.assign(17424, cup);
  page = Render(fx.input());
  ASSERT_TRUE(page.ok());
  // The heading counts 3 + 17,424 cavities, although only 100 rows follow.
  EXPECT_NE(page->find("<h2>Cavities (first 100 of 17427)</h2>"), std::string::npos);
  EXPECT_EQ(count(*page, "<tr><td>resin trap</td>"), 3u);
  EXPECT_EQ(count(*page, "<tr><td>suction cup</td>"), 97u);
  EXPECT_LT(page->size(), 100000u);
  // With 3 traps this makes exactly 100 rows. Nothing is cut, so the heading must lose its count.
  fx.adv.Cups.resize(97);
  page = Render(fx.input());
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page->find("<h2>Cavities</h2>"), std::string::npos);
}

// A factor that shows as 1.00 scales nothing a reader could see; a trap of
// less than 0.005 ml is "< 0.01 ml", never "0.00 ml".
TEST(Report, ScalingNoteOnlyWhenVisibleAndTinyTrapsAreLessThanTheSmallestAmount) {
  struct Case {
    double factor;
    const char* note;  // empty: no note
  } cases[] = {{1, ""}, {1.004, ""}, {0.996, ""}, {1.006, "×1.01"}, {0.7, "×0.70"}};
  for (const Case& c : cases) {
    Fixture fx;
    fx.adv.TimeFactor = c.factor;
    auto page = Render(fx.input());
    ASSERT_TRUE(page.ok());
    // Tests the first character, so an empty note means that no scaling text may appear.
    if (*c.note == 0) {
      EXPECT_EQ(page->find("times scaled"), std::string::npos) << c.factor;
    } else {
      EXPECT_NE(page->find(std::string(" · times scaled ") + c.note), std::string::npos)
          << c.factor;
    }
  }
  Fixture fx;
  // 4.9 mm³ is 0.0049 ml, which two decimals would show as zero.
  fx.adv.Traps[0].VolumeMM3 = 4.9;
  auto page = Render(fx.input());
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page->find("<td class=\"n\">4–9</td><td class=\"n\">&lt; 0.01 ml</td>"),
            std::string::npos);
  EXPECT_EQ(page->find("0.00 ml"), std::string::npos);
}

TEST(Report, MissingAdviceOrFailingWriterIsAnError) {
  Fixture fx;
  Input in = fx.input();
  in.Advice = nullptr;
  EXPECT_FALSE(Render(in).ok());
  std::ostringstream broken;
  // The stream is already broken, so what is written to it is discarded and Write must notice from
  // its state.
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(Write(broken, fx.input()).ok());
}

TEST(Report, PageParsesAsBalancedHtml) {
  // The checker needs an interpreter, so machines without one skip the test instead of failing it.
  if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  Fixture fx;
  // One preview and no snapshot, because the checker accepts exactly one picture.
  fx.file.Previews = {image(6, 4)};
  fs::path dir =
      fs::temp_directory_path() / ("report-test-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  ASSERT_TRUE(WriteFile(dir / "page.html", fx.input()).ok());
  // Start tags go on a stack and each end tag must match the one on top. Void elements are not
  // pushed, as they have no end tag. A mismatch, a leftover tag, a script or a wrong picture gives
  // exit code 1.
  const char* checker = R"(import sys
from html.parser import HTMLParser
VOID = {'meta', 'img', 'br', 'hr', 'link', 'input'}
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.stack, self.imgs, self.bad = [], [], []
    def handle_starttag(self, tag, attrs):
        if tag == 'script': self.bad.append('script')
        if tag == 'img': self.imgs.append(dict(attrs).get('src', ''))
        if tag not in VOID: self.stack.append(tag)
    def handle_endtag(self, tag):
        if not self.stack or self.stack.pop() != tag: self.bad.append('/' + tag)
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
p.close()
ok = not p.bad and not p.stack and len(p.imgs) == 1 and p.imgs[0].startswith('data:image/png;base64,')
sys.exit(0 if ok else 1)
)";
  ASSERT_TRUE(core::WriteFileDirect(dir / "check.py", checker).ok());
  std::string cmd =
      "python3 \"" + (dir / "check.py").string() + "\" \"" + (dir / "page.html").string() + "\"";
  // EXPECT does not leave the test, so the directory is removed even when the page is rejected.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace report
