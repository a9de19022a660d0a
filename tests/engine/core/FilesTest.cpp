/*
 * Checks that entry names resolve only to paths under a base folder, and that writes replace the
 * old content, create missing folders and report failure. The second test works in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Files.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// A name is judged by where it ends up: a/../b.txt steps back to the base and passes, while
// a/../../evil climbs one level above it and fails. Backslashes count as separators, and a name
// that yields the base itself, such as ".", is rejected.
TEST(FilesTest, ResolveInsideRejectsNamesThatEscape) {
  const std::filesystem::path base = "/cache/1.0";
  struct Case {
    const char* entry;
    const char* expect;  // null: rejected
  } cases[] = {
      {"ab/ui.ab", "/cache/1.0/ab/ui.ab"},
      {"lua\\main.lua", "/cache/1.0/lua/main.lua"},
      {"a/../b.txt", "/cache/1.0/b.txt"},
      {"../evil", nullptr},
      {"a/../../evil", nullptr},
      {"/etc/passwd", nullptr},
      {"..\\evil", nullptr},
      {"", nullptr},
      {".", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    auto r = files::ResolveInside(base, c.entry);
    if (!c.expect) {
      EXPECT_FALSE(r.has_value());
    } else {
      // Stops here on an empty result, which the next line would dereference.
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(r->string(), c.expect);
    }
  }
}

TEST(FilesTest, AtomicWriteReplacesAndCreatesFolders) {
  test::TempDir dir;
  auto path = dir.path() / "sub" / "deeper" / "f.txt";
  ASSERT_TRUE(files::WriteAtomic(path, "one"));
  ASSERT_TRUE(files::WriteAtomic(path, "two"));
  EXPECT_EQ(*files::ReadAll(path), "two");
  auto it = std::filesystem::directory_iterator(path.parent_path());
  EXPECT_EQ(std::distance(begin(it), end(it)), 1);  // no temporary left behind
  // A file where a folder should be: the write fails and says so.
  ASSERT_TRUE(files::WriteAtomic(dir.path() / "plain", "x"));
  std::string error;
  EXPECT_FALSE(files::WriteAtomic(dir.path() / "plain" / "x", "data", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(files::ReadAll(dir.path()).has_value());  // a folder is no file
  EXPECT_FALSE(files::ReadAll(dir.path() / "missing").has_value());
}

}  // namespace
}  // namespace skiff
