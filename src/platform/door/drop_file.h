// The BBS's drop file: who calls, how to reach them, and how long they may stay.
//
// Two formats, told apart by their first line:
//   DOOR32.SYS  11 lines: comm type (0 local, 1 serial, 2 telnet), comm or socket
//               handle, baud, BBS id, user record, real name, handle, security
//               level, minutes left, emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP,
//               4 Max), node.
//   DOOR.SYS    31 or 52 lines, the first "COMn:" (COM0: is local); of the rest,
//               4 the node, 10 the user's name, 18 seconds left, 19 minutes left, 20 GR, NG or
//               7E, 21 the screen's rows, 36 the alias (52 lines only).
// Lines end in CR LF or LF, or in CR alone in a file with no LF. The text is code
// page 437, or UTF-8 after a byte order mark. Names longer than any board keeps
// are cut for the log. Pure: text in, fields or a message out.
#pragma once
#include <string>

namespace door {

enum class DropFormat { kDoor32, kDoorSys };

struct DropFile {
  DropFormat format = DropFormat::kDoor32;
  int commType = 0;        // 0 local, 1 serial, 2 telnet (DOOR.SYS: 0 for COM0:, else 1)
  long handle = -1;        // DOOR32's socket or comm handle; -1 when none
  long baud = 0;
  bool utf8 = false;       // the file began with a UTF-8 byte order mark
  // The names as the sysop's log shows them: UTF-8, controls escaped.
  std::string realName;
  std::string alias;       // the handle; the real name when the file has none
  long secondsLeft = 0;
  bool ansi = true;        // false: the caller asked for plain ASCII
  int rows = 0;            // the caller's screen rows, 0 when the file does not say
  long node = 0;           // 0 when the file does not say
};

// Reads the text of a drop file; false with a message naming the line and what is
// wrong there when it is neither format or a value is out of its range. The
// message shows the file's text as the log may: escaped.
bool ParseDropFile(const std::string& text, DropFile* drop, std::string* error);

}  // namespace door
