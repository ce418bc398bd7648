// morvisk-replay: the program on the emulated PC, typed into from a key script,
// with a virtual clock in which pauses take no real time.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/emulated/machine.h"
#include "platform/replay/dump.h"
#include "platform/replay/key_script.h"

namespace {

constexpr int kBadUsage = 125;
constexpr int kScriptEnded = 124;

const char kUsage[] =
    "usage: morvisk-replay [--dir DIR] [--dump FILE] [--screen FILE] SCRIPT\n"
    "Runs morvisk on an emulated PC, typing the keys of SCRIPT ('-' for standard input).\n";

class ReplayHost : public emulated::Host {
 public:
  explicit ReplayHost(const replay::KeyScript& script) : script_(script) {}

  void WaitForKey() override {
    if (next_ == script_.steps.size()) throw emulated::RunStopped{};
    for (const replay::ScriptKey& key : script_.steps[next_]) {
      if (key.isBreak)
        emulated::RaiseBreak();
      else
        emulated::PushKey(key.key);  // more than the BIOS holds are lost, as on the PC
    }
    ++next_;
  }
  void Pause(uint16_t milliseconds) override { milliseconds_ += milliseconds; }
  void WriteStandardOutput(const char* bytes, size_t length) override {
    std::fwrite(bytes, 1, length, stdout);
    std::fflush(stdout);
  }
  uint64_t Milliseconds() const { return milliseconds_; }

 private:
  const replay::KeyScript& script_;
  size_t next_ = 0;
  uint64_t milliseconds_ = 0;
};

int Fault(const std::string& message) {
  std::fprintf(stderr, "morvisk-replay: %s\n", message.c_str());
  return kBadUsage;
}

bool ReadWhole(const std::string& path, std::string* text) {
  if (path == "-") {
    std::ostringstream all;
    all << std::cin.rdbuf();
    *text = all.str();
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".", dumpPath, screenPath, scriptPath;
  bool haveScript = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--dir") {
      if (!value(&dir)) return Fault("--dir needs a folder");
    } else if (arg == "--dump") {
      if (!value(&dumpPath)) return Fault("--dump needs a file");
    } else if (arg == "--screen") {
      if (!value(&screenPath)) return Fault("--screen needs a file");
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
  if (!ReadWhole(scriptPath, &scriptText)) return Fault("cannot read script " + scriptPath);
  replay::KeyScript script;
  if (!replay::ParseKeyScript(scriptText, &script, &error)) return Fault(scriptPath + ": " + error);

  emulated::ResetMachine();
  if (!screenPath.empty()) {
    std::string screenText;
    if (!ReadWhole(screenPath, &screenText)) return Fault("cannot read screen " + screenPath);
    if (!replay::LoadScreen(screenText, &error)) return Fault(screenPath + ": " + error);
  }
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return Fault("cannot open folder " + dir + ": " + std::strerror(errno));

  // A file-size limit then shows as a failed write, not as a killed process.
  signal(SIGXFSZ, SIG_IGN);
  ReplayHost host(script);
  const int status = emulated::RunProgramOnEmulatedPC(host, dirFd);
  close(dirFd);

  if (!dumpPath.empty()) {
    std::ofstream out(dumpPath, std::ios::binary | std::ios::trunc);
    out << replay::FormatDump(host.Milliseconds(), status);
    if (!out.flush()) return Fault("cannot write dump " + dumpPath);
  }
  return status == emulated::kStoppedWaiting ? kScriptEnded : status;
}
