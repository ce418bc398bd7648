// The answer to --help or --version on standard output, which may be a full
// disk: an answer that was not written must not end as one that was.
#pragma once
#include <string>

namespace files {

// sysexits.h's EX_IOERR, which not every platform's headers have.
constexpr int kOutputFailed = 74;

// Writes text to standard output and flushes it: 0; or, when it cannot be
// written, one line on standard error that names the program and the reason,
// and kOutputFailed.
int AnswerOnStandardOutput(const char* program, const std::string& text);

}  // namespace files
