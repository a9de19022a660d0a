/*
 * Checks unpacking and packing by comparing the files on disk, the progress reports, the warnings
 * and the error texts with expected values. The parameterised suite repeats its cases with
 * archives from two writers, so a result cannot rest on one writer's habits; the other suite uses
 * libzip alone for damaged, large, colliding and interrupted cases. Tests work in the fixture's
 * temporary folder and unpack into "out" there, clearing it between rounds. Two tests fork a child
 * process, one to limit its file size and one to obtain the id of a dead process.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "shell/update/Zip.h"
#include "tests/shell/update/ZipFixture.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {
namespace fs = std::filesystem;
using test::ReadTree;
using test::ZipEntrySpec;
using test::ZipWriter;
using Tree = std::map<std::string, std::string>;

std::vector<std::string> Warnings(const test::ConsoleCapture& c) {
  std::vector<std::string> out;
  for (const auto& l : c.lines())
    if (l.level == LogLevel::Warning) out.push_back(l.text);
  return out;
}

// Equal neighbours are allowed and an empty list passes, so callers check the number of reports
// themselves. The end is tested as above 0.99 because the values are floats.
void ExpectRisingToEnd(const std::vector<float>& p, bool reachesEnd) {
  for (size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i], p[i - 1]) << "at " << i;
  if (!p.empty()) {
    EXPECT_GT(p.front(), 0.0f);
    EXPECT_LE(p.back(), 1.0f);
    if (reachesEnd) {
      EXPECT_GT(p.back(), 0.99f);
    }
  }
}

class ZipWriterTest : public test::ShellTest, public ::testing::WithParamInterface<ZipWriter> {
 protected:
  std::string Archive(const std::vector<ZipEntrySpec>& entries) {
    return test::MakeArchive(GetParam(), entries, mDir.path());
  }
  // Unpacks from memory into "out" and returns what landed there.
  Tree Unpack(const std::string& bytes, int buffSize = 2048) {
    // The callback appends without a lock, so it relies on reports that never overlap.
    Zip::UnZipDirectory(
        std::string_view(bytes), (mDir.path() / "out").string(), [this](float f) { mProgress.push_back(f); }, buffSize);
    return ReadTree(mDir.path() / "out");
  }
  // Unpack does not clear this, so a second call in one test would add to the first call's
  // reports.
  std::vector<float> mProgress;
};

INSTANTIATE_TEST_SUITE_P(Writers, ZipWriterTest, ::testing::Values(ZipWriter::Libzip, ZipWriter::Python),
                         [](const auto& info) { return std::string(test::WriterName(info.param)); });

TEST_P(ZipWriterTest, KeepsRelativePathsWhicheverSeparatorTheNamesUse) {
  const std::string bytes = Archive({{"top.txt", "top"},
                                     {"a/b/", ""},
                                     {"a/b/c.txt", "c", false},
                                     {"a\\d\\e.txt", "e"},
                                     {"a\\f\\", "", false},  // a folder, not the end mark
                                     {"z/last.txt", "last"}});
  const Tree expected{{"a/", ""},         {"a/b/", ""},       {"a/b/c.txt", "c"}, {"a/d/", ""},
                      {"a/d/e.txt", "e"}, {"top.txt", "top"}, {"z/", ""},         {"z/last.txt", "last"}};
  EXPECT_EQ(Unpack(bytes), expected);
  EXPECT_EQ(mProgress.size(), 6u);  // after every entry, folders included
  ExpectRisingToEnd(mProgress, true);

  // The file form, into a folder given with a trailing slash, does the same.
  Zip::UnZipDirectory((mDir.path() / "package.zip").string(), (mDir.path() / "again").string() + "/", nullptr, 16);
  EXPECT_EQ(ReadTree(mDir.path() / "again"), expected);
}

TEST_P(ZipWriterTest, FileWithNoCompressedBytesEndsTheUnpacking) {
  // An empty deflated file still has compressed bytes; an empty stored one has none.
  const std::string bytes = Archive({{"one.txt", "1"},
                                     {"empty_deflated.txt", "", true},
                                     {"end.txt", "", false},
                                     {"after.txt", "after"},
                                     {"later/", ""}});
  // end.txt is stored and empty, so it is the mark: neither it nor anything behind it is written.
  EXPECT_EQ(Unpack(bytes), (Tree{{"empty_deflated.txt", ""}, {"one.txt", "1"}}));
  // The two files before the mark report; the mark itself does not.
  EXPECT_EQ(mProgress.size(), 2u);
  ExpectRisingToEnd(mProgress, false);
}

TEST_P(ZipWriterTest, FolderEntriesAloneCreateNothing) {
  const std::string bytes = Archive({{"x/", ""}, {"x/y/", ""}, {"z\\", "", false}});
  EXPECT_EQ(Unpack(bytes), Tree{});
  // Checked apart from the tree, since ReadTree gives an empty map for a missing folder and for an
  // empty one.
  EXPECT_FALSE(fs::exists(mDir.path() / "out"));
  EXPECT_EQ(mProgress.size(), 3u);
  ExpectRisingToEnd(mProgress, true);
}

TEST_P(ZipWriterTest, EntriesLeavingTheFolderAreSkippedAndLogged) {
  const std::string absProbe = "/tmp/skiff-zip-abs-probe.txt";
  // The probe path lies outside the temporary folder, so a file left there by an earlier run would
  // fail the check below.
  fs::remove(absProbe);
  // What counts is where a name ends up: inner/../fine.txt comes back inside the folder and is
  // kept, while inner/../../up.txt ends one level above it. Drive names are refused even where
  // they would be ordinary relative paths.
  const std::string bytes = Archive({{"../evil.txt", "x"},
                                     {"..\\evil2.txt", "x"},
                                     {absProbe, "x"},
                                     {"C:/drive.txt", "x"},
                                     {"C:\\drive2.txt", "x"},
                                     {"inner/../../up.txt", "x"},
                                     {"inner/../fine.txt", "fine"},
                                     {"safe.txt", "safe"}});
  // The target is one level below out, so a file that escaped by one step, such as ../evil.txt,
  // would show up in the tree read from out.
  Zip::UnZipDirectory(
      std::string_view(bytes), (mDir.path() / "out" / "pkg").string(), [this](float f) { mProgress.push_back(f); },
      2048);
  EXPECT_EQ(ReadTree(mDir.path() / "out"), (Tree{{"pkg/", ""}, {"pkg/fine.txt", "fine"}, {"pkg/safe.txt", "safe"}}));
  EXPECT_FALSE(fs::exists(absProbe));
  // The warnings come in archive order and show names with "/" for each "\", but with their ".."
  // parts still in place.
  EXPECT_EQ(
      Warnings(*mConsole),
      (std::vector<std::string>{"Skipped unsafe entry: ../evil.txt", "Skipped unsafe entry: ../evil2.txt",
                                "Skipped unsafe entry: " + absProbe, "Skipped unsafe entry: C:/drive.txt",
                                "Skipped unsafe entry: C:/drive2.txt", "Skipped unsafe entry: inner/../../up.txt"}));
  // Skipped entries report progress too: six refused plus two written make eight.
  EXPECT_EQ(mProgress.size(), 8u);
  ExpectRisingToEnd(mProgress, true);
}

class ZipTest : public test::ShellTest {
 protected:
  std::string Bytes(const std::vector<ZipEntrySpec>& entries, const std::string& file = "package.zip") {
    return test::MakeArchive(ZipWriter::Libzip, entries, mDir.path(), file);
  }
  fs::path Out() const { return mDir.path() / "out"; }
};

TEST_F(ZipTest, DamagedArchivesThrowNamingTheProblem) {
  // The first two entries are stored, so their text stands unchanged in the archive and can be
  // found and altered there.
  const std::vector<ZipEntrySpec> entries{
      {"a.txt", "alpha", false}, {"b.txt", "bravo-unique-payload", false}, {"c.txt", "c"}};
  const std::string good = Bytes(entries);
  std::string corrupt = good;
  // Turns the v of bravo into V. The length stays the same, so nothing but the checksum reveals
  // the change.
  corrupt[corrupt.find("bravo-unique-payload") + 3] ^= 0x20;
  struct Case {
    const char* label;
    std::string bytes;
    const char* inMessage;
    // Read below only for being empty or not: empty means that nothing may land, otherwise a.txt
    // alone must remain.
    Tree left;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "Cannot open zip archive", {}},
      {"no data", "", "Cannot open zip archive", {}},
      {"bad checksum", corrupt, "b.txt", {{"a.txt", "alpha"}, {"b.txt", "bravo-unique-payload"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(Out());
    std::vector<float> progress;
    try {
      Zip::UnZipDirectory(
          std::string_view(c.bytes), Out().string(), [&](float f) { progress.push_back(f); }, 2048);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
    }
    // A bad checksum shows only at the entry's end: the entry before it is whole.
    const Tree tree = ReadTree(Out());
    // The bad entry is not left under its name, whole or partial.
    if (c.left.empty()) {
      EXPECT_EQ(tree, Tree{});
    } else {
      EXPECT_EQ(tree, (Tree{{"a.txt", "alpha"}}));
    }
    // In the checksum case a.txt has reported before the error, and the bad entry adds no report.
    EXPECT_EQ(progress.size(), c.left.empty() ? 0u : 1u);
  }
  EXPECT_THROW(Zip::UnZipDirectory((mDir.path() / "missing.zip").string(), Out().string(), nullptr, 2048),
               std::runtime_error);
}

// Big enough to be unpacked on several threads.
std::string Payload(int i, size_t n) {
  // The prefix lets a test find one entry inside a stored archive. If n is shorter than the
  // prefix, the prefix is still returned whole.
  std::string s = "entry-" + std::to_string(i) + ":";
  uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 1;
  while (s.size() < n) {
    // A linear congruential step that wraps at 32 bits, so the same i and n give the same text on
    // each run. The letter comes from the upper bits because the low bits of such a generator
    // repeat quickly.
    x = x * 1103515245u + 12345u;
    s.push_back(static_cast<char>('a' + (x >> 16) % 16));
  }
  return s;
}

struct BigArchive {
  std::vector<ZipEntrySpec> entries;
  Tree expected;
  size_t beforeEnd = 0;  // entries before the end mark
};

// An entry given as corrupted is stored instead of deflated, so the caller can find its text in
// the archive and change a byte. Pick an index that is a payload file before the mark: not 100,
// and not 7 more than a multiple of 40.
BigArchive MakeBig(int corrupted = -1) {
  BigArchive a;
  // Each index adds one entry, so beforeEnd becomes 200. Indexes 7, 47, 87 and so on are folders,
  // 100 tries to leave the target, and the rest are files of 40000 bytes and up spread over d0 to
  // d4.
  for (int i = 0; i < 240; ++i) {
    const std::string file = "d" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".bin";
    if (i == 200) {
      a.beforeEnd = a.entries.size();
      a.entries.push_back({"end.bin", "", false});
    } else if (i % 40 == 7) {
      a.entries.push_back({"dir" + std::to_string(i) + "/", ""});
    } else if (i == 100) {
      a.entries.push_back({"../outside.bin", "x"});
    } else {
      a.entries.push_back({file, Payload(i, 40000 + static_cast<size_t>(i) * 37), i != corrupted});
      // Files behind the mark are in the archive but not expected on disk, so unpacking too far
      // shows as extra files.
      if (i < 200) a.expected[file] = a.entries.back().data;
    }
  }
  // Only the parents of real files are expected; folder entries such as dir7/ must leave no trace.
  for (int d = 0; d < 5; ++d) a.expected["d" + std::to_string(d) + "/"] = "";
  return a;
}

TEST_F(ZipTest, LargeArchiveUnpacksLikeTheOneByOneRun) {
  const BigArchive big = MakeBig();
  const std::string bytes = Bytes(big.entries);
  // The largest entry has 48843 bytes, so the sizes cover many small reads as well as a buffer
  // that holds any entry whole.
  for (int buffSize : {1000, 2048, 1 << 20}) {
    SCOPED_TRACE(buffSize);
    fs::remove_all(Out());
    mConsole->Clear();
    std::vector<float> progress;
    Zip::UnZipDirectory(
        std::string_view(bytes), Out().string(), [&](float f) { progress.push_back(f); }, buffSize);
    EXPECT_EQ(ReadTree(Out()), big.expected);
    // 200 reports: the folders and the refused entry count along with the files.
    EXPECT_EQ(progress.size(), big.beforeEnd);
    ExpectRisingToEnd(progress, false);
    // The mark stands behind 200 of 240 entries, so the last report is high without reaching the
    // end.
    EXPECT_GT(progress.back(), 0.7f);
    EXPECT_EQ(Warnings(*mConsole), std::vector<std::string>{"Skipped unsafe entry: ../outside.bin"});
    EXPECT_FALSE(fs::exists(mDir.path() / "outside.bin"));
  }
}

TEST_F(ZipTest, LargeArchiveFailureReportsTheFirstBadEntry) {
  const BigArchive big = MakeBig(120);
  std::string bytes = Bytes(big.entries);
  // The prefix entry-120: has 10 characters, so offset 12 hits the third letter after it. Flipping
  // its lowest bit keeps the length and breaks the checksum.
  bytes[bytes.find("entry-120:") + 12] ^= 0x01;
  std::vector<float> progress;
  try {
    Zip::UnZipDirectory(
        std::string_view(bytes), Out().string(), [&](float f) { progress.push_back(f); }, 2048);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("d0/f120.bin"), std::string::npos) << e.what();
  }
  EXPECT_EQ(progress.size(), 120u);  // entries 0..119 reported, none after the bad one
  // The checks cover the bad entry and some before it; whether files of later entries have landed
  // is left open.
  const Tree tree = ReadTree(Out());
  EXPECT_EQ(tree.count("d0/f120.bin"), 0u);
  // The scratch folder must be gone after a failure as well.
  EXPECT_EQ(tree.count(".partial/"), 0u);
  // The condition repeats MakeBig's rules for entries that are not files, so the picks can change
  // without looking up a missing path. Index 119, for example, is d4/f119.bin.
  for (int i : {0, 60, 119})
    if (i % 40 != 7 && i != 100) {
      const std::string f = "d" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".bin";
      EXPECT_EQ(tree.at(f), big.expected.at(f)) << f;
    }
}

// Names that map to one file: the later entry wins whole, on one thread or
// several (the parallel run raced the two writes before).
TEST_F(ZipTest, CollidingNamesKeepTheLaterEntryWhole) {
  // Both texts have the same length but different content, so a file mixed from the two would not
  // equal the later one.
  const std::string early = Payload(1001, 600000), late = Payload(1002, 600000);
  // The pairs differ as text but name the same file once "\" becomes "/" and the "." part is
  // dropped.
  std::vector<ZipEntrySpec> small{
      {"dup/x.bin", early}, {"dup\\x.bin", late}, {"dup/./y.bin", "y1"}, {"dup/y.bin", "y2"}};
  std::vector<ZipEntrySpec> big;
  for (int i = 0; i < 40; ++i) {
    // One pair sits close together and the other far apart, and stored and deflated forms are
    // mixed, so the two writes may finish in either order unless the unpacking keeps them in
    // archive order.
    if (i == 10) big.push_back({"dup/x.bin", early, false});
    if (i == 11) big.push_back({"dup\\x.bin", late, true});
    if (i == 20) big.push_back({"dup/y.bin", early});
    if (i == 39) big.push_back({"./dup/y.bin", late, false});
    big.push_back({"f" + std::to_string(i) + ".bin", Payload(i, 150000)});
  }
  const std::string serialBytes = Bytes(small, "small.zip"), parallelBytes = Bytes(big, "big.zip");
  // Repeated because a race between threads may spoil only some of the runs.
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    for (const std::string* bytes : {&serialBytes, &parallelBytes}) {
      fs::remove_all(Out());
      Zip::UnZipDirectory(std::string_view(*bytes), Out().string(), nullptr, 2048);
      const Tree tree = ReadTree(Out());
      ASSERT_EQ(tree.at("dup/x.bin"), late);
      ASSERT_EQ(tree.at("dup/y.bin"), bytes == &serialBytes ? "y2" : late);
      ASSERT_EQ(tree.count(".partial/"), 0u);
      // The small tree has two files and dup/, which makes 3; the big one adds f0 to f39, which
      // makes 43.
      ASSERT_EQ(tree.size(), bytes == &serialBytes ? 3u : 43u);
    }
  }
}

// A write that fails part-way (a full disk; here a file size limit in a
// child process) leaves nothing under the file's name, says which file and
// why, and a later run unpacks it whole.
TEST_F(ZipTest, AWriteThatFailsLeavesNoPartialFile) {
  const std::string big = Payload(7, size_t{3} << 20);
  const std::string bytes = Bytes({{"small.txt", "s"}, {"big.ab", big, false}, {"after.txt", "a"}});
  const std::string target = (Out() / "big.ab").string();
  // The limit is set in a child because it applies to a whole process and would break later writes
  // of the test run.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the child.
    // The limit is 1 MiB and big.ab has 3 MiB, so small.txt fits and big.ab fails part-way.
    const rlimit limit{rlim_t{1} << 20, rlim_t{1} << 20};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(4);
    // Stays 2 if the unpacking throws nothing. The child leaves through _exit, so it does not run
    // the parent's test clean-up or exit handlers.
    int code = 2;
    try {
      Zip::UnZipDirectory(std::string_view(bytes), Out().string(), nullptr, 2048);
    } catch (const std::runtime_error& e) {
      const std::string m = e.what();
      code = m.find(target) != std::string::npos && m.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no error, 3: the message lacks the file or the reason";
  // small.txt was complete before the failure and stays; after.txt is missing because the error
  // ended the run.
  EXPECT_EQ(ReadTree(Out()), (Tree{{"small.txt", "s"}}));

  // The parent has no such limit, and small.txt from the first run is simply written again.
  Zip::UnZipDirectory(std::string_view(bytes), Out().string(), nullptr, 2048);
  EXPECT_EQ(ReadTree(Out()), (Tree{{"small.txt", "s"}, {"big.ab", big}, {"after.txt", "a"}}));
}

// Scratch files left by a process that was killed go at the next unpack;
// entry names cannot reach the scratch folder.
TEST_F(ZipTest, ScratchFilesOfDeadProcessesGoAndEntriesCannotReachThem) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child ends at once and is then reaped, so its id belongs to no running process when the
  // unpacking looks at the scratch folder.
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // Scratch folders carry the owner's process id before the dash, which is how a leftover can be
  // tied to a dead process.
  const fs::path stale = Out() / ".partial" / (std::to_string(child) + "-0");
  fs::create_directories(stale);
  std::ofstream(stale / "leftover") << "half";
  // The third name reaches the scratch folder only after b/.. cancels out and "\" is read as a
  // separator, so a check on the plain prefix would miss it.
  const std::string bytes = Bytes({{"a.txt", "a"}, {".partial/x", "x"}, {"b/../.partial\\y", "y"}});
  Zip::UnZipDirectory(std::string_view(bytes), Out().string(), nullptr, 2048);
  // No .partial/ in the tree: the leftover and the scratch folder itself are both gone.
  EXPECT_EQ(ReadTree(Out()), (Tree{{"a.txt", "a"}}));
  EXPECT_EQ(Warnings(*mConsole),
            (std::vector<std::string>{"Skipped unsafe entry: .partial/x", "Skipped unsafe entry: b/../.partial/y"}));
}

TEST_F(ZipTest, UnZipFileDropsFoldersAndStopsAtTheEndMark) {
  // Each file lands under the last part of its name, so a/b/x.txt becomes x.txt. For e/.. that
  // part is "..", which is refused, and stop.txt is the end mark that keeps z.txt out.
  Bytes({{"a/b/x.txt", "x"}, {"c\\y.txt", "y"}, {"d/", ""}, {"e/..", "dots"}, {"stop.txt", "", false}, {"z.txt", "z"}});
  Zip::UnZipFile((mDir.path() / "package.zip").string(), Out().string() + "/", 3);
  EXPECT_EQ(ReadTree(Out()), (Tree{{"x.txt", "x"}, {"y.txt", "y"}}));
  EXPECT_EQ(Warnings(*mConsole), std::vector<std::string>{"Skipped unsafe entry: e/.."});
}

TEST_F(ZipTest, ZipFileStoresOneFileUnderItsBareName) {
  const fs::path src = mDir.path() / "src" / "notes.txt";
  const std::string text(5000, 'n');
  ASSERT_TRUE(files::WriteAtomic(src, text));
  for (int level : {0, 1, 9}) {
    SCOPED_TRACE(level);
    const fs::path zipped = mDir.path() / ("notes" + std::to_string(level) + ".zip");
    // The text has 5000 bytes and the buffer 4096, so copying takes more than one read.
    Zip::ZipFile(src.string(), zipped.string(), level, 4096);
    EXPECT_EQ(test::EntryNames(zipped), std::vector<std::string>{"notes.txt"});
    int code = 0;
    zip_t* z = zip_open(zipped.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(z, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
    // Level 0 means stored without compression; 1 and 9 both deflate.
    EXPECT_EQ(st.comp_method, level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
    zip_discard(z);
    fs::remove_all(Out());
    // Unpacking the result closes the circle: each level must give back the same text.
    Zip::UnZipFile(zipped.string(), Out().string(), 2048);
    EXPECT_EQ(ReadTree(Out()), (Tree{{"notes.txt", text}}));
  }
  const std::string missing = (mDir.path() / "nope.txt").string();
  try {
    Zip::ZipFile(missing, (mDir.path() / "nope.zip").string(), 6, 2048);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    // The whole message is compared, so its wording and the full path are part of what callers may
    // rely on.
    EXPECT_STREQ(e.what(), ("The specified file " + missing + " could not be found.").c_str());
  }
}

TEST_F(ZipTest, ZipDerctoryNamesFromTheFolderAndFiltersExtensions) {
  const fs::path data = mDir.path() / "tree" / "data";
  const Tree files{{"b.txt", "b"},       {"a.txt", "a"},           {"skip.meta", "m"},
                   {"sub/b.lua", "lua"}, {"sub/c.manifest", "mf"}, {"sub/deeper/d.txt", "d"},
                   {"noext", "plain"}};
  for (const auto& [rel, text] : files) ASSERT_TRUE(files::WriteAtomic(data / rel, text));
  fs::create_directories(data / "empty");
  // Within a folder the files come first, sorted by name, then the subfolders. Only the empty
  // folder gets an entry of its own; sub/ is implied by its files.
  const std::vector<std::string> names{"data/a.txt",  "data/b.txt",     "data/noext",
                                       "data/empty/", "data/sub/b.lua", "data/sub/deeper/d.txt"};
  const fs::path zipped = mDir.path() / "data.zip";
  // The extensions to leave out are separated by ";", which drops skip.meta and sub/c.manifest. A
  // file with no extension is kept.
  Zip::ZipDerctory(data.string(), zipped.string(), ".meta;.manifest", 6, 2048);
  EXPECT_EQ(test::EntryNames(zipped), names);
  // A trailing slash on the folder changes nothing.
  Zip::ZipDerctory(data.string() + "/", (mDir.path() / "again.zip").string(), ".meta;.manifest", 0, 2048);
  EXPECT_EQ(test::EntryNames(mDir.path() / "again.zip"), names);

  std::vector<float> progress;
  Zip::UnZipDirectory(
      zipped.string(), Out().string(), [&](float f) { progress.push_back(f); }, 2048);
  // data/empty/ does not come back, since unpacking a folder entry creates nothing, yet it still
  // counts among the six progress reports.
  EXPECT_EQ(ReadTree(Out()), (Tree{{"data/", ""},
                                   {"data/a.txt", "a"},
                                   {"data/b.txt", "b"},
                                   {"data/noext", "plain"},
                                   {"data/sub/", ""},
                                   {"data/sub/b.lua", "lua"},
                                   {"data/sub/deeper/", ""},
                                   {"data/sub/deeper/d.txt", "d"}}));
  EXPECT_EQ(progress.size(), names.size());
  ExpectRisingToEnd(progress, true);

  EXPECT_THROW(Zip::ZipDerctory((mDir.path() / "none").string(), zipped.string(), "", 6, 2048), std::runtime_error);
}

}  // namespace
}  // namespace skiff::shell
