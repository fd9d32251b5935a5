/*
 * Tests the archive reader and writer by round trips, by header bytes, and by archives damaged on
 * purpose. Most archives are built in memory by archive, or by handMade where the writer would
 * refuse the layout, then put on disk by save because Reader opens paths. The damage cases patch
 * fields at fixed distances from a header's start, so they depend on the ZIP layout and on the
 * order of kMembers. The last tests compare the deflate code with zlib and run it on several
 * threads, where equal input must give equal bytes.
 */
#include "zip/zip.h"
#include "core/testdir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <thread>

#include "core/bytes.h"
#include "core/file.h"
#include "zip/zlib_codec.h"

namespace zip {
namespace {

// A folder of this test process, removed when the process ends, so that
// concurrent runs never share files.
std::filesystem::path tempPath(const std::string& name) {
  // The folder is made at the first call and shared by later ones, so a name used again, such as
  // damaged.zip, gives the same path again.
  static core::TestDir t("zip_test");
  return t / name;
}

// About one byte in seven is arbitrary and the rest are a, b or c, so deflate can shrink the data
// but still has work to do. The same seed gives the same bytes on every run.
std::string noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + rng() % 3);
  return s;
}

struct Member {
  std::string name, data;
  Method method;
};

// Failures are reported with EXPECT because the ASSERT macros return without a value and cannot be
// used in a function that returns one.
std::string archive(const std::vector<Member>& members) {
  std::string out;
  Writer w(StringSink(out));
  for (const auto& m : members) EXPECT_TRUE(w.Add(m.name, m.data, m.method).ok());
  EXPECT_TRUE(w.Finish().ok());
  return out;
}

std::filesystem::path save(const std::string& name, const std::string& bytes) {
  auto p = tempPath(name);
  EXPECT_TRUE(core::WriteFileDirect(p, bytes).ok());
  return p;
}

// The order matters: tests pick members by index. Member 0 must come first in the file and be
// deflated for firstDataOffset and the corrupt deflate case, member 2 must be stored, and member 3
// must be large and deflated.
const std::vector<Member> kMembers = {
    {"a.json", "{\"k\": 1}", Method::Deflate},
    {"empty", "", Method::Deflate},
    {"stored/blob.bin", noise(5000, 1), Method::Store},
    {"big/layer_0.pw0Img", noise(300000, 2), Method::Deflate},
};

TEST(Zip, MembersRoundTripInOrderFromManyThreads) {
  auto path = save("roundtrip.zip", archive(kMembers));
  auto r = Reader::Open(path);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  std::vector<std::string> want;
  for (const auto& m : kMembers) want.push_back(m.name);
  EXPECT_EQ((*r)->Names(), want);
  EXPECT_EQ((*r)->Entries()[2].Method, 0);
  EXPECT_EQ((*r)->Entries()[3].Method, 8);
  EXPECT_LT((*r)->Entries()[3].CompressedSize, (*r)->Entries()[3].Size);

  std::vector<std::jthread> threads;
  std::vector<int> good(8, 0);
  for (int t = 0; t < 8; ++t) {
    // Threads share one Reader, but each counts in its own slot of good, so the counters need no
    // lock.
    threads.emplace_back([&, t] {
      for (int k = 0; k < 20; ++k) {
        // Each thread starts at a different place in the list, so different members are read at
        // the same time: thread 5 begins with member 1. Over 20 rounds it reads each of the four
        // members five times.
        const Member& m = kMembers[(t + k) % kMembers.size()];
        auto got = (*r)->Read(m.name);
        if (got.ok() && *got == m.data) ++good[t];
      }
    });
  }
  // Destroying a jthread joins it, so the counters are final before they are compared.
  threads.clear();
  for (int g : good) EXPECT_EQ(g, 20);

  auto missing = (*r)->Read("nope");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Kind(), core::ErrorKind::NotFound);
  (*r)->Close();
  // This member was readable before, so the failure comes from Close.
  EXPECT_FALSE((*r)->Read("a.json").ok());
}

