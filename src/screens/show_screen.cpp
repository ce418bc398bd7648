#include "screens/screens.h"

// Drawn by the stored screens, which are still to come.
void ShowScreen(uint16_t) {}
