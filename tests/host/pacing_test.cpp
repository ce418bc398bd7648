// The live host over a connection that falls behind, as a slow link does:
// no frame goes while the last is still queued, so the steps of a fade are
// dropped, not queued, and the frame that goes once the link drains shows the
// screen as it is by then, the fade's last step included. The frame owed goes
// the moment the link drains, in a pause or at a key wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scripted_system.h"
#include "host/story.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/ansi/key_decoder.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/emulated/machine.h"
#include "platform/host/ansi_keys.h"
#include "platform/host/ansi_screen.h"
#include "platform/host/live_host.h"
#include "support/test_pc.h"

namespace {

using test_support::PC;

// One fade step: every colour a little darker, as the palette fade writes the DAC.
void DarkenDac() {
  for (auto& entry : PC.dac.entries)
    for (uint8_t& component : entry)
      if (component > 0) --component;
}

TEST(Pacing, FadeStepsAreDroppedWhileBehindAndTheLatestGoesOnceDrained) {
  for (const bool palette : {true, false}) {
    SCOPED_TRACE(palette ? "settable palette" : "recoloured cells");
    emulated::ResetMachine(test_support::PC);
    PC.cells[10][10] = emulated::Cell{'X', 0x1E};
    const emulated::Machine before = PC;
    const ansi::TerminalProfile profile = ansi::AnsiBbsProfile(palette);
    ansi::FrameRenderer renderer(profile);
    ansi::KeyDecoder decoder(profile);
    hosttest::ScriptedLink link;
    hosttest::ScriptedSystem system(link);
    host::AnsiScreen screen(renderer, link);
    host::AnsiKeys keys(decoder, link);
    host::LiveHost host(test_support::PC, screen, keys, system);
    host.Start();
    ASSERT_EQ(link.sent.size(), 1u);

    // A fade of 40 steps while the link is behind: nothing more is sent.
    link.behind = true;
    for (int step = 0; step < 40; ++step) {
      DarkenDac();
      host.Pause(10);
    }
    EXPECT_EQ(link.sent.size(), 1u) << "frames queued behind one still on its way";

    // The link drains: the next pause sends one frame, the one that brings the
    // caller from the first frame straight to the end of the fade.
    link.behind = false;
    host.Pause(10);
    ASSERT_EQ(link.sent.size(), 2u);
    ansi::FrameRenderer reference(profile);
    reference.Resize(80, 24);
    std::string first, last;
    reference.Render(before, false, false, first);
    reference.Render(PC, false, false, last);
    EXPECT_EQ(link.sent[0], first);
    EXPECT_EQ(link.sent[1], last);

    // Nothing changed since: no frame, however often the program pauses.
    host.Pause(10);
    host.Pause(10);
    EXPECT_EQ(link.sent.size(), 2u);
  }
}

struct FramesRow {
  const char* story;
  std::vector<hosttest::Step> program;
  std::vector<hosttest::Event> events;
  // When each frame went, in milliseconds; C after those that show the cursor.
  const char* frames;
};

std::string FramesSent(const hosttest::ScriptedLink& link) {
  std::string frames;
  for (size_t i = 0; i < link.sent.size(); ++i) {
    if (!frames.empty()) frames += ' ';
    frames += std::to_string(link.sentAt[i].count());
    if (link.sent[i].find("\x1b[?25h") != std::string::npos) frames += 'C';
  }
  return frames;
}

TEST(Pacing, AFrameOwedGoesTheMomentTheLinkDrains) {
  using namespace hosttest;
  const std::vector<FramesRow> rows = {
      {"never behind: a frame at each pause after a change",
       {ChangeScreen(), PauseFor(100), ChangeScreen(), PauseFor(100)}, {}, "0 0 100"},
      {"never behind: the key wait's frame shows the cursor", {ChangeScreen(), PauseFor(100), ReadKey()},
       {Typed(500, "a")}, "0 0 100C"},
      {"behind through a pause: the frame goes as it drains", {PauseFor(10), ChangeScreen(), PauseFor(100)},
       {FallsBehind(5), Drains(35)}, "0 35"},
      {"still behind at the pause's end: owed to the next pause", {PauseFor(10), ChangeScreen(), PauseFor(100), PauseFor(100)},
       {FallsBehind(5), Drains(150)}, "0 150"},
      {"behind at a key wait: its frame, with the cursor, as it drains", {PauseFor(10), ChangeScreen(), ReadKey()},
       {FallsBehind(5), Drains(500), Typed(1000, "a")}, "0 500C"},
      {"nothing changed while behind: nothing to send", {PauseFor(10), PauseFor(100)}, {FallsBehind(5), Drains(50)},
       "0"},
  };
  for (const FramesRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story;
    story.system.Add(row.events);
    EXPECT_EQ(story.Run(row.program), Ending::kProgramDone);
    EXPECT_EQ(FramesSent(story.link), row.frames);
  }
}

}  // namespace
