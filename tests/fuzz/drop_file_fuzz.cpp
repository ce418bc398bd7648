// The drop-file parser on any text.
//
// What must hold: a file read gives values in their ranges (comm type 0-2, a
// handle of -1 or more, time left not negative, rows 0-255) and names without
// control bytes, and a handle whenever it has a real name; a file refused gives a message
// of one printable line; and LF and CR LF line ends read alike.
#include <cstdint>
#include <string>

#include "fuzz/run_folder.h"
#include "platform/door/drop_file.h"

using fuzz_support::Finding;

namespace {

std::string Show(bool parsed, const door::DropFile& drop, const std::string& error) {
  if (!parsed) return "refused: " + error;
  return "type " + std::to_string(drop.commType) + " handle " + std::to_string(drop.handle) + " seconds " +
         std::to_string(drop.secondsLeft) + " rows " + std::to_string(drop.rows) + " node " +
         std::to_string(drop.node) + " ansi " + std::to_string(drop.ansi) + " name '" + drop.realName + "' alias '" +
         drop.alias + "'";
}

void Check(bool parsed, const door::DropFile& drop, const std::string& error) {
  if (!parsed) {
    if (error.empty()) Finding("refused without a message");
    for (char c : error)
      if (static_cast<unsigned char>(c) < 32) Finding("a control byte in the message: " + error);
    return;
  }
  if (drop.commType < 0 || drop.commType > 2 || drop.handle < -1 || drop.secondsLeft < 0 || drop.rows < 0 ||
      drop.rows > 255 || drop.node < 0)
    Finding("a value out of its range: " + Show(parsed, drop, error));
  for (const std::string* name : {&drop.realName, &drop.alias})
    for (char c : *name)
      if (static_cast<unsigned char>(c) < 32 || c == 127) Finding("a control byte in a name");
  if (!drop.realName.empty() && drop.alias.empty()) Finding("a real name but no handle");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  door::DropFile drop;
  std::string error;
  const bool parsed = door::ParseDropFile(text, &drop, &error);
  Check(parsed, drop, error);

  // The same lines ended with CR LF (when the text has no CR of its own).
  if (text.find('\r') != std::string::npos) return 0;
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  if (crlf.size() > 64 * 1024) return 0;  // past the size limit only in its CR LF form
  door::DropFile other;
  std::string otherError;
  const bool otherParsed = door::ParseDropFile(crlf, &other, &otherError);
  if (Show(parsed, drop, error) != Show(otherParsed, other, otherError))
    Finding("LF: " + Show(parsed, drop, error) + "\nCR LF: " + Show(otherParsed, other, otherError));
  return 0;
}
