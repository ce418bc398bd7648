// The flags that the platform's handlers set and the main path takes.
#include "platform/host/signals.h"

#include <signal.h>

namespace host {

namespace {

volatile sig_atomic_t Ending = 0;
volatile sig_atomic_t StopRequested = 0;
volatile sig_atomic_t Continued = 0;
volatile sig_atomic_t Resized = 0;

bool Take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

}  // namespace

int EndingSignal() { return Ending; }

void EndAsSignal(int signal) {
  if (!Ending) Ending = signal;
}

void NoteStopRequest() { StopRequested = 1; }
void NoteContinued() { Continued = 1; }
void NoteResized() { Resized = 1; }

bool TakeStopRequest() { return Take(StopRequested); }
bool TakeContinued() { return Take(Continued); }
bool TakeResized() { return Take(Resized); }

Signals TakeSignals() {
  DrainSignalWake();
  Signals signals;
  signals.ending = EndingSignal();
  signals.stop = TakeStopRequest();
  signals.continued = TakeContinued();
  signals.resized = TakeResized();
  return signals;
}

}  // namespace host
