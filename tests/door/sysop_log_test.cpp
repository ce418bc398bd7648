// The sysop's log: text from boards and callers shown with every control
// escaped, and lines stamped with the time, the process and the call, on standard
// error unless that is the caller's and in the --log file alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/door/sysop_log.h"
#include "platform/door/sysop_text.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace {

TEST(SysopText, EveryControlEscapedAndEverythingElseAsItIs) {
  const struct {
    const char* what;
    std::string (*escape)(const std::string&);
    std::string in, out;
  } kCases[] = {
      {"code page 437: C0, DEL and the bytes an 8-bit terminal takes for CSI and OSC", door::FromCp437,
       "a\x1b[2J\x7f\x9b\x9d\r", "a\\x1b[2J\\x7f\xc2\xa2\xc2\xa5\\x0d"},
      {"code page 437: glyphs above 127", door::FromCp437, "\x80\xb0\xdb", "\xc3\x87\xe2\x96\x91\xe2\x96\x88"},
      {"code page 437: the no-break space, which looks like a space", door::FromCp437, "a\xff" "b", "a\\u00a0b"},
      {"code page 437: a backslash", door::FromCp437, "\\", "\\\\"},
      {"UTF-8: letters kept", door::FromUtf8, "S\xc3\xb8knad \xe2\x95\x94", "S\xc3\xb8knad \xe2\x95\x94"},
      {"UTF-8: C0, DEL and C1", door::FromUtf8, "\x01\x7f\xc2\x9b\xc2\x85", "\\x01\\x7f\\u009b\\u0085"},
      {"UTF-8: line separators and direction overrides", door::FromUtf8, "\xe2\x80\xa8\xe2\x80\xae\xe2\x81\xa6",
       "\\u2028\\u202e\\u2066"},
      {"UTF-8: spaces that are not the space", door::FromUtf8, "a\xc2\xa0\xe2\x80\x83\xe2\x80\xaf\xe3\x80\x80" "b",
       "a\\u00a0\\u2003\\u202f\\u3000b"},
      {"UTF-8: bytes that are none, a raw 8-bit CSI among them", door::FromUtf8, "a\x9b\xff\xc3", "a\\x9b\\xff\\xc3"},
      {"a line checked again: escapes kept, a stray control escaped", door::SafeLine, "a\\x1b b\x1b",
       "a\\x1b b\\x1b"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.escape(c.in), c.out);
  }
  EXPECT_EQ(door::Quoted("say \"hi\""), "\"say \\\"hi\\\"\"");
}

// Standard error redirected to a pipe for the test's length.
class CapturedStandardError {
 public:
  CapturedStandardError() {
    if (pipe(pipe_) != 0) return;
    saved_ = dup(STDERR_FILENO);
    dup2(pipe_[1], STDERR_FILENO);
    fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
  }
  ~CapturedStandardError() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(pipe_[0]);
    close(pipe_[1]);
  }
  std::string Taken() {
    std::string text;
    char buffer[4096];
    ssize_t length;
    while ((length = read(pipe_[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(length));
    return text;
  }
  int WriteEnd() const { return pipe_[1]; }

 private:
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

// A line of the log for node 7, user Ann "A", this process: the time stamp
// (2025-03-01T18:04:05.123+0100), then the rest exactly.
bool IsLine(const std::string& line) {
  const std::string stamp = "dddd-dd-ddTdd:dd:dd.ddd+dddd";
  if (line.size() < stamp.size()) return false;
  for (size_t i = 0; i < stamp.size(); ++i) {
    const char c = line[i];
    const bool fits = stamp[i] == 'd' ? c >= '0' && c <= '9' : stamp[i] == '+' ? c == '+' || c == '-' : c == stamp[i];
    if (!fits) return false;
  }
  return line.substr(stamp.size()) ==
         " morvisk door[" + std::to_string(getpid()) + "] node 7 \"Ann \\\"A\\\"\": wrote x\\x1by\n";
}

TEST(SysopLog, StampedLinesOnStandardErrorAndInTheLogFile) {
  const test_support::ScratchDir folder;
  const std::string path = folder.File("door.log");
  test_support::WriteFile(path, "an earlier line\n");
  for (const bool callersStandardError : {false, true}) {
    SCOPED_TRACE(callersStandardError ? "standard error is the caller's" : "standard error is the sysop's");
    CapturedStandardError captured;
    door::SysopLog log;
    std::string reason;
    ASSERT_TRUE(log.AppendTo(path.c_str(), &reason)) << reason;
    if (callersStandardError) log.CallerOn(captured.WriteEnd(), captured.WriteEnd());
    log.SetCall(7, "Ann \"A\"");
    log.Line("wrote x\x1by");  // a raw control that slipped past: escaped all the same
    log.ToStandardErrorOnly("usage\n");
    const std::string shown = captured.Taken();
    if (callersStandardError) {
      EXPECT_EQ(shown, "");
    } else {
      const std::string line = shown.substr(0, shown.find('\n') + 1);
      EXPECT_TRUE(IsLine(line)) << shown;
      EXPECT_EQ(shown.substr(line.size()), "usage\n");
    }
  }
  const std::string logged = test_support::ReadFile(path);
  const size_t first = logged.find('\n') + 1, second = logged.find('\n', first) + 1;
  EXPECT_EQ(logged.substr(0, first), "an earlier line\n");
  EXPECT_TRUE(IsLine(logged.substr(first, second - first))) << logged;
  EXPECT_TRUE(IsLine(logged.substr(second))) << logged;
}

}  // namespace
