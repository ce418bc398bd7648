// Runs a program as a child process with a setup step of its own between fork and
// exec (a file-size limit, dropped capabilities), its output read through pipes so
// that no limit put on the child touches it. No test framework needed.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ChildResult {
  int status = -1;  // the exit status, or 128 + the signal
  std::string standardOutput, standardError;
};

// setup runs in the child before exec; it may only make system calls.
ChildResult RunChild(const std::vector<std::string>& args, const std::function<void()>& setup = {},
                     const std::string& standardInput = "");

}  // namespace test_support
