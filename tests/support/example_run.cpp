#include "support/example_run.h"

#include <cstdio>
#include <cstdlib>

#include "support/files.h"

namespace test_support {

namespace {

std::string Fixture(const char* name) {
  const std::string path = std::string(MORVISK_TEST_SUPPORT_DIR) + "/" + name;
  if (!FileExists(path)) {
    std::fprintf(stderr, "missing %s\n", path.c_str());
    std::abort();
  }
  return ReadFile(path);
}

}  // namespace

std::string ExampleRun() {
  std::string script;
  for (const char c : Fixture("example.keys"))
    if (c != '\n' && c != '\r') script += c;  // the line breaks are only for reading
  return script;
}

std::string ExampleTyped() { return AsTyped(ExampleRun()); }

std::string AsTyped(const std::string& script) {
  const std::string enter = "<Enter>";
  std::string typed;
  for (size_t at = 0; at < script.size();) {
    if (script.compare(at, enter.size(), enter) == 0) {
      typed += '\r';
      at += enter.size();
    } else if (script[at] == '<') {
      std::abort();  // no other named key is typed this way
    } else {
      typed += script[at++];
    }
  }
  return typed;
}

std::string ExampleFile() { return Fixture("example-app.nfo"); }

std::vector<std::string> ExampleHeard() {
  std::vector<std::string> heard;
  const std::string text = Fixture("example-heard.txt");
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    heard.push_back(text.substr(at, end - at));
  return heard;
}

std::string ExampleClosingWords() {
  std::string text = Fixture("example-closing.txt");
  if (!text.empty() && text.back() == '\n') text.pop_back();  // the file's own line end
  return text;
}

}  // namespace test_support
