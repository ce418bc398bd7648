#include "host/story.h"

#include "platform/emulated/machine.h"
#include "platform/platform.h"
#include "support/test_pc.h"

namespace hosttest {

Step ReadKey() { return {Step::Kind::kReadKey}; }
Step PauseFor(int ms) { return {Step::Kind::kPause, ms}; }
Step PollKeys() { return {Step::Kind::kPollKeys}; }
Step ChangeScreen() { return {Step::Kind::kChangeScreen}; }

std::vector<Step> Pauses(int count, int ms) { return std::vector<Step>(static_cast<size_t>(count), PauseFor(ms)); }

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::string KeyName(int character) {
  if (character > ' ' && character < 127) return std::string(1, static_cast<char>(character));
  return "<" + std::to_string(character) + ">";
}

Story::Story(const ansi::TerminalProfile& profile, int escapeTimeoutMs, Sides sides)
    : renderer(profile),
      decoder(profile, escapeTimeoutMs),
      host(test_support::PC, sides == Sides::kAnsi ? static_cast<host::Screen&>(screen) : recordingScreen,
           sides == Sides::kAnsi ? static_cast<host::KeySource&>(keySource) : recordingKeys, system) {
  emulated::ResetMachine(test_support::PC);
  emulated::Attach(test_support::PC, host);
}

Ending Story::Run(const std::vector<Step>& steps) {
  try {
    if (!started_) {
      started_ = true;
      host.Start();
    }
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::Kind::kReadKey: {
          const std::string key = NameOfRead(ReadKeyChar());
          trace_ += key + "@" + std::to_string(system.Elapsed().count()) + " ";
          break;
        }
        case Step::Kind::kPause:
          Pause(static_cast<uint16_t>(step.ms));
          break;
        case Step::Kind::kPollKeys:
          KeyWaiting();
          break;
        case Step::Kind::kChangeScreen:
          ++changes_;
          test_support::PC.cells[0][changes_ % emulated::kColumns] = emulated::Cell{static_cast<uint8_t>('A' + changes_ % 26), 0x1E};
          break;
      }
    }
  } catch (const emulated::RunStopped&) {
    return Ending::kStopped;
  } catch (const StoryOver&) {
    return Ending::kStoryOver;
  } catch (const Spinning&) {
    return Ending::kSpinning;
  }
  return Ending::kProgramDone;
}

std::string Story::KeysLeft() {
  std::string keys;
  while (KeyWaiting()) keys += NameOfRead(ReadKeyChar());
  return keys;
}

std::string Story::NameOfRead(int character) {
  // The read after a 0 is an extended key's scan code, a number however it looks.
  const bool scanCode = zeroRead_;
  zeroRead_ = !scanCode && character == 0;
  return scanCode ? "<" + std::to_string(character) + ">" : KeyName(character);
}

}  // namespace hosttest
