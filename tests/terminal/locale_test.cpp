// UTF-8 or code page 437 from the locale variables, set and installed or not. C.UTF-8
// is installed on every Debian system; zz_ZZ names no locale anywhere.
#include "platform/terminal/locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

struct LocaleCase {
  const char* lcAll;  // nullptr: unset
  const char* lcCtype;
  const char* lang;
  bool utf8;
};

void Set(const char* variable, const char* value) {
  if (value == nullptr)
    unsetenv(variable);
  else
    setenv(variable, value, 1);
}

TEST(Locale, Utf8FromTheVariablesInTheirOrder) {
  const LocaleCase cases[] = {
      // Installed: the locale itself says.
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "C.UTF-8", false},
      {nullptr, "C.UTF-8", "C", true},
      {"", "", "C.UTF-8", true},  // empty is unset
      // Not installed: the first variable set names the codeset.
      {nullptr, nullptr, "zz_ZZ.UTF-8", true},
      {nullptr, nullptr, "zz_ZZ.utf8", true},
      {nullptr, nullptr, "zz_ZZ.UTF-8@euro", true},
      {nullptr, nullptr, "zz_ZZ.ISO-8859-1", false},
      {nullptr, nullptr, "zz_ZZ", false},
      {nullptr, nullptr, "zz_ZZ.UTF-16", false},
      {"zz_ZZ.UTF-8", "C", "C", true},         // LC_ALL wins, even over installed ones
      {"", "zz_ZZ.UTF-8", "C", true},
      {nullptr, "zz_ZZ.ISO-8859-15", "zz_ZZ.UTF-8", false},
      // An installed LC_ALL or LC_CTYPE loads, whatever LANG names.
      {"C", nullptr, "zz_ZZ.UTF-8", false},
      {nullptr, "C", "zz_ZZ.UTF-8", false},
  };
  for (const LocaleCase& c : cases) {
    Set("LC_ALL", c.lcAll);
    Set("LC_CTYPE", c.lcCtype);
    Set("LANG", c.lang);
    EXPECT_EQ(terminal::Utf8Locale(), c.utf8) << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
                                              << " LC_CTYPE=" << (c.lcCtype ? c.lcCtype : "(unset)")
                                              << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

TEST(Locale, CodesetSpellings) {
  const struct {
    const char* name;
    bool utf8;
  } cases[] = {{"en_US.UTF-8", true}, {"en_US.utf8", true}, {"de_DE.Utf-8@euro", true}, {"C.UTF8", true},
               {"UTF-8", false},      {"en_US.UTF-8x", false}, {"en_US.", false},        {"en_US.utf", false},
               {"en_US@UTF-8", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(terminal::NamesUtf8(c.name), c.utf8) << c.name;
}

}  // namespace
