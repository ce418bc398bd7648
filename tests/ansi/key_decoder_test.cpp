// The key decoder against the bytes that real terminals send.
#include "platform/ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/feed_in_pieces.h"

namespace {

using emulated::Key;

// One row of a key table. The strings in reads go to a single decoder one after another, so a
// sequence cut between two of them tests the state the decoder keeps from call to call.
struct Case {
  const char* name;
  std::vector<std::string> reads;  // each read() as the terminal delivered it
  bool timeout;                    // nothing more comes after the last read
  std::vector<Key> keys;
};

// A key without a character: character 0 and the scan code alone, as the PC reports cursor and
// function keys. Ext(72) is cursor up.
Key Ext(uint8_t scanCode) { return Key{0, scanCode}; }
// A key with a character. Its scan code is compared too, so a typed letter must arrive with scan
// code 0, while Enter, Backspace, Tab and Escape name theirs, as in Chr(13, 28).
Key Chr(uint8_t character, uint8_t scanCode = 0) { return Key{character, scanCode}; }

const Case kCases[] = {
    // Plain keys, as every terminal sends them.
    {"letters", {"aZ 9"}, false, {Chr('a'), Chr('Z'), Chr(' '), Chr('9')}},
    {"enter_tab", {"\r\t"}, false, {Chr(13, 28), Chr(9, 15)}},
    {"backspace_del_and_ctrl_h", {"\x7f\x08"}, false, {Chr(8, 14), Chr(8, 14)}},
    {"utf8_to_cp437", {"\xc3\xa9\xc3\x9c\xe2\x96\x91"}, false, {Chr(130), Chr(154), Chr(176)}},
    {"utf8_without_cp437_code_is_ignored", {"a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c"}, false,
     {Chr('a'), Chr('b'), Chr('c')}},
    {"utf8_split_over_reads", {"\xe2", "\x96", "\x91"}, false, {Chr(176)}},
    {"utf8_cut_by_the_time_out", {"\xc3"}, true, {}},
    {"broken_utf8_is_dropped", {"\xc3x\x80y"}, false, {Chr('x'), Chr('y')}},
    // Overlong forms of U+00C7 (C7 is 128) and of '/', refused as the dump and key script readers refuse them.
    {"overlong_utf8_is_refused", {"\xe0\x83\x87" "a\xf0\x80\x83\x87" "b\xc1\x87\xc0\xaf" "c"}, false,
     {Chr('a'), Chr('b'), Chr('c')}},
    // xterm: CSI and SS3 forms, modifiers.
    {"xterm_cursor", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, false, {Ext(72), Ext(80), Ext(75), Ext(77)}},
    {"xterm_application_cursor", {"\x1bOA\x1bOD"}, false, {Ext(72), Ext(75)}},
    {"xterm_home_end", {"\x1b[H\x1b[F"}, false, {Ext(71), Ext(79)}},
    {"xterm_editing", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, false, {Ext(82), Ext(83), Ext(73), Ext(81)}},
    {"xterm_f1_f4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, {Ext(59), Ext(60), Ext(61), Ext(62)}},
    {"xterm_f5_f12", {"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~"}, false,
     {Ext(63), Ext(64), Ext(68), Ext(133), Ext(134)}},
    {"xterm_modifiers", {"\x1b[1;5A\x1b[1;2C\x1b[1;3D\x1b[3;5~\x1b[1;2P\x1b[15;5~"}, false,
     {Ext(141), Ext(77), Ext(155), Ext(147), Ext(84), Ext(98)}},
    {"shift_tab", {"\x1b[Z"}, false, {Ext(15)}},
    // Meta (modifiers 9-16) is Alt, whatever it comes with; kitty's Hyper and lock keys (16 and up) change nothing.
    {"xterm_meta_is_alt", {"\x1b[1;9A\x1b[1;10B\x1b[1;13C\x1b[1;16D\x1b[3;9~\x1bO9P\x1b[1;9F"}, false,
     {Ext(152), Ext(160), Ext(157), Ext(155), Ext(163), Ext(104), Ext(159)}},
    {"kitty_hyper_and_locks_change_nothing", {"\x1b[1;17P\x1b[11;65~\x1b[1;129B\x1b[1;131C\x1b[1;134D"}, false,
     {Ext(59), Ext(59), Ext(80), Ext(157), Ext(115)}},
    // VTE (GNOME Terminal and friends): SS3 Home and End, keypad Enter.
    {"vte_home_end", {"\x1bOH\x1bOF"}, false, {Ext(71), Ext(79)}},
    {"vte_keypad_enter", {"\x1bOM"}, false, {Chr(13, 28)}},
    // The Linux console.
    {"linux_f1_f5", {"\x1b[[A\x1b[[B\x1b[[E"}, false, {Ext(59), Ext(60), Ext(63)}},
    {"linux_home_end", {"\x1b[1~\x1b[4~"}, false, {Ext(71), Ext(79)}},
    {"linux_prefix_cut_by_a_control_byte", {"\x1b[[\x03"}, false, {Chr(3)}},
    // tmux (TERM=screen or tmux): the same forms, and SS3 with a modifier.
    {"tmux_ss3_modifier", {"\x1bO5A"}, false, {Ext(141)}},
    // rxvt.
    {"rxvt_home_end", {"\x1b[7~\x1b[8~"}, false, {Ext(71), Ext(79)}},
    {"rxvt_shift_ctrl_keys", {"\x1b[a\x1bOb\x1b[2$\x1b[3^\x1b[11~"}, false,
     {Ext(72), Ext(145), Ext(82), Ext(147), Ext(59)}},
    {"rxvt_dollar_only_after_a_number", {"\x1b[$Aq"}, false, {Chr('q')}},
    // Split reads of one sequence.
    {"split_csi", {"\x1b", "[", "1;", "5", "A"}, false, {Ext(141)}},
    {"split_ss3", {"\x1bO", "P"}, false, {Ext(59)}},
    {"split_after_escape_is_no_lone_escape", {"\x1b", "[B"}, false, {Ext(80)}},
    // A lone Escape, and Escapes that something follows.
    {"lone_escape", {"\x1b"}, true, {Chr(27, 1)}},
    {"escape_escape", {"\x1b\x1b"}, true, {Chr(27, 1), Chr(27, 1)}},
    {"escape_then_key_sequence", {"\x1b\x1b[A"}, false, {Chr(27, 1), Ext(72)}},
    {"unfinished_sequence_times_out_to_nothing", {"\x1b[1;"}, true, {}},
    {"control_byte_cuts_a_sequence_and_is_a_key", {"\x1b[1\r\x1bO\x03\x1b\t"}, false, {Chr(13, 28), Chr(3), Chr(9, 15)}},
    {"alt_letter_or_digit", {"\x1bx\x1bQ\x1b" "1\x1b" "9\x1b" "0"}, false, {Ext(45), Ext(16), Ext(120), Ext(128), Ext(129)}},
    {"nul_is_ctrl_at", {std::string(1, '\0')}, false, {Ext(3)}},
    {"house_glyph_is_127", {"\xe2\x8c\x82"}, false, {Chr(127)}},
    // Garbage: swallowed whole, never leaked as keys.
    {"unknown_csi", {"\x1b[999~a\x1b[5X\x1b[?1;2cb"}, false, {Chr('a'), Chr('b')}},
    {"mouse_reports", {"\x1b[<0;10;5M\x1b[M !!x"}, false, {Chr('x')}},
    {"focus_events", {"\x1b[I\x1b[Oq"}, false, {Chr('q')}},
    {"osc_reply", {"\x1b]11;rgb:0000/0000/0000\x1b\\z"}, false, {Chr('z')}},
    {"osc_reply_bel", {"\x1b]0;x\x07z"}, false, {Chr('z')}},
    {"unended_string_times_out", {"\x1b]"}, true, {}},
    // Alt and the keys that open other strings: never a string, nothing swallowed after them.
    {"alt_shift_p_and_x_are_alt_keys", {"\x1bPq\x1bXr"}, false, {Ext(25), Chr('q'), Ext(45), Chr('r')}},
    {"alt_punctuation_swallows_nothing", {"\x1b_a\x1b^b\x1b]c\x1b]\r"}, false, {Chr('a'), Chr('b'), Chr('c'), Chr(13, 28)}},
    // Alt-] and digits, as a reply begins: typed once they cannot be one, or at the time-out.
    {"alt_bracket_digits_then_a_letter", {"\x1b]12x"}, false, {Chr('1'), Chr('2'), Chr('x')}},
    {"alt_bracket_digits_then_enter", {"\x1b]4;", "\r"}, false, {Chr('4'), Chr(';'), Chr(13, 28)}},
    {"alt_bracket_digits_at_the_time_out", {"\x1b]4;1"}, true, {Chr('4'), Chr(';'), Chr('1')}},
    {"alt_bracket_digit_then_escape", {"\x1b]4\x1b"}, true, {Chr('4'), Chr(27, 1)}},
    {"alt_bracket_digit_then_escape_escape", {"\x1b]4\x1b\x1b"}, true, {Chr('4'), Chr(27, 1), Chr(27, 1)}},
    {"alt_bracket_semicolon_is_typed", {"\x1b];\x07"}, false, {Chr(';'), Chr(7)}},
    {"overlong_sequence", {"\x1b[" + std::string(200, '1') + "~k"}, false, {Chr('k')}},
    // Bracketed paste: characters typed, control characters dropped.
    {"paste", {"\x1b[200~ab\x1b\r\ncd\t\x7f\x1b[A" + std::string(1, '\0') + "\xe2\x8c\x82\x1b[201~e"}, false,
     {Chr('a'), Chr('b'), Chr('c'), Chr('d'), Chr('e')}},
    {"paste_split", {"\x1b[20", "0~h\xc3", "\xa9\x1b", "[201~\r"}, false, {Chr('h'), Chr(130), Chr(13, 28)}},
    {"paste_escape_at_end_is_no_key", {"\x1b[200~x\x1b"}, true, {Chr('x')}},
};

// A caller of a BBS door: SyncTERM, fTelnet, NetRunner, a plain telnet client.
const Case kBbsCases[] = {
    {"cp437_bytes_are_themselves", {"\x82\x9a\xb0\xff"}, false, {Chr(130), Chr(154), Chr(176), Chr(255)}},
    {"no_utf8", {"\xc3\xa9"}, false, {Chr(0xc3), Chr(0xa9)}},
    {"enter_as_cr_crlf_crnul", {std::string("a\r\nb\r\0c\rd", 9)}, false,
     {Chr('a'), Chr(13, 28), Chr('b'), Chr(13, 28), Chr('c'), Chr(13, 28), Chr('d')}},
    {"enter_pair_split_over_reads", {"\r", "\n", "\r", std::string(1, '\0')}, false, {Chr(13, 28), Chr(13, 28)}},
    {"two_enters", {"\r\r\n\n"}, false, {Chr(13, 28), Chr(13, 28), Chr(10)}},
    {"backspace_8_and_127", {"\x08\x7f"}, false, {Chr(8, 14), Chr(8, 14)}},
    {"syncterm_keys", {"\x1b[A\x1b[D\x1b[H\x1b[K\x1b[V\x1b[U\x1b[@\x1b[11~\x1b[17~\x1b[24~"}, false,
     {Ext(72), Ext(75), Ext(71), Ext(79), Ext(73), Ext(81), Ext(82), Ext(59), Ext(64), Ext(134)}},
    {"sco_keys", {"\x1b[M\x1b[P\x1b[T\x1b[W\x1b[X\x1b[I\x1b[G\x1b[L\x1b[F"}, false,
     {Ext(59), Ext(62), Ext(66), Ext(133), Ext(134), Ext(73), Ext(81), Ext(82), Ext(79)}},
    {"ansi_forms_too", {"\x1bOP\x1b[1;5A\x1b[3~"}, false, {Ext(59), Ext(141), Ext(83)}},
    {"replies_are_no_keys", {"x\x1b[12;40Ry\x1b[=67;84;101;114;109;1;332cz\x1b[<0;2;3;7c"}, false,
     {Chr('x'), Chr('y'), Chr('z')}},
    {"split_sco_f1_is_no_mouse_report", {"\x1b[", "M", "ab"}, false, {Ext(59), Chr('a'), Chr('b')}},
    {"lone_escape", {"\x1b"}, true, {Chr(27, 1)}},
    {"ctrl_c_is_a_key", {"\x03"}, false, {Chr(3)}},
};

// A local terminal in code page 437 (a locale that is not UTF-8): the output is
// raw code page 437, and so is the input.
const Case kCp437Cases[] = {
    {"high_bytes_are_themselves", {"\x82\xe9\xff\x80"}, false, {Chr(0x82), Chr(0xE9), Chr(0xFF), Chr(0x80)}},
    {"utf8_bytes_are_two_characters", {"\xc3\xa9"}, false, {Chr(0xC3), Chr(0xA9)}},
    {"keys_and_sequences_as_in_utf8", {"a\x1b[A\r\x1b", "x\x7f\x1b[M !!"}, false,
     {Chr('a'), Ext(72), Chr(13, 28), Ext(45), Chr(8, 14)}},
    {"high_byte_cuts_a_sequence", {"\x1b[1\x9a"}, false, {Chr(0x9A)}},
    {"in_a_paste", {"\x1b[200~\x84\x1b\x81\x1b[201~"}, false, {Chr(0x84), Chr(0x81)}},
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name for a
// parameter instead of its contents.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Shared by the three suites below, which differ in the decoder they pass in. The decoder must be
// fresh, since unfinished input from an earlier case would join the first read. The function has
// to return void for the ASSERT inside it to compile.
void CheckKeys(ansi::KeyDecoder& decoder, const Case& c) {
  std::vector<Key> keys;
  // Keys pile up in one vector over all reads, so a key that comes out too early is caught as
  // well: an Escape at the end of the first read followed by [B in the second must give Ext(80)
  // alone.
  for (const std::string& read : c.reads)
    decoder.Feed(reinterpret_cast<const uint8_t*>(read.data()), read.size(), keys);
  // Input that needs a timeout must still be held back here. Timeout then settles it: a lone
  // Escape becomes Chr(27, 1), while an unfinished 1b [ 1 ; gives no key at all.
  if (c.timeout) {
    EXPECT_TRUE(decoder.Pending());
    decoder.Timeout(keys);
  }
  // With or without a timeout, nothing may be left waiting, so a row whose last read stops inside
  // a sequence has to set timeout.
  EXPECT_FALSE(decoder.Pending());
  // Stops here on a wrong count, because the loop below indexes both vectors by the same i.
  ASSERT_EQ(keys.size(), c.keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].character, c.keys[i].character) << "key " << i;
    EXPECT_EQ(keys[i].scanCode, c.keys[i].scanCode) << "key " << i;
  }
}

// GoogleTest takes letters, digits and underscores here and wants each name once per suite. The
// lone_escape row can stand in two tables because each table has its own suite.
std::string CaseName(const testing::TestParamInfo<Case>& param) { return param.param.name; }

class KeyDecoderTest : public testing::TestWithParam<Case> {};

// The profile is fixed in the test body, which is why each table has a fixture of its own: a row
// run under another profile could rightly give other keys.
TEST_P(KeyDecoderTest, GivesThePcKeys) {
  ansi::KeyDecoder decoder;
  CheckKeys(decoder, GetParam());
}

// The row's name ends the test's name, as in Terminals/KeyDecoderTest.GivesThePcKeys/split_csi,
// which can be given to --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoderTest, testing::ValuesIn(kCases), CaseName);

class BbsKeyDecoderTest : public testing::TestWithParam<Case> {};

TEST_P(BbsKeyDecoderTest, GivesThePcKeys) {
  ansi::KeyDecoder decoder(ansi::AnsiBbsProfile(true));
  CheckKeys(decoder, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Callers, BbsKeyDecoderTest, testing::ValuesIn(kBbsCases), CaseName);

class Cp437KeyDecoderTest : public testing::TestWithParam<Case> {};

TEST_P(Cp437KeyDecoderTest, GivesThePcKeys) {
  // The false turns UTF-8 off, so c3 a9 stays two characters, but the escape sequences remain
  // xterm's: 1b [ M and the three bytes after it are still swallowed as a mouse report.
  ansi::KeyDecoder decoder(ansi::XtermProfile(ansi::ColourMode::kStandard16, false));
  CheckKeys(decoder, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cp437Terminals, Cp437KeyDecoderTest, testing::ValuesIn(kCp437Cases), CaseName);

// ESCDELAY as curses reads it: whole milliseconds; anything else is the default.
TEST(KeyDecoderEscapeTimeout, FromEscdelay) {
  // The largest value taken is 10000; 10001 gives the default and is not clamped. A leading zero
  // does not mean octal, so 0150 is 150, and 0 is a valid setting, distinct from an unset or empty
  // text. A sign, a leading space or a trailing unit spoils the whole text.
  const struct {
    const char* text;
    int milliseconds;
  } kTexts[] = {
      {nullptr, ansi::kDefaultEscapeTimeoutMs},
      {"", ansi::kDefaultEscapeTimeoutMs},
      {"0", 0},
      {"40", 40},
      {"0150", 150},
      {"10000", 10000},
      {"10001", ansi::kDefaultEscapeTimeoutMs},
      {"99999999999999999999", ansi::kDefaultEscapeTimeoutMs},
      {"-5", ansi::kDefaultEscapeTimeoutMs},
      {"100ms", ansi::kDefaultEscapeTimeoutMs},
      {" 100", ansi::kDefaultEscapeTimeoutMs},
  };
  for (const auto& c : kTexts)
    EXPECT_EQ(ansi::EscapeTimeoutFromText(c.text), c.milliseconds) << (c.text ? c.text : "(unset)");
  // A timeout passed to the constructor is reported unchanged. The key tables never wait for it;
  // they call Timeout themselves.
  EXPECT_EQ(ansi::KeyDecoder(ansi::XtermProfile(ansi::ColourMode::kTrueColour, true), 80).EscapeTimeoutMs(),
            80);
  EXPECT_EQ(ansi::KeyDecoder().EscapeTimeoutMs(), ansi::kDefaultEscapeTimeoutMs);
}

// The terminfo entry's keys come first, so a terminal whose F1 is an otherwise
// unknown sequence still gives F1.
TEST(KeyDecoderTerminfo, AddedSequencesWin) {
  ansi::KeyDecoder decoder;
  decoder.AddKeySequence("\x1b[[Z", 59);
  // The built-in meaning of this sequence is cursor up, 72. Adding it as 80 shows that an added
  // sequence replaces a built-in one and does not just fill a gap.
  decoder.AddKeySequence("\x1b[A", 80);
  std::vector<Key> keys;
  // The two sequences touch, so the first match must use up exactly its own four bytes for the
  // second to be recognized.
  const std::string bytes = "\x1b[[Z\x1b[A";
  decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].scanCode, 59);
  EXPECT_EQ(keys[1].scanCode, 80);
}

}  // namespace

