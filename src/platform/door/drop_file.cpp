// Drop files: split into lines, each field checked before any is used.
#include "platform/door/drop_file.h"

#include <stdint.h>

#include <vector>

#include "platform/door/sysop_text.h"

namespace door {

namespace {

constexpr size_t kDoor32Lines = 11;
constexpr size_t kDoorSysLines = 31;
// Longer than any drop file a host writes: a file this big is not one.
constexpr size_t kLargestFile = 64 * 1024;
constexpr long kLargestNumber = 999999999;
// Longer than any name a board keeps: the rest would only swell the log's lines.
constexpr size_t kLongestName = 64;

// Lines end in CR LF or LF; in a file without a single LF, in CR alone, as
// boards on other systems write them. A CR inside a line of a file with LFs is
// the line's own byte (a handle may hold one).
std::vector<std::string> SplitLines(const std::string& text) {
  const char* ends = text.find('\n') == std::string::npos ? "\r" : "\n";
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(ends, start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (ends[0] == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(first, last - first);
}

// A name as the sysop's log shows it: UTF-8, controls escaped, cut after
// kLongestName characters (a UTF-8 character is never split) and marked so.
std::string Shown(const std::string& text, bool utf8) {
  size_t end = 0, characters = 0;
  while (end < text.size() && characters < kLongestName) {
    ++end;
    while (utf8 && end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
    ++characters;
  }
  const std::string kept = text.substr(0, end);
  return (utf8 ? FromUtf8(kept) : FromCp437(kept)) + (end < text.size() ? "..." : "");
}

// A decimal number, optionally negative, within [lowest, kLargestNumber].
bool ReadNumber(const std::string& line, long lowest, long* value) {
  const std::string text = Trimmed(line);
  size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  if (at == text.size() || text.size() - at > 9) return false;
  long number = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    number = number * 10 + (text[at] - '0');
  }
  if (negative) number = -number;
  if (number < lowest || number > kLargestNumber) return false;
  *value = number;
  return true;
}

class Checker {
 public:
  Checker(const std::vector<std::string>& lines, bool utf8, std::string* error)
      : lines_(lines), utf8_(utf8), error_(error) {}

  bool Number(size_t line, const char* what, long lowest, long highest, long* value) {
    if (ReadNumber(lines_[line - 1], lowest, value) && *value <= highest) return true;
    return Fail(line, std::string(what) + " must be a number from " + std::to_string(lowest) + " to " +
                          std::to_string(highest));
  }
  bool Fail(size_t line, const std::string& message) {
    *error_ = "line " + std::to_string(line) + ": " + message + ", not '" + Name(lines_[line - 1].substr(0, 40)) + "'";
    return false;
  }
  std::string Name(const std::string& line) const { return Shown(Trimmed(line), utf8_); }

 private:
  const std::vector<std::string>& lines_;
  bool utf8_;
  std::string* error_;
};

bool ParseDoor32(const std::vector<std::string>& lines, DropFile* drop, std::string* error) {
  if (lines.size() < kDoor32Lines) {
    *error = "a DOOR32.SYS file has 11 lines; this one has " + std::to_string(lines.size());
    return false;
  }
  Checker check(lines, drop->utf8, error);
  long commType, minutes, emulation;
  drop->format = DropFormat::kDoor32;
  if (!check.Number(1, "the comm type", 0, 2, &commType) ||
      !check.Number(2, "the comm handle", -1, kLargestNumber, &drop->handle) ||
      !check.Number(3, "the baud rate", 0, kLargestNumber, &drop->baud) ||
      !check.Number(9, "the minutes left", 0, kLargestNumber / 60, &minutes) ||
      !check.Number(10, "the emulation", 0, 4, &emulation) ||
      !check.Number(11, "the node", 0, kLargestNumber, &drop->node))
    return false;
  drop->commType = static_cast<int>(commType);
  drop->realName = check.Name(lines[5]);
  drop->alias = check.Name(lines[6]);
  drop->secondsLeft = minutes * 60;
  drop->ansi = emulation != 0;  // Avatar, RIP and Max terminals all speak ANSI
  return true;
}

bool ParseDoorSys(const std::vector<std::string>& lines, DropFile* drop, std::string* error) {
  if (lines.size() < kDoorSysLines) {
    *error = "a DOOR.SYS file has 31 or 52 lines; this one has " + std::to_string(lines.size());
    return false;
  }
  Checker check(lines, drop->utf8, error);
  long port, seconds, minutes, rows, node = 0;
  drop->format = DropFormat::kDoorSys;
  if (!ReadNumber(Trimmed(lines[0]).substr(3, Trimmed(lines[0]).size() - 4), 0, &port))
    return check.Fail(1, "the port must be COM0: to COM99:");
  // Some boards leave the node blank: node 0, as in a file without one.
  if ((!Trimmed(lines[3]).empty() && !check.Number(4, "the node", 0, kLargestNumber, &node)) ||
      !check.Number(18, "the seconds left", 0, kLargestNumber, &seconds) ||
      !check.Number(19, "the minutes left", 0, kLargestNumber / 60, &minutes) ||
      !check.Number(21, "the screen rows", 0, 255, &rows))
    return false;
  const std::string graphics = Trimmed(lines[19]);
  if (graphics != "GR" && graphics != "NG" && graphics != "7E" && graphics != "gr" && graphics != "ng" &&
      graphics != "7e")
    return check.Fail(20, "the graphics mode must be GR, NG or 7E");
  drop->commType = port == 0 ? 0 : 1;
  drop->handle = -1;
  drop->realName = check.Name(lines[9]);
  drop->alias = lines.size() >= 36 ? check.Name(lines[35]) : "";
  // Hosts that count in minutes leave the seconds at 0, or the other way round.
  drop->secondsLeft = seconds > 0 ? seconds : minutes * 60;
  drop->ansi = graphics == "GR" || graphics == "gr";
  drop->rows = static_cast<int>(rows);
  drop->node = node;
  return true;
}

// DOOR.SYS begins "COMn:"; DOOR32.SYS with its comm type, a number. A line of
// COM and a colon is DOOR.SYS's, whatever stands between: its port is then wrong.
bool LooksLikeDoorSys(const std::string& first) {
  const std::string line = Trimmed(first);
  if (line.size() < 4 || line.size() > 8 || line.back() != ':') return false;
  return (line[0] == 'C' || line[0] == 'c') && (line[1] == 'O' || line[1] == 'o') && (line[2] == 'M' || line[2] == 'm');
}

}  // namespace

bool ParseDropFile(const std::string& text, DropFile* drop, std::string* error) {
  *drop = DropFile{};
  if (text.empty()) {
    *error = "the drop file is empty";
    return false;
  }
  if (text.size() > kLargestFile) {
    *error = "the drop file is larger than any DOOR32.SYS or DOOR.SYS";
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    *error = "the drop file holds a NUL byte: it is damaged";
    return false;
  }
  // A byte order mark: the board wrote UTF-8, not code page 437.
  static const char kByteOrderMark[] = "\xEF\xBB\xBF";
  drop->utf8 = text.compare(0, 3, kByteOrderMark) == 0;
  const std::vector<std::string> lines = SplitLines(drop->utf8 ? text.substr(3) : text);
  if (lines.empty()) {
    *error = "the drop file is empty";
    return false;
  }
  const bool parsed = LooksLikeDoorSys(lines[0]) ? ParseDoorSys(lines, drop, error) : ParseDoor32(lines, drop, error);
  if (!parsed) return false;
  if (drop->alias.empty()) drop->alias = drop->realName;
  return true;
}

}  // namespace door
