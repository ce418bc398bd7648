"""The example application of the tests: its keys and its application file, byte
for byte, read from example.keys and example-app.nfo beside this file, which the
C++ tests (example_run.h), the web tests and the benchmarks read too."""
import os

_HERE = os.path.dirname(os.path.abspath(__file__))

with open(os.path.join(_HERE, "example.keys"), encoding="utf-8") as _keys:
    # The key script on one line: its line breaks are only for reading.
    EXAMPLE_KEYS = _keys.read().replace("\r", "").replace("\n", "")

with open(os.path.join(_HERE, "example-app.nfo"), "rb") as _file:
    EXAMPLE_FILE = _file.read()

assert "<" not in EXAMPLE_KEYS.replace("<Enter>", ""), "the example's keys are characters and Enter alone"
# The keys as a terminal sends them: Enter is CR.
EXAMPLE_TYPED = EXAMPLE_KEYS.replace("<Enter>", "\r").encode()
# The keys as tmux send-keys takes them: the runs of characters, each Enter a key of its own.
EXAMPLE_PARTS = []
for _number, _piece in enumerate(EXAMPLE_KEYS.split("<Enter>")):
    if _number > 0:
        EXAMPLE_PARTS.append("Enter")
    if _piece:
        EXAMPLE_PARTS.append(_piece)
