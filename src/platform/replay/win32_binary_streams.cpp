// Windows opens the standard streams in text mode, which would make the program's
// LF a CR LF and end a script read from standard input at a Ctrl-Z: in binary mode
// morvisk-replay's bytes are the same as on POSIX, where no twin of this is needed.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

static const bool kBinaryStreams = [] {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();
