// The emulated PC's live host: frames as the screen changes, keys as they come,
// real time for pauses, and the signals acted on. The other end is the user's own
// terminal, a door's caller or a console: the host only sees the screen it draws
// on and the source its keys come from, and takes its clock, its waits and its
// signals from the system it is given.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/ansi/frame_policy.h"
#include "platform/emulated/machine.h"
#include "platform/keys/typed_keys.h"
#include "platform/host/key_source.h"
#include "platform/host/run_limits.h"
#include "platform/host/screen.h"
#include "platform/host/system.h"

namespace host {

class LiveHost : public emulated::Host {
 public:
  // Shows pc, the machine the program runs on.
  LiveHost(emulated::Machine& pc, Screen& screen, KeySource& keys, System& system);
  emulated::Machine& Pc() { return pc_; }

  // Limits the run (before Start); past one, the notice is shown and the run
  // stops as a hang-up would (RunStopped), with Ending() saying which.
  void SetLimits(RunLimits& limits) { limits_ = &limits; }
  CallEnding Ending() const { return ending_; }
  // Keys the caller typed before the run.
  void TypeAhead(const std::vector<emulated::Key>& keys);

  // The clock starts and the blank screen is drawn.
  void Start();
  // A frame is sent when the program waits for a key, and at a pause when the
  // frame policy says so.
  void WaitForKey() override;
  // Keys typed during a pause go into the PC's key buffer as they arrive; once
  // its 15 keys are full, further ones are lost, as on a PC. A paste is held and
  // fed to the buffer as the program takes keys, as keys typed at a key wait are.
  void Pause(uint16_t milliseconds) override;
  void PollKeys() override;
  void Bell() override { bell_ = true; }
  // Kept until the terminal is given back.
  void WriteStandardOutput(const char* bytes, size_t length) override { standardOutput_.append(bytes, length); }
  const std::string& StandardOutput() const { return standardOutput_; }
  // The limits may keep the closing screen, with their notice, until a key or
  // their time: a door's caller reads there where to send the application.
  void FileInPlace() override;

 private:
  // What the program is doing: whether a frame shows the cursor, and where a key
  // typed now goes.
  enum class Phase { kRunning, kPausing, kWaitingForKey };
  class InPhase;

  void Draw();
  // Waits for input, a signal, room on a slow link, or until; draws the frame
  // that waited for the link once it has room.
  void WaitFor(TimePoint until);
  void CheckLimits();
  void ShowNotice(const std::string& text);
  void ReadInput();
  keys::KeyRoute Route(bool pasted) const;
  void ActOnSignals();
  void Suspend();
  void Redraw();
  // The screen's size to itself; true when it changed.
  bool LayOut();
  void TimeOutEscape();
  WaitOn Waits() const { return {keys_.Input(), screen_.Output()}; }

  emulated::Machine& pc_;
  Screen& screen_;
  KeySource& keys_;
  System& system_;
  RunLimits* limits_ = nullptr;
  Phase phase_ = Phase::kRunning;
  bool frameOwed_ = false;  // a frame waited for a slow link to drain
  CallEnding ending_ = CallEnding::kNone;
  int laidColumns_ = 0, laidRows_ = 0;  // the size the screen was given
  int noticeRow_ = 0;  // the screen's row that a notice covers; 0 for none
  bool bell_ = false;
  TimePoint deadline_;   // when the pauses so far are over
  TimePoint lastInput_;  // for the lone Escape's time-out
  ansi::FramePolicy framePolicy_;
  std::vector<ArrivedKey> arrived_;
  std::vector<emulated::Key> timedOut_;
  keys::TypedKeys typed_;
  std::string standardOutput_;
};

}  // namespace host
