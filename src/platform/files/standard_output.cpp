#include "platform/files/standard_output.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace files {

int AnswerOnStandardOutput(const char* program, const std::string& text) {
  errno = 0;
  const bool written = fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The full disk shows at the flush, when the text fitted in the buffer.
  if (fflush(stdout) == 0 && written && !ferror(stdout)) return 0;
  fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
          errno != 0 ? strerror(errno) : "write error");
  return kOutputFailed;
}

}  // namespace files
