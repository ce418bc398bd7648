// The frame policy: which pauses send a frame. Fades of 1 ms steps are coalesced
// to about one frame per interval, yet their last step always goes out; pauses
// of an interval or more always send one.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ansi/frame_policy.h"
#include "platform/emulated/machine.h"
#include "support/test_pc.h"

namespace {

using std::chrono::milliseconds;

// Every DAC entry at level out of 63 of its start.
void Dim(emulated::Machine& pc, const emulated::Machine& start, int level) {
  for (int entry = 0; entry < 64; ++entry)
    for (int component = 0; component < 3; ++component)
      pc.dac.entries[entry][component] = static_cast<uint8_t>(start.dac.entries[entry][component] * level / 63);
}

struct Counted {
  int frames = 0;
  bool lastStepSent = false;
};

// A fade over steps of stepMs from level first to level last, one pause per step
// as the fades make them; frames are sent where the policy says.
Counted Fade(ansi::FramePolicy& policy, emulated::Machine& pc, const emulated::Machine& start, int first,
             int last, int stepMs, long* now) {
  Counted counted;
  const int direction = last > first ? 1 : -1;
  for (int level = first;; level += direction) {
    Dim(pc, start, level);
    const bool sent = policy.FrameBeforePause(pc, static_cast<uint16_t>(stepMs), milliseconds(*now));
    if (sent) {
      policy.Sent(pc, milliseconds(*now));
      ++counted.frames;
    }
    counted.lastStepSent = sent;
    *now += stepMs;
    if (level == last) return counted;
  }
}

TEST(FramePolicy, FadesAreCoalescedButEndOnTheirLastStep) {
  emulated::ResetMachine(test_support::PC);
  const emulated::Machine start = test_support::PC;
  emulated::Machine pc = start;
  ansi::FramePolicy policy;
  policy.Start(pc);
  long now = 0;
  policy.Sent(pc, milliseconds(now));

  const struct {
    const char* name;
    int first, last, stepMs;
  } fades[] = {
      {"out, 1 ms a step", 62, 0, 1},
      {"in, 1 ms a step", 1, 63, 1},
      {"out, 3 ms a step", 62, 0, 3},
      {"in, 3 ms a step", 1, 63, 3},
  };
  for (const auto& fade : fades) {
    SCOPED_TRACE(fade.name);
    const Counted counted = Fade(policy, pc, start, fade.first, fade.last, fade.stepMs, &now);
    const int total = 63 * fade.stepMs;  // the fade's milliseconds
    // One frame per interval (the first step that reaches it), and the last step.
    EXPECT_LE(counted.frames, total / ansi::kFrameIntervalMs + 2);
    EXPECT_GE(counted.frames, total / (ansi::kFrameIntervalMs + fade.stepMs));
    EXPECT_TRUE(counted.lastStepSent);
  }
}

TEST(FramePolicy, LongPausesAlwaysSendAndShortOnesWaitForTheInterval) {
  emulated::ResetMachine(test_support::PC);
  emulated::Machine pc = test_support::PC;
  ansi::FramePolicy policy;
  policy.Start(pc);
  policy.Sent(pc, milliseconds(100));
  const struct {
    long at;
    uint16_t length;
    bool frame;
  } pauses[] = {
      {100, 40, true},                               // a wipe step, at once after a frame
      {100, ansi::kFrameIntervalMs, true},       // the interval itself
      {101, 1, false},                               // nothing to end, interval not over
      {100 + ansi::kFrameIntervalMs - 1, 1, false},
      {100 + ansi::kFrameIntervalMs, 1, true},  // the interval has gone by
  };
  for (const auto& pause : pauses) {
    SCOPED_TRACE(pause.at);
    EXPECT_EQ(policy.FrameBeforePause(pc, pause.length, milliseconds(pause.at)), pause.frame);
  }
}

}  // namespace
