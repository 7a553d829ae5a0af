/*
 * Exercises the file helpers on real files: making a temporary file beside a target path, flushing
 * a stream, removing a file and comparing times of last write. Each test builds its own folder,
 * which goes away with the fixture object. A temporary file passes from descriptor to stream, and
 * closing the stream ends the use of both.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;

// A folder holding "old" (text "kept").
struct FileFolder {
  FileFolder() : folder(testing::MakeTempFolder("platform-files")) {
    testing::WriteFile(folder, "old", "kept");
  }
  // Runs also when a failed ASSERT returns early from the test, so no folder is left behind.
  ~FileFolder() { fs::remove_all(folder); }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  std::string folder;
};

// Takes over the stream and closes it. A failed ASSERT here returns from this helper only, not
// from the test that called it.
void WriteAndClose(std::FILE* file, const char* text) {
  ASSERT_NE(file, nullptr);
  std::fputs(text, file);
  std::fclose(file);
}

TEST(CreateTemporaryBeside, AFreshFileBesideThePathWhichItLeavesAlone) {
  FileFolder f;
  std::string temp_path;
  const int fd = CreateTemporaryBeside(f.Path("old"), temp_path);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(temp_path.rfind(f.Path("old") + ".tmp-", 0), 0u);
  // Six characters follow the ".tmp-" of the name.
  EXPECT_EQ(temp_path.size(), f.Path("old.tmp-").size() + 6);
  WriteAndClose(StreamOnDescriptor(fd, "wb"), "x");
  EXPECT_EQ(testing::ReadFile(temp_path), "x");
  EXPECT_EQ(testing::ReadFile(f.Path("old")), "kept");

  EXPECT_EQ(CreateTemporaryBeside(f.Path("no-folder/x"), temp_path), -1);
  // Relies on errno from the failed call above. Another library call placed between them could
  // overwrite it.
  EXPECT_EQ(CreateFailureText(errno), "The folder does not exist");
}

TEST(FlushToDisk, WritesTheBufferedTextAndRemoveFileTakesItAway) {
  FileFolder f;
  std::string temp_path;
  std::FILE* file = StreamOnDescriptor(CreateTemporaryBeside(f.Path("synced"), temp_path), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("text", file);
  // The text is read back while the stream is still open, so it can only have got there through
  // the flush and not through fclose.
  EXPECT_TRUE(FlushToDisk(file));
  EXPECT_EQ(testing::ReadFile(temp_path), "text");  // before the close
  std::fclose(file);
  RemoveFile(temp_path);
  EXPECT_FALSE(fs::exists(temp_path));
}

TEST(ReadableFileTime, OrdersFilesByTheirLastWrite) {
  FileFolder f;
  testing::WriteFile(f.folder, "newer", "n");
  const fs::file_time_type old_time = fs::last_write_time(f.Path("old"));
  // The times are set five seconds apart by hand, since two files written in quick succession may
  // get equal times on a coarse file system clock.
  fs::last_write_time(f.Path("newer"), old_time + std::chrono::seconds(5));
  const std::optional<FileTime> old = ReadableFileTime(f.Path("old"));
  const std::optional<FileTime> newer = ReadableFileTime(f.Path("newer"));
  ASSERT_TRUE(old && newer);
  EXPECT_TRUE(*old < *newer);
  EXPECT_FALSE(*newer < *old);
  EXPECT_FALSE(ReadableFileTime(f.Path("missing")).has_value());
  EXPECT_FALSE(ReadableFileTime(f.folder).has_value());  // not a regular file
  EXPECT_TRUE(ModifiedLater(f.Path("newer"), f.Path("old")));
  EXPECT_FALSE(ModifiedLater(f.Path("old"), f.Path("newer")));
  // A missing file has no time to compare with, so nothing counts as later than it.
  EXPECT_FALSE(ModifiedLater(f.Path("newer"), f.Path("missing")));
}

}  // namespace
}  // namespace trevik
