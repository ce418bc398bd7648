// Shows a caller's stream, as a door sent it, on the model of a BBS terminal and
// prints what the caller saw, for the process tests:
//   scrolls N            before the farewell (the stream's last ESC [ 0 m ESC [ ? 25 h)
//   scrolls-in-all N     the whole stream
//   fault TEXT           each thing the model noticed (none for a good stream)
//   palette default|set  after the whole stream
//   cursor shown|hidden, wrap on|off   after the whole stream
//   screen               then the screen before the farewell, a line a row:
//                        each cell as "CC RRGGBB RRGGBB B" (byte, foreground and
//                        background as seen, blink), cells separated by spaces
//
// usage: morvisk-bbs-model cterm|ftelnet ROWS palette|plain < STREAM
#include <stdio.h>
#include <string.h>

#include <iostream>
#include <iterator>
#include <string>

#include "support/ansi_bbs_terminal.h"

using test_support::AnsiBbsTerminal;

int main(int argc, char** argv) {
  if (argc != 4) {
    fputs("usage: morvisk-bbs-model cterm|ftelnet ROWS palette|plain < STREAM\n", stderr);
    return 2;
  }
  const AnsiBbsTerminal::Style style =
      strcmp(argv[1], "ftelnet") == 0 ? AnsiBbsTerminal::Style::kFtelnet : AnsiBbsTerminal::Style::kCterm;
  const int rows = atoi(argv[2]);
  const bool palette = strcmp(argv[3], "palette") == 0;
  const std::string stream((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const size_t farewell = stream.rfind("\x1b[0m\x1b[?25h");

  AnsiBbsTerminal model(style, 80, rows, palette);
  model.Write(stream.substr(0, farewell));
  printf("scrolls %d\n", model.Scrolls());
  std::string screen;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const AnsiBbsTerminal::Cell& cell = model.At(column, row);
      uint8_t fg[3], bg[3];
      model.Colour(cell.foreground, fg);
      model.Colour(cell.background, bg);
      char text[32];
      snprintf(text, sizeof text, "%s%02x %02x%02x%02x %02x%02x%02x %d", column > 1 ? " " : "", cell.character, fg[0],
               fg[1], fg[2], bg[0], bg[1], bg[2], cell.blink ? 1 : 0);
      screen += text;
    }
    screen += "\n";
  }
  if (farewell != std::string::npos) model.Write(stream.substr(farewell));
  printf("scrolls-in-all %d\n", model.Scrolls());
  for (const std::string& fault : model.Faults()) printf("fault %s\n", fault.c_str());
  printf("palette %s\n", model.PaletteIsDefault() ? "default" : "set");
  printf("cursor %s\n", model.CursorVisible() ? "shown" : "hidden");
  printf("wrap %s\n", model.Wrapping() ? "on" : "off");
  printf("screen\n%s", screen.c_str());
  return 0;
}
