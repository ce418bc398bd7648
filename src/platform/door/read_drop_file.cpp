// Reading the drop file without blocking on what is not one.
#include "platform/door/read_drop_file.h"

#include <ctype.h>
#include <errno.h>
#include <string.h>

#include "platform/door/read_whole_file.h"

namespace door {

namespace {

std::string InCase(const std::string& path, bool upper) {
  const size_t name = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  std::string other = path;
  for (size_t at = name; at < other.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(other[at]);
    other[at] = static_cast<char>(upper ? toupper(c) : tolower(c));
  }
  return other;
}

}  // namespace

bool ReadDropFile(const std::string& path, std::string* text, std::string* error) {
  int failure = ReadWholeFile(path, text);
  // Another case of the name only where this name is missing: a file that is
  // there but wrong is the fault to report.
  for (const bool upper : {true, false}) {
    if (failure != ENOENT) break;
    const std::string other = InCase(path, upper);
    if (other != path && ReadWholeFile(other, text) == 0) return true;
  }
  if (failure == 0) return true;
  *error = failure == kNotRegular ? "it is not a regular file" : strerror(failure);
  return false;
}

}  // namespace door
