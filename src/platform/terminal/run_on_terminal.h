// morvisk on the user's own terminal.
#pragma once

namespace terminal {

// Runs the program live on this process's terminal, from the checks before the
// form to the terminal given back; the process's exit status.
int RunOnTerminal();

}  // namespace terminal
