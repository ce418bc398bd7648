// The door's command line.
#pragma once
#include <string>

namespace door {

struct Options {
  const char* dropFile = nullptr;
  const char* dir = ".";
  const char* logFile = nullptr;  // --log: the sysop's lines appended here too
  int port = 0;                   // --connect
  bool negotiate = false;         // --negotiate: no board between the client and the door
  int columns = 0, rows = 0;      // the host's size hints; 0: unknown
  long idleNotice = 300, idleEnd = 60;
  long replyWaitMs = 2000;
  long closingWait = 60;  // --closing-wait: seconds the closing screen is kept at most
  long fileMode = 0600;   // --file-mode: the application's mode, less the umask
  long mostCalls = 0;     // --most-calls: calls at once in the folder; 0: no limit
};

extern const char kUsage[];

// False with the first fault in *fault; the options after it are still read, so
// that a --log given anywhere takes the message.
bool ReadOptions(int argc, char** argv, Options* options, std::string* fault);

}  // namespace door