// The answers to the terminal front end's palette query, as xterm, VTE, kitty and
// others give them, come out as replies in either profile, keys around them
// untouched, however the bytes are split; malformed ones are swallowed.
TEST(KeyDecoderReplies, PaletteEntriesAndPrimaryAttributes) {
  using Kind = ansi::TerminalReply::Kind;
  // What one reply must hold. Index and rgb are compared for the attribute replies too, so those
  // must carry zeros.
  struct Want {
    Kind kind;
    int index;
    // Sixteen bits a component, whatever number of digits was sent, as if the digits were repeated
    // to fill four: 8 becomes 0x8888, e5 becomes 0xE5E5 and 800 becomes 0x8008. Padding with zeros
    // would give 0x8000 for the first and last.
    uint16_t rgb[3];
  };
  // The literals stay separate for a reason: \x07 and the b after it, written as one, would be the
  // single byte 0x7B. Among the malformed answers are an index of 256, a component of five digits
  // and an empty index, which must not pass for 0.
  const std::string stream =
      "a"
      "\x1b]4;0;rgb:0000/0000/0000\x1b\\"  // xterm: 16 bits, ST
      "\x1b]4;7;rgb:e5/e5/e5\x07"          // kitty: 8 bits, BEL
      "b"
      "\x1b]4;15;rgb:f/8/0\x1b\\"          // one digit a component
      "\x1b]4;255;rgb:fff/000/800\x1b\\"   // three
      "\x1b]4;3;rgb:cdcd/cdcd\x1b\\"       // malformed: swallowed
      "\x1b]4;256;rgb:0/0/0\x1b\\"
      "\x1b]4;1;rgb:12345/0/0\x1b\\"
      "\x1b]4;1;rgba:ff/00/00/ff\x1b\\"
      "\x1b]4;;rgb:ff/00/00\x1b\\"
      "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"   // another colour's answer
      "\x1b[?62;22c"
      "\x1b]4;2;rgb:00/ff/00\x1b[?1;2c"   // cut short by the next answer, which stands
      "\x1b[?c\r";
  // In the order of the stream. Entry 2 is absent because the Escape that ends it is followed by [
  // and not by a backslash, so it starts a new sequence and the colour is dropped.
  const Want wants[] = {{Kind::kPaletteColour, 0, {0, 0, 0}},
                        {Kind::kPaletteColour, 7, {0xE5E5, 0xE5E5, 0xE5E5}},
                        {Kind::kPaletteColour, 15, {0xFFFF, 0x8888, 0}},
                        {Kind::kPaletteColour, 255, {0xFFFF, 0, 0x8008}},
                        {Kind::kPrimaryAttributes, 0, {}},
                        {Kind::kPrimaryAttributes, 0, {}},
                        {Kind::kPrimaryAttributes, 0, {}}};
  for (const ansi::TerminalProfile& profile :
       {ansi::XtermProfile(ansi::ColourMode::kStandard16, true), ansi::AnsiBbsProfile(false)}) {
    // Pieces of one byte put a split at every position, even between the Escape and the backslash
    // of a terminator. A piece of 0 would keep FeedInPieces looping for ever.
    for (size_t piece : {stream.size(), size_t{1}, size_t{5}}) {
      SCOPED_TRACE(std::to_string(piece) + (profile.style == ansi::TerminalStyle::kAnsiBbs ? " bbs" : " xterm"));
      ansi::KeyDecoder decoder(profile);
      // Only keys come back from this call; the replies wait in the decoder. Timeout is never
      // called, so an Escape at the end of a piece simply waits for the next one.
      const std::vector<Key> keys = ansi_test::FeedInPieces(decoder, stream, piece);
      ASSERT_EQ(keys.size(), 3u);
      EXPECT_EQ(keys[0].character, 'a');
      EXPECT_EQ(keys[1].character, 'b');
      EXPECT_EQ(keys[2].character, 13);
      // TakeReply hands out one reply a call, oldest first, so a malformed answer that was let
      // through would put every later comparison out of step.
      for (const Want& want : wants) {
        ansi::TerminalReply reply;
        ASSERT_TRUE(decoder.TakeReply(&reply));
        EXPECT_EQ(reply.kind, want.kind);
        EXPECT_EQ(reply.index, want.index);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(reply.rgb[c], want.rgb[c]) << "entry " << want.index;
      }
      // No reply may remain, which also catches an extra one at the very end.
      ansi::TerminalReply reply;
      EXPECT_FALSE(decoder.TakeReply(&reply));
    }
  }
}
