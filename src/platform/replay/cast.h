// A run recorded as asciicast version 2: the frames that morvisk's terminal front
// end would send to an 80 x 25 terminal in true colour and UTF-8, when its frame
// policy sends them, each stamped with the virtual clock so the effects play at
// their real speed.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/ansi/frame_policy.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/emulated/machine.h"

namespace replay {

class CastRecorder {
 public:
  CastRecorder();

  // Each takes pc as it is at virtual time milliseconds.
  void Start(const emulated::Machine& pc);
  void KeyWait(const emulated::Machine& pc, uint64_t milliseconds);
  // A pause of length milliseconds begins.
  void Pause(const emulated::Machine& pc, uint16_t length, uint64_t milliseconds);
  void Bell() { bell_ = true; }
  // The run stopped: the last frame, with the PC's cursor, and the terminal left
  // with its usual modes.
  void End(const emulated::Machine& pc, uint64_t milliseconds);

  // The header line and one line per event.
  const std::string& Text() const { return text_; }

 private:
  void Frame(const emulated::Machine& pc, bool showCursor, uint64_t milliseconds, const std::string& before,
             const std::string& after);

  ansi::FrameRenderer renderer_;
  ansi::FramePolicy policy_;
  bool bell_ = false;
  std::string text_;
};

// bytes as the characters of a JSON string, quotes included.
std::string JsonString(const std::string& bytes);

}  // namespace replay
