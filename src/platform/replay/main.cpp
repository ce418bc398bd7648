// morvisk-replay: the program on the emulated PC, typed into from a key script,
// with a virtual clock in which pauses take no real time.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/files/standard_output.h"
#include "platform/replay/cast.h"
#include "platform/replay/dump.h"
#include "platform/replay/key_script.h"
#include "platform/replay/picture_png.h"

namespace {

constexpr int kBadUsage = 125;
constexpr int kScriptEnded = 124;

const char kUsage[] =
    "usage: morvisk-replay [--dir DIR] [--dump FILE] [--screen FILE] [--cast FILE]\n"
    "                      [--png FILE [--png-scale N] [--png-dots 8|9] [--png-time MS]] SCRIPT\n"
    "Runs morvisk on an emulated PC, typing the keys of SCRIPT ('-' for standard input).\n"
    "The manual: man morvisk-replay\n";

// What --png asks for: the picture at a time, or when the run stops.
struct PictureRequest {
  std::string path;
  vga::DotClock dots = vga::DotClock::kNineDots;
  int scale = 1;
  bool atTime = false;
  uint64_t milliseconds = 0;
};

class ReplayHost : public emulated::Host {
 public:
  ReplayHost(const emulated::Machine& pc, const replay::KeyScript& script, const PictureRequest& picture,
             replay::CastRecorder* cast)
      : pc_(pc), script_(script), picture_(picture), cast_(cast) {}

  void WaitForKey() override {
    if (cast_ != nullptr) cast_->KeyWait(pc_, milliseconds_);
    if (next_ == script_.steps.size()) throw emulated::RunStopped{};
    for (const replay::ScriptKey& key : script_.steps[next_]) {
      if (key.isBreak)
        emulated::RaiseBreak();
      else
        emulated::PushKey(key.key);  // more than the BIOS holds are lost, as on the PC
    }
    ++next_;
  }
  void Pause(uint16_t milliseconds) override {
    // The screen of a pause is the one shown throughout it.
    if (!picture_.path.empty() && picture_.atTime && png_.empty() && picture_.milliseconds < milliseconds_ + milliseconds)
      png_ = replay::PicturePng(pc_, picture_.dots, picture_.milliseconds, false, picture_.scale);
    if (cast_ != nullptr) cast_->Pause(pc_, milliseconds, milliseconds_);
    milliseconds_ += milliseconds;
  }
  void Bell() override {
    if (cast_ != nullptr) cast_->Bell();
  }
  void WriteStandardOutput(const char* bytes, size_t length) override {
    std::fwrite(bytes, 1, length, stdout);
    std::fflush(stdout);
  }
  uint64_t Milliseconds() const { return milliseconds_; }
  // The picture, once the run has stopped with status.
  std::string Png(int status) {
    if (png_.empty())
      png_ = replay::PicturePng(pc_, picture_.dots, picture_.atTime ? picture_.milliseconds : milliseconds_,
                                status == emulated::kStoppedWaiting, picture_.scale);  // the cursor of a key wait
    return png_;
  }

 private:
  const emulated::Machine& pc_;
  const replay::KeyScript& script_;
  const PictureRequest& picture_;
  replay::CastRecorder* cast_;
  std::string png_;
  size_t next_ = 0;
  uint64_t milliseconds_ = 0;
};

int Fault(const std::string& message) {
  std::fprintf(stderr, "morvisk-replay: %s\n", message.c_str());
  return kBadUsage;
}

// A whole decimal number from low to high, nothing else.
bool ParseNumber(const std::string& text, uint64_t low, uint64_t high, uint64_t* number) {
  if (text.empty() || text.size() > 19) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value < low || value > high) return false;
  *number = value;
  return true;
}

