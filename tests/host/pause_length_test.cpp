// Pauses keep their length whatever came before them: a key wait of any length,
// keys arriving, a resize, a stop. The closing's fades, wipe and restore after a
// long wait at the last gate take their whole time, not none of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/story.h"

namespace hosttest {
namespace {

struct PauseRow {
  const char* story;
  std::vector<Step> program;
  std::vector<Event> events;
  int endsAtMs;  // when the program's last pause is over
};

// Five pauses of 100 ms, as a short fade makes them.
const std::vector<Step> kFade = Pauses(5, 100);

TEST(PauseLength, PausesKeepTheirLengthWhateverCameBefore) {
  const std::string kBurst(40, 'k');
  const std::vector<PauseRow> rows = {
      {"alone", kFade, {}, 500},
      {"after a 3 s key wait", Then({ReadKey()}, kFade), {Typed(3000, "y")}, 3500},
      {"after two key waits, the second at once", Then({ReadKey(), ReadKey()}, kFade), {Typed(3000, "yy")}, 3500},
      {"after a key wait, keys typed during the pauses", Then({ReadKey()}, kFade),
       {Typed(3000, "y"), Typed(3050, kBurst), Typed(3250, kBurst)}, 3500},
      {"a burst of keys in the first pause", kFade, {Typed(10, kBurst), Typed(11, kBurst)}, 500},
      {"a paste in a pause", kFade, {Typed(150, "\x1b[200~" + kBurst + "\x1b[201~")}, 500},
      {"a lone Escape timing out within the pauses", kFade, {Typed(120, "\x1b")}, 500},
      {"a resize in the middle", kFade, {Resized(250, 132, 50)}, 500},
      // The time spent stopped is no pause's: the fade goes on where it was.
      {"a stop of 5 s in the middle", kFade, {StopFor(250, 5000)}, 5500},
      {"a stop during the key wait before", Then({ReadKey()}, kFade), {StopFor(1000, 5000), Typed(8000, "y")}, 8500},
      // Stopped by someone else, the host cannot know for how long: the continue
      // itself costs the pauses nothing.
      {"continued by someone else", kFade, {ContinuedBySomeoneElse(250)}, 500},
      // Stopped from outside, or stalled: the wait that ends long after its time
      // shows it, and the fade goes on where it was, as after Ctrl-Z. A wait a
      // little late is caught up within the pauses.
      {"stopped from outside for 2 s", kFade, {StoppedFromOutside(300, 2000)}, 2500},
      {"stalled for 2 s", kFade, {Stalled(300, 2000)}, 2500},
      {"a wait 50 ms late", kFade, {Stalled(300, 50)}, 500},
      {"the link behind, then draining", Then({ChangeScreen()}, kFade), {FallsBehind(0), Drains(330)}, 500},
  };
  for (const PauseRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story;
    story.system.Add(row.events);
    EXPECT_EQ(story.Run(row.program), Ending::kProgramDone);
    EXPECT_EQ(story.system.Elapsed(), Ms(row.endsAtMs));
  }
}

// A stop gives the terminal back first and takes it again after, redrawn in full.
TEST(PauseLength, AStopGivesTheTerminalBackAndRedrawsOnContinuing) {
  Story story;
  story.system.Add({StopFor(250, 5000)});
  ASSERT_EQ(story.Run(kFade), Ending::kProgramDone);
  EXPECT_EQ(story.system.Stops(), 1);
  EXPECT_EQ(story.link.givenBack, 1);
  EXPECT_EQ(story.link.retaken, 1);
  ASSERT_GE(story.link.sent.size(), 2u);
  EXPECT_EQ(story.link.sentAt.back(), Ms(5250)) << "the redraw comes as the process continues";
  EXPECT_GT(story.link.sent.back().size(), story.link.sent.front().size() / 2) << "the whole screen, not a difference";
}

}  // namespace
}  // namespace hosttest
