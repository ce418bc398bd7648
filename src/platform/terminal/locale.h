// Whether the user's terminal speaks UTF-8, from the locale.
#pragma once

namespace terminal {

// Loads the locale's character type from the environment and says whether it is
// UTF-8. Where the locale named cannot be loaded (over ssh, LANG=en_US.UTF-8 is
// forwarded to servers that lack it), the first of LC_ALL, LC_CTYPE and LANG that
// is set says it, as terminal multiplexers decide: the terminal still sends and
// shows UTF-8 whatever this machine has installed.
bool Utf8Locale();

// A locale name (language_TERRITORY.codeset@modifier) whose codeset is UTF-8, in
// any of the spellings in use: UTF-8, utf8, UTF8.
bool NamesUtf8(const char* locale);

}  // namespace terminal
