// Colour modes and the nearest colour of a terminal palette.
#include "platform/ansi/colours.h"

#include <stdio.h>
#include <string.h>

#include "platform/emulated/machine.h"

namespace ansi {

namespace {

const uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The VGA's 16 text colours in ANSI order: ANSI swaps red and blue.
const uint8_t kStandardColours[16][3] = {
    {0, 0, 0},      {170, 0, 0},    {0, 170, 0},    {170, 85, 0},   {0, 0, 170},    {170, 0, 170},
    {0, 170, 170},  {170, 170, 170}, {85, 85, 85},  {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
    {85, 85, 255},  {255, 85, 255}, {85, 255, 255}, {255, 255, 255},
};

void Xterm256(int index, uint8_t rgb[3]) {
  if (index >= 232) {
    rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(8 + 10 * (index - 232));
    return;
  }
  const int cube = index - 16;
  rgb[0] = kCubeLevels[cube / 36];
  rgb[1] = kCubeLevels[cube / 6 % 6];
  rgb[2] = kCubeLevels[cube % 6];
}

long Distance(const uint8_t a[3], uint8_t red, uint8_t green, uint8_t blue) {
  const long dr = a[0] - red, dg = a[1] - green, db = a[2] - blue;
  return dr * dr + dg * dg + db * db;
}

bool Contains(const char* text, const char* part) { return text != nullptr && strstr(text, part) != nullptr; }

}  // namespace

ColourMode ChooseColourMode(const char* colorterm, const char* term, int terminfoColours) {
  if (colorterm != nullptr && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0))
    return ColourMode::kTrueColour;
  if (terminfoColours >= 256) return ColourMode::kIndexed256;
  if (terminfoColours >= -1) return ColourMode::kStandard16;
  if (Contains(term, "256color")) return ColourMode::kIndexed256;
  return ColourMode::kStandard16;
}

uint8_t EightBit(uint8_t sixBit) { return emulated::EightBitLevel(sixBit); }

uint8_t Nearest256(uint8_t red, uint8_t green, uint8_t blue) {
  int best = 16;
  long bestDistance = -1;
  for (int index = 16; index < 256; ++index) {
    uint8_t rgb[3];
    Xterm256(index, rgb);
    const long distance = Distance(rgb, red, green, blue);
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t NearestStandard(uint8_t red, uint8_t green, uint8_t blue, int count) {
  int best = 0;
  long bestDistance = -1;
  for (int index = 0; index < count; ++index) {
    const long distance = Distance(kStandardColours[index], red, green, blue);
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

void StandardColour(uint8_t index, uint8_t rgb[3]) { memcpy(rgb, kStandardColours[index & 15], 3); }

uint32_t ColourCode(ColourMode mode, const uint8_t rgb6[3], bool background) {
  const uint8_t red = EightBit(rgb6[0]), green = EightBit(rgb6[1]), blue = EightBit(rgb6[2]);
  switch (mode) {
    case ColourMode::kTrueColour:
      return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
    case ColourMode::kIndexed256:
      return Nearest256(red, green, blue);
    case ColourMode::kStandard16:
      // The bright backgrounds are missing on many such terminals (the Linux
      // console among them).
      return NearestStandard(red, green, blue, background ? 8 : 16);
  }
  return 0;
}

void AppendColourParameters(std::string& out, ColourMode mode, uint32_t code, bool background) {
  char text[24];
  switch (mode) {
    case ColourMode::kTrueColour:
      snprintf(text, sizeof text, "%c8;2;%u;%u;%u", background ? '4' : '3', code >> 16 & 255, code >> 8 & 255,
               code & 255);
      break;
    case ColourMode::kIndexed256:
      snprintf(text, sizeof text, "%c8;5;%u", background ? '4' : '3', code);
      break;
    case ColourMode::kStandard16:
      if (code < 8)
        snprintf(text, sizeof text, "%c%u", background ? '4' : '3', code);
      else
        snprintf(text, sizeof text, "%s%u", background ? "10" : "9", code - 8);
      break;
  }
  out += text;
}

}  // namespace ansi
