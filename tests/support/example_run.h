// The application file's example, read from example.keys and example-app.nfo
// beside this header, which the Python tests (example_run.py), the web tests and
// the benchmarks read too. No test framework needed.
#pragma once
#include <string>

namespace test_support {

// Its key script, on one line.
std::string ExampleRun();
// Its keys as a terminal sends them: Enter is CR.
std::string ExampleTyped();
// Any key script of characters and Enter as a terminal sends it.
std::string AsTyped(const std::string& script);
// The application file it writes, byte for byte.
std::string ExampleFile();

}  // namespace test_support
