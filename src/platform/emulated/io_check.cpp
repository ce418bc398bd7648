// The I/O check and the run-time error report.
#include <stdio.h>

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

using namespace emulated;

void CheckIO() {
  if (FailureCode == 0) return;
  // The location is a code address on DOS; here each operation has a fixed one.
  char report[48];
  int length = snprintf(report, sizeof report, "Runtime error %03u at 0000:%04X.\n", FailureCode, FailureLocation);
  CurrentHost().WriteStandardOutput(report, static_cast<size_t>(length));
  uint8_t code = FailureCode;
  FailureCode = 0;
  ExitProgram(code);
}
