// The I/O check and the run-time error report.
#include <string.h>

#include "platform/emulated/internal.h"
#include "platform/platform.h"

namespace emulated {

static uint8_t FailureCode;
static uint16_t FailureLocation;

void SetIOFailure(uint8_t code, uint16_t location) {
  if (FailureCode != 0) return;  // the first failure is the one reported
  FailureCode = code;
  FailureLocation = location;
}

bool IOFailurePending() { return FailureCode != 0; }

void ResetIOCheck() { FailureCode = 0; }

}  // namespace emulated

// Appends text, or count digits of value in base (upper case), at at; returns the
// end. By hand: the C library's printf for this one line would be a tenth of the
// web page's program.
static char* Put(char* at, const char* text) {
  const size_t length = strlen(text);
  memcpy(at, text, length);
  return at + length;
}
static char* Put(char* at, unsigned value, unsigned base, int count) {
  for (int i = count - 1; i >= 0; --i) {
    at[i] = "0123456789ABCDEF"[value % base];
    value /= base;
  }
  return at + count;
}

using namespace emulated;

void CheckIO() {
  if (FailureCode == 0) return;
  // "Runtime error 005 at 0000:0120.": the location is a code address on DOS; here
  // each operation has a fixed one.
  char report[48];
  char* end = Put(report, "Runtime error ");
  end = Put(end, FailureCode, 10, 3);
  end = Put(end, " at 0000:");
  end = Put(end, FailureLocation, 16, 4);
  end = Put(end, ".\n");
  CurrentHost().WriteStandardOutput(report, static_cast<size_t>(end - report));
  uint8_t code = FailureCode;
  FailureCode = 0;
  ExitProgram(code);
}
