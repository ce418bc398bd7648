// Key scripts: what each form types, and the faults that are named.
#include <gtest/gtest.h>

#include "platform/replay/key_script.h"

using replay::KeyScript;
using replay::ParseKeyScript;

namespace {

// A step as text: each key "c/s" (character/scan code) or "B" for a break,
// keys of one step joined by ',', steps by ' '.
std::string Describe(const KeyScript& script) {
  std::string out;
  for (const auto& step : script.steps) {
    if (!out.empty()) out += ' ';
    for (size_t i = 0; i < step.size(); ++i) {
      if (i) out += ',';
      out += step[i].isBreak ? "B" : std::to_string(step[i].key.character) + "/" + std::to_string(step[i].key.scanCode);
    }
  }
  return out;
}

TEST(KeyScript, EachFormTypesItsKeys) {
  const struct {
    const char* script;
    const char* keys;
  } cases[] = {
      {"ab", "97/0 98/0"},
      {"a\nb\r\nc", "97/0 98/0 99/0"},  // line breaks are ignored
      {"<Enter><Esc><BS><Tab><Space>", "13/28 27/1 8/14 9/15 32/57"},
      {"<Up><Down><Left><Right><Home><End><PgUp><PgDn><Ins><Del>", "0/72 0/80 0/75 0/77 0/71 0/79 0/73 0/81 0/82 0/83"},
      {"<F1><F10><F11><F12>", "0/59 0/68 0/133 0/134"},
      {"<#60><#123><#125><#0><#255>", "60/0 123/0 125/0 0/0 255/0"},
      {"<Break>", "B"},
      {"x{ab<Enter>}y", "120/0 97/0,98/0,13/28 121/0"},
      {"{}", ""},
      {"\xc3\xa9\xe2\x96\x91\xe2\x98\xba", "130/0 176/0 1/0"},  // é, light shade, smiley
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.script, &script, &error)) << error;
    EXPECT_EQ(Describe(script), c.keys);
  }
}

TEST(KeyScript, FaultsNameTheirLineAndColumn) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"ab\ncd<Nope>", "line 2, column 3: unknown key <Nope>"},
      {"<#256>", "line 1, column 1: unknown key <#256>"},
      {"<#x>", "line 1, column 1: unknown key <#x>"},
      {"a<Enter", "line 1, column 2: '<' without '>' on its line"},
      {"a<Ent\ner>", "line 1, column 2: '<' without '>' on its line"},
      {"{a{b}}", "line 1, column 3: '{' inside a group"},
      {"a}", "line 1, column 2: '}' without '{'"},
      {"\n  {abc", "line 2, column 3: '{' is never closed"},
      {"x\xe2\x82\xac", "line 1, column 2: U+20AC has no code page 437 code"},  // the euro sign
      {"\xff", "line 1, column 1: bytes that are not UTF-8"},
      // Columns count characters, not bytes: é and ░ are one column each.
      {"\xc3\xa9\xe2\x96\x91\xe2\x82\xac", "line 1, column 3: U+20AC has no code page 437 code"},
      {"\xc3\xa9\n\xe2\x96\x91<Nope>", "line 2, column 2: unknown key <Nope>"},
      {"\xc3", "line 1, column 1: bytes that are not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, &script, &error));
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
