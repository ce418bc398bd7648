// The application file's example, read from example.keys and example-app.nfo
// beside this header, which the Python tests (example_run.py), the web tests and
// the benchmarks read too; and what a screen reader hears of it, from
// example-heard.txt and example-closing.txt, which the browser tests read too.
// No test framework needed.
#pragma once
#include <string>
#include <vector>

namespace test_support {

// Its key script, on one line.
std::string ExampleRun();
// Its keys as a terminal sends them: Enter is CR.
std::string ExampleTyped();
// Any key script of characters and Enter as a terminal sends it.
std::string AsTyped(const std::string& script);
// The application file it writes, byte for byte.
std::string ExampleFile();
// What the web page's live region says at each key wait of the example, in order,
// and last the final answer's echo, said at the first pause after it.
std::vector<std::string> ExampleHeard();
// The closing screen's text, as the web page's text view gives it.
std::string ExampleClosingWords();

}  // namespace test_support
