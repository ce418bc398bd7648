#pragma once

// Writes the answers to answer 3 followed by "-app.nfo" in the current directory.
// A failure ends the program through the I/O check.
void WriteApplicationFile();