TEST(Zip, HeadersCarrySizesAndFixedFieldsWithoutDataDescriptor) {
  std::string bytes = archive({{"x.txt", "hello hello hello", Method::Deflate}});
  core::ByteReader br(bytes);
  uint32_t sig, crc, csize, usize;
  uint16_t needed, flags, method, time, date, nameLen, extraLen;
  ASSERT_TRUE(br.U32(sig) && br.U16(needed) && br.U16(flags) && br.U16(method) && br.U16(time) &&
              br.U16(date) && br.U32(crc) && br.U32(csize) && br.U32(usize) && br.U16(nameLen) &&
              br.U16(extraLen));
  // From here to the extra length the values are those of the writer's default options and of a
  // 17-byte text under a 5-byte name.
  EXPECT_EQ(sig, 0x04034b50u);
  EXPECT_EQ(needed, 20);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(method, 8);
  EXPECT_EQ(time, 0);
  EXPECT_EQ(date, 0x0020);
  EXPECT_EQ(crc, CRC32("hello hello hello"));
  EXPECT_EQ(usize, 17u);
  EXPECT_EQ(nameLen, 5);
  EXPECT_EQ(extraLen, 0);
  // Right after the data comes the central directory, not a descriptor.
  ASSERT_TRUE(br.Skip(nameLen + csize) && br.U32(sig));
  EXPECT_EQ(sig, 0x02014b50u);
  // Central entry: made by 0, needed 20, no extra or comment, external attributes 0.
  uint16_t madeBy, centralNeeded, commentLen;
  uint32_t external, offset;
  // The 22 skipped bytes are flags, method, time and date (8), CRC and both sizes (12) and the
  // name length (2). The 4 skipped later are the disk number and the internal attributes.
  ASSERT_TRUE(br.U16(madeBy) && br.U16(centralNeeded) && br.Skip(22) && br.U16(extraLen) &&
              br.U16(commentLen) && br.Skip(4) && br.U32(external) && br.U32(offset));
  EXPECT_EQ(madeBy, 0);
  EXPECT_EQ(centralNeeded, 20);
  EXPECT_EQ(extraLen, 0);
  EXPECT_EQ(commentLen, 0);
  EXPECT_EQ(external, 0u);
  EXPECT_EQ(offset, 0u);
  // Local header, name and data, then central entry and name, then the end record without a
  // comment. A data descriptor or extra field would make the sum differ.
  EXPECT_EQ(bytes.size(), 30 + 5 + csize + 46 + 5 + 22);
}

TEST(Zip, OutputIsPassedToTheSinkInFixedChunks) {
  std::vector<size_t> sizes;
  std::string all;
  Writer w([&](std::string_view b) {
    sizes.push_back(b.size());
    all.append(b);
    return core::Ok();
  });
  // The archive takes 30 + 1 + 20000 bytes for the member, 46 + 1 for its central entry and 22 for
  // the end record, 20100 in all. That is four chunks of 4096 and a last one of 3716.
  ASSERT_TRUE(w.Add("n", noise(20000, 3), Method::Store).ok());
  ASSERT_TRUE(w.Finish().ok());
  ASSERT_GE(sizes.size(), 5u);
  // The last chunk is left out, since Finish flushes whatever remains in the buffer.
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 4096u);
  EXPECT_EQ(all.size(), w.Offset());
}

TEST(Zip, SinkErrorsStopTheWriter) {
  Writer w([](std::string_view) { return core::Status(core::Error("disk full")); });
  // The member must be larger than the 4096-byte buffer, or the sink would not be called before
  // Finish and Add would succeed.
  EXPECT_EQ(w.Add("n", noise(10000, 4), Method::Store).error().Message(), "disk full");
  // One byte of data and its header would fit in the buffer without reaching the sink, so this
  // failure shows that the first error was kept.
  EXPECT_FALSE(w.Add("m", "x").ok());
  EXPECT_FALSE(w.Finish().ok());
}

