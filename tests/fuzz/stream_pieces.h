// How the byte-stream fuzz targets cut a stream: seed 0 byte by byte, seed 1
// whole, any other seed into pieces of 1 to 7 bytes that the seed decides, so a
// parser meets every split a read() could give it.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace fuzz_support {

// The length of the next piece, with left bytes of the stream still to feed.
inline size_t NextPiece(uint32_t& seed, size_t left) {
  if (seed == 0) return 1;
  if (seed == 1) return left;
  seed = seed * 1103515245u + 12345u;
  const size_t piece = 1 + (seed >> 16) % 7;
  return piece < left ? piece : left;
}

}  // namespace fuzz_support
