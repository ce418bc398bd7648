// morvisk-replay --png: the PNG holds the VGA picture of the PC as the run left
// it (or as it was at --png-time), decoded here by an independent reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "platform/emulated/machine.h"
#include "platform/replay/dump.h"
#include "platform/vga/vga_picture.h"
#include "support/files.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/test_pc.h"

using namespace test_support;

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Image Decode(const std::string& png) {
  Image image;
  int channels = 0;
  uint8_t* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                          &image.width, &image.height, &channels, 3);
  EXPECT_NE(pixels, nullptr) << "not a PNG: " << stbi_failure_reason();
  if (pixels == nullptr) return image;
  image.rgb.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 3);
  stbi_image_free(pixels);
  return image;
}

Image RunForPicture(const std::string& script, const std::vector<std::string>& pngArgs, ReplayResult* result,
                    std::string* dumpText = nullptr) {
  ScratchDir dir;
  std::vector<std::string> args = {"--png", dir.File("picture.png")};
  args.insert(args.end(), pngArgs.begin(), pngArgs.end());
  ScratchDir work;
  ReplayOptions options{args};
  if (dumpText != nullptr) {
    // A dump of our own, to load back into the PC as text.
    args.insert(args.end(), {"--dump", work.File("dump")});
    options = ReplayOptions{args, false};
  }
  *result = RunReplay(script, dir, options);
  if (dumpText != nullptr) {
    *dumpText = ReadFile(work.File("dump"));
    result->dumped = ParseDump(*dumpText, &result->dump);
    EXPECT_TRUE(result->dumped);
  }
  return Decode(ReadFile(dir.File("picture.png")));
}

// The rasteriser's own picture of the machine a dump describes, at 1x.
std::vector<uint8_t> PictureOfDump(const std::string& dumpText, vga::DotClock dots, uint64_t milliseconds,
                                   bool showCursor) {
  emulated::ResetMachine(test_support::PC);
  std::string error;
  EXPECT_TRUE(replay::LoadScreen(dumpText, test_support::PC, &error)) << error;
  std::vector<uint8_t> rgba(static_cast<size_t>(vga::PictureWidth(dots)) * vga::kPictureHeight * 4);
  vga::DrawPicture(test_support::PC, dots, vga::PhaseAt(milliseconds), showCursor, rgba.data());
  return rgba;
}

TEST(ReplayPicture, ThePictureOfTheMachineWhenTheRunStops) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> pngArgs;
    int status;
    vga::DotClock dots;
    int scale;
    long phaseAt;  // -1: the run's own time
    bool cursor;
  };
  const Case cases[] = {
      {"at a key wait, the cursor in its phase", "Sam", {}, 124, vga::DotClock::kNineDots, 1, -1, true},
      {"cursor in its on half", "Sam", {"--png-time", "5000"}, 124, vga::DotClock::kNineDots, 1, 5000, true},
      {"cursor in its off half", "Sam", {"--png-time", "5115"}, 124, vga::DotClock::kNineDots, 1, 5115, true},
      {"8 dots, scaled", "Sam", {"--png-dots", "8", "--png-scale", "3"}, 124, vga::DotClock::kEightDots, 3, -1, true},
      {"a completed run: no cursor", ExampleRun(), {"--png-dots", "9"}, 0, vga::DotClock::kNineDots, 1, -1, false},
      {"Escape at the first field", "<Esc>", {"--png-scale", "2"}, 1, vga::DotClock::kNineDots, 2, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayResult result;
    std::string dumpText;
    const Image image = RunForPicture(c.script, c.pngArgs, &result, &dumpText);
    ASSERT_EQ(result.status, c.status) << result.standardError;
    const int width = vga::PictureWidth(c.dots);
    ASSERT_EQ(image.width, width * c.scale);
    ASSERT_EQ(image.height, vga::kPictureHeight * c.scale);
    const uint64_t phaseAt = c.phaseAt >= 0 ? static_cast<uint64_t>(c.phaseAt) : result.dump.milliseconds;
    const std::vector<uint8_t> expected = PictureOfDump(dumpText, c.dots, phaseAt, c.cursor);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* want = &expected[(static_cast<size_t>(y / c.scale) * width + x / c.scale) * 4];
        const uint8_t* got = image.At(x, y);
        ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) << "pixel " << x << "," << y;
      }
  }
}

// The cursor's phases differ in the cursor's two scan lines and nowhere else, so the
// time really reaches the picture.
TEST(ReplayPicture, CursorPhaseChangesOnlyTheCursorLines) {
  ReplayResult on, off;
  const Image shown = RunForPicture("Sam", {"--png-time", "5000"}, &on);
  const Image hidden = RunForPicture("Sam", {"--png-time", "5115"}, &off);
  ASSERT_EQ(on.dump.cursorColumn, 12);
  ASSERT_EQ(on.dump.cursorRow, 9);
  int differing = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x)
      if (memcmp(shown.At(x, y), hidden.At(x, y), 3) != 0) {
        ++differing;
        EXPECT_TRUE(x / 9 == 11 && (y == 8 * 16 + 13 || y == 8 * 16 + 14)) << x << "," << y;
      }
  EXPECT_EQ(differing, 2 * 9);
}

// In the middle of the closing screen's fade-in every pixel is darker than at full
// brightness, black stays black, and none is brighter.
TEST(ReplayPicture, MidFadeIsDarkerEverywhere) {
  ReplayResult middle, full;
  const Image faded = RunForPicture(ExampleRun(), {"--png-time", "1263"}, &middle);
  const Image bright = RunForPicture(ExampleRun(), {"--png-time", "1295"}, &full);
  ASSERT_EQ(middle.status, 0);
  ASSERT_EQ(faded.width, bright.width);
  int lit = 0;
  for (int y = 0; y < bright.height; ++y)
    for (int x = 0; x < bright.width; ++x) {
      const uint8_t *dim = faded.At(x, y), *lit3 = bright.At(x, y);
      const bool black = lit3[0] == 0 && lit3[1] == 0 && lit3[2] == 0;
      for (int k = 0; k < 3; ++k) ASSERT_LE(dim[k], lit3[k]) << x << "," << y;
      if (black) continue;
      ++lit;
      ASSERT_LT(dim[0] + dim[1] + dim[2], lit3[0] + lit3[1] + lit3[2]) << x << "," << y;
    }
  // The closing screen is on it: its logo and text light a good part of the picture.
  EXPECT_GT(lit, 20000);
}

}  // namespace
