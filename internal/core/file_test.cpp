// Safe writing and bounded reading: a write replaces its target only with
// its own complete bytes, never opens or follows what others left at a
// temporary name, and names the target in every error; reads refuse what
// is not a regular file or larger than its kind of file ever is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "core/file.h"
#include "core/osfile.h"
#include "core/tempfiles.h"
#include "core/testdir.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Every entry of a folder (recursively) with what it is: the bytes of a
// regular file, the target of a link, or "folder".
std::map<std::string, std::string> entries(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      out[name] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      out[name] = "folder";
    } else if (e.is_regular_file()) {
      out[name] = "file " + ReadFile(e.path()).value();
    } else {
      out[name] = "other";
    }
  }
  return out;
}

void put(const fs::path& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileDirect(path, bytes).ok()) << path;
}

// What an attacker or a crashed run may have left where a writer of
// out.pm7 used to put its temporary (out.pm7.part, out.pm7.tmp), and links
// at the output itself.
struct Planted {
  std::string name;
  std::function<void(const fs::path& dir)> plant;
};

const Planted kPlanted[] = {
    {"a symbolic link to another file",
     [](const fs::path& d) {
       fs::create_symlink("victim.txt", d / "out.pm7.part");
       fs::create_symlink("victim.txt", d / "out.pm7.tmp");
     }},
    {"a dangling symbolic link",
     [](const fs::path& d) {
       fs::create_symlink("nothing-yet", d / "out.pm7.part");
       fs::create_symlink("nothing-yet", d / "out.pm7.tmp");
     }},
    {"a hard link to another file",
     [](const fs::path& d) {
       fs::create_hard_link(d / "victim.txt", d / "out.pm7.part");
       fs::create_hard_link(d / "victim.txt", d / "out.pm7.tmp");
     }},
    {"a folder",
     [](const fs::path& d) {
       fs::create_directories(d / "out.pm7.part" / "inside");
       fs::create_directories(d / "out.pm7.tmp");
     }},
    {"another run's unfinished temporary",
     [](const fs::path& d) {
       put(d / "out.pm7.part", "half of another run's print");
       put(d / "out.pm7.tmp", "half of another run's page");
     }},
};

TEST(AtomicFile, WhatLiesAtTheOldTemporaryNamesIsNeitherOpenedNorChanged) {
  for (const Planted& c : kPlanted) {
    TestDir dir("core_planted_test");
    put(dir / "victim.txt", "precious");
    put(dir / "out.pm7", "old print");
    c.plant(dir.path());
    auto before = entries(dir.path());
    before.erase("out.pm7");
    for (std::string_view suffix : {".part", ".tmp"}) {
      Status s = WriteFileAtomic(dir / "out.pm7", "new print", suffix);
      ASSERT_TRUE(s.ok()) << c.name << ": " << s.error().Message();
      EXPECT_EQ(ReadFile(dir / "out.pm7").value(), "new print") << c.name;
    }
    auto after = entries(dir.path());
    after.erase("out.pm7");
    EXPECT_EQ(after, before) << c.name << ": something beside the output changed";
    EXPECT_TRUE(dir.Temporaries().empty()) << c.name;
  }
}

// The exclusive creation under each temporary name: whatever already lies
// there (a file, a link to one, a dangling link, a hard link, a folder, a
// pipe) is refused as taken and left as it was.
TEST(AtomicFile, ANewFileIsNeverMadeWhereSomethingIs) {
  TestDir dir("core_create_new_test");
  put(dir / "victim.txt", "precious");
  put(dir / "file", "someone's file");
  fs::create_symlink("victim.txt", dir / "link");
  fs::create_symlink("nothing-yet", dir / "dangling");
  fs::create_hard_link(dir / "victim.txt", dir / "hard");
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const auto before = entries(dir.path());
  for (const char* name : {"file", "link", "dangling", "hard", "folder", "pipe"}) {
    os::NewFile made = os::CreateNew(dir / name);
    EXPECT_EQ(made.Stream, nullptr) << name;
    EXPECT_TRUE(made.Taken) << name;
    if (made.Stream != nullptr) std::fclose(made.Stream);
  }
  EXPECT_EQ(entries(dir.path()), before);
  EXPECT_FALSE(fs::exists(dir / "nothing-yet"));

  os::NewFile fresh = os::CreateNew(dir / "fresh");
  ASSERT_NE(fresh.Stream, nullptr) << fresh.Reason;
  std::fclose(fresh.Stream);
  ASSERT_TRUE(fresh.Id.has_value());
  EXPECT_EQ(os::IdOf(dir / "fresh"), fresh.Id);
  EXPECT_NE(os::IdOf(dir / "victim.txt"), fresh.Id);
  EXPECT_EQ(os::IdOf(dir / "hard"), os::IdOf(dir / "victim.txt"));
  EXPECT_NE(os::IdOf(dir / "link"), os::IdOf(dir / "victim.txt"));  // the link itself
}

