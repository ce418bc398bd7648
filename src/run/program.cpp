// The program's spine: every phase in its fixed order, each returning when done.
#include "run/program.h"

#include "appfile/application_file.h"
#include "effects/palette.h"
#include "effects/snapshot.h"
#include "platform/platform.h"
#include "run/questions.h"
#include "screens/screens.h"

constexpr uint8_t kFadePause = 1;  // milliseconds per brightness level

void RunProgram() {
  SavePalette();
  SaveScreen();
  WipeScreen();
  FadeOut(kFadePause);
  ShowScreen(kFormScreen);
  FadeIn(kFadePause);
  AskQuestions();
  FadeOut(kFadePause);
  ShowScreen(kClosingScreen);
  FadeIn(kFadePause);
  WriteApplicationFile();
  WipeScreen();
  RestoreScreen();
  ExitProgram(0);
}
