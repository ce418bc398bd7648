// The palette query on a scripted terminal: each read of the connection hands
// over the next piece of what the terminal answers, as a slow link delivers it.
#include "platform/terminal/palette.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ansi/terminal_profile.h"
#include "platform/host/real_system.h"

namespace {

class ScriptedTerminal : public host::Connection {
 public:
  explicit ScriptedTerminal(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {
    // Always readable, so that the wait returns for each piece.
    if (pipe(wake_) != 0 || write(wake_[1], "x", 1) != 1) ADD_FAILURE() << "no pipe";
  }
  ~ScriptedTerminal() override {
    close(wake_[0]);
    close(wake_[1]);
  }
  host::WaitHandle Input() const override { return {next_ < pieces_.size() ? wake_[0] : -1}; }
  bool Read(std::string& bytes) override {
    if (next_ < pieces_.size()) bytes += pieces_[next_++];
    return true;
  }
  bool Send(const std::string& bytes) override {
    sent += bytes;
    return true;
  }
  bool Size(int*, int*) override { return false; }

  std::string sent;

 private:
  std::vector<std::string> pieces_;
  size_t next_ = 0;
  int wake_[2];
};

std::string Entry(int index) { return "\x1b]4;" + std::to_string(index) + ";rgb:1111/2222/3333\x1b\\"; }

TEST(PaletteQuery, SettableOnlyWhereAllSixteenEntriesAnswerBeforeTheAttributes) {
  std::vector<std::string> allApart, fifteen, allThenKeys;
  for (int index = 0; index < 16; ++index) {
    allApart.push_back(Entry(index));
    if (index != 9) fifteen.push_back(Entry(index));
  }
  allApart.push_back("\x1b[?62;22c");
  fifteen.push_back("\x1b[?62;22c");
  allThenKeys = {"a"};
  for (int index = 0; index < 16; ++index) allThenKeys.push_back(Entry(index) + (index == 7 ? "b\r" : ""));
  allThenKeys.push_back("\x1b[?1;2c");
  const struct {
    const char* name;
    std::vector<std::string> answers;
    ansi::PaletteControl control;
    std::string typed;
  } cases[] = {
      {"every entry, one read each", allApart, ansi::PaletteControl::kOsc4, ""},
      {"one entry missing", fifteen, ansi::PaletteControl::kNone, ""},
      {"OSC 4 ignored: the attributes alone", {"\x1b[?62;22c"}, ansi::PaletteControl::kNone, ""},
      {"keys typed between the answers", allThenKeys, ansi::PaletteControl::kOsc4, "ab\r"},
  };
  for (const auto& c : cases) {
    ScriptedTerminal terminal(c.answers);
    host::RealSystem system;
    ansi::KeyDecoder decoder(ansi::XtermProfile(ansi::ColourMode::kStandard16, true));
    std::vector<emulated::Key> typed;
    EXPECT_EQ(terminal::TakePalette(terminal, system, decoder, "xterm", typed), c.control) << c.name;
    std::string characters;
    for (const emulated::Key& key : typed) characters += static_cast<char>(key.character);
    EXPECT_EQ(characters, c.typed) << c.name;
    std::string question = "\x1b]4";
    for (int index = 0; index < 16; ++index) question += ";" + std::to_string(index) + ";?";
    EXPECT_EQ(terminal.sent, question + "\x1b\\\x1b[c") << c.name;
  }
}

// The Linux console is known by its name, and asked nothing: it would print the
// query.
TEST(PaletteQuery, TheLinuxConsoleIsNotAsked) {
  for (const char* term : {"linux", "linux-16color"}) {
    ScriptedTerminal terminal({});
    host::RealSystem system;
    ansi::KeyDecoder decoder(ansi::XtermProfile(ansi::ColourMode::kStandard16, true));
    std::vector<emulated::Key> typed;
    EXPECT_EQ(terminal::TakePalette(terminal, system, decoder, term, typed), ansi::PaletteControl::kLinuxConsole) << term;
    EXPECT_EQ(terminal.sent, "") << term;
  }
}

}  // namespace
