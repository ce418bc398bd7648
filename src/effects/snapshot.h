// The user's text screen: saved at start, wiped away, and put back at the end.
#pragma once

void SaveScreen();
void WipeScreen();
void RestoreScreen();
