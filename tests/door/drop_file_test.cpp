// Drop files as each host writes them, and damaged ones: a run starts only on
// values that were all read and checked.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/door/drop_file.h"

namespace {

using door::DropFile;
using door::DropFormat;

std::string Join(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// DOOR32.SYS as Synchronet writes it for a socket door, with lines replaced.
std::vector<std::string> Door32(std::map<int, std::string> changes = {}) {
  std::vector<std::string> lines = {"2", "5", "38400", "Synchronet 3.19", "14", "Jane Doe", "Sample", "50", "60", "1", "3"};
  for (const auto& [line, text] : changes) lines[line - 1] = text;
  return lines;
}

// DOOR.SYS of 52 lines, with lines replaced.
std::vector<std::string> DoorSys(std::map<int, std::string> changes = {}, size_t length = 52) {
  std::vector<std::string> lines(length, "");
  const std::map<int, std::string> usual = {{1, "COM1:"}, {2, "38400"},     {3, "8"},  {4, "2"},
                                            {5, "38400"}, {10, "Jane Doe"}, {11, "Oslo"},
                                            {18, "3600"}, {19, "60"},       {20, "GR"}, {21, "24"}, {36, "Sample"}};
  for (const auto& [line, text] : usual)
    if (static_cast<size_t>(line) <= length) lines[line - 1] = text;
  for (const auto& [line, text] : changes) lines[line - 1] = text;
  return lines;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string WithoutLastEnd(std::string text) { return text.substr(0, text.size() - 2); }

struct Good {
  const char* host;
  std::string text;
  DropFormat format;
  int commType;
  long handle;
  std::string alias;
  long secondsLeft;
  bool ansi;
  int rows;
  long node;
};

TEST(DropFile, ReadsEachHostsFileWithItsOddValues) {
  const Good cases[] = {
      {"Synchronet socket door, CRLF", Join(Door32(), "\r\n"), DropFormat::kDoor32, 2, 5, "Sample", 3600, true, 0, 3},
      {"Synchronet standard I/O: type 0, handle -1", Join(Door32({{1, "0"}, {2, "-1"}}), "\r\n"), DropFormat::kDoor32,
       0, -1, "Sample", 3600, true, 0, 3},
      {"ENiGMA: 2 and -1, 115200 baud, 546 minutes, LF",
       Join(Door32({{2, "-1"}, {3, "115200"}, {4, "ENiGMA"}, {9, "546"}, {11, "1"}}), "\n"), DropFormat::kDoor32, 2, -1,
       "Sample", 546 * 60, true, 0, 1},
      {"Avatar, RIP and Max fall back to ANSI; no handle gives the real name", Join(Door32({{7, ""}, {10, "3"}}), "\r\n"),
       DropFormat::kDoor32, 2, 5, "Jane Doe", 3600, true, 0, 3},
      {"ASCII caller, spaces around numbers, no final line end",
       WithoutLastEnd(Join(Door32({{9, " 7 "}, {10, "0"}}), "\r\n")),
       DropFormat::kDoor32, 2, 5, "Sample", 420, false, 0, 3},
      {"DOOR.SYS of 52 lines, seconds left", Join(DoorSys(), "\r\n"), DropFormat::kDoorSys, 1, -1, "Sample", 3600, true,
       24, 2},
      {"DOOR.SYS with seconds only, 0 minutes, no node", Join(DoorSys({{4, ""}, {18, "2400"}, {19, "0"}}), "\r\n"),
       DropFormat::kDoorSys, 1, -1, "Sample", 2400, true, 24, 0},
      {"DOOR.SYS of 31 lines, no alias, minutes only, COM0: local, NG, LF",
       Join(DoorSys({{1, "COM0:"}, {18, "0"}, {19, "30"}, {20, "NG"}, {21, "25"}}, 31), "\n"), DropFormat::kDoorSys, 0,
       -1, "Jane Doe", 1800, false, 25, 2},
      {"door.sys in lower case, 7E, node 12", Join(DoorSys({{1, "com2:"}, {4, "12"}, {20, "7E"}}), "\r\n"),
       DropFormat::kDoorSys, 1, -1, "Sample", 3600, false, 24, 12},
      {"DOOR.SYS with lines ended by CR alone", Join(DoorSys({{21, "25"}}), "\r"), DropFormat::kDoorSys, 1, -1, "Sample",
       3600, true, 25, 2},
      {"DOOR32.SYS after a UTF-8 byte order mark", "\xEF\xBB\xBF" + Join(Door32(), "\r\n"), DropFormat::kDoor32, 2, 5,
       "Sample", 3600, true, 0, 3},
      {"DOOR32.SYS with CR alone and a byte order mark", "\xEF\xBB\xBF" + Join(Door32(), "\r"), DropFormat::kDoor32, 2,
       5, "Sample", 3600, true, 0, 3},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.host);
    DropFile drop;
    std::string error;
    ASSERT_TRUE(door::ParseDropFile(c.text, &drop, &error)) << error;
    EXPECT_EQ(drop.format, c.format);
    EXPECT_EQ(drop.commType, c.commType);
    EXPECT_EQ(drop.handle, c.handle);
    EXPECT_EQ(drop.realName, "Jane Doe");
    EXPECT_EQ(drop.alias, c.alias);
    EXPECT_EQ(drop.secondsLeft, c.secondsLeft);
    EXPECT_EQ(drop.ansi, c.ansi);
    EXPECT_EQ(drop.rows, c.rows);
    EXPECT_EQ(drop.node, c.node);
  }
}

TEST(DropFile, RefusesShortOrDamagedFilesNamingTheFault) {
  struct Bad {
    std::string text;
    const char* message;  // a part of the message
  };
  const Bad cases[] = {
      {"", "empty"},
      {Join(Door32(), "\r\n").substr(0, Join(Door32(), "\r\n").rfind("3\r\n")), "11 lines; this one has 10"},
      {Join(Door32({{1, "3"}}), "\r\n"), "line 1: the comm type must be a number from 0 to 2, not '3'"},
      {Join(Door32({{1, "COMX"}}), "\r\n"), "line 1: the comm type"},
      {Join(DoorSys({{1, "COMX:"}}), "\r\n"), "line 1: the port must be COM0: to COM99:, not 'COMX:'"},
      {Join(Door32({{2, "five"}}), "\r\n"), "line 2: the comm handle"},
      {Join(Door32({{2, "-2"}}), "\r\n"), "line 2"},
      {Join(Door32({{3, "38400baud"}}), "\r\n"), "line 3"},
      {Join(Door32({{9, "-5"}}), "\r\n"), "line 9: the minutes left"},
      {Join(Door32({{9, ""}}), "\r\n"), "line 9"},
      {Join(Door32({{9, "99999999999999999999"}}), "\r\n"), "line 9"},
      {Join(Door32({{10, "5"}}), "\r\n"), "line 10: the emulation"},
      {Join(Door32({{11, "1\x01"}}), "\r\n"), "line 11: the node must be a number from 0 to 999999999, not '1\\x01'"},
      {Join(Door32({{11, "\x9b" "2J\x1b"}}), "\r\n"), "line 11: the node must be a number from 0 to 999999999, not '\xc2\xa2" "2J\\x1b'"},
      {"\xEF\xBB\xBF" + Join(Door32({{11, "\xc2\x9b" "2J"}}), "\r\n"), "not '\\u009b" "2J'"},
      {Join(Door32(), "\r\n") + std::string(1, '\0'), "NUL"},
      {std::string(70000, '1'), "larger"},
      {Join(DoorSys({}, 30), "\r\n"), "31 or 52 lines; this one has 30"},
      {Join(DoorSys({{1, "COM1"}}), "\r\n"), "line 1"},  // no colon: not DOOR.SYS, and no comm type either
      {Join(DoorSys({{4, "two"}}), "\r\n"), "line 4: the node must be a number"},
      {Join(DoorSys({{18, "lots"}}), "\r\n"), "line 18: the seconds left"},
      {Join(DoorSys({{19, "-1"}}), "\r\n"), "line 19"},
      {Join(DoorSys({{20, "RIP"}}), "\r\n"), "line 20: the graphics mode must be GR, NG or 7E"},
      {Join(DoorSys({{21, "300"}}), "\r\n"), "line 21: the screen rows"},
      // In a file with LFs a CR alone ends no line.
      {Join(DoorSys({{21, "24"}}), "\r") + "\n", "a DOOR32.SYS file has 11 lines; this one has 1"},
      {"\xEF\xBB\xBF", "empty"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    DropFile drop;
    std::string error;
    EXPECT_FALSE(door::ParseDropFile(c.text, &drop, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The names go to the sysop's log: decoded from code page 437 (or UTF-8 after a
// byte order mark) and every control escaped, so no byte of theirs reaches the
// sysop's terminal as a control, in any locale.
TEST(DropFile, NamesAreTheirGlyphsWithEveryControlEscaped) {
  const struct {
    const char* what;
    std::string handle;  // as the file holds it
    bool byteOrderMark;
    std::string shown;
  } cases[] = {
      {"C0, DEL, CSI and OSC of an 8-bit terminal, a CR", "Ann\x1b[2J\x7f\x9b" "2J\x9d\rX", false,
       "Ann\\x1b[2J\\x7f\xc2\xa2" "2J\xc2\xa5\\x0dX"},
      {"code page 437 letters and lines", "\x8e\x99\xc9\xcd", false, "\xc3\x84\xc3\x96\xe2\x95\x94\xe2\x95\x90"},
      {"a backslash, which escapes begin with", "a\\x1b", false, "a\\\\x1b"},
      {"UTF-8: C1 controls and a direction override", "Ren\xc3\xa9\xc2\x9b\xe2\x80\xae", true,
       "Ren\xc3\xa9\\u009b\\u202e"},
      {"UTF-8: bytes that are no UTF-8", "\x9b\xff", true, "\\x9b\\xff"},
      // 10,000 bytes would make a line of the log as long.
      {"a name longer than any board keeps", std::string(10000, 'A'), false, std::string(64, 'A') + "..."},
      {"UTF-8: cut between characters, never inside one", "aaaa" + Repeated("\xc3\xa9", 100), true,
       "aaaa" + Repeated("\xc3\xa9", 60) + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DropFile drop;
    std::string error;
    const std::string text = (c.byteOrderMark ? "\xEF\xBB\xBF" : "") + Join(Door32({{7, c.handle}}), "\r\n");
    ASSERT_TRUE(door::ParseDropFile(text, &drop, &error)) << error;
    EXPECT_EQ(drop.alias, c.shown);
    EXPECT_EQ(drop.utf8, c.byteOrderMark);
  }
}

}  // namespace
