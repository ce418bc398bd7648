// The drop-file parser on any text.
//
// What must hold: a file read gives values in their ranges (comm type 0-2, a
// handle of -1 or more, time left not negative, rows 0-255) and names fit for the
// sysop's terminal (UTF-8 with no C0, DEL or C1 control), and a handle whenever it
// has a real name; a file refused gives a message of one such line; and LF, CR LF
// and CR alone read alike.
#include <cstdint>
#include <string>

#include "fuzz/run_folder.h"
#include "platform/door/drop_file.h"
#include "platform/codepage/cp437.h"

using fuzz_support::Finding;

namespace {

std::string Show(bool parsed, const door::DropFile& drop, const std::string& error) {
  if (!parsed) return "refused: " + error;
  return "type " + std::to_string(drop.commType) + " handle " + std::to_string(drop.handle) + " seconds " +
         std::to_string(drop.secondsLeft) + " rows " + std::to_string(drop.rows) + " node " +
         std::to_string(drop.node) + " ansi " + std::to_string(drop.ansi) + " name '" + drop.realName + "' alias '" +
         drop.alias + "'";
}

// UTF-8 throughout, with no control a terminal would act on.
bool FitForTheLog(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const long c = cp437::DecodeUtf8(text, &at);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
  }
  return true;
}

void Check(bool parsed, const door::DropFile& drop, const std::string& error) {
  if (!parsed) {
    if (error.empty()) Finding("refused without a message");
    if (!FitForTheLog(error)) Finding("a control or a byte that is no UTF-8 in the message: " + error);
    return;
  }
  if (drop.commType < 0 || drop.commType > 2 || drop.handle < -1 || drop.secondsLeft < 0 || drop.rows < 0 ||
      drop.rows > 255 || drop.node < 0)
    Finding("a value out of its range: " + Show(parsed, drop, error));
  for (const std::string* name : {&drop.realName, &drop.alias})
    if (!FitForTheLog(*name)) Finding("a control or a byte that is no UTF-8 in a name: " + *name);
  if (!drop.realName.empty() && drop.alias.empty()) Finding("a real name but no handle");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  door::DropFile drop;
  std::string error;
  const bool parsed = door::ParseDropFile(text, &drop, &error);
  Check(parsed, drop, error);

  // The same lines ended with CR LF, and with CR alone (when the text has no CR of its own).
  if (text.find('\r') != std::string::npos) return 0;
  std::string crlf, cr;
  for (char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  for (const std::string* other : {&crlf, &cr}) {
    if (other->size() > 64 * 1024) continue;  // past the size limit only in its CR LF form
    door::DropFile otherDrop;
    std::string otherError;
    const bool otherParsed = door::ParseDropFile(*other, &otherDrop, &otherError);
    if (Show(parsed, drop, error) != Show(otherParsed, otherDrop, otherError))
      Finding("LF: " + Show(parsed, drop, error) + "\n" + (other == &cr ? "CR: " : "CR LF: ") +
              Show(otherParsed, otherDrop, otherError));
  }
  return 0;
}
