// The live host's system and connection for tests: a clock that moves only when
// the host waits, and a story of what the caller and the system do at which
// moment (bytes typed, a signal, the link falling behind or draining). A story
// runs in no real time, and the same way every time.
#pragma once
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/host/connection.h"
#include "platform/host/system.h"

namespace hosttest {

using Ms = std::chrono::milliseconds;

// What a hang-up ends the run with, as the real systems have it: SIGHUP's
// number, which Windows lacks.
constexpr int kHangUpEnding = 1;

// Thrown when the host would wait for ever: nothing is left in the story.
struct StoryOver {};
// Thrown when the host asks again and again at one moment with nothing new: it
// would spin on a real machine.
struct Spinning {};

class ScriptedSystem;

class ScriptedLink : public host::Connection {
 public:
  // Something to wait on until the input ends, as a socket is.
  host::WaitHandle Input() const override { return {ended ? -1 : 0}; }
  bool Read(std::string& bytes) override;
  bool InputEnded() const override { return ended; }
  bool Send(const std::string& bytes) override;
  bool Behind() const override { return behind; }
  bool Size(int* columns, int* rows) override;
  void GiveBack() override { ++givenBack; }
  void Retake() override { ++retaken; }

  std::string arrived;  // typed, not read yet
  bool gone = false;
  bool ended = false;  // half-closed: no more bytes, sending still works
  bool behind = false;
  int columns = 80, rows = 24;
  std::vector<std::string> sent;
  std::vector<Ms> sentAt;  // when each was sent
  int givenBack = 0, retaken = 0;
  const ScriptedSystem* clock = nullptr;
};

// One thing that happens at a moment of a story, counted from its start.
struct Event {
  enum class Kind { kBytes, kHangUp, kHalfClose, kEndSignal, kStop, kContinued, kResize, kBehind, kDrained, kStall };
  Ms at{0};
  Kind kind = Kind::kBytes;
  std::string bytes;  // kBytes
  Ms lasting{0};      // kStop: how long the process stays stopped; kStall: how long the clock jumps
  bool continued = false;     // kStall: it ends with a SIGCONT
  int columns = 0, rows = 0;  // kResize
  int signal = 0;             // kEndSignal
};

Event Typed(int atMs, std::string bytes);
Event HangUp(int atMs);
// The caller shuts down its sending side: end of file, while it still reads.
Event HalfCloses(int atMs);
Event EndSignal(int atMs, int signal = SIGTERM);
Event StopFor(int atMs, int lastingMs);
Event ContinuedBySomeoneElse(int atMs);
// The process stopped from outside (SIGSTOP) for lastingMs, then continued.
Event StoppedFromOutside(int atMs, int lastingMs);
// The machine gives the process no time for lastingMs, and no signal says so.
Event Stalled(int atMs, int lastingMs);
Event Resized(int atMs, int columns, int rows);
Event FallsBehind(int atMs);
Event Drains(int atMs);

class ScriptedSystem : public host::System {
 public:
  explicit ScriptedSystem(ScriptedLink& link) : link_(link) { link_.clock = this; }

  // Events in any order; those at one moment happen in the order given.
  void Add(const std::vector<Event>& events);
  // Time since the story began.
  Ms Elapsed() const { return std::chrono::duration_cast<Ms>(now_ - start_); }
  int Stops() const { return stops_; }

  host::TimePoint Now() override { return now_; }
  // Events due by until (those at until itself included) happen before the wait
  // ends empty-handed.
  host::Ready Wait(const host::WaitOn& on, host::TimePoint until, bool forRoom) override;
  host::Signals TakeSignals() override;
  void ClearWake() override { signalled_ = false; }
  void HangUp() override;
  void StopProcess() override;

 private:
  void Happen(const Event& event);
  bool Woken(const host::WaitOn& on, bool forRoom) const;
  bool EndReadable(const host::WaitOn& on) const;

  ScriptedLink& link_;
  const host::TimePoint start_ = host::TimePoint{} + std::chrono::hours(1);
  host::TimePoint now_ = start_;
  std::vector<Event> events_;  // in time order, the next first
  host::Signals signals_;
  bool signalled_ = false;  // a signal came since the last TakeSignals
  Ms stopLasting_{0};
  int emptyWaits_ = 0;  // waits in a row that ended at once with nothing
  int stops_ = 0;
};

}  // namespace hosttest
