// The emulated PC: the parts of a VGA colour text-mode PC that the program touches.
// Front ends (morvisk-replay, the live host under the terminal and the door, the
// web page) own a Machine, run the program on it, drive it through Host and read
// the machine they own to show it; they never reach into the program itself.
#pragma once
#include <signal.h>
#include <stddef.h>
#include <stdint.h>

namespace files {
class RunFolder;
}

namespace emulated {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kKeyBufferSize = 15;  // the BIOS buffer: further keys are lost

struct Cell {
  uint8_t character;
  uint8_t attribute;
};

struct Key {
  uint8_t character;  // 0 for an extended key
  uint8_t scanCode;
};

struct Dac {
  uint8_t entries[256][3];  // 6-bit red, green, blue
  uint8_t readIndex;
  uint8_t writeIndex;
  uint8_t readComponent;   // 0, 1, 2: which of red, green, blue comes next
  uint8_t writeComponent;
  uint8_t pendingWrite[3];
};

struct Machine {
  Cell cells[kRows][kColumns];  // [row - 1][column - 1]
  uint8_t cursorColumn;         // 1-based
  uint8_t cursorRow;
  Key keys[kKeyBufferSize];
  int keyCount;
  bool scanCodePending;  // the 0 of an extended key was read; its scan code is next
  uint8_t pendingScanCode;
  Dac dac;
  uint8_t attributeMap[16];  // attribute controller: text colour -> DAC entry
  bool waitingForKey;        // inside ReadKeyChar with nothing to read
  uint32_t bells;
};

// What the front end does for the machine. Every call comes on the program's thread.
class Host {
 public:
  virtual ~Host() = default;
  // ReadKeyChar found nothing to read: type keys (PushKey, RaiseBreak) or stop the
  // run by throwing RunStopped. Called again while nothing has been typed.
  virtual void WaitForKey() = 0;
  // The program pauses; the host keeps the clock.
  virtual void Pause(uint16_t milliseconds) = 0;
  // KeyWaiting is asked: a live front end may gather keys that have arrived.
  virtual void PollKeys() {}
  virtual void Bell() {}
  // Output of the program to standard output (the run-time error report).
  virtual void WriteStandardOutput(const char* bytes, size_t length) = 0;
  // The program's file is in place under its name (WrittenFileName), its
  // closing screen standing: a door logs it then, and may keep that screen.
  virtual void FileInPlace() {}
};

// Thrown by ExitProgram; RunProgramOnEmulatedPC returns its status.
struct ProgramExit {
  int status;
};
// Thrown by a host's WaitForKey (or Pause) to stop a run where it waits.
struct RunStopped {};

constexpr int kStoppedWaiting = -1;

// How the program's file takes its name in the run folder.
enum class FilePlacement {
  // Over an earlier file of that name: one person's own folder (the default).
  kReplaceEarlier,
  // Never over an earlier file: the first free name of XX-app.nfo, XX-app.2.nfo,
  // XX-app.3.nfo, ..., taken so that runs at once never take the same one. For a
  // folder that many people's runs share; no file is ever written in place.
  kBesideEarlier,
};

// pc as colour text mode after a clear: blanks in attribute 07, cursor at 1,1,
// the standard palette and attribute map, empty key buffer, no bells; and the
// platform's own state with it: no break, the console device reset.
void ResetMachine(Machine& pc);
// Runs the program on pc, with host keeping its time and keys and its files in
// folder, placed as placement says. Returns its exit status, or kStoppedWaiting
// when the host stopped it at a key wait.
int RunProgramOnEmulatedPC(Machine& pc, Host& host, const files::RunFolder& folder,
                           FilePlacement placement = FilePlacement::kReplaceEarlier);
// Makes pc, host and folder the ones that the platform answers to outside a run,
// so that tests can call the platform and the program's parts directly. Without
// a folder, every file operation fails.
void Attach(Machine& pc, Host& host);
void Attach(Machine& pc, Host& host, const files::RunFolder& folder,
            FilePlacement placement = FilePlacement::kReplaceEarlier);

// The name of the file the last run wrote (as placed, or written in place);
// empty when none.
const char* WrittenFileName();
// The last run's file operation that failed: the file's name in the run folder
// and the system's reason; both empty when none failed.
struct FileFailure {
  const char* name;
  const char* reason;
};
FileFailure LastFileFailure();

// Types one key; false when the buffer is full and the key is lost.
bool PushKey(Key key);
// A Ctrl-Break: safe to call from a signal handler.
void RaiseBreak();
bool BreakPending();

// The colour that a text colour 0-15 shows on pc, through its attribute map and
// its DAC: 6-bit red, green, blue. The one rule for every picture of the screen.
void DisplayedColour(const Machine& pc, uint8_t textColour, uint8_t rgb[3]);
// A DAC level of 0-63 as the 0-255 of an 8-bit display: the DAC's output is linear
// from black to full scale, so 63 is 255 and the rest scale to the nearest step.
uint8_t EightBitLevel(uint8_t sixBit);

// The ANSI console driver behind the console device: bytes in, cells out.
void ResetConsoleDevice();
void ConsoleDeviceByte(uint8_t byte);

}  // namespace emulated
