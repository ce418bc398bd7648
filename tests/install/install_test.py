#!/usr/bin/env python3
"""The install into a staging folder, as a packager does it: exactly the files
meant, programs that run from anywhere without the build tree, and manual pages
that render cleanly and say what the README and the guides say.

usage: install_test.py BUILD_DIR SOURCE_DIR VERSION [--com]
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from example_run import EXAMPLE_FILE, EXAMPLE_KEYS  # noqa: E402

FAULTS = []
GUIDES = ("README.md", "docs/sysop.md", "docs/web.md", "docs/development.md")


def check(ok, what):
    if not ok:
        FAULTS.append(what)


def installed_files(root):
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def render(page):
    """The page as text, with groff's and mandoc's complaints."""
    text = subprocess.run(["groff", "-man", "-Tutf8", "-P-cbou", "-ww", page], capture_output=True)
    lint = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True)
    mandoc = subprocess.run(["mandoc", "-T", "lint", page], capture_output=True)
    complaints = lint.stderr + text.stderr + mandoc.stdout + mandoc.stderr
    return text.stdout.decode(), complaints.decode(), lint.returncode | text.returncode | mandoc.returncode


def configured_prefix(build):
    """The prefix the build was configured for, which its manual pages name."""
    cache = open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8").read()
    return re.search(r"^CMAKE_INSTALL_PREFIX:PATH=(.*)$", cache, re.M).group(1)


def named_paths(text, prefix):
    """The paths under prefix that a rendered page names."""
    return set(re.findall(r"(%s/[\w./+-]*\w)" % re.escape(prefix), text))


def section(text, name):
    """The lines of a rendered page's section, up to the next one."""
    match = re.search(r"^%s\n(.*?)(?=^\S)" % re.escape(name), text, re.S | re.M)
    return match.group(1) if match else ""


def readme_table_statuses(readme):
    """Every status in the first column of the README's exit status tables."""
    statuses = set()
    chapter = readme[readme.index("## Exit statuses"):]
    chapter = chapter[:chapter.index("\n## ", 1)]
    for row in re.findall(r"^\| ([^|]+) \|", chapter, re.M):
        statuses.update(re.findall(r"\b\d+\b", row))
    return statuses


def readme_options(readme, program):
    """The options in the README's synopses and examples of a program."""
    blocks = re.findall(r"```\n(%s [\[-].*?)```" % re.escape(program), readme, re.S)
    return set(re.findall(r"--[a-z][a-z-]*", "".join(blocks)))


