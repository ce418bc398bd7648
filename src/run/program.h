#pragma once

// The program: from the snapshot of the user's screen to the exit. Never returns.
[[noreturn]] void RunProgram();
