// Bytes that morvisk's frames take for a complete run, beside a naive renderer
// that repaints every cell in every frame. The run is the application file's
// example on the emulated PC with a virtual clock; frames come where the
// live host sends them, by the same frame policy.
//
//   frame_bytes [truecolour|256|16|16-palette|linux|bbs|bbs-palette] [STREAM]
// 16-palette and linux: 16 colours on a terminal whose palette is set, by OSC 4
// (xterm, VTE) or as the Linux console takes it. bbs and bbs-palette: the ANSI-BBS
// profile on an 80x25 caller, recolouring cells in the fades or setting the
// palette (the naive renderer then uses 16 colours). STREAM, when given, gets
// every byte sent, to compare one build's output with another's.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ansi/colours.h"
#include "platform/ansi/frame_policy.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/codepage/cp437.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/replay/key_script.h"

namespace {

using ansi::ColourMode;

// The machine the example runs on.
emulated::Machine PC;

// The tests' example run.
const char kExampleKeys[] = MORVISK_EXAMPLE_KEYS;

// Every cell, every frame: a move to each row, and each cell's colours and glyph.
void NaiveFrame(ColourMode mode, std::string& out) {
  out += "\x1b[?2026h";
  for (int row = 0; row < emulated::kRows; ++row) {
    char move[24];
    snprintf(move, sizeof move, "\x1b[%d;1H", row + 1);
    out += move;
    for (int column = 0; column < emulated::kColumns; ++column) {
      const emulated::Cell& cell = PC.cells[row][column];
      uint8_t fg[3], bg[3];
      emulated::DisplayedColour(PC, cell.attribute & 15, fg);
      emulated::DisplayedColour(PC, cell.attribute >> 4 & 7, bg);
      std::string parameters = cell.attribute & 0x80 ? "0;5;" : "0;";
      ansi::AppendColourParameters(parameters, mode, ansi::ColourCode(mode, fg, false), false);
      parameters += ';';
      ansi::AppendColourParameters(parameters, mode, ansi::ColourCode(mode, bg, true), true);
      out += "\x1b[" + parameters + "m" + ansi::GlyphBytes(cell.character, true);
    }
  }
  out += "\x1b[?2026l";
}

class BenchHost : public emulated::Host {
 public:
  BenchHost(const replay::KeyScript& script, const ansi::TerminalProfile& profile)
      : script_(script), mode_(profile.colours), renderer_(profile) {
    renderer_.Resize(80, 25);
    policy_.Start(PC);
  }

  void WaitForKey() override {
    Frame(true);
    if (next_ == script_.steps.size()) throw emulated::RunStopped{};
    for (const replay::ScriptKey& key : script_.steps[next_]) emulated::PushKey(key.key);
    ++next_;
  }
  void Pause(uint16_t milliseconds) override {
    if (policy_.FrameBeforePause(PC, milliseconds, std::chrono::milliseconds(now_))) Frame(false, policy_.PaletteChanged(PC));
    now_ += milliseconds;
  }
  void WriteStandardOutput(const char*, size_t) override {}

  void Frame(bool waiting, bool fadeStep = false) {
    std::string ours, naive;
    renderer_.Render(PC, waiting, false, ours);
    if (ours.empty()) return;
    stream_ += ours;
    NaiveFrame(mode_, naive);
    oursTotal_ += ours.size();
    naiveTotal_ += naive.size();
    ++frames_;
    if (fadeStep) {
      fadeOurs_.push_back(ours.size());
      fadeNaive_.push_back(naive.size());
    }
    policy_.Sent(PC, std::chrono::milliseconds(now_));
  }

  const std::string& Stream() const { return stream_; }

  void Report(const char* modeName) const {
    printf("%-10s frames %4d  run: ours %8zu B  naive %8zu B  ratio %.3f\n", modeName, frames_, oursTotal_,
           naiveTotal_, static_cast<double>(oursTotal_) / naiveTotal_);
    if (fadeOurs_.empty()) return;
    const size_t oursMax = *std::max_element(fadeOurs_.begin(), fadeOurs_.end());
    size_t oursSum = 0, naiveSum = 0;
    for (size_t i = 0; i < fadeOurs_.size(); ++i) oursSum += fadeOurs_[i], naiveSum += fadeNaive_[i];
    printf("%-10s fade frames %3zu  one fade frame: ours mean %6zu B  max %6zu B  naive %6zu B  ratio %.3f\n", modeName,
           fadeOurs_.size(), oursSum / fadeOurs_.size(), oursMax, naiveSum / fadeNaive_.size(),
           static_cast<double>(oursSum) / naiveSum);
  }

 private:
  const replay::KeyScript& script_;
  size_t next_ = 0;
  ColourMode mode_;
  ansi::FrameRenderer renderer_;
  ansi::FramePolicy policy_;
  long now_ = 0;
  size_t oursTotal_ = 0, naiveTotal_ = 0;
  int frames_ = 0;
  std::vector<size_t> fadeOurs_, fadeNaive_;
  std::string stream_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "truecolour";
  const ColourMode mode = which == "256"                                      ? ColourMode::kIndexed256
                          : which == "16" || which == "16-palette" || which == "linux" ? ColourMode::kStandard16
                                                                                       : ColourMode::kTrueColour;
  const ansi::PaletteControl palette = which == "16-palette" ? ansi::PaletteControl::kOsc4
                                       : which == "linux"    ? ansi::PaletteControl::kLinuxConsole
                                                             : ansi::PaletteControl::kNone;
  const ansi::TerminalProfile profile = which == "bbs"           ? ansi::AnsiBbsProfile(false)
                                        : which == "bbs-palette" ? ansi::AnsiBbsProfile(true)
                                                                 : ansi::XtermProfile(mode, true, palette);
  replay::KeyScript script;
  std::string error;
  std::ifstream keys(kExampleKeys);
  const std::string text((std::istreambuf_iterator<char>(keys)), std::istreambuf_iterator<char>());
  if (!keys || !replay::ParseKeyScript(text, &script, &error)) {
    fprintf(stderr, "%s: %s\n", kExampleKeys, keys ? error.c_str() : "cannot be read");
    return 1;
  }
  char folder[] = "/tmp/morvisk-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  files::RunFolder runFolder;
  runFolder.Open(folder);
  emulated::ResetMachine(PC);
  BenchHost host(script, profile);
  host.Frame(false);
  const int status = emulated::RunProgramOnEmulatedPC(PC, host, runFolder);
  host.Frame(false);
  std::string name = std::string(folder) + "/ab-app.nfo";
  unlink(name.c_str());
  rmdir(folder);
  host.Report(which.c_str());
  if (argc > 2) {
    FILE* stream = fopen(argv[2], "wb");
    if (stream == nullptr || fwrite(host.Stream().data(), 1, host.Stream().size(), stream) != host.Stream().size())
      return 1;
    fclose(stream);
  }
  return status;
}
