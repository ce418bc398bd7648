/*
 * Turns the host's screen calls into timed entries of one log and the link's waiting bytes into
 * keys, with the link's loss reported through the return values.
 */
#include "host/recording_sides.h"

namespace hosttest {

void RecordingScreen::Note(const std::string& what) {
  // A link without a clock stamps 0.
  log += what + "@" + std::to_string(link_.clock != nullptr ? link_.clock->Elapsed().count() : 0) + " ";
}

void RecordingScreen::Resize(int columns, int rows) { Note("size " + std::to_string(columns) + "x" + std::to_string(rows)); }

bool RecordingScreen::Render(const emulated::Machine&, bool showCursor, bool bell) {
  Note(std::string("frame") + (showCursor ? "+cursor" : "") + (bell ? "+bell" : ""));
  return !link_.gone;
}

bool RecordingScreen::ShowNotice(int row, const std::string& text) {
  Note("notice " + std::to_string(row) + " '" + text + "'");
  return !link_.gone;
}

bool RecordingKeys::Read(std::vector<host::ArrivedKey>& keys, bool* arrived) {
  std::string bytes;
  const bool here = link_.Read(bytes);
  *arrived = !bytes.empty();
  // The cast keeps bytes above 127 positive; "\x1b" becomes character 27 with scan code 0.
  for (const char byte : bytes) keys.push_back({emulated::Key{static_cast<uint8_t>(byte), 0}, false});
  return here;
}

}  // namespace hosttest
