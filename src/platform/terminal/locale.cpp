// The terminal's character set from the locale; see locale.h.
#include "platform/terminal/locale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace terminal {

bool NamesUtf8(const char* locale) {
  const char* codeset = strchr(locale, '.');
  if (codeset == nullptr) return false;
  ++codeset;
  const char* modifier = strchr(codeset, '@');
  const size_t length = modifier != nullptr ? static_cast<size_t>(modifier - codeset) : strlen(codeset);
  return (length == 5 && strncasecmp(codeset, "utf-8", 5) == 0) || (length == 4 && strncasecmp(codeset, "utf8", 4) == 0);
}

bool Utf8Locale() {
  if (setlocale(LC_CTYPE, "") != nullptr) return strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // The order in which the C library looks; an empty variable counts as unset.
  static const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* variable : kVariables) {
    const char* value = getenv(variable);
    if (value != nullptr && *value != 0) return NamesUtf8(value);
  }
  return false;
}

}  // namespace terminal
