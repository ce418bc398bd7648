#include "host/scripted_system.h"

#include <algorithm>
#include <utility>

namespace hosttest {

bool ScriptedLink::Read(std::string& bytes) {
  bytes += arrived;
  arrived.clear();
  return !gone;
}

bool ScriptedLink::Send(const std::string& bytes) {
  if (gone) return false;
  sent.push_back(bytes);
  sentAt.push_back(clock != nullptr ? clock->Elapsed() : Ms(0));
  return true;
}

bool ScriptedLink::Size(int* columnsNow, int* rowsNow) {
  *columnsNow = columns;
  *rowsNow = rows;
  return true;
}

namespace {

// Far more than any program asks at one moment (a poll for keys per cell drawn).
constexpr int kMostEmptyWaits = 100000;

Event At(int atMs, Event::Kind kind) {
  Event event;
  event.at = Ms(atMs);
  event.kind = kind;
  return event;
}

}  // namespace

Event Typed(int atMs, std::string bytes) {
  Event event = At(atMs, Event::Kind::kBytes);
  event.bytes = std::move(bytes);
  return event;
}
Event HangUp(int atMs) { return At(atMs, Event::Kind::kHangUp); }
Event HalfCloses(int atMs) { return At(atMs, Event::Kind::kHalfClose); }
Event EndSignal(int atMs, int signal) {
  Event event = At(atMs, Event::Kind::kEndSignal);
  event.signal = signal;
  return event;
}
Event StopFor(int atMs, int lastingMs) {
  Event event = At(atMs, Event::Kind::kStop);
  event.lasting = Ms(lastingMs);
  return event;
}
Event ContinuedBySomeoneElse(int atMs) { return At(atMs, Event::Kind::kContinued); }
Event Stalled(int atMs, int lastingMs) {
  Event event = At(atMs, Event::Kind::kStall);
  event.lasting = Ms(lastingMs);
  return event;
}
Event StoppedFromOutside(int atMs, int lastingMs) {
  Event event = Stalled(atMs, lastingMs);
  event.continued = true;
  return event;
}
Event Resized(int atMs, int columns, int rows) {
  Event event = At(atMs, Event::Kind::kResize);
  event.columns = columns;
  event.rows = rows;
  return event;
}
Event FallsBehind(int atMs) { return At(atMs, Event::Kind::kBehind); }
Event Drains(int atMs) { return At(atMs, Event::Kind::kDrained); }

void ScriptedSystem::Add(const std::vector<Event>& events) {
  events_.insert(events_.end(), events.begin(), events.end());
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
}

void ScriptedSystem::Happen(const Event& event) {
  switch (event.kind) {
    case Event::Kind::kBytes:
      link_.arrived += event.bytes;
      break;
    case Event::Kind::kHangUp:
      link_.gone = true;
      break;
    case Event::Kind::kHalfClose:
      link_.ended = true;
      break;
    case Event::Kind::kEndSignal:
      if (signals_.ending == 0) signals_.ending = event.signal;
      signalled_ = true;
      break;
    case Event::Kind::kStop:
      signals_.stop = true;
      stopLasting_ = event.lasting;
      signalled_ = true;
      break;
    case Event::Kind::kContinued:
      signals_.continued = true;
      signalled_ = true;
      break;
    case Event::Kind::kResize:
      link_.columns = event.columns;
      link_.rows = event.rows;
      signals_.resized = true;
      signalled_ = true;
      break;
    case Event::Kind::kBehind:
      link_.behind = true;
      break;
    case Event::Kind::kDrained:
      link_.behind = false;
      break;
    case Event::Kind::kStall:
      now_ += event.lasting;
      if (event.continued) {
        signals_.continued = true;
        signalled_ = true;
      }
      break;
  }
}

bool ScriptedSystem::Woken(const host::WaitOn& on, bool forRoom) const {
  return !link_.arrived.empty() || link_.gone || EndReadable(on) || signalled_ || (forRoom && !link_.behind);
}

// An ended input waited on is readable at once, again and again, as a socket's
// end of file is to poll.
bool ScriptedSystem::EndReadable(const host::WaitOn& on) const { return link_.ended && on.input.value != -1; }

host::Ready ScriptedSystem::Wait(const host::WaitOn& on, host::TimePoint until, bool forRoom) {
  for (;;) {
    // What has already happened first: a real poll returns at once for it.
    while (!events_.empty() && start_ + events_.front().at <= now_) {
      Happen(events_.front());
      events_.erase(events_.begin());
    }
    if (Woken(on, forRoom)) break;
    if (events_.empty() || start_ + events_.front().at > until) {
      if (until == host::TimePoint::max()) throw StoryOver{};
      if (until > now_) {
        now_ = until;
        emptyWaits_ = 0;
      } else if (++emptyWaits_ > kMostEmptyWaits) {
        throw Spinning{};
      }
      return {};
    }
    now_ = start_ + events_.front().at;
  }
  host::Ready ready;
  ready.input = !link_.arrived.empty() || link_.gone || EndReadable(on);
  ready.room = forRoom && !link_.behind;
  // Woken by a signal alone or by a link long gone, again and again, is a host
  // that never takes it.
  if (!link_.arrived.empty() || ready.room)
    emptyWaits_ = 0;
  else if (++emptyWaits_ > kMostEmptyWaits)
    throw Spinning{};
  return ready;
}

host::Signals ScriptedSystem::TakeSignals() {
  const host::Signals taken = signals_;
  signals_ = host::Signals{};
  signals_.ending = taken.ending;  // an ending stays
  signalled_ = false;
  return taken;
}

void ScriptedSystem::HangUp() {
  if (signals_.ending == 0) signals_.ending = kHangUpEnding;
}

void ScriptedSystem::StopProcess() {
  ++stops_;
  now_ += stopLasting_;
}

}  // namespace hosttest