TEST(Zip, TooManyMembersAreRefusedNotWrappedAround) {
  Writer w([](std::string_view) { return core::Ok(); });
  Compressed c;
  c.Method = Method::Store;
  // The loop adds 65534 empty members, exactly kMaxMembers, and the next one must be refused.
  // Storing empty data under new names keeps this quick.
  for (int i = 0; i < 0xFFFE; ++i) {
    c.Name = std::to_string(i);
    ASSERT_TRUE(w.Add(c).ok());
  }
  c.Name = "last";
  EXPECT_EQ(w.Add(c).error().Message(), "zip: too many members");
}

// Offsets inside the archive of kMembers' first member data, for corruption.
size_t firstDataOffset() { return 30 + kMembers[0].name.size(); }

// Writes the value low byte first, as ZIP fields are stored, whatever the byte order of the
// machine. The length of the archive does not change, so other offsets stay valid.
void putU32At(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Offset of the central entry of member k (0-based).
size_t centralEntry(const std::string& bytes, int k) {
  // Entries are found by their signature, searching from the start of the file, so this works only
  // while no member's data holds the same four bytes. Each further search starts 4 bytes on, past
  // the match just found.
  size_t at = bytes.find("PK\x01\x02");
  for (int i = 0; i < k; ++i) at = bytes.find("PK\x01\x02", at + 4);
  return at;
}

TEST(Zip, DamagedArchivesGiveErrors) {
  const std::string good = archive(kMembers);
  struct Case {
    std::string name;
    std::function<void(std::string&)> damage;
    std::string member;  // empty: Open must fail
    std::string want;    // part of the message
    uint64_t maxSize = Reader::kDefaultMaxSize;
  };
  // Offsets used below: in a central entry the CRC is at 16, the compressed size at 20, the
  // uncompressed size at 24 and the local header offset at 42; in the 22-byte end record the two
  // member counts are at 8 and 10.
  std::vector<Case> cases = {
      {"empty", [](std::string& s) { s.clear(); }, "", "the file is empty"},
      {"text", [](std::string& s) { s = "this is not an archive at all, no sir"; }, "",
       "not a zip file"},
      {"cut end record", [](std::string& s) { s.resize(s.size() - 5); }, "", "truncated"},
      {"cut central directory", [](std::string& s) { s.erase(s.size() - 40, 20); }, "",
       "truncated"},
      {"entry count too big",
       [](std::string& s) {
         // Both counts must change, because unequal ones are reported as a multi-disk archive.
         // Fifty entries need at least 50 * 46 = 2300 bytes, while the directory of these four
         // members has 228.
         s[s.size() - 22 + 10] = 50;
         s[s.size() - 22 + 8] = 50;
       },
       "", "central directory too small"},
      {"offset beyond directory",
       [](std::string& s) { putU32At(s, centralEntry(s, 3) + 42, 0x7FFFFFF0); }, "",
       "out of bounds"},
      // Two entries sharing one stored body: a small file could then claim
      // any number of large members.
      {"members share their bytes",
       [](std::string& s) {
         uint32_t first = 0;
         std::memcpy(&first, s.data() + centralEntry(s, 0) + 42, 4);
         putU32At(s, centralEntry(s, 2) + 42, first);
       },
       "", "overlap"},
      {"member runs into the next",
       [](std::string& s) {
         uint32_t size = 0;
         std::memcpy(&size, s.data() + centralEntry(s, 0) + 20, 4);
         // The overlap check does not count the name, so the size must grow by more than the 6
         // bytes of a.json. With 40 added, the member seems to end at size + 70, while the next
         // header starts at size + 36.
         putU32At(s, centralEntry(s, 0) + 20, size + 40);
       },
       "", "overlap"},
      {"duplicate name",
       [](std::string& s) {
         // The writer accepts a repeated name, so it can make this archive; the reader's index
         // refuses it.
         s = archive({{"d", "1", Method::Store}, {"d", "2", Method::Store}});
       },
       "", "duplicate member"},
      {"flipped stored byte",
       [](std::string& s) {
         // The first match is the name in the local header, so 15 bytes further the data begins.
         // The member is stored, so only the CRC can notice a changed byte in it.
         size_t at = s.find("stored/blob.bin") + 15 + 10;
         s[at] ^= 0x55;
       },
       "stored/blob.bin", "checksum mismatch"},
      {"checksum of a deflated member", [](std::string& s) { s[centralEntry(s, 3) + 16] ^= 0x01; },
       "big/layer_0.pw0Img", "checksum mismatch"},
      {"corrupt deflate", [](std::string& s) { s[firstDataOffset()] = '\xFF'; }, "a.json",
       "corrupt or truncated deflate data"},
      {"bomb past stated size",
       [](std::string& s) {
         // The central directory claims fewer bytes than the stream holds.
         putU32At(s, centralEntry(s, 3) + 24, 1000);
       },
       "big/layer_0.pw0Img", "past its stated size"},
      {"stream short of stated size",
       [](std::string& s) { putU32At(s, centralEntry(s, 3) + 24, 300000 + 1000); },
       "big/layer_0.pw0Img", "short of its stated size"},
      // A few stored bytes that claim a quarter of a gigabyte are refused
      // before any buffer of that size is made.
      {"more than the bytes can hold",
       [](std::string& s) { putU32At(s, centralEntry(s, 0) + 24, 1u << 28); }, "a.json",
       "more than its bytes can inflate to"},
      {"over the caller's limit", [](std::string&) {}, "big/layer_0.pw0Img", "exceeds the limit",
       1000},
      {"bad local header", [](std::string& s) { s[0] = 'X'; }, "a.json", "bad local header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages its own copy, so no damage carries over to the next one.
    std::string bytes = good;
    c.damage(bytes);
    auto path = save("damaged.zip", bytes);
    auto r = Reader::Open(path);
    // Damage to the directory must show in Open. The other cases leave a directory that parses, so
    // Open must succeed and only reading the named member fails.
    if (c.member.empty()) {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().Message().find(c.want), std::string::npos) << r.error().Message();
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error().Message();
    auto got = (*r)->Read(c.member, c.maxSize);
    ASSERT_FALSE(got.ok());
    // A result of 0 means the message starts with the member's name, so a user can tell which
    // member is bad.
    EXPECT_EQ(got.error().Message().rfind("zip: " + c.member + ": ", 0), 0u)
        << got.error().Message();
    EXPECT_NE(got.error().Message().find(c.want), std::string::npos) << got.error().Message();
  }
}

// An archive of stored members laid out by hand, with the member count of
// its end record given apart (as a writer without zip64 records leaves it).
std::string handMade(const std::vector<Member>& members, uint16_t count) {
  // Local headers with their data go to out and central entries to cd, in one pass. The directory
  // is appended afterwards, when its offset is known.
  std::string out, cd;
  for (const Member& m : members) {
    const uint32_t offset = uint32_t(out.size()), crc = CRC32(m.data);
    const uint32_t size = uint32_t(m.data.size()), nameLen = uint32_t(m.name.size());
    core::PutU32(out, 0x04034b50);
    // Version needed, flags, method (0, stored), time and date. The size is then written twice
    // because stored bytes are as long as the originals.
    for (uint16_t v : {20, 0, 0, 0, 0x21}) core::PutU16(out, v);
    for (uint32_t v : {crc, size, size}) core::PutU32(out, v);
    core::PutU16(out, uint16_t(nameLen));
    core::PutU16(out, 0);
    out += m.name + m.data;
    core::PutU32(cd, 0x02014b50);
    for (uint16_t v : {20, 20, 0, 0, 0, 0x21}) core::PutU16(cd, v);
    for (uint32_t v : {crc, size, size}) core::PutU32(cd, v);
    // The lengths of name, extra field and comment, then the disk number and the internal
    // attributes.
    for (uint16_t v : {uint16_t(nameLen), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0)}) {
      core::PutU16(cd, v);
    }
    core::PutU32(cd, 0);
    core::PutU32(cd, offset);
    cd += m.name;
  }
  const uint32_t cdOffset = uint32_t(out.size());
  out += cd;
  core::PutU32(out, 0x06054b50);
  // Two zero disk numbers, then the given count twice: if the two differed, the reader would
  // refuse the archive as multi-disk before comparing the count with the directory.
  for (uint16_t v : {uint16_t(0), uint16_t(0), count, count}) core::PutU16(out, v);
  core::PutU32(out, uint32_t(cd.size()));
  core::PutU32(out, cdOffset);
  core::PutU16(out, 0);
  return out;
}

// 100,007 members: the 16-bit count of the end record says 34,471. The
// directory is read to its end, so the last members are there too; a count
// that disagrees otherwise is refused.
TEST(Zip, AMemberCountThatWrappedIsReadToTheDirectorysEnd) {
  std::vector<Member> members;
  for (int i = 0; i < 100007; ++i) members.push_back({"m/" + std::to_string(i), "", Method::Store});
  // Only the last member has data, so reading it back shows that entries past the wrapped count
  // are indexed with the right offsets.
  members.back().data = "the last member";
  auto r = Reader::Open(save("wrapped.zip", handMade(members, uint16_t(100007 & 0xFFFF))));
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_EQ((*r)->Entries().size(), 100007u);
  EXPECT_EQ((*r)->Read("m/100006").value(), "the last member");

  // Five entries with 8-byte names take 270 bytes, enough for a count of 3 (138 bytes), so the
  // size check passes and only the comparison after parsing can refuse the file.
  const std::vector<Member> five(members.end() - 5, members.end());
  auto wrong = Reader::Open(save("miscounted.zip", handMade(five, 3)));
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().Message(),
            "zip: the central directory holds 5 members, its end record counts 3");
  // The same members with the right count open, so the refusal above came from the count alone.
  EXPECT_TRUE(Reader::Open(save("counted.zip", handMade(five, 5))).ok());
}

