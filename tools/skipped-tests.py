#!/usr/bin/env python3
"""Lists the tests that ctest skipped, each with the reason it printed: a line
"skipped: ..." of its own, or GoogleTest's message after "Skipped". ctest only
counts skips; this says why, from its JUnit report.

usage: skipped-tests.py REPORT.xml
"""
import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.strip() for line in output.splitlines()]
    for i, line in enumerate(lines):
        if line.startswith("skipped: "):
            return line[len("skipped: "):]
        if line.endswith(": Skipped") and i + 1 < len(lines) and lines[i + 1]:
            return lines[i + 1]
    return "no reason given"


def main():
    try:
        suite = ElementTree.parse(sys.argv[1]).getroot()
    except (OSError, ElementTree.ParseError):
        return
    for case in suite.iter("testcase"):
        if case.find("skipped") is not None and case.get("status") == "notrun":
            print("skipped %s: %s" % (case.get("name"), reason(case.findtext("system-out") or "")))


if __name__ == "__main__":
    main()
