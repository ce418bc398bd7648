// Feeding a key decoder a stream in pieces of one length, as reads deliver it.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ansi/key_decoder.h"

namespace ansi_test {

inline std::vector<emulated::Key> FeedInPieces(ansi::KeyDecoder& decoder, const std::string& stream, size_t piece) {
  std::vector<emulated::Key> keys;
  for (size_t at = 0; at < stream.size(); at += piece)
    decoder.Feed(reinterpret_cast<const uint8_t*>(stream.data()) + at, std::min(piece, stream.size() - at), keys);
  return keys;
}

}  // namespace ansi_test
