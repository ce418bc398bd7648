// Text from outside (a drop file, a path, a system message) made fit for the
// sysop's log: UTF-8 with every control shown escaped, so nothing a caller or a
// board wrote can move the cursor, clear the screen or start a new line on the
// sysop's terminal, whatever its locale. C0 controls and DEL show as \xNN, and so
// do bytes that are no UTF-8; C1 controls and the characters that reorder or
// break a line (U+2028, the direction overrides, ...) as \uNNNN; a backslash as \\.
#pragma once
#include <string>

namespace door {

// Text in code page 437, as boards write their drop files.
std::string FromCp437(const std::string& bytes);
// Text in UTF-8 (file names, paths, a drop file that starts with a byte order mark).
std::string FromUtf8(const std::string& bytes);
// A line made of escaped parts, checked once more: anything that slipped through
// is escaped too, and the escapes already there stay as they are.
std::string SafeLine(const std::string& line);
// A name in double quotes, with a double quote inside escaped: where a name
// ends, and what follows it is the door's, stays plain.
std::string Quoted(const std::string& escaped);

}  // namespace door
