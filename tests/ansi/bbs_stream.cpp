// Writes to standard output every byte that the ANSI-BBS profile sends a caller
// during a run of a key script, frame by frame, then the farewell: the stream that
// the second-opinion test shows in other terminal emulators.
//
// usage: morvisk-bbs-stream ROWS palette|plain SCRIPT
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "ansi/scripted_frames.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/replay/key_script.h"
#include "support/scratch_dir.h"
#include "support/test_pc.h"

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[2], "palette") != 0 && strcmp(argv[2], "plain") != 0)) {
    fputs("usage: morvisk-bbs-stream ROWS palette|plain SCRIPT\n", stderr);
    return 2;
  }
  replay::KeyScript script;
  std::string error;
  if (!replay::ParseKeyScript(argv[3], &script, &error)) {
    fprintf(stderr, "morvisk-bbs-stream: %s\n", error.c_str());
    return 2;
  }
  const ansi::TerminalProfile profile = ansi::AnsiBbsProfile(strcmp(argv[2], "palette") == 0);
  ansi::FrameRenderer renderer(profile);
  renderer.Resize(80, atoi(argv[1]));
  emulated::ResetMachine(test_support::PC);
  std::string out;
  terminal_test::ScriptedFrames host(script, [&](bool waiting) { renderer.Render(test_support::PC, waiting, false, out); });
  renderer.Render(test_support::PC, false, false, out);

  int status;
  {
    const test_support::ScratchDir folder;
    files::RunFolder runFolder;
    runFolder.Open(folder.path());
    status = emulated::RunProgramOnEmulatedPC(test_support::PC, host, runFolder);
  }

  renderer.Render(test_support::PC, status == emulated::kStoppedWaiting, false, out);
  out += ansi::FarewellBytes(profile);
  fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
