// asciicast v2: a JSON header line, then one [seconds, "o", data] line per frame.
#include "platform/replay/cast.h"

#include <stdio.h>

namespace replay {

namespace {

// The terminal as a recording needs it: no automatic wrap, which the frames count
// on (see frame_renderer.h), and the cursor hidden until a key wait shows it. No
// alternate screen: a player gives the recording a screen of its own.
const char kCastStart[] = "\x1b[?7l\x1b[?25l";
const char kCastEnd[] = "\x1b[0m\x1b[?7h";

}  // namespace

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes as it is
    }
  }
  return out + "\"";
}

CastRecorder::CastRecorder() : renderer_(ansi::XtermProfile(ansi::ColourMode::kTrueColour, true)) {
  renderer_.Resize(emulated::kColumns, emulated::kRows);
  char header[160];
  snprintf(header, sizeof header,
           "{\"version\": 2, \"width\": %d, \"height\": %d, \"env\": {\"TERM\": \"xterm-256color\"}, "
           "\"title\": \"morvisk\"}\n",
           emulated::kColumns, emulated::kRows);
  text_ = header;
}

void CastRecorder::Frame(const emulated::Machine& pc, bool showCursor, uint64_t milliseconds,
                         const std::string& before, const std::string& after) {
  std::string frame = before;
  renderer_.Render(pc, showCursor, bell_, frame);
  bell_ = false;
  frame += after;
  policy_.Sent(pc, std::chrono::milliseconds(milliseconds));
  if (frame.empty()) return;
  char time[32];
  snprintf(time, sizeof time, "[%llu.%03llu, \"o\", ", static_cast<unsigned long long>(milliseconds / 1000),
           static_cast<unsigned long long>(milliseconds % 1000));
  text_ += time + JsonString(frame) + "]\n";
}

void CastRecorder::Start(const emulated::Machine& pc) {
  policy_.Start(pc);
  Frame(pc, false, 0, kCastStart, "");
}

void CastRecorder::KeyWait(const emulated::Machine& pc, uint64_t milliseconds) { Frame(pc, true, milliseconds, "", ""); }

void CastRecorder::Pause(const emulated::Machine& pc, uint16_t length, uint64_t milliseconds) {
  if (policy_.FrameBeforePause(pc, length, std::chrono::milliseconds(milliseconds)))
    Frame(pc, false, milliseconds, "", "");
}

void CastRecorder::End(const emulated::Machine& pc, uint64_t milliseconds) {
  Frame(pc, true, milliseconds, "", kCastEnd);
}

}  // namespace replay
