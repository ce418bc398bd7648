// The two stored screens as one constant table of ANSI escape-stream chunks.
// A screen's stream is longer than one text holds, so it runs across several
// consecutive chunks; the console device receives them with a line break after
// each, which the chunks make invisible (each ends by saving the cursor, the
// next begins by restoring it).
#pragma once
#include <stdint.h>

#include "text/text.h"

constexpr int kScreenChunkCount = 36;

// Chunk n, 1 to 36, is ScreenChunks[n - 1].
extern const LongText ScreenChunks[kScreenChunkCount];

struct ChunkRange {
  uint8_t first;
  uint8_t last;
};

constexpr ChunkRange kFormChunks = {1, 21};
constexpr ChunkRange kClosingChunks = {22, 36};
