// The whole program on the emulated PC, typed into from fuzzed key scripts.
//
// Input bytes are keys, one key character each, except:
//   '{' ... '}'  keys typed at once (type-ahead); an unclosed group ends with the input
//   0xFE         a Ctrl-Break
//   0xFF s       an extended key: character 0, scan code s
//   0xFD c       the key character c itself (for the bytes above)
// Every other key is typed when the program waits with nothing in the buffer.
//
// What must hold after every run: it ended by a status the program defines or by
// waiting for a key; no answer is longer than its field, and a field that was
// never asked is empty; a completed run left exactly one file, named after
// answer 3, holding exactly the lines that the answers and gates imply; an early
// end left no file; nothing landed outside the run's folder.
#include <cstdint>
#include <string>
#include <vector>

#include "answers/answers.h"
#include "fuzz/expected_application_file.h"
#include "fuzz/run_folder.h"
#include "platform/emulated/machine.h"
#include "run/questions.h"
#include "support/test_pc.h"

using fuzz_support::Finding;

namespace {

struct Step {
  std::vector<emulated::Key> keys;
  bool isBreak = false;
};

std::vector<Step> DecodeKeys(const uint8_t* data, size_t size) {
  std::vector<Step> steps;
  bool group = false;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == '{' && !group) {
      group = true;
      steps.emplace_back();
      continue;
    }
    if (byte == '}' && group) {
      group = false;
      continue;
    }
    if (!group) steps.emplace_back();
    if (byte == 0xFE) {
      steps.back().isBreak = true;
      continue;
    }
    emulated::Key key{byte, 0};
    if ((byte == 0xFF || byte == 0xFD) && i + 1 < size) {
      key = byte == 0xFF ? emulated::Key{0, data[i + 1]} : emulated::Key{data[i + 1], 0};
      ++i;
    }
    steps.back().keys.push_back(key);
  }
  return steps;
}

class FuzzHost : public emulated::Host {
 public:
  explicit FuzzHost(const std::vector<Step>& steps) : steps_(steps) {}

  void WaitForKey() override {
    if (next_ == steps_.size()) throw emulated::RunStopped{};
    const Step& step = steps_[next_++];
    for (const emulated::Key& key : step.keys)
      if (emulated::PushKey(key)) typed.push_back(key);
    if (step.isBreak) {
      emulated::RaiseBreak();
      breakRaised = true;
    }
  }
  void Pause(uint16_t) override {}
  void WriteStandardOutput(const char* bytes, size_t length) override { standardOutput.append(bytes, length); }

  std::vector<emulated::Key> typed;  // the keys that reached the buffer, in order
  bool breakRaised = false;
  std::string standardOutput;

 private:
  const std::vector<Step>& steps_;
  size_t next_ = 0;
};

// The last key character that the program read, or -1 when it read none.
int LastKeyRead(const FuzzHost& host) {
  const size_t read = host.typed.size() - static_cast<size_t>(test_support::PC.keyCount);
  if (read == 0) return -1;
  const emulated::Key& last = host.typed[read - 1];
  if (last.character != 0 || test_support::PC.scanCodePending) return last.character;
  return last.scanCode;
}

bool ScreenCleared() {
  const emulated::Cell first = test_support::PC.cells[0][0];
  for (const auto& row : test_support::PC.cells)
    for (const emulated::Cell& cell : row)
      if (cell.character != ' ' || cell.attribute != first.attribute) return false;
  return true;
}

void CheckAnswers() {
  bool groupOpen = false;
  for (const Question& question : QuestionTable) {
    const AnswerText& answer = Answers[question.answer];
    if (answer.length > question.width)
      Finding("answer " + std::to_string(question.answer) + " holds " + std::to_string(answer.length) +
              " characters in a field of " + std::to_string(question.width));
    if (question.kind == kYesNoField) {
      groupOpen = answer.length == 1 && (answer.chars[0] == 'y' || answer.chars[0] == 'Y');
    } else if (question.gate != 0 && !groupOpen && answer.length != 0) {
      Finding("answer " + std::to_string(question.answer) + " was set although its gate is not yes");
    }
  }
}

fuzz_support::RunFolder* Folder() {
  static fuzz_support::RunFolder folder;
  return &folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // longer scripts only repeat what shorter ones reach
  fuzz_support::RunFolder& folder = *Folder();
  folder.Empty();
  const std::vector<Step> steps = DecodeKeys(data, size);

  // The program starts on zeroed data, as it does when loaded.
  for (AnswerText& answer : Answers) answer.length = 0;
  emulated::ResetMachine(test_support::PC);
  FuzzHost host(steps);
  const int status = emulated::RunProgramOnEmulatedPC(test_support::PC, host, folder.folder());

  CheckAnswers();
  if (!folder.StrayNames().empty()) Finding("a file landed beside the run's folder: " + folder.StrayNames()[0]);
  const std::vector<std::string> names = folder.Names();
  if (!host.standardOutput.empty()) Finding("output on a run that should not fail: " + host.standardOutput);

  switch (status) {
    case emulated::kStoppedWaiting:
      if (!names.empty()) Finding("a file from a run that is still waiting: " + names[0]);
      break;
    case 255:
      if (!host.breakRaised) Finding("status 255 without a Ctrl-Break");
      if (!names.empty()) Finding("a file after Ctrl-Break: " + names[0]);
      break;
    case 1:
    case 0:
      if (status == 1 || names.empty()) {
        // Escape: in a text field status 1, in a yes/no field 0; the screen is cleared.
        if (LastKeyRead(host) != 27) Finding("status " + std::to_string(status) + " without Escape");
        if (!ScreenCleared()) Finding("Escape left the screen uncleared");
        if (!names.empty()) Finding("a file after Escape: " + names[0]);
        break;
      }
      {
        const std::string expectedName = fuzz_support::ExpectedFileName(Answers[3]);
        if (names.size() != 1 || names[0] != expectedName)
          Finding("a completed run left " + std::to_string(names.size()) + " files, the first \"" + names[0] +
                  "\", not \"" + expectedName + "\"");
        if (folder.Read(names[0]) != fuzz_support::ExpectedApplicationFile(Answers))
          Finding("the application file is not what the answers imply:\n" + folder.Read(names[0]));
      }
      break;
    default:
      Finding("the run ended with status " + std::to_string(status));
  }
  return 0;
}
