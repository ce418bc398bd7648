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

// A colour's hue in degrees (0-359), or -1 for a grey: a saturation below 1/4,
// clear of both the VGA's greys (0) and its palest colours (1/3). Both are the
// same for every brightness of one colour, which is what a fade changes, but for
// the rounding of the DAC's steps: a colour on the border between two of the
// VGA's hues may cross it on the way.
int Hue(uint8_t red, uint8_t green, uint8_t blue) {
  const int r = red, g = green, b = blue;
  const int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int chroma = high - low;
  if (high == 0 || chroma * 4 < high) return -1;
  int hue;
  if (high == r)
    hue = 60 * (g - b) / chroma;
  else if (high == g)
    hue = 120 + 60 * (b - r) / chroma;
  else
    hue = 240 + 60 * (r - g) / chroma;
  return (hue + 360) % 360;
}

int HueDistance(int a, int b) {
  const int d = a > b ? a - b : b - a;
  return d > 180 ? 360 - d : d;
}

uint8_t NearestStandard(uint8_t red, uint8_t green, uint8_t blue, int count) {
  // The candidates are black and the colours of the hue nearest this one's (the
  // greys for a grey): then every brightness of one colour keeps one hue, and
  // since the nearest of fixed points along a line from black only ever moves
  // to brighter ones, a fade never steps up in brightness where it should go
  // down. The nearest of all 16 would show a fading bright red as brown on the
  // way, which many terminals draw as yellow.
  const int hue = Hue(red, green, blue);
  int family = -1;  // the nearest hue among the candidates; -1 the greys
  if (hue >= 0) {
    int closest = 361;
    for (int index = 1; index < count; ++index) {
      const uint8_t* c = kStandardColours[index];
      const int candidate = Hue(c[0], c[1], c[2]);
      if (candidate >= 0 && HueDistance(candidate, hue) < closest) {
        closest = HueDistance(candidate, hue);
        family = candidate;
      }
    }
  }
  int best = 0;
  long bestDistance = Distance(kStandardColours[0], red, green, blue);
  for (int index = 1; index < count; ++index) {
    const uint8_t* c = kStandardColours[index];
    if (Hue(c[0], c[1], c[2]) != family) continue;
    const long distance = Distance(c, red, green, blue);
    if (distance < bestDistance) {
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
