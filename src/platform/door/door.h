// morvisk --door: the program on the emulated PC for a BBS caller.
#pragma once

namespace door {

// Takes the whole command line of morvisk; returns the process's exit status.
int RunDoor(int argc, char** argv);
// The command line asks for the door (it has --door or --connect).
bool WantsDoor(int argc, char** argv);

}  // namespace door
