// A live host on the scripted system and link, attached as the platform's host,
// and a program of a few steps that calls the platform as the core does. A row
// of a table is such a story: what the program does, what happens around it,
// and what the program read and when.
#pragma once
#include <string>
#include <vector>

#include "host/recording_sides.h"
#include "host/scripted_system.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/ansi/key_decoder.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/host/ansi_keys.h"
#include "platform/host/ansi_screen.h"
#include "platform/host/live_host.h"

namespace hosttest {

// One step of the program.
struct Step {
  enum class Kind { kReadKey, kPause, kPollKeys, kChangeScreen };
  Kind kind;
  int ms = 0;  // kPause
};
Step ReadKey();
Step PauseFor(int ms);
Step PollKeys();
// A cell changes, so that the next frame has something to send.
Step ChangeScreen();
// count pauses of ms each, as a fade or a wipe makes them.
std::vector<Step> Pauses(int count, int ms);
std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second);

// What the host draws on and reads from: the ANSI terminal over the link, or
// the recording screen and keys.
enum class Sides { kAnsi, kRecording };

enum class Ending {
  kProgramDone,  // every step ran
  kStopped,      // the host stopped the run (a limit, a signal, a hang-up)
  kStoryOver,    // the host waits with nothing more to come
  kSpinning,     // the host asked again and again at one moment
};

class Story {
 public:
  explicit Story(const ansi::TerminalProfile& profile = ansi::XtermProfile(ansi::ColourMode::kTrueColour, true),
                 int escapeTimeoutMs = ansi::kDefaultEscapeTimeoutMs, Sides sides = Sides::kAnsi);
  explicit Story(Sides sides) : Story(ansi::XtermProfile(ansi::ColourMode::kTrueColour, true), ansi::kDefaultEscapeTimeoutMs, sides) {}

  // Starts the host (once) and runs the steps until the last or until the run
  // stops; events must be added first.
  Ending Run(const std::vector<Step>& steps);
  // Each key the program read, as "key@ms", with a space after each.
  const std::string& Trace() const { return trace_; }
  // The keys the program could read now without waiting, in order; an extended
  // key as <0><scan code>.
  std::string KeysLeft();

  ScriptedLink link;
  ScriptedSystem system{link};
  ansi::FrameRenderer renderer;
  ansi::KeyDecoder decoder;
  host::AnsiScreen screen{renderer, link};
  host::AnsiKeys keySource{decoder, link};
  RecordingScreen recordingScreen{link};
  RecordingKeys recordingKeys{link};
  host::LiveHost host;

 private:
  std::string NameOfRead(int character);

  bool started_ = false;
  bool zeroRead_ = false;
  int changes_ = 0;
  std::string trace_;
};

// A key character as a trace shows it: itself when printable, else <code>.
std::string KeyName(int character);

}  // namespace hosttest