def main():
    build, source, version = sys.argv[1:4]
    with_com = "--com" in sys.argv[4:]
    # The README first, where the exit statuses and the terminal's chapter are.
    readme = "".join(open(os.path.join(source, name), encoding="utf-8").read()
                     for name in GUIDES)
    prefix = configured_prefix(build)
    with tempfile.TemporaryDirectory() as scratch:
        stage = os.path.join(scratch, "stage")
        env = dict(os.environ, DESTDIR=stage)
        result = subprocess.run(["cmake", "--install", build], env=env, capture_output=True)
        if result.returncode != 0:
            sys.exit("cmake --install failed: %s" % result.stderr.decode())
        root = stage + prefix
        expected = {"bin/morvisk", "bin/morvisk-replay", "share/man/man1/morvisk.1",
                    "share/man/man1/morvisk-replay.1", "share/doc/morvisk/README.md",
                    "share/doc/morvisk/docs/sysop.md", "share/doc/morvisk/docs/web.md",
                    "share/doc/morvisk/docs/form.png", "share/doc/morvisk/docs/web-page.png",
                    "share/doc/morvisk/LICENSE", "share/doc/morvisk/examples/morvisk-door.socket",
                    "share/doc/morvisk/examples/morvisk-door@.service", "share/doc/morvisk/examples/door32.sys"}
        if with_com:
            expected.add("share/morvisk/MORVISK.COM")
        found = installed_files(stage)
        check(found == {os.path.join(prefix[1:], f) for f in expected},
              "installed files: %s" % sorted(found))

        # The service example runs the installed morvisk, wherever the install put it.
        unit = open(os.path.join(root, "share/doc/morvisk/examples/morvisk-door@.service")).read()
        check("\nExecStart=%s/bin/morvisk --door " % prefix in unit, "the service unit runs %s" %
              re.findall(r"ExecStart=.*", unit))

        # The programs carry no path into the build tree and run from a folder of their own.
        for program in ("morvisk", "morvisk-replay"):
            path = os.path.join(root, "bin", program)
            dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
            check("RPATH" not in dynamic and "RUNPATH" not in dynamic, "%s has a run path:\n%s" % (program, dynamic))
            shown = subprocess.run([path, "--version"], capture_output=True, text=True)
            check(shown.returncode == 0 and shown.stdout == "%s %s\n" % (program, version),
                  "%s --version: %r" % (program, shown))
            helped = subprocess.run([path, "--help"], capture_output=True, text=True)
            check("man %s" % program in helped.stdout, "%s --help names no manual page: %r" % (program, helped.stdout))
        elsewhere = os.path.join(scratch, "elsewhere")
        os.mkdir(elsewhere)
        run = subprocess.run([os.path.join(root, "bin", "morvisk-replay"), "-"], cwd=elsewhere,
                             input=EXAMPLE_KEYS.encode(), capture_output=True, timeout=60)
        check(run.returncode == 0, "installed morvisk-replay: %r" % run)
        check(os.listdir(elsewhere) == ["ab-app.nfo"], "files of the run: %s" % os.listdir(elsewhere))
        if os.path.exists(os.path.join(elsewhere, "ab-app.nfo")):
            check(open(os.path.join(elsewhere, "ab-app.nfo"), "rb").read() == EXAMPLE_FILE,
                  "the application file is not the example's")

        pages = {}
        for page in ("morvisk.1", "morvisk-replay.1"):
            text, complaints, status = render(os.path.join(root, "share/man/man1", page))
            check(status == 0 and not complaints, "%s: %s" % (page, complaints))
            check(("morvisk %s" % version) in text, "%s shows no version %s" % (page, version))
            check("@" not in text, "%s has a placeholder left: %s" % (page, re.findall(r".*@.*", text)))
            # Every installed path the page names is where the install put it.
            for path in named_paths(text, prefix):
                check(os.path.exists(stage + path), "%s names %s, which is not installed" % (page, path))
            pages[page] = text

    # What the README says, the pages say.
    statuses = set(re.findall(r"^ {7}(\d+)\b", section(pages["morvisk.1"], "EXIT STATUS"), re.M))
    statuses |= set(re.findall(r"\b\d+\b", "".join(re.findall(r"^ {7}\d+, .*", section(pages["morvisk.1"], "EXIT STATUS"), re.M))))
    check(readme_table_statuses(readme) <= statuses,
          "statuses in the README but not in morvisk.1: %s" % sorted(readme_table_statuses(readme) - statuses))
    for page, program in (("morvisk.1", "morvisk"), ("morvisk-replay.1", "morvisk-replay")):
        options = set(re.findall(r"^ {7}(--[a-z-]+)", section(pages[page], "OPTIONS"), re.M)) - {"--"}
        check(readme_options(readme, program) <= options,
              "options in the README but not in %s: %s" % (page, sorted(readme_options(readme, program) - options)))
    environment = section(pages["morvisk.1"], "ENVIRONMENT")
    chapter = readme[readme.index("## morvisk in a terminal"):]
    chapter = chapter[:chapter.index("\n## ", 1)]
    for variable in set(re.findall(r"`([A-Z][A-Z_]+)(?:=[^`]*)?`", chapter)):
        check(variable in environment, "%s is in the README but not in morvisk.1's ENVIRONMENT" % variable)

    for fault in FAULTS:
        print("FAULT: " + fault)
    sys.exit(1 if FAULTS else 0)


if __name__ == "__main__":
    main()
