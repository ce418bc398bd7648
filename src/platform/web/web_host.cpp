// Frames, keys and pauses for a run in a web page.
#include "platform/web/web_host.h"

#include <emscripten.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/codepage/cp437.h"
#include "platform/frames/fade_end.h"

namespace web {

namespace {

// How far behind its pauses the run may fall and still catch up by skipping
// sleeps: two frames. Further behind (a slow moment, a background tab that gets
// a timer a second) the effects go on from there at their whole length, as
// after a stop and continue in a terminal: the rest of a fade or a wipe is still
// seen, not skipped. A hidden tab's run so waits with the tab.
constexpr double kMostBehindMs = 33;
// More typed-ahead or pasted keys than a whole application: the rest are dropped.
constexpr size_t kTypedLimit = 4096;

}  // namespace

// The page's side of a frame, a key wait and a file. Module.morvisk* are set by
// the page's script before the program starts.
// x, y, across and down: the part of the picture that changed since the last frame.
EM_JS(void, PresentFrame, (const uint8_t* rgba, int width, int height, int x, int y, int across, int down), {
  Module.morviskFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, x, y, across, down);
});
EM_JS(void, ReportWaiting, (int waiting), { Module.morviskWaiting(waiting); });
EM_JS(void, OfferFile, (const char* name, const uint8_t* bytes, int length, const char* text, const char* screen,
                       const char* said), {
  Module.morviskFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length), UTF8ToString(text),
                     UTF8ToString(screen), UTF8ToString(said));
});
EM_JS(void, ShowScreenText, (const char* screen, const char* said), {
  Module.morviskScreenText(UTF8ToString(screen), UTF8ToString(said));
});
// Sleeps until a key arrives (the page calls Module.morviskWake) or the time is up.
EM_ASYNC_JS(void, SleepUntilWoken, (int milliseconds), {
  await new Promise(resolve => {
    const done = () => { clearTimeout(timer); Module.morviskWake = null; resolve(); };
    const timer = setTimeout(done, milliseconds);
    Module.morviskWake = done;
  });
});

WebHost::WebHost(emulated::Machine& pc, vga::DotClock dots, const char* folder)
    : pc_(pc),
      dots_(dots),
      folder_(folder),
      rgba_(static_cast<size_t>(vga::PictureWidth(dots)) * vga::kPictureHeight * 4),
      typed_(kTypedLimit) {}

double WebHost::Now() const { return emscripten_get_now(); }

void WebHost::Start() {
  start_ = Now();
  deadline_ = start_;
  memcpy(startPalette_, pc_.dac.entries, sizeof startPalette_);
  Present(false);
}

void WebHost::Present(bool waiting) {
  const vga::Phase phase = vga::PhaseAt(static_cast<uint64_t>(Now() - start_));
  const emulated::Machine& pc = pc_;
  Shown now;
  memcpy(now.cells, pc.cells, sizeof now.cells);
  memcpy(now.dac, pc.dac.entries, sizeof now.dac);
  memcpy(now.attributeMap, pc.attributeMap, sizeof now.attributeMap);
  now.cursorColumn = pc.cursorColumn;
  now.cursorRow = pc.cursorRow;
  now.blinkOn = phase.blinkOn;
  now.cursorOn = phase.cursorOn;
  now.showCursor = waiting;
  if (drawn_ && memcmp(&now, &shown_, sizeof now) == 0) return;
  const Cells changed = drawn_ ? ChangedCells(shown_, now) : Cells{0, 0, emulated::kColumns, emulated::kRows};
  vga::DrawPicture(pc, dots_, phase, waiting, rgba_.data());
  shown_ = now;
  drawn_ = true;
  if (changed.right == changed.left) return;  // a blink's turn with nothing blinking
  const int width = vga::PictureWidth(dots_), cellWidth = width / emulated::kColumns;
  PresentFrame(rgba_.data(), width, vga::kPictureHeight, changed.left * cellWidth, changed.top * vga::kGlyphHeight,
               (changed.right - changed.left) * cellWidth, (changed.bottom - changed.top) * vga::kGlyphHeight);
}

