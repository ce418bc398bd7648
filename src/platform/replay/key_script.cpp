#include "platform/replay/key_script.h"

#include <cstdio>

#include "platform/codepage/cp437.h"
#include "platform/keys/pc_keys.h"

namespace replay {

namespace {

using namespace keys;

struct NamedKey {
  const char* name;
  emulated::Key key;
};

const NamedKey kNamedKeys[] = {
    {"Enter", kEnterKey},          {"Esc", kEscapeKey},           {"BS", kBackspaceKey},
    {"Tab", kTabKey},              {"Space", kSpaceKey},          {"Up", Extended(kUp)},
    {"Down", Extended(kDown)},     {"Left", Extended(kLeft)},     {"Right", Extended(kRight)},
    {"Home", Extended(kHome)},     {"End", Extended(kEnd)},       {"PgUp", Extended(kPgUp)},
    {"PgDn", Extended(kPgDn)},     {"Ins", Extended(kIns)},       {"Del", Extended(kDel)},
    {"F1", Extended(kF1)},         {"F2", Extended(kF1 + 1)},     {"F3", Extended(kF1 + 2)},
    {"F4", Extended(kF1 + 3)},     {"F5", Extended(kF1 + 4)},     {"F6", Extended(kF1 + 5)},
    {"F7", Extended(kF1 + 6)},     {"F8", Extended(kF1 + 7)},     {"F9", Extended(kF1 + 8)},
    {"F10", Extended(kF1 + 9)},    {"F11", Extended(kF1 + 10)},   {"F12", Extended(kF1 + 11)},
};

class Parser {
 public:
  Parser(const std::string& text, KeyScript* script, std::string* error)
      : text_(text), script_(script), error_(error) {}

  bool Run() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n' || c == '\r') {
        if (c == '\n') NewLine();
        ++at_;
        continue;
      }
      if (c == '{') {
        if (group_) return Fail("'{' inside a group");
        group_ = true;
        groupLine_ = line_, groupColumn_ = Column();
        script_->steps.emplace_back();
        Advance();
        continue;
      }
      if (c == '}') {
        if (!group_) return Fail("'}' without '{'");
        group_ = false;
        Advance();
        continue;
      }
      ScriptKey key;
      if (c == '<') {
        if (!ParseName(&key)) return false;
      } else if (!ParseCharacter(&key)) {
        return false;
      }
      if (group_)
        script_->steps.back().push_back(key);
      else
        script_->steps.push_back(ScriptStep{key});
    }
    if (group_) {
      line_ = groupLine_;
      return FailAt(groupColumn_, "'{' is never closed");
    }
    return true;
  }

 private:
  // Counted in characters, as an editor shows the line: a UTF-8 continuation byte is no column.
  size_t Column() const {
    size_t column = 1;
    for (size_t i = lineStart_; i < at_; ++i) column += (static_cast<uint8_t>(text_[i]) & 0xC0) != 0x80;
    return column;
  }
  void NewLine() {
    ++line_;
    lineStart_ = at_ + 1;
  }
  void Advance() { ++at_; }

  bool FailAt(size_t column, const std::string& what) {
    char where[64];
    std::snprintf(where, sizeof where, "line %zu, column %zu: ", line_, column);
    *error_ = where + what;
    return false;
  }
  bool Fail(const std::string& what) { return FailAt(Column(), what); }

  bool ParseCharacter(ScriptKey* key) {
    const size_t column = Column();
    const long cp = cp437::DecodeUtf8(text_, &at_);
    if (cp < 0) return FailAt(column, "bytes that are not UTF-8");
    const int byte = cp437::FromCodePoint(static_cast<char32_t>(cp));
    if (byte < 0) {
      char what[64];
      std::snprintf(what, sizeof what, "U+%04lX has no code page 437 code", cp);
      return FailAt(column, what);
    }
    *key = ScriptKey{{static_cast<uint8_t>(byte), 0}, false};
    return true;
  }

  bool ParseName(ScriptKey* key) {
    const size_t column = Column();
    const size_t close = text_.find_first_of(">\n", at_);
    if (close == std::string::npos || text_[close] != '>') return FailAt(column, "'<' without '>' on its line");
    const std::string name = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    if (name == "Break") {
      *key = ScriptKey{{0, 0}, true};
      return true;
    }
    for (const NamedKey& named : kNamedKeys) {
      if (name == named.name) {
        *key = ScriptKey{named.key, false};
        return true;
      }
    }
    if (name.size() >= 2 && name.size() <= 4 && name[0] == '#') {
      int value = 0;
      bool digits = true;
      for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') digits = false;
        value = value * 10 + (name[i] - '0');
      }
      if (digits && value <= 255) {
        *key = ScriptKey{{static_cast<uint8_t>(value), 0}, false};
        return true;
      }
    }
    return FailAt(column, "unknown key <" + name + ">");
  }

  const std::string& text_;
  KeyScript* script_;
  std::string* error_;
  size_t at_ = 0;
  size_t line_ = 1;
  size_t lineStart_ = 0;
  bool group_ = false;
  size_t groupLine_ = 0, groupColumn_ = 0;
};

}  // namespace

bool ParseKeyScript(const std::string& text, KeyScript* script, std::string* error) {
  script->steps.clear();
  return Parser(text, script, error).Run();
}

}  // namespace replay
