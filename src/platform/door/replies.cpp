// Picking the terminal's answers out of what the caller types.
#include "platform/door/replies.h"

#include <vector>

namespace door {

namespace {

// Longer than either answer: a longer sequence is none of them.
constexpr size_t kLongestReply = 40;

// The numbers of "n;n;n" (empty ones are 0); false for anything else or a number
// too large for a screen.
bool Numbers(const std::string& text, std::vector<int>* numbers) {
  numbers->assign(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers->push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& number = numbers->back();
      number = number * 10 + (c - '0');
      if (number > 9999) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

void ReplyScanner::Sequence(std::string& passed) {
  // sequence_ is ESC [ parameters final.
  const char final = sequence_.back();
  std::string parameters = sequence_.substr(2, sequence_.size() - 3);
  std::vector<int> numbers;
  if (final == 'R' && Numbers(parameters, &numbers) && numbers.size() == 2 && numbers[0] > 0 && numbers[1] > 0) {
    cursorRow_ = numbers[0];
    cursorColumn_ = numbers[1];
  } else if (final == 'c' && !parameters.empty() && parameters[0] == '<' && Numbers(parameters.substr(1), &numbers)) {
    attributes_ = true;
    for (int number : numbers)
      if (number == 3) palette_ = true;
  } else {
    passed += sequence_;
  }
  sequence_.clear();
}

void ReplyScanner::Feed(const char* bytes, size_t length, std::string& passed) {
  for (size_t i = 0; i < length; ++i) {
    const char byte = bytes[i];
    if (sequence_.empty()) {
      if (byte == '\x1b')
        sequence_ = byte;
      else
        passed += byte;
      continue;
    }
    if (sequence_.size() == 1) {
      if (byte == '[') {
        sequence_ += byte;
      } else {
        passed += sequence_;
        sequence_.clear();
        --i;  // this byte begins afresh: it may be another Escape
      }
      continue;
    }
    sequence_ += byte;
    const unsigned char value = static_cast<unsigned char>(byte);
    if (value >= 0x40 && value <= 0x7E) {
      Sequence(passed);
    } else if (value < 0x20 || value > 0x7E || sequence_.size() > kLongestReply) {
      // Not an answer's byte: what came so far is typing, and an Escape begins afresh.
      sequence_.pop_back();
      passed += sequence_;
      sequence_.clear();
      --i;
    }
  }
}

void ReplyScanner::Finish(std::string& passed) {
  passed += sequence_;
  sequence_.clear();
}

}  // namespace door
