// The hardware doors of the screen effects: I/O ports and the video BIOS cell read.
#include "platform/dos/internal.h"
#include "platform/platform.h"

uint8_t PortIn(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortOut(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }

uint16_t BiosReadCell() {
  Registers r = {};
  r.ax = 0x0800;  // BH = 0: display page 0
  Int10(&r);
  return r.ax;
}