TEST(Zip, EveryTruncationFailsCleanly) {
  const std::string good = archive(kMembers);
  // Steps of 997 bytes put cuts at many places in the archive without writing a file for every
  // length.
  for (size_t n = 0; n < good.size(); n += 997) {
    auto path = save("cut.zip", good.substr(0, n));
    auto r = Reader::Open(path);
    ASSERT_FALSE(r.ok()) << n;
    // Cut anywhere before its end record, an archive says it is truncated.
    const std::string want =
        n == 0  ? "zip: the file is empty"
        : n < 4 ? "zip: not a zip file"
                : "zip: the file is truncated: the archive's directory at its end is missing";
    EXPECT_EQ(r.error().Message(), want) << n;
  }
  // The text is longer than an end record, so the reader does search it for one before it looks at
  // the first four bytes.
  auto text = Reader::Open(save("text.zip", "this is not an archive at all, no sir"));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().Message(), "zip: not a zip file");
}

// What members hold: nothing, a short text, noise that barely compresses,
// and the long runs of layer images.
std::vector<std::pair<std::string, std::string>> codecInputs() {
  std::mt19937 rng(5);
  std::string runs;
  // Runs of 1 to 300 equal bytes, about a quarter of them 0xFF and the others zero, each followed
  // by one random byte. The last round may pass the limit, so the result has 400,000 to 400,300
  // bytes.
  while (runs.size() < 400000) {
    runs.append(1 + rng() % 300, static_cast<char>(rng() % 4 == 0 ? 0xFF : 0x00));
    runs.push_back(static_cast<char>(rng()));
  }
  return {{"empty", ""},
          {"text", "{\"count\": 3, \"paras\": []}"},
          {"noise", noise(70000, 6)},
          {"runs", runs}};
}

