// Telnet's data stream: commands out of the input, 255 doubled in the output.
#include "platform/door/telnet.h"

namespace door {

namespace {

constexpr uint8_t kSe = 240, kSb = 250, kWill = 251, kDo = 253, kDont = 254;
constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3, kNaws = 31;

}  // namespace

void TelnetInput::Feed(const uint8_t* bytes, size_t length, std::string& data) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = bytes[i];
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else if (!(byte == 0 && afterCr_)) {
          data += static_cast<char>(byte);
        }
        afterCr_ = byte == '\r';
        break;
      case State::kCommand:
        if (byte == kIac) {
          data += static_cast<char>(kIac);
          afterCr_ = false;
          state_ = State::kData;
        } else if (byte >= kWill && byte <= kDont) {
          state_ = State::kOption;
        } else if (byte == kSb) {
          subLength_ = 0;
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // NOP, GA, AYT, ...: nothing for the program
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSub:
        if (byte == kIac)
          state_ = State::kSubIac;
        else if (subLength_ < sizeof sub_)
          sub_[subLength_++] = byte;
        break;
      case State::kSubIac:
        if (byte == kSe) {
          if (subLength_ == 5 && sub_[0] == kNaws) {
            columns_ = sub_[1] << 8 | sub_[2];
            rows_ = sub_[3] << 8 | sub_[4];
          }
          state_ = State::kData;
        } else {
          // IAC IAC inside a subnegotiation is a data 255 of it; anything else
          // ends a damaged one.
          if (byte == kIac && subLength_ < sizeof sub_) sub_[subLength_++] = byte;
          state_ = byte == kIac ? State::kSub : State::kData;
        }
        break;
    }
  }
}

bool TelnetInput::WindowSize(int* columns, int* rows) const {
  if (columns_ <= 0 || rows_ <= 0) return false;
  *columns = columns_;
  *rows = rows_;
  return true;
}

std::string TelnetCharacterMode() {
  const uint8_t commands[] = {kIac, kWill, kEcho,   kIac, kWill, kSuppressGoAhead, kIac, kDo, kSuppressGoAhead,
                              kIac, kWill, kBinary, kIac, kDo,   kBinary,          kIac, kDo, kNaws};
  return std::string(reinterpret_cast<const char*>(commands), sizeof commands);
}

void AppendTelnetData(const char* bytes, size_t length, std::string& out) {
  for (size_t i = 0; i < length; ++i) {
    out += bytes[i];
    if (static_cast<uint8_t>(bytes[i]) == kIac) out += static_cast<char>(kIac);
  }
}

}  // namespace door
