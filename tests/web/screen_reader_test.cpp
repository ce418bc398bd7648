// The page's text view of the screen, on the real program's screens: every
// field's label and size as the question table gives them, and what a screen
// reader says at each key wait of whole runs.
#include "platform/files/run_folder.h"
#include "platform/web/screen_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/replay/key_script.h"
#include "run/questions.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/test_pc.h"

namespace {

using test_support::PC;

// Types a key script one step at each key wait, and keeps what the reader says
// there and what it would say of the screen once the file is written.
class ReadingHost : public emulated::Host {
 public:
  explicit ReadingHost(const std::string& script) {
    std::string error;
    EXPECT_TRUE(replay::ParseKeyScript(script, &script_, &error)) << error;
  }
  std::vector<std::string> said;
  std::string closing;

  void WaitForKey() override {
    said.push_back(reader_.AtKeyWait(PC));
    keysToSay_ = true;
    if (step_ == script_.steps.size()) throw emulated::RunStopped{};
    for (const replay::ScriptKey& key : script_.steps[step_++]) {
      if (key.isBreak) emulated::RaiseBreak();
      else emulated::PushKey(key.key);
    }
  }
  // As the page's host does: the first pause after a key wait says what its keys did.
  void Pause(uint16_t) override {
    if (keysToSay_) {
      keysToSay_ = false;
      const std::string echo = reader_.AfterKeys(PC);
      if (!echo.empty()) said.push_back(echo);
    }
    if (closing.empty() && *emulated::WrittenFileName()) closing = web::SpokenText(PC);
  }
  void WriteStandardOutput(const char*, size_t) override {}

 private:
  replay::KeyScript script_;
  size_t step_ = 0;
  bool keysToSay_ = false;
  web::ScreenReader reader_;
};

int RunReading(ReadingHost& host) {
  test_support::ScratchDir dir;
  files::RunFolder runFolder;
  runFolder.Open(dir.path());
  emulated::ResetMachine(test_support::PC);
  const int status = emulated::RunProgramOnEmulatedPC(test_support::PC, host, runFolder);
  return status;
}

TEST(ScreenReader, EveryFieldOfTheFormHasItsLabelAndSize) {
  ReadingHost host("");
  ASSERT_EQ(RunReading(host), emulated::kStoppedWaiting);
  // Fields with no label of their own on their row take the text above them.
  struct Above {
    int answer;
    const char* label;
    int line, lines;
  };
  const Above above[] = {
      {13, "Major Board that you`re on:", 1, 3}, {14, "Major Board that you`re on:", 2, 3},
      {15, "Major Board that you`re on:", 3, 3}, {21, "What softwares can you mod(Rg, Obv/2..)", 1, 1},
      {26, "Affils:", 1, 2},                     {27, "Affils:", 2, 2},
  };
  for (const Question& question : QuestionTable) {
    SCOPED_TRACE(static_cast<int>(question.answer));
    PC.cursorColumn = question.column;
    PC.cursorRow = question.row;
    const web::ScreenField field = web::FieldAtCursor(PC);
    ASSERT_TRUE(field.found);
    EXPECT_EQ(field.first, question.column);
    EXPECT_EQ(field.size, question.width);
    EXPECT_EQ(field.text, "");
    std::string label = question.label ? question.label : "";
    int line = 1, lines = 1;
    for (const Above& a : above)
      if (a.answer == question.answer) label = a.label, line = a.line, lines = a.lines;
    EXPECT_EQ(field.label, label);
    EXPECT_EQ(field.line, line);
    EXPECT_EQ(field.lines, lines);
  }
  // On an opening bracket or a label there is no field; on the closing bracket of a full one there is.
  PC.cursorRow = 9;
  for (const int column : {8, 31}) {
    PC.cursorColumn = static_cast<uint8_t>(column);
    EXPECT_FALSE(web::FieldAtCursor(PC).found) << column;
  }
  PC.cursorColumn = 30;
  EXPECT_EQ(web::FieldAtCursor(PC).label, "Handle:");
}

TEST(ScreenReader, SaysTheQuestionThenEachKeysEchoThroughTheExample) {
  ReadingHost host(test_support::ExampleRun());
  ASSERT_EQ(RunReading(host), 0);
  EXPECT_EQ(host.said, test_support::ExampleHeard());
  EXPECT_EQ(host.closing, test_support::ExampleClosingWords());
}

TEST(ScreenReader, KeysThatChangeLittleOrNothing) {
  const struct {
    const char* script;
    std::vector<std::string> said;  // after the first question
  } cases[] = {
      // Backspace, on a character and on an empty field, which changes nothing.
      {"ab<BS><BS><BS>", {"A", "b", "deleted b", "deleted A", "Handle: 21 characters, empty"}},
      // A dot and brackets typed are the answer's, not the form's.
      {"j.[x]", {"J", ".", "[", "x", "]"}},
      // A full field takes no more: the key changes nothing, so the whole field is said.
      {"<Enter>1234", {"Age: 3 characters, empty", "1", "2", "3", "Age: 3 characters, holds 123"}},
      // A refused key in a yes/no field, then keys typed ahead past it.
      {"<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>x{nn}",
       {"Age: 3 characters, empty", "Abrevation: 2 characters, empty", "Country: 14 characters, empty",
        "RealName: 28 characters, empty", "Voice: 12 characters, empty", "Data: 12 characters, empty",
        "E-Mail: 30 characters, empty", "Apply As Artist: yes or no, y or n, empty",
        "Apply As Artist: yes or no, y or n, empty", "n. Apply As Coder: yes or no, y or n, empty"}},
      // Two fields of one label, each said with the yes/no question it follows.
      {"<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>y<Enter>",
       {"Age: 3 characters, empty", "Abrevation: 2 characters, empty", "Country: 14 characters, empty",
        "RealName: 28 characters, empty", "Voice: 12 characters, empty", "Data: 12 characters, empty",
        "E-Mail: 30 characters, empty", "Apply As Artist: yes or no, y or n, empty",
        "y. Type(Ans/Vga/Asc/Rip: 16 characters, empty", "Pieces per month, for Apply As Artist: 20 characters, empty"}},
      // Typed ahead into one field and on into the next: the first's text, then the question.
      {"{Sam<Enter>}", {"Sam. Age: 3 characters, empty"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ReadingHost host(c.script);
    ASSERT_EQ(RunReading(host), emulated::kStoppedWaiting);
    ASSERT_FALSE(host.said.empty());
    EXPECT_EQ(host.said.front(), "Handle: 21 characters, empty");
    EXPECT_EQ(std::vector<std::string>(host.said.begin() + 1, host.said.end()), c.said);
  }
}

TEST(ScreenReader, ScreenTextKeepsTheRowsUpToTheLastThatIsNotBlank) {
  emulated::ResetMachine(test_support::PC);
  const char* rows[] = {"C:\\>morvisk", "", "  two  blanks  "};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; rows[row][i]; ++i) PC.cells[row][i].character = static_cast<uint8_t>(rows[row][i]);
  PC.cells[0][20].character = 0;  // blank, as the screen shows it
  PC.cells[4][0].character = 0xB0;
  EXPECT_EQ(web::ScreenText(PC), "C:\\>morvisk\n\n  two  blanks\n\n\xe2\x96\x91\n");
  // Said: the rows with a letter or a digit, blanks made one.
  EXPECT_EQ(web::SpokenText(PC), "C:\\>morvisk\ntwo blanks");
}

}  // namespace
