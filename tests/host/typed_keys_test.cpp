// Where typed keys go. Typed during a pause, a key meets the PC's key buffer as
// on a PC: in while it has room, lost past its 15. A paste, keys typed while the
// program waits for a key or runs, and type-ahead are held and fed to the buffer
// as the program takes them, so they arrive whole. Held keys were typed first and
// keep their turn; a key typed in a pause while the buffer has room goes in behind
// them, whatever the host holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/story.h"

namespace hosttest {
namespace {

std::string Paste(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }

struct KeysRow {
  const char* story;
  std::vector<Step> program;
  std::vector<Event> events;
  const char* trace;     // the keys the program's steps read, and when
  const char* keysLeft;  // then in the buffer or held, in order
};

TEST(TypedKeys, WhereAKeyGoesDependsOnWhatTheProgramDoes) {
  const std::string k20 = "abcdefghijklmnopqrst";
  const std::string k14 = "abcdefghijklmn";
  const std::vector<KeysRow> rows = {
      {"typed in a pause: into the buffer", {PauseFor(1000)}, {Typed(100, "abc")}, "", "abc"},
      {"typed in a pause past 15: the rest lost", {PauseFor(1000)}, {Typed(100, k20)}, "", "abcdefghijklmno"},
      {"typed in a pause in pieces past 15", {PauseFor(1000)}, {Typed(100, "abcdefghij"), Typed(200, "klmnopqrst")}, "",
       "abcdefghijklmno"},
      {"taken by the program between pauses: room again", {PauseFor(100), ReadKey(), PauseFor(100)},
       {Typed(50, k14 + "o"), Typed(150, "pq")}, "a@100 ", "bcdefghijklmnop"},
      {"pasted in a pause: held, so all of it", {PauseFor(1000)}, {Typed(100, Paste(k20))}, "", "abcdefghijklmnopqrst"},
      {"a paste, then a key in the same read: the paste first", {PauseFor(1000)}, {Typed(100, Paste("abc") + "x")}, "",
       "abcx"},
      // One key held and five free slots: the key typed in the pause goes in.
      {"a key with one held and room in the buffer", {PauseFor(1000)},
       {Typed(100, "abcdefghij"), Typed(200, Paste("p") + "q")}, "", "abcdefghijpq"},
      // The buffer full and keys still held: the typed key is lost, the held ones come.
      {"a key with the buffer full and keys held", {PauseFor(1000)}, {Typed(100, k14), Typed(200, Paste("pqr") + "s")},
       "", "abcdefghijklmnpqr"},
      {"typed while a key is awaited: held, so all of it", {ReadKey()}, {Typed(100, k20)}, "a@100 ",
       "bcdefghijklmnopqrst"},
      {"typed while the program runs: held", {PollKeys()}, {Typed(0, k20)}, "", "abcdefghijklmnopqrst"},
      {"an extended key in a pause: two reads, one key", {PauseFor(1000), ReadKey(), ReadKey()}, {Typed(100, "\x1b[A")},
       "<0>@1000 <72>@1000 ", ""},
  };
  for (const KeysRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story;
    story.system.Add(row.events);
    EXPECT_EQ(story.Run(row.program), Ending::kProgramDone);
    EXPECT_EQ(story.Trace(), row.trace);
    EXPECT_EQ(story.KeysLeft(), row.keysLeft);
  }
}

TEST(TypedKeys, TypeAheadIsHeldAndComesBeforeWhatIsTypedLater) {
  Story story;
  std::vector<emulated::Key> ahead;
  for (const char c : std::string("abcdefghijklmnopqrst")) ahead.push_back({static_cast<uint8_t>(c), 0});
  story.host.TypeAhead(ahead);
  story.system.Add({Typed(100, "X")});
  ASSERT_EQ(story.Run({PauseFor(1000)}), Ending::kProgramDone);
  // The buffer took the first 15 of the type-ahead; the X typed into a full
  // buffer is lost, and the held rest comes as the program reads.
  EXPECT_EQ(story.KeysLeft(), "abcdefghijklmnopqrst");
}

}  // namespace
}  // namespace hosttest