// The whole of a file, or of standard input for "-"; false with the reason for a
// folder or anything else that cannot be read. A failed read can throw even where
// no exceptions were asked for (a folder's does, in libstdc++), so it is caught.
bool ReadWhole(const std::string& path, std::string* text, std::string* reason) {
  *reason = "cannot be read";
  try {
    if (path == "-") {
      std::ostringstream all;
      all << std::cin.rdbuf();
      *text = all.str();
      return !std::cin.bad();
    }
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
      *reason = std::make_error_code(std::errc::is_a_directory).message();
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *reason = std::filesystem::exists(path, code) ? "cannot be opened" : "no such file";
      return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
  } catch (const std::ios_base::failure&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".", dumpPath, screenPath, castPath, scriptPath, number;
  bool haveScript = false;
  PictureRequest picture;
  uint64_t parsed = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    if (arg == "--help") {
      return files::AnswerOnStandardOutput("morvisk-replay", kUsage);
    } else if (arg == "--version") {
      return files::AnswerOnStandardOutput("morvisk-replay", "morvisk-replay " MORVISK_VERSION "\n");
    } else if (arg == "--dir") {
      if (!value(&dir)) return Fault("--dir needs a folder");
    } else if (arg == "--dump") {
      if (!value(&dumpPath)) return Fault("--dump needs a file");
    } else if (arg == "--screen") {
      if (!value(&screenPath)) return Fault("--screen needs a file");
    } else if (arg == "--cast") {
      if (!value(&castPath)) return Fault("--cast needs a file");
    } else if (arg == "--png") {
      if (!value(&picture.path)) return Fault("--png needs a file");
    } else if (arg == "--png-scale") {
      if (!value(&number) || !ParseNumber(number, 1, 8, &parsed)) return Fault("--png-scale needs a number from 1 to 8");
      picture.scale = static_cast<int>(parsed);
    } else if (arg == "--png-dots") {
      if (!value(&number) || !ParseNumber(number, 8, 9, &parsed)) return Fault("--png-dots needs 8 or 9");
      picture.dots = parsed == 9 ? vga::DotClock::kNineDots : vga::DotClock::kEightDots;
    } else if (arg == "--png-time") {
      if (!value(&number) || !ParseNumber(number, 0, UINT64_MAX, &picture.milliseconds))
        return Fault("--png-time needs a number of milliseconds");
      picture.atTime = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return Fault("unknown option " + arg + "\n" + kUsage);
    } else if (haveScript) {
      return Fault("more than one script\n" + std::string(kUsage));
    } else {
      scriptPath = arg;
      haveScript = true;
    }
  }
  if (!haveScript) return Fault(std::string("no script\n") + kUsage);

  std::string scriptText, error;
  if (!ReadWhole(scriptPath, &scriptText, &error)) return Fault("cannot read script " + scriptPath + ": " + error);
  replay::KeyScript script;
  if (!replay::ParseKeyScript(scriptText, &script, &error)) return Fault(scriptPath + ": " + error);

  emulated::Machine pc;
  emulated::ResetMachine(pc);
  if (!screenPath.empty()) {
    std::string screenText;
    if (!ReadWhole(screenPath, &screenText, &error)) return Fault("cannot read screen " + screenPath + ": " + error);
    if (!replay::LoadScreen(screenText, pc, &error)) return Fault(screenPath + ": " + error);
  }
  files::RunFolder folder;
  if (const files::Error failure = folder.Open(dir))
    return Fault("cannot open folder " + dir + ": " + files::ErrorText(failure));

  replay::CastRecorder cast;
  ReplayHost host(pc, script, picture, castPath.empty() ? nullptr : &cast);
  cast.Start(pc);
  const int status = emulated::RunProgramOnEmulatedPC(pc, host, folder);
  cast.End(pc, host.Milliseconds());

  if (!picture.path.empty()) {
    const std::string png = host.Png(status);
    std::ofstream out(picture.path, std::ios::binary | std::ios::trunc);
    out << png;
    if (png.empty() || !out.flush()) return Fault("cannot write picture " + picture.path);
  }
  if (!castPath.empty()) {
    std::ofstream out(castPath, std::ios::binary | std::ios::trunc);
    out << cast.Text();
    if (!out.flush()) return Fault("cannot write recording " + castPath);
  }
  if (!dumpPath.empty()) {
    std::ofstream out(dumpPath, std::ios::binary | std::ios::trunc);
    out << replay::FormatDump(pc, host.Milliseconds(), status);
    if (!out.flush()) return Fault("cannot write dump " + dumpPath);
  }
  return status == emulated::kStoppedWaiting ? kScriptEnded : status;
}
