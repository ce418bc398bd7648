// The drop file found as hosts write its name (door32.sys or DOOR32.SYS, whatever
// the sysop's command line says) and read only when it is a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/door/read_drop_file.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace {

TEST(ReadDropFile, FindsTheNameInEitherCaseAndReadsOnlyARegularFile) {
  const struct {
    const char* what;
    const char* onDisk;  // nullptr: nothing there
    const char* kind;    // "file", "fifo" or "folder"
    const char* asked;
    const char* error;   // nullptr: read
  } cases[] = {
      {"the name as asked", "door32.sys", "file", "door32.sys", nullptr},
      {"a host that writes DOOR32.SYS, a line that says door32.sys", "DOOR32.SYS", "file", "door32.sys", nullptr},
      {"a host that writes door32.sys, a line that says DOOR32.SYS", "door32.sys", "file", "DOOR32.SYS", nullptr},
      {"mixed case on the line, lower case on disk", "door32.sys", "file", "Door32.Sys", nullptr},
      {"mixed case on the line, upper case on disk", "DOOR32.SYS", "file", "Door32.Sys", nullptr},
      {"nothing of that name in any case", nullptr, "file", "door32.sys", "No such file or directory"},
      {"mixed case on disk is not guessed", "Door32.Sys", "file", "door32.sys", "No such file or directory"},
      {"a FIFO, which would block the call", "door32.sys", "fifo", "door32.sys", "it is not a regular file"},
      {"a folder", "door32.sys", "folder", "door32.sys", "it is not a regular file"},
      {"a FIFO in the other case", "DOOR32.SYS", "fifo", "door32.sys", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchDir folder;
    if (c.onDisk != nullptr) {
      const std::string path = folder.File(c.onDisk), kind = c.kind;
      if (kind == "file") {
        test_support::WriteFile(path, "2\r\n-1\r\n");
      } else if (kind == "fifo") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      } else {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
      }
    }
    std::string text, error;
    const bool read = door::ReadDropFile(folder.File(c.asked), &text, &error);
    EXPECT_EQ(read, c.error == nullptr) << error;
    if (read) {
      EXPECT_EQ(text, "2\r\n-1\r\n");
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
