#!/usr/bin/env python3
"""Joins the page's script from its parts, one subject each, in the order given,
into one script whose names stay inside it."""
import sys

out, parts = sys.argv[1], sys.argv[2:]
with open(out, "w", encoding="utf-8") as script:
    script.write("(function () {\n'use strict';\n")
    for part in parts:
        script.write(open(part, encoding="utf-8").read() + "\n")
    script.write("})();\n")
