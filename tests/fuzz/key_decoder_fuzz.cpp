// The terminal's key decoder on any byte stream, split at any points.
//
// Input: the first byte seeds where the stream is split; the rest is the stream.
// What must hold: the same keys come out however the stream is split (whole, byte
// by byte, in the seeded pieces); never more keys than bytes; every key is whole
// (an extended key has a scan code, a character key carries the scan code its
// character has, a character above 127 comes from a UTF-8 character of the
// stream, a plain one from its own byte); and after the timeout nothing is
// pending, and once a paste is closed the decoder reads keys as a fresh one does.
// Every stream goes through the xterm-like profile in UTF-8 and in code page 437
// and through the ANSI-BBS profile: in code page 437 and ANSI-BBS a character above
// 127 is its own byte of the stream instead; the terminal's replies are the same
// however the stream is split, there are never more of them than Escapes, a
// palette entry's index is 0-255, and the xterm-like profile gives only palette
// entries and primary attributes. The stream read as ESCDELAY gives a time-out in range.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/run_folder.h"
#include "fuzz/stream_pieces.h"
#include "platform/ansi/key_decoder.h"

using fuzz_support::Finding;

namespace {

using Keys = std::vector<emulated::Key>;

// Sequences a terminfo entry adds, among them ones that clash with the built-in
// forms and one that is a prefix of another.
void AddTerminfoKeys(ansi::KeyDecoder& decoder) {
  decoder.AddKeySequence("\x1bOP", 59);
  decoder.AddKeySequence("\x1b[[A", 59);
  decoder.AddKeySequence("\x1b[2~", 82);
  decoder.AddKeySequence("\x1b[1~", 71);
  decoder.AddKeySequence("\x1b[4~", 79);
  decoder.AddKeySequence("\x1b[25~", 84);
}

std::string Show(const Keys& keys) {
  std::string text;
  for (const emulated::Key& key : keys) text += std::to_string(key.character) + "/" + std::to_string(key.scanCode) + " ";
  return text;
}

bool Same(const Keys& a, const Keys& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].character != b[i].character || a[i].scanCode != b[i].scanCode) return false;
  return true;
}

std::string ShowReplies(const std::vector<ansi::TerminalReply>& replies) {
  std::string text;
  for (const ansi::TerminalReply& r : replies)
    text += std::to_string(static_cast<int>(r.kind)) + ":" + std::to_string(r.row) + "," + std::to_string(r.column) +
            "," + std::to_string(r.settablePalette) + "," + std::to_string(r.major) + "." + std::to_string(r.minor) +
            "," + std::to_string(r.index) + "=" + std::to_string(r.rgb[0]) + "/" + std::to_string(r.rgb[1]) + "/" +
            std::to_string(r.rgb[2]) + " ";
  return text;
}

// Feeds the stream in pieces whose lengths come from the seed, then times out.
Keys Decode(const uint8_t* stream, size_t size, uint32_t seed, const ansi::TerminalProfile& profile, bool* pending,
            std::string* replies) {
  const bool bbs = profile.style == ansi::TerminalStyle::kAnsiBbs;
  ansi::KeyDecoder decoder(profile);
  AddTerminfoKeys(decoder);
  Keys keys;
  size_t at = 0;
  while (at < size) {
    const size_t piece = fuzz_support::NextPiece(seed, size - at);
    decoder.Feed(stream + at, piece, keys);
    at += piece;
  }
  decoder.Timeout(keys);
  *pending = decoder.Pending();
  std::vector<ansi::TerminalReply> taken;
  ansi::TerminalReply reply;
  while (decoder.TakeReply(&reply)) taken.push_back(reply);
  *replies = ShowReplies(taken);
  size_t escapes = 0;
  for (size_t i = 0; i < size; ++i) escapes += stream[i] == 27;
  if (taken.size() > escapes) Finding(std::to_string(taken.size()) + " replies from " + std::to_string(escapes) + " Escapes");
  for (const ansi::TerminalReply& r : taken) {
    const bool anyProfile = r.kind == ansi::TerminalReply::Kind::kPaletteColour ||
                            r.kind == ansi::TerminalReply::Kind::kPrimaryAttributes;
    if (!bbs && !anyProfile) Finding("a door's reply from the xterm-like profile");
    if (r.index < 0 || r.index > 255) Finding("palette entry " + std::to_string(r.index));
  }
  // Back to the ground state: close any paste, then a probe must read as it does
  // on a fresh decoder.
  static const uint8_t kClosePaste[] = {27, '[', '2', '0', '1', '~'};
  static const uint8_t kProbe[] = {'a', 27, '[', 'A', 13, 27};
  Keys ignored, probe;
  decoder.Feed(kClosePaste, sizeof kClosePaste, ignored);
  decoder.Feed(kProbe, sizeof kProbe, probe);
  decoder.Timeout(probe);
  const Keys expected = {{'a', 0}, {0, 72}, {13, 28}, {27, 1}};
  if (!Same(probe, expected)) Finding("after the stream, a probe reads as " + Show(probe));
  return keys;
}

