// Morvisk in a web page: runs the program on the emulated PC, from a DOS prompt
// back to it, and again whenever the page asks.
#include <dirent.h>
#include <emscripten.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/vga/vga_picture.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"

namespace {

constexpr const char* kFolder = "/run";

web::WebHost* ActiveHost;
// Where the page puts a key's name or a text before it calls in.
char TextFromPage[8192];

EM_JS(void, ReportEnd, (int status, const char* output), {
  Module.morviskEnd(status, UTF8ToString(output));
});
EM_JS(void, ShowNotice, (const char* text), { Module.morviskNotice(UTF8ToString(text)); });
EM_ASYNC_JS(void, WaitForRunAgain, (), {
  await new Promise(resolve => { Module.morviskAgain = () => { Module.morviskAgain = null; resolve(); }; });
});

// The PC the page shows.
emulated::Machine PC;

// The screen that the program finds: a DOS prompt with the command just typed.
void ShowPrompt() {
  static const char kPrompt[] = "C:\\>morvisk";
  for (size_t i = 0; i < sizeof kPrompt - 1; ++i) PC.cells[0][i].character = static_cast<uint8_t>(kPrompt[i]);
  PC.cursorColumn = sizeof kPrompt;
  PC.cursorRow = 1;
}

// Each run starts in an empty folder, so that the file it offers is its own.
void EmptyFolder() {
  mkdir(kFolder, 0777);
  if (DIR* dir = opendir(kFolder)) {
    while (const dirent* entry = readdir(dir))
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
        unlink((std::string(kFolder) + "/" + entry->d_name).c_str());
    closedir(dir);
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* MorviskTextBuffer() { return TextFromPage; }
EMSCRIPTEN_KEEPALIVE int MorviskTextBufferSize() { return sizeof TextFromPage; }

// A keydown whose KeyboardEvent.key is in the text buffer: 1 when the PC takes it
// (the page then keeps it from the browser), 0 when the browser should have it.
EMSCRIPTEN_KEEPALIVE int MorviskKeyDown(int modifiers) {
  std::vector<emulated::Key> keys;
  const web::KeyAction action = web::KeyDown(TextFromPage, modifiers, keys);
  // Between runs nothing takes keys: the browser keeps them.
  if (action == web::KeyAction::kForTheBrowser || !ActiveHost) return 0;
  if (action == web::KeyAction::kBreak) emulated::RaiseBreak();
  ActiveHost->Type(keys, false);
  return 1;
}

// Text without keydowns (a paste, an input method) in the text buffer.
EMSCRIPTEN_KEEPALIVE void MorviskTypeText() {
  std::vector<emulated::Key> keys;
  web::TypeText(TextFromPage, keys);
  if (ActiveHost) ActiveHost->Type(keys, true);
}

// Ends the run at its next key wait or pause; the page then wakes it.
EMSCRIPTEN_KEEPALIVE void MorviskStop() {
  if (ActiveHost) ActiveHost->Stop();
}

}  // extern "C"

int main(int argc, char** argv) {
  const vga::DotClock dots =
      argc > 1 && strcmp(argv[1], "--eight-dots") == 0 ? vga::DotClock::kEightDots : vga::DotClock::kNineDots;
  // The page carries the font, so it carries the font's licence.
  ShowNotice(vga::kFontNotice);
  for (;;) {
    EmptyFolder();
    files::RunFolder folder;
    folder.Open(kFolder);
    emulated::ResetMachine(PC);
    ShowPrompt();
    web::WebHost host(PC, dots, kFolder);
    ActiveHost = &host;
    host.Start();
    const int status = emulated::RunProgramOnEmulatedPC(PC, host, folder);
    host.OfferWrittenFile();
    host.Present(false);
    host.ReportScreen("");
    ActiveHost = nullptr;
    ReportEnd(status, host.StandardOutput().c_str());
    WaitForRunAgain();
  }
}
