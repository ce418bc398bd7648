// How the caller is reached: the DOOR32.SYS socket, a port on 127.0.0.1 the
// door connects to, or standard input and output. A handle the drop file names
// must be a connected stream socket; anything else is a bad drop file, never
// taken for a caller who hung up.
#pragma once
#include <string>

#include "platform/door/drop_file.h"
#include "platform/door/options.h"

namespace door {

struct CallerConnection {
  int input = -1, output = -1;
  bool telnet = false;  // a socket: telnet's data stream
  std::string where;    // for the sysop's log: the descriptor, and the peer
};

// False with the fault (one line) and the door's status: 64 for a handle that is
// no connected stream socket, 69 for a port that takes no connection or a
// standard input that is a socket no caller is on.
bool ReachCaller(const Options& options, const DropFile& drop, CallerConnection* caller, std::string* fault,
                 int* status);

}  // namespace door
