#!/usr/bin/env python3
"""Windows programs under wine for the tests: one wine prefix inside the Linux
build folder and one wine server for the whole suite, started by the first test
and ended by the last (a wine run without a server of its own waits seconds for
its server's linger time).

usage: wine.py PREFIX start | stop | run PROGRAM [ARGUMENT...]
       from wine import Wine; Wine(prefix).run([exe, args...], ...)
"""
import os
import subprocess
import sys

WINE_DIR = "/usr/lib/wine"
WINE, WINESERVER = os.path.join(WINE_DIR, "wine64"), os.path.join(WINE_DIR, "wineserver64")


class Wine:
    def __init__(self, prefix):
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all", WINEARCH="win64",
                        # no web browser or .NET to install into the prefix, no window anywhere
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def run(self, command, **options):
        """subprocess.run of a Windows program; its status as Windows gives it."""
        return subprocess.run([WINE] + list(command), env=self.env, **options)

    def start(self):
        os.makedirs(self.env["WINEPREFIX"], exist_ok=True)
        # The server and the prefix's own services live on after this test: they
        # hold /dev/null, not the output of the test that started them (which
        # the test's runner would wait for).
        quiet = dict(env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                     check=True)
        # One left by a suite that was stopped before its end is used as it is.
        subprocess.run([WINESERVER, "-p"], **dict(quiet, check=False))
        subprocess.run([WINE, "wineboot", "-i"], **quiet)

    def stop(self):
        subprocess.run([WINESERVER, "-k"], env=self.env)
        subprocess.run([WINESERVER, "-w"], env=self.env)


if __name__ == "__main__":
    wine = Wine(sys.argv[1])
    if sys.argv[2] == "run":
        sys.exit(wine.run(sys.argv[3:]).returncode)
    {"start": wine.start, "stop": wine.stop}[sys.argv[2]]()
