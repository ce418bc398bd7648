// What a completed run must leave behind, stated apart from the program's own
// tables: the file name on the host and the lines that the answers and gates imply.
#pragma once
#include <string>

#include "answers/answers.h"

namespace fuzz_support {

// The host name of the file for an abbreviation: each byte as its code page 437
// glyph in UTF-8, 0 and '/' as '_', then "-app.nfo".
std::string ExpectedFileName(const AnswerText& abbreviation);
// The whole file, CR LF after every line, the empty last one included.
std::string ExpectedApplicationFile(const AnswerText* answers);

}  // namespace fuzz_support
