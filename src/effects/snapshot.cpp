#include "effects/snapshot.h"

// The snapshot, wipe and restore are still to come.
void SaveScreen() {}
void WipeScreen() {}
void RestoreScreen() {}
