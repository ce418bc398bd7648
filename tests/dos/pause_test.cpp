// PAUSETST.COM: runs of pauses timed by the BIOS tick count (18.2 Hz), written to
// PAUSE.TXT as lines of "count milliseconds ticks".
#include "dos_test_io.h"
#include "platform/platform.h"

static uint16_t BiosTicks() {
  uint16_t ticks;
  asm volatile("pushw %%es; movw $0x40, %%ax; movw %%ax, %%es; movw %%es:0x6C, %%ax; popw %%es" : "=a"(ticks));
  return ticks;
}

static uint8_t Report[128];
static uint8_t ReportLength;

static void PutNumber(uint16_t value) {
  uint8_t digits[5], n = 0;
  do {
    digits[n++] = static_cast<uint8_t>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  while (n > 0) Report[ReportLength++] = digits[--n];
}

static void TimeRun(uint16_t count, uint16_t milliseconds) {
  const uint16_t start = BiosTicks();
  while (BiosTicks() == start) {
  }
  const uint16_t first = BiosTicks();  // begin on a tick's edge
  for (uint16_t i = 0; i < count; ++i) Pause(milliseconds);
  const uint16_t ticks = static_cast<uint16_t>(BiosTicks() - first);
  PutNumber(count);
  Report[ReportLength++] = ' ';
  PutNumber(milliseconds);
  Report[ReportLength++] = ' ';
  PutNumber(ticks);
  Report[ReportLength++] = 13;
  Report[ReportLength++] = 10;
}

extern "C" [[noreturn]] void DosMain() {
  TimeRun(2048, 1);  // the fades' pauses
  TimeRun(50, 40);   // the wipe's and the restore's
  TimeRun(1, 2000);
  WriteDumpFile("PAUSE.TXT", Report, ReportLength);
  ExitProgram(0);
}
