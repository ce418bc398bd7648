// The emulated PC's host on a live terminal: frames as the screen changes, keys
// from the terminal, real time for pauses, and the signals acted on. The terminal
// is the user's own or a door's caller: the host only sees its connection.
#pragma once
#include <stdint.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/emulated/machine.h"
#include "platform/emulated/typed_keys.h"
#include "platform/terminal/connection.h"
#include "platform/terminal/frame_policy.h"
#include "platform/terminal/frame_renderer.h"
#include "platform/terminal/key_decoder.h"

namespace terminal {

// How long a door's caller may stay, and what they are told as it runs out. The
// user's own terminal has none of these.
struct CallLimits {
  bool timeLimited = false;
  std::chrono::seconds timeLeft{0};    // from the start, when timeLimited
  std::chrono::seconds idleNotice{0};  // no key for this long shows idleText; 0: never
  std::chrono::seconds idleEnd{0};     // and this long after the notice ends the run
  std::string timeNotice, idleText, idleEndNotice;
};

enum class CallEnding { kNone, kTimeUp, kIdle };

class TerminalHost : public emulated::Host {
 public:
  TerminalHost(FrameRenderer& renderer, KeyDecoder& decoder, Connection& connection);

  // Limits the run; past one, the notice is shown and the run stops as a hang-up
  // would (RunStopped), with Ending() saying which.
  void SetCallLimits(const CallLimits& limits) { limits_ = limits; }
  CallEnding Ending() const { return ending_; }
  // Keys the caller typed before the run.
  void TypeAhead(const std::vector<emulated::Key>& keys);

  // The clock starts and the blank screen is drawn.
  void Start();
  // A frame is sent when the program waits for a key, and at a pause when the
  // frame policy says so.
  void WaitForKey() override;
  // Keys typed during a pause go into the PC's key buffer as they arrive; once
  // its 15 keys are full, further ones are lost, as on a PC.
  void Pause(uint16_t milliseconds) override;
  void PollKeys() override;
  void Bell() override { bell_ = true; }
  // Kept until the terminal is given back.
  void WriteStandardOutput(const char* bytes, size_t length) override { standardOutput_.append(bytes, length); }
  const std::string& StandardOutput() const { return standardOutput_; }

 private:
  using Clock = std::chrono::steady_clock;

  void Draw(bool waiting);
  // Waits for input, a signal, room on a slow link, or until; draws the frame
  // that waited for the link once it has room.
  void WaitFor(Clock::time_point until, bool waiting);
  void CheckLimits();
  void ShowNotice(const std::string& text);
  void Decode(const std::string& bytes, bool pausing);
  void ActOnSignals(bool waiting);
  void Suspend(bool waiting);
  void LayOut();
  // Keys read while the program pauses go straight into the PC's key buffer.
  void ReadInput(bool pausing);
  void TimeOutEscape(bool pausing);
  std::chrono::milliseconds EscapeTimeout() const { return std::chrono::milliseconds(decoder_.EscapeTimeoutMs()); }

  FrameRenderer& renderer_;
  KeyDecoder& decoder_;
  Connection& connection_;
  std::string frame_;
  bool frameOwed_ = false;       // a frame waited for a slow link to drain
  CallLimits limits_;
  CallEnding ending_ = CallEnding::kNone;
  Clock::time_point started_;
  Clock::time_point lastKey_;
  bool idleNoticeShown_ = false;
  int noticeRow_ = 0;  // the screen's row that a notice covers; 0 for none
  bool bell_ = false;
  Clock::time_point deadline_;   // when the pauses so far are over
  Clock::time_point lastInput_;
  FramePolicy framePolicy_;
  std::vector<emulated::Key> decoded_;
  emulated::TypedKeys typed_;
  std::string standardOutput_;
};

}  // namespace terminal
