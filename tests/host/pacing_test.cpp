// The live host over a connection that falls behind, as a slow link does:
// no frame goes while the last is still queued, so the steps of a fade are
// dropped, not queued, and the frame that goes once the link drains shows the
// screen as it is by then, the fade's last step included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scripted_system.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/ansi/key_decoder.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/emulated/machine.h"
#include "platform/host/live_host.h"

namespace {

using emulated::PC;

// One fade step: every colour a little darker, as the palette fade writes the DAC.
void DarkenDac() {
  for (auto& entry : PC.dac.entries)
    for (uint8_t& component : entry)
      if (component > 0) --component;
}

TEST(Pacing, FadeStepsAreDroppedWhileBehindAndTheLatestGoesOnceDrained) {
  for (const bool palette : {true, false}) {
    SCOPED_TRACE(palette ? "settable palette" : "recoloured cells");
    emulated::ResetMachine();
    PC.cells[10][10] = emulated::Cell{'X', 0x1E};
    const emulated::Machine before = PC;
    const ansi::TerminalProfile profile = ansi::AnsiBbsProfile(palette);
    ansi::FrameRenderer renderer(profile);
    ansi::KeyDecoder decoder(profile);
    hosttest::ScriptedLink link;
    hosttest::ScriptedSystem system(link);
    host::LiveHost host(renderer, decoder, link, system);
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

}  // namespace
