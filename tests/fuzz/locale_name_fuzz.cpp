// The codeset of a locale name from the environment (LC_ALL, LC_CTYPE, LANG), as
// the terminal reads it when the locale named is not installed.
//
// Input: the name (cut at its first NUL, as an environment variable would be).
// What must hold: a name read as UTF-8 has a codeset, after its first '.', that
// begins "utf" in any case; a modifier ("@euro") added to a name without one, or
// the whole name in upper or lower case, reads the same.
#include <ctype.h>
#include <strings.h>

#include <cstdint>
#include <string>

#include "fuzz/run_folder.h"
#include "platform/terminal/locale.h"

using fuzz_support::Finding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  std::string name(reinterpret_cast<const char*>(data), size);
  name = name.c_str();
  const bool utf8 = terminal::NamesUtf8(name.c_str());
  const size_t dot = name.find('.');
  if (utf8 && (dot == std::string::npos || strncasecmp(name.c_str() + dot + 1, "utf", 3) != 0))
    Finding("'" + name + "' read as UTF-8 without a UTF-8 codeset");
  if (name.find('@') == std::string::npos && terminal::NamesUtf8((name + "@euro").c_str()) != utf8)
    Finding("'" + name + "' reads otherwise with a modifier");
  std::string upper = name, lower = name;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (terminal::NamesUtf8(upper.c_str()) != utf8 || terminal::NamesUtf8(lower.c_str()) != utf8)
    Finding("'" + name + "' reads otherwise in another case");
  return 0;
}