// Two writers of one output, one after the other and many at once: each
// has its own temporary, the output is always exactly one writer's bytes,
// and that writer's commit succeeded.
TEST(AtomicFile, WritersOfOneOutputNeverMixTheirBytes) {
  TestDir dir("core_writers_test");
  const fs::path target = dir / "out.pm7";
  {
    AtomicFile a, b;
    ASSERT_TRUE(a.Open(target, ".part").ok());
    ASSERT_TRUE(b.Open(target, ".part").ok());
    EXPECT_NE(a.TempPath(), b.TempPath());
    ASSERT_TRUE(a.Write("from a, ").ok());
    ASSERT_TRUE(b.Write("from b, ").ok());
    ASSERT_TRUE(a.Write("all of it").ok());
    ASSERT_TRUE(b.Write("all of it too").ok());
    ASSERT_TRUE(a.Commit().ok());
    EXPECT_EQ(ReadFile(target).value(), "from a, all of it");
    ASSERT_TRUE(b.Commit().ok());
    EXPECT_EQ(ReadFile(target).value(), "from b, all of it too");
  }

  constexpr int kWriters = 8, kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> content(kWriters);
    std::vector<int> committed(kWriters, 0);
    {
      std::vector<std::jthread> writers;
      for (int w = 0; w < kWriters; ++w) {
        content[size_t(w)] = std::string(size_t(20000 + 997 * w), char('a' + w));
        writers.emplace_back([&, w] {
          committed[size_t(w)] = WriteFileAtomic(target, content[size_t(w)], ".part").ok();
        });
      }
    }
    const std::string now = ReadFile(target).value();
    bool oneOfThem = false;
    for (int w = 0; w < kWriters; ++w)
      oneOfThem |= committed[size_t(w)] && now == content[size_t(w)];
    EXPECT_TRUE(oneOfThem) << "round " << round << ": " << now.size() << " bytes";
  }
  EXPECT_TRUE(dir.Temporaries().empty());
}

TEST(AtomicFile, AbandonLeavesTargetUntouched) {
  TestDir dir("core_atomic_test");
  auto target = dir / "out.txt";
  ASSERT_TRUE(WriteFileAtomic(target, "old").ok());
  {
    AtomicFile f;
    ASSERT_TRUE(f.Open(target, ".part").ok());
    ASSERT_TRUE(f.Write("new").ok());
    EXPECT_EQ(dir.Temporaries().size(), 1u);
  }  // destroyed without Commit
  EXPECT_EQ(*ReadFile(target), "old");
  EXPECT_TRUE(dir.Temporaries().empty());
  ASSERT_TRUE(WriteFileAtomic(target, "new").ok());
  EXPECT_EQ(*ReadFile(target), "new");
  EXPECT_EQ(ReadFile(dir / "missing").error().Kind(), ErrorKind::NotFound);
}

// What is not a regular file is never replaced by one: a folder, a pipe, a
// device or a link to one.
TEST(AtomicFile, OnlyARegularFileIsReplaced) {
  TestDir dir("core_not_regular_test");
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir / "device");
  const auto before = entries(dir.path());
  const struct {
    const char* name;
    const char* why;
  } cases[] = {{"folder", "it is a folder"},
               {"pipe", "it is not a regular file"},
               {"device", "it is not a regular file"}};
  for (const auto& c : cases) {
    Status s = WriteFileAtomic(dir / c.name, "bytes");
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.error().Message(), "cannot write " + (dir / c.name).string() + ": " + c.why);
  }
  EXPECT_EQ(entries(dir.path()), before);
}