// The cells whose pixels may differ between two frames: those changed, the
// cursor's old and new cell when it moved or turned, the blinking ones when the
// blink turned; all of them when a colour changed.
WebHost::Cells WebHost::ChangedCells(const Shown& was, const Shown& now) {
  Cells all{0, 0, emulated::kColumns, emulated::kRows};
  if (memcmp(was.dac, now.dac, sizeof now.dac) != 0 || memcmp(was.attributeMap, now.attributeMap, sizeof now.attributeMap) != 0)
    return all;
  Cells changed{emulated::kColumns, emulated::kRows, 0, 0};
  const auto add = [&changed](int column, int row) {
    if (column < 0 || column >= emulated::kColumns || row < 0 || row >= emulated::kRows) return;
    if (column < changed.left) changed.left = column;
    if (row < changed.top) changed.top = row;
    if (column + 1 > changed.right) changed.right = column + 1;
    if (row + 1 > changed.bottom) changed.bottom = row + 1;
  };
  const bool blinkTurned = was.blinkOn != now.blinkOn;
  for (int row = 0; row < emulated::kRows; ++row)
    for (int column = 0; column < emulated::kColumns; ++column) {
      const emulated::Cell& before = was.cells[row][column];
      const emulated::Cell& after = now.cells[row][column];
      if (before.character != after.character || before.attribute != after.attribute ||
          (blinkTurned && (after.attribute & 0x80) != 0))
        add(column, row);
    }
  if (was.cursorColumn != now.cursorColumn || was.cursorRow != now.cursorRow || was.cursorOn != now.cursorOn ||
      was.showCursor != now.showCursor) {
    add(was.cursorColumn - 1, was.cursorRow - 1);
    add(now.cursorColumn - 1, now.cursorRow - 1);
  }
  return changed.right > changed.left ? changed : Cells{0, 0, 0, 0};
}

void WebHost::Type(const std::vector<emulated::Key>& keys, bool pasted) {
  for (const emulated::Key& key : keys) typed_.Type(key, pausing_ && !pasted ? keys::KeyRoute::kIntoKeyBuffer : keys::KeyRoute::kHold);
}

void WebHost::PollKeys() { typed_.FeedKeyBuffer(); }

void WebHost::StopIfAsked() const {
  if (stopping_) throw emulated::RunStopped{};
}

void WebHost::ReportScreen(const std::string& said) { ShowScreenText(ScreenText(pc_).c_str(), said.c_str()); }

void WebHost::WaitForKey() {
  StopIfAsked();
  if (typed_.FeedKeyBuffer() || emulated::BreakPending()) return;  // typed ahead: no wait at all
  ReportWaiting(1);
  Present(true);
  // Read once the frame is out, so that the echo's pixels do not wait for it.
  ReportScreen(reader_.AtKeyWait(pc_));
  keysToSay_ = true;
  for (;;) {
    Present(true);
    StopIfAsked();
    if (typed_.FeedKeyBuffer() || emulated::BreakPending()) break;
    // Nothing to do until a key comes or the cursor or blink phase turns.
    const uint64_t at = static_cast<uint64_t>(Now() - start_);
    const vga::Phase phase = vga::PhaseAt(at);
    uint64_t next = at + 1;
    while (next < at + 1000) {
      const vga::Phase then = vga::PhaseAt(next);
      if (then.blinkOn != phase.blinkOn || then.cursorOn != phase.cursorOn) break;
      ++next;
    }
    SleepUntilWoken(static_cast<int>(next - at));
  }
  ReportWaiting(0);
  // Pauses count from here: the time spent waiting is no pause's.
  deadline_ = Now();
}

void WebHost::Pause(uint16_t milliseconds) {
  deadline_ += milliseconds;
  double now = Now();
  if (now - deadline_ > kMostBehindMs) deadline_ = now;
  // The last answer's echo, which no key wait follows.
  if (keysToSay_) {
    keysToSay_ = false;
    const std::string said = reader_.AfterKeys(pc_);
    if (!said.empty()) ReportScreen(said);
  }
  OfferWrittenFile();
  // The last step of a fade is always drawn, even where no sleep follows.
  if (frames::FadeEnded(pc_.dac.entries, shown_.dac, startPalette_)) Present(false);
  // Sleep to the deadline, not for the time asked: a browser's timer takes 4 ms at
  // the least, so short pauses add up until one is worth a sleep.
  pausing_ = true;
  while (deadline_ - now >= 1) {
    Present(false);
    emscripten_sleep(static_cast<unsigned>(deadline_ - now));
    now = Now();
    if (stopping_) break;
  }
  pausing_ = false;
  StopIfAsked();
}

void WebHost::OfferWrittenFile() {
  const std::string name = emulated::WrittenFileName();
  if (name.empty() || offered_) return;
  const int fd = open((folder_ + "/" + name).c_str(), O_RDONLY);
  if (fd < 0) return;
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  offered_ = true;
  // The text shown beside the download: each line's glyphs, the CR LF a line break.
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    if (byte == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) continue;
    if (byte == 10) text += '\n';
    else cp437::AppendUtf8(text, byte == 0 ? U' ' : cp437::Glyph(byte));
  }
  // Written while the closing screen shows, which says where to send the file.
  OfferFile(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), text.c_str(),
            ScreenText(pc_).c_str(), SpokenText(pc_).c_str());
}

}  // namespace web