void CheckWhole(const Keys& keys, const uint8_t* stream, size_t size, const ansi::TerminalProfile& profile) {
  const bool cp437 = profile.style == ansi::TerminalStyle::kAnsiBbs || !profile.utf8;
  bool given[256] = {};
  size_t utf8Leads = 0;
  for (size_t i = 0; i < size; ++i) {
    given[stream[i]] = true;
    if (stream[i] >= 0xC2 && stream[i] <= 0xF4) ++utf8Leads;
  }
  if (keys.size() > size) Finding(std::to_string(keys.size()) + " keys from " + std::to_string(size) + " bytes");
  // A character with scan code 0 is its own byte or a UTF-8 character of the
  // stream (code page 437 has glyphs for 1-31 too: U+2191 is 24).
  size_t fromUtf8 = 0;
  for (const emulated::Key& key : keys) {
    const uint8_t c = key.character, s = key.scanCode;
    bool whole;
    if (c == 0) whole = s != 0;
    else if (s == 0) {
      const bool ownByte = (c < 0x80 || cp437) && c != 8 && c != 9 && c != 13 && c != 27 && given[c];
      if (!ownByte) ++fromUtf8;
      whole = ownByte || !cp437;
    } else if (c == 8 && s == 14) whole = given[8] || given[127];
    else if (c == 13 && s == 28) whole = given[13] || given[uint8_t{'M'}];  // ESC O M: the keypad's Enter
    else if (c == 9 && s == 15) whole = given[9];
    else if (c == 27 && s == 1) whole = given[27];
    else whole = false;
    if (!whole) Finding("key " + Show({key}) + " is no key that the stream holds");
  }
  if (fromUtf8 > utf8Leads) Finding("more characters than the stream's UTF-8 characters could give");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const uint32_t seed = data[0] + 2u;  // 0 and 1 are the byte-by-byte and whole feeds
  const uint8_t* stream = data + 1;
  const size_t length = size - 1;

  const struct {
    const char* name;
    ansi::TerminalProfile profile;
  } kProfiles[] = {
      {"xterm-like: ", ansi::XtermProfile(ansi::ColourMode::kTrueColour, true)},
      {"xterm-like, code page 437: ", ansi::XtermProfile(ansi::ColourMode::kStandard16, false)},
      {"ANSI-BBS: ", ansi::AnsiBbsProfile(true)},
  };
  for (const auto& each : kProfiles) {
    const std::string profile = each.name;
    const ansi::TerminalProfile& p = each.profile;
    bool pending = false;
    std::string wholeReplies, replies;
    const Keys whole = Decode(stream, length, 1, p, &pending, &wholeReplies);
    if (pending) Finding(profile + "still pending after the timeout");
    CheckWhole(whole, stream, length, p);
    const Keys bytes = Decode(stream, length, 0, p, &pending, &replies);
    if (!Same(whole, bytes)) Finding(profile + "byte by byte: " + Show(bytes) + "\nwhole: " + Show(whole));
    if (replies != wholeReplies) Finding(profile + "byte by byte, replies: " + replies + "\nwhole: " + wholeReplies);
    const Keys pieces = Decode(stream, length, seed, p, &pending, &replies);
    if (!Same(whole, pieces)) Finding(profile + "in pieces: " + Show(pieces) + "\nwhole: " + Show(whole));
    if (replies != wholeReplies) Finding(profile + "in pieces, replies: " + replies + "\nwhole: " + wholeReplies);
  }
  const std::string text(reinterpret_cast<const char*>(stream), length);
  const int timeout = ansi::EscapeTimeoutFromText(text.c_str());
  if (timeout < 0 || timeout > ansi::kLongestEscapeTimeoutMs) Finding("ESCDELAY time-out " + std::to_string(timeout));
  return 0;
}
