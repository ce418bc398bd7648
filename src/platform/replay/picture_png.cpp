// PNG through stb's image writer: one header, no library to link or to ship, and
// it encodes into memory, so the file is written the way every other one is.
#include "platform/replay/picture_png.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "platform/emulated/machine.h"

namespace replay {

namespace {

void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string PicturePng(const emulated::Machine& pc, vga::DotClock dots, uint64_t milliseconds, bool showCursor, int scale) {
  const int width = vga::PictureWidth(dots), height = vga::kPictureHeight;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  vga::DrawPicture(pc, dots, vga::PhaseAt(milliseconds), showCursor, rgba.data());

  // Every pixel is opaque, so the file holds red, green and blue only.
  const int scaledWidth = width * scale;
  std::vector<uint8_t> rgb(static_cast<size_t>(scaledWidth) * height * scale * 3);
  uint8_t* out = rgb.data();
  for (int y = 0; y < height * scale; ++y) {
    const uint8_t* line = rgba.data() + static_cast<size_t>(y / scale) * width * 4;
    for (int x = 0; x < scaledWidth; ++x, out += 3) {
      const uint8_t* pixel = line + static_cast<size_t>(x / scale) * 4;
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
    }
  }
  std::string png;
  if (stbi_write_png_to_func(Append, &png, scaledWidth, height * scale, 3, rgb.data(), scaledWidth * 3) == 0)
    png.clear();
  return png;
}

}  // namespace replay
