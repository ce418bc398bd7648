// What the door asks of the system it runs on beside its link, in
// posix_door_platform.cpp and win32_door_platform.cpp.
#pragma once
#include <string>

namespace door {

// sysexits.h's numbers, which Windows has no header for.
constexpr int kStatusUsage = 64;
constexpr int kStatusUnavailable = 69;
constexpr int kStatusTempFail = 75;

// Before the door opens anything.
void PrepareProcess();
// Before the live run is armed: a caller gone shows as a failed write.
void IgnoreBrokenPipes();
// After it is armed: a door has no shell to stop it for.
void IgnoreStopKey();
// The signal that is the caller's hang-up, and a signal's short name (HUP, TERM).
int HangUpSignal();
std::string SignalName(int signal);

}  // namespace door
