// The I/O check and the run-time error report, on standard output.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

static uint8_t FailureCode;
static uint16_t FailureLocation;

void SetIOFailure(uint8_t code, uint16_t location) {
  if (FailureCode != 0) return;  // the first failure is the one reported
  FailureCode = code;
  FailureLocation = location;
}

bool IOFailurePending() { return FailureCode != 0; }

static uint8_t* PutHex(uint8_t* at, uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) *at++ = "0123456789ABCDEF"[(value >> shift) & 15];
  return at;
}

}  // namespace dos

using namespace dos;

void CheckIO() {
  if (FailureCode == 0) return;
  static const char kPrefix[] = "Runtime error ";
  uint8_t report[sizeof kPrefix + 24];
  uint8_t* at = report;
  for (const char* p = kPrefix; *p != 0; ++p) *at++ = static_cast<uint8_t>(*p);
  *at++ = static_cast<uint8_t>('0' + FailureCode / 100);
  *at++ = static_cast<uint8_t>('0' + FailureCode / 10 % 10);
  *at++ = static_cast<uint8_t>('0' + FailureCode % 10);
  for (const char* p = " at "; *p != 0; ++p) *at++ = static_cast<uint8_t>(*p);
  at = PutHex(at, CodeSegment());
  *at++ = ':';
  at = PutHex(at, FailureLocation);
  *at++ = '.';
  *at++ = 13;
  *at++ = 10;
  Registers r = {};
  r.ax = 0x4000;
  r.bx = 1;  // standard output
  r.cx = static_cast<uint16_t>(at - report);
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(report));
  r.ds = CodeSegment();
  Int21(&r);
  ExitProgram(FailureCode);
}
