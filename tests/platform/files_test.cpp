#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;

// A folder holding "old" (text "kept") and "link", a symbolic link to it.
struct LinkFolder {
  LinkFolder() : folder(testing::MakeTempFolder("platform-files")) {
    testing::WriteFile(folder, "old", "kept");
    fs::create_symlink(folder + "/old", folder + "/link");
  }
  ~LinkFolder() { fs::remove_all(folder); }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  std::string folder;
};

void WriteAndClose(std::FILE* file, const char* text) {
  ASSERT_NE(file, nullptr);
  std::fputs(text, file);
  std::fclose(file);
}

TEST(CreateNoFollow, CreatesOrTruncatesButNeverWritesThroughALink) {
  LinkFolder f;
  WriteAndClose(CreateNoFollow(f.Path("new")), "a");
  EXPECT_EQ(testing::ReadFile(f.Path("new")), "a");
  WriteAndClose(CreateNoFollow(f.Path("new")), "b");
  EXPECT_EQ(testing::ReadFile(f.Path("new")), "b");
  EXPECT_EQ(CreateNoFollow(f.Path("link")), nullptr);
  EXPECT_EQ(CreateNoFollow(f.Path("no-folder/x")), nullptr);
  EXPECT_EQ(testing::ReadFile(f.Path("old")), "kept");
}

TEST(CreateExclusive, OnlyAFreshFileOfItsOwn) {
  LinkFolder f;
  struct Row {
    const char* name;
    bool created;
    bool exists;
  };
  const Row rows[] = {
      {"fresh", true, false},
      {"old", false, true},
      {"link", false, true},  // a link is in the way even though its name is free of a file
      {"no-folder/x", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool exists = !row.exists;
    std::FILE* file = CreateExclusive(f.Path(row.name), exists);
    EXPECT_EQ(file != nullptr, row.created);
    EXPECT_EQ(exists, row.exists);
    if (file != nullptr) {
      WriteAndClose(file, "x");
      EXPECT_EQ(testing::ReadFile(f.Path(row.name)), "x");
    }
  }
  EXPECT_EQ(testing::ReadFile(f.Path("old")), "kept");
}

TEST(FlushToDisk, WritesTheBufferedTextAndRemoveFileTakesItAway) {
  LinkFolder f;
  bool exists = false;
  std::FILE* file = CreateExclusive(f.Path("synced"), exists);
  ASSERT_NE(file, nullptr);
  std::fputs("text", file);
  EXPECT_TRUE(FlushToDisk(file));
  EXPECT_EQ(testing::ReadFile(f.Path("synced")), "text");  // before the close
  std::fclose(file);
  RemoveFile(f.Path("synced"));
  EXPECT_FALSE(fs::exists(f.Path("synced")));
}

TEST(ReadableFileTime, OrdersFilesByTheirLastWrite) {
  LinkFolder f;
  testing::WriteFile(f.folder, "newer", "n");
  const fs::file_time_type old_time = fs::last_write_time(f.Path("old"));
  fs::last_write_time(f.Path("newer"), old_time + std::chrono::seconds(5));
  const std::optional<FileTime> old = ReadableFileTime(f.Path("old"));
  const std::optional<FileTime> newer = ReadableFileTime(f.Path("newer"));
  ASSERT_TRUE(old && newer);
  EXPECT_TRUE(*old < *newer);
  EXPECT_FALSE(*newer < *old);
  EXPECT_FALSE(ReadableFileTime(f.Path("missing")).has_value());
}

}  // namespace
}  // namespace trevik