// Every level gives a standard raw deflate stream: zlib inflates it as other
// tools' readers do, and what zlib wrote (archives of older versions)
// inflates with ours.
TEST(Zip, EveryLevelDeflatesToAStreamBothLibrariesInflate) {
  for (const auto& [what, data] : codecInputs()) {
    for (int level = 0; level <= kMaxLevel; ++level) {
      SCOPED_TRACE(what + " at level " + std::to_string(level));
      auto c = Compress("m", data, Method::Deflate, level);
      ASSERT_TRUE(c.ok()) << c.error().Message();
      EXPECT_EQ(c->CRC, ZlibCRC32(data));
      EXPECT_EQ(c->Size, data.size());
      EXPECT_EQ(*Decompress(*c), data);
      // Inflating with zlib is the independent check: a mistake shared by Compress and Decompress
      // would pass the round trip above.
      auto z = ZlibInflate(c->Data, data.size());
      ASSERT_TRUE(z.ok()) << z.error().Message();
      EXPECT_EQ(*z, data);
    }
    for (int level : {1, 6, 9}) {
      SCOPED_TRACE(what + " by zlib at level " + std::to_string(level));
      auto z = ZlibDeflate(data, level);
      ASSERT_TRUE(z.ok()) << z.error().Message();
      // Built by hand, as if read from an archive, so that Decompress gets a stream that
      // libdeflate did not make.
      Compressed old{"m", Method::Deflate, *z, CRC32(data), data.size()};
      auto got = Decompress(old);
      ASSERT_TRUE(got.ok()) << got.error().Message();
      EXPECT_EQ(*got, data);
    }
  }
  // The nearest levels outside the range, -1 and 13. They must be refused before the level is used
  // as an index into the compressor cache.
  for (int level : {-1, kMaxLevel + 1}) {
    auto c = Compress("m", "x", Method::Deflate, level);
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error().Message(), "zip: m: deflate level " + std::to_string(level) +
                                       " is outside 0 to " + std::to_string(kMaxLevel));
  }
}

