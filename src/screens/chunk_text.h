// Builds a stored chunk at compile time from literal pieces, so that a chunk
// may hold constants of the build (the phone numbers) and still be plain data.
#pragma once
#include <stddef.h>

#include "text/text.h"

template <size_t... Sizes>
constexpr LongText ChunkText(const char (&... pieces)[Sizes]) {
  static_assert(((Sizes - 1) + ... + 0) <= 255, "a chunk holds at most 255 bytes");
  LongText text{};
  auto append = [&text](const char* piece, size_t size) {
    for (size_t i = 0; i + 1 < size; ++i) text.chars[text.length++] = static_cast<uint8_t>(piece[i]);
  };
  (append(pieces, Sizes), ...);
  return text;
}
