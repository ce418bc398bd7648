// The emulated PC's host in a web page: frames drawn as a VGA draws them into a
// pixel buffer that the page copies to its canvas, keys from the page, and pauses
// kept by the browser's clock. Waits block in C++ through ASYNCIFY, so the page
// stays live while the program waits.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/emulated/machine.h"
#include "platform/keys/typed_keys.h"
#include "platform/vga/vga_picture.h"
#include "platform/web/screen_reader.h"

namespace web {

class WebHost : public emulated::Host {
 public:
  // Shows pc, the machine the program runs on; the run's files land in the
  // folder at path folder.
  WebHost(emulated::Machine& pc, vga::DotClock dots, const char* folder);

  // Starts the clock; the first frame is the screen as it is.
  void Start();
  // A frame is drawn whenever the page gets to paint: before every sleep, at each
  // change of the blink and cursor phase while a key is awaited, and at the end
  // of every fade.
  void WaitForKey() override;
  void Pause(uint16_t milliseconds) override;
  void PollKeys() override;
  void WriteStandardOutput(const char* bytes, size_t length) override { standardOutput_.append(bytes, length); }
  const std::string& StandardOutput() const { return standardOutput_; }

  // From the page, between the program's steps (the program is asleep). Keys
  // typed during a pause go into the PC's key buffer as they come, and as on a
  // PC those past its 15 are lost; keys typed while a key is awaited, and text
  // that came without keydowns (a paste), are all kept and fed to it as it takes them.
  void Type(const std::vector<emulated::Key>& keys, bool pasted);
  // Draws the screen if it differs from the frame last drawn.
  void Present(bool waiting);
  // Hands the page the application file once the run has written it, with the
  // screen that says where to send it.
  void OfferWrittenFile();
  // Ends the run at its next key wait or pause (the page stops it, or its
  // element has gone).
  void Stop() { stopping_ = true; }
  // Gives the page the screen's text, with what a screen reader should say of it.
  void ReportScreen(const std::string& said);

 private:
  double Now() const;
  void StopIfAsked() const;

  emulated::Machine& pc_;
  vga::DotClock dots_;
  std::string folder_;
  std::vector<uint8_t> rgba_;
  double start_ = 0;
  double deadline_ = 0;  // when the pauses so far are over, in the page's milliseconds
  bool pausing_ = false;
  bool keysToSay_ = false;  // a key wait was read, and no pause has come since
  keys::TypedKeys typed_;
  uint8_t startPalette_[64][3];  // where every fade-in ends
  bool offered_ = false;
  bool stopping_ = false;
  ScreenReader reader_;
  std::string standardOutput_;

  // What the last frame showed, to skip one that would be the same.
  struct Shown {
    emulated::Cell cells[emulated::kRows][emulated::kColumns];
    uint8_t dac[256][3];
    uint8_t attributeMap[16];
    uint8_t cursorColumn, cursorRow;
    bool blinkOn, cursorOn, showCursor;
  };
  Shown shown_{};
  bool drawn_ = false;
  // A rectangle of cells, from 0: columns left to right (not included), rows top to bottom.
  struct Cells {
    int left, top, right, bottom;
  };
  static Cells ChangedCells(const Shown& was, const Shown& now);
};

}  // namespace web