// Members made on different threads, at different levels in turn, are the
// bytes one thread makes: the writer stores a repeated layer from its first
// twin's member and checks members made ahead only by CRC and size.
TEST(Zip, DeflatingGivesTheSameBytesOnEveryThreadAndInAnyOrder) {
  const auto inputs = codecInputs();
  std::vector<std::string> want;
  for (const auto& in : inputs) {
    // Three levels per input, so entry i belongs to input i / 3 and level i % 3. Entry 7 is the
    // noise at the default level. The list of levels in the threads below must keep this order.
    for (int level : {1, kDefaultLevel, 9})
      want.push_back(Compress("m", in.second, Method::Deflate, level)->Data);
  }
  std::vector<int> same(8, 0);
  {
    // The inner block ends the life of the threads, which joins them before same is read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        for (size_t k = 0; k < 3 * want.size(); ++k) {
          // There are 12 entries and 5 shares no factor with 12, so 36 steps visit each entry
          // three times. Thread 0 goes 0, 5, 10, 3, and the level changes at every step, so each
          // thread's cached compressors are used in turn.
          const size_t i = (k * 5 + size_t(t)) % want.size();
          const int level = std::array{1, kDefaultLevel, 9}[i % 3];
          auto c = Compress("m", inputs[i / 3].second, Method::Deflate, level);
          if (c.ok() && c->Data == want[i]) ++same[size_t(t)];
        }
      });
    }
  }
  for (int n : same) EXPECT_EQ(n, int(3 * want.size()));
}

}  // namespace
}  // namespace zip
