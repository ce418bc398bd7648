// Shared between the files of the DOS backend; not for the program.
#pragma once
#include <stdint.h>

// The registers passed to and read back from an interrupt (see start.S).
struct Registers {
  uint16_t ax, bx, cx, dx, si, di, ds, es, flags;
};

enum : uint16_t { kCarryFlag = 0x0001, kZeroFlag = 0x0040 };

extern "C" {
void Int10(Registers* registers);  // video BIOS
void Int16(Registers* registers);  // keyboard BIOS
void Int21(Registers* registers);  // DOS
void BreakHandler();               // for int 1Bh and 23h: sets BreakRequested
void CriticalErrorHandler();       // for int 24h: answers "Fail"
extern volatile uint8_t BreakRequested;
}

namespace dos {

// Our one segment: code, data and stack share it in a .COM.
inline uint16_t CodeSegment() {
  uint16_t segment;
  asm volatile("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// The return address of the seam call being served: where the program called it.
#define DOS_CALLER() static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)))

// Start-up and end (startup.cpp).
void StartPlatform();

// The palette as the program found it (palette.cpp).
void SaveFoundPalette();
void GiveBackPalette();

// Ctrl-Break (ctrl_break.cpp).
void HookBreak();
void UnhookBreak();
// Ends the program through a pending Ctrl-Break, if there is one.
void TakeBreakIfPending();

// Console (console.cpp): one byte at the cursor, with no break check.
void ConsoleWrite(uint8_t character);

// Keyboard (keyboard.cpp).
void EmptyKeyBuffer();

// The I/O check (io_check.cpp). The location is the offset, in our code segment,
// of the return address of the failing call.
void SetIOFailure(uint8_t code, uint16_t location);
bool IOFailurePending();

// Files (files.cpp, console_device.cpp): what is open when the program ends.
void AbandonOpenFiles();
void AbandonConsoleDevice();

// DOS error codes that the backend gives itself.
enum : uint8_t {
  kAccessDenied = 5,
  kFileExists = 80,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
};

}  // namespace dos