// A name of 254 bytes is a valid output; its temporary must not be longer.
TEST(AtomicFile, ALongOutputNameIsWrittenThroughAShortTemporary) {
  TestDir dir("core_long_name_test");
  const fs::path target = dir / (std::string(250, 'A') + ".pm7");
  Status s = WriteFileAtomic(target, "print", ".part");
  ASSERT_TRUE(s.ok()) << s.error().Message();
  EXPECT_EQ(ReadFile(target).value(), "print");
  EXPECT_TRUE(dir.Temporaries().empty());
}

// Before any work: whether an output can be written at all, each answer
// naming the output; the check leaves nothing behind.
TEST(CheckWritable, TellsWhyAnOutputCannotBeWrittenBeforeAnyWork) {
  TestDir dir("core_writable_test");
  put(dir / "file", "x");
  fs::create_directories(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0555);
  struct Case {
    fs::path target;
    std::string want;  // in the message; empty: writable
  } cases[] = {
      {dir / "out.pm7", ""},
      {dir / (std::string(250, 'A') + ".pm7"), ""},
      {dir / (std::string(300, 'A') + ".pm7"), "File name too long"},
      {dir / "missing" / "out.pm7", "No such file or directory"},
      {dir / "file" / "out.pm7", "Not a directory"},
      {dir / "ro" / "out.pm7", ::geteuid() == 0 ? "" : "Permission denied"},
  };
  for (const Case& c : cases) {
    Status s = CheckWritable(c.target);
    if (c.want.empty()) {
      EXPECT_TRUE(s.ok()) << c.target << ": " << s.error().Message();
      continue;
    }
    ASSERT_FALSE(s.ok()) << c.target;
    EXPECT_EQ(s.error().Message(), "cannot write " + c.target.string() + ": " + c.want);
  }
  EXPECT_TRUE(dir.Temporaries().empty());
  ::chmod((dir / "ro").c_str(), 0755);
}

TEST(ReadFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  TestDir dir("core_read_test");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  struct Case {
    std::filesystem::path path;
    std::string want;
  } cases[] = {
      {dir / "fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir / "folder", "is a folder"},
      {dir / "missing", "No such file"},
  };
  for (const Case& c : cases) {
    auto r = ReadFile(c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_NE(r.error().Message().find(c.want), std::string::npos) << r.error().Message();
    EXPECT_NE(r.error().Message().find(c.path.string()), std::string::npos);
    auto b = ReadFileBytes(c.path);
    ASSERT_FALSE(b.ok()) << c.path;
    EXPECT_NE(b.error().Message().find(c.want), std::string::npos) << b.error().Message();
    auto s = ReadFileAtMost(c.path, 1 << 20);
    ASSERT_FALSE(s.ok()) << c.path;
    EXPECT_NE(s.error().Message().find(c.want), std::string::npos) << s.error().Message();
  }
}

// A settings-sized file is read whole up to its limit; one past it (even a
// sparse file of gigabytes that costs nothing on disk) is refused before a
// byte is read.
TEST(ReadFile, ASmallKindOfFileLargerThanItsLimitIsRefusedUnread) {
  TestDir dir("core_read_limit_test");
  put(dir / "exact", std::string(1000, 'x'));
  put(dir / "over", std::string(1001, 'x'));
  std::ofstream(dir / "sparse").close();
  std::filesystem::resize_file(dir / "sparse", uint64_t(3) << 30);
  EXPECT_EQ(ReadFileAtMost(dir / "exact", 1000).value(), std::string(1000, 'x'));
  auto over = ReadFileAtMost(dir / "over", 1000);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().Message(),
            (dir / "over").string() + ": too large (1001 B; at most 1000 B)");
  auto sparse = ReadFileAtMost(dir / "sparse", 1 << 20);
  ASSERT_FALSE(sparse.ok());
  EXPECT_EQ(sparse.error().Message(),
            (dir / "sparse").string() + ": too large (3.0 GB; at most 1.0 MB)");
}

// Large files are read in pieces on all cores: every byte lands where it
// belongs, whatever the size (empty, under a piece, pieces and a remainder).
TEST(ReadFile, LargeFilesReadInPiecesGiveEveryByte) {
  TestDir dir("core_read_pieces_test");
  for (size_t size : {size_t{0}, size_t{1}, size_t{4} << 20, (size_t{9} << 20) + 3}) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
    auto path = dir / ("f" + std::to_string(size));
    ASSERT_TRUE(WriteFileDirect(path, content).ok());
    auto b = ReadFileBytes(path);
    ASSERT_TRUE(b.ok()) << b.error().Message();
    EXPECT_TRUE(b->View() == content) << size;
    auto r = ReadFile(path);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(*r == content) << size;
  }
}

