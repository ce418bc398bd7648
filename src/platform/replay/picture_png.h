// The VGA picture of the emulated PC as a PNG file.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/vga/vga_picture.h"

namespace replay {

// The picture of pc with blink and cursor as they are milliseconds after
// the mode was set, each pixel drawn as scale x scale; the bytes of a PNG file.
std::string PicturePng(const emulated::Machine& pc, vga::DotClock dots, uint64_t milliseconds, bool showCursor, int scale);

}  // namespace replay
