// Telnet on a socket the caller's bytes come over: the host or the caller's
// client may send telnet commands, and a data byte 255 must go out doubled.
//
// Input: IAC IAC is the byte 255; CR NUL is a bare CR (a client's Enter); IAC
// WILL/WONT/DO/DONT option, IAC SB ... IAC SE and the other two-byte commands are
// dropped. A window-size subnegotiation
// (IAC SB 31 w w h h IAC SE) is kept as a size hint. Nothing is answered: the
// host negotiated the connection before the door started, or the door asked for
// character mode once (TelnetCharacterMode) and takes what the client does.
// Pure: bytes in, bytes out, whatever the splits.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace door {

constexpr uint8_t kIac = 255;

class TelnetInput {
 public:
  // Appends the data bytes among bytes to data.
  void Feed(const uint8_t* bytes, size_t length, std::string& data);
  // The last window size the client reported; false when none came.
  bool WindowSize(int* columns, int* rows) const;

 private:
  enum class State { kData, kCommand, kOption, kSub, kSubIac };
  State state_ = State::kData;
  bool afterCr_ = false;
  uint8_t sub_[8];   // the start of a subnegotiation: enough for a window size
  size_t subLength_ = 0;
  int columns_ = 0, rows_ = 0;
};

// What a telnet server sends to put a client in character mode, for a door with
// no board before it: the server echoes (WILL ECHO), no go-aheads either way
// (WILL and DO SUPPRESS-GO-AHEAD), eight-bit data both ways (WILL and DO BINARY),
// and the client's window size asked for (DO NAWS). What the client answers is
// dropped with the other commands.
std::string TelnetCharacterMode();

// Appends bytes to out with every 255 doubled.
void AppendTelnetData(const char* bytes, size_t length, std::string& out);

}  // namespace door