TEST(ReadAtFile, ThreadsReadingAtOnceEachGetTheBytesAtTheirOffsets) {
  TestDir dir("core_read_at_test");
  std::string content(size_t{3} << 20, '\0');
  for (size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  auto path = dir / "f";
  ASSERT_TRUE(WriteFileDirect(path, content).ok());
  os::ReadAtFile f;
  EXPECT_FALSE(f.ReadAt(0, content.data(), 1));  // not open yet
  EXPECT_FALSE(f.Open(dir / "missing"));
  ASSERT_TRUE(f.Open(path));
  // Each thread reads pieces of its own sizes at offsets of its own, so a
  // position shared between threads would show as wrong bytes.
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::string piece;
      for (size_t k = 0; k < 200; ++k) {
        const size_t len = 1 + (k * 7919 + static_cast<size_t>(t) * 104729) % 70000;
        const size_t at =
            (k * 15485863 + static_cast<size_t>(t) * 32452843) % (content.size() - len);
        piece.assign(len, '\0');
        if (!f.ReadAt(at, piece.data(), len) || piece != content.substr(at, len)) ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
  char tail[4];
  EXPECT_TRUE(f.ReadAt(content.size() - 4, tail, 4));
  EXPECT_EQ(std::string(tail, 4), content.substr(content.size() - 4));
  EXPECT_FALSE(f.ReadAt(content.size() - 3, tail, 4));  // the file ends first
  EXPECT_FALSE(f.ReadAt(content.size() + 10, tail, 1));
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(f.ReadAt(0, tail, 1));
}

// Runs fn in a child process and returns its wait status.
template <class F>
int inChild(F fn) {
  pid_t pid = ::fork();
  if (pid == 0) {
    fn();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(AtomicFile, AStoppingSignalRemovesTheTemporaryAndKeepsTheTarget) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TestDir dir("core_signal_test");
    auto target = dir / "out.bin";
    ASSERT_TRUE(WriteFileAtomic(target, "old").ok());
    int status = inChild([&] {
      RemoveTempsOnSignal();
      AtomicFile f;
      if (!f.Open(target, ".part").ok() || !f.Write("half").ok()) ::_exit(3);
      std::raise(sig);
      ::_exit(4);  // not reached: the signal ends the process
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(dir.Temporaries().empty()) << sig;
    EXPECT_EQ(*ReadFile(target), "old");
  }
}

// A full disk, as a file-size limit: the write fails with an error naming
// the output (not the temporary) instead of killing the process, and
// neither the temporary nor a half file stays.
TEST(AtomicFile, AFileSizeLimitIsAnErrorAndLeavesTheOldTarget) {
  TestDir dir("core_fsize_test");
  auto target = dir / "out.bin";
  ASSERT_TRUE(WriteFileAtomic(target, "old").ok());
  Status s = Ok();
  {
    FileSizeLimit full(4096);
    s = WriteFileAtomic(target, std::string(1 << 20, 'x'), ".part");
  }
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "cannot write " + target.string() + ": File too large");
  EXPECT_TRUE(dir.Temporaries().empty());
  EXPECT_EQ(*ReadFile(target), "old");
}

}  // namespace
}  // namespace core
