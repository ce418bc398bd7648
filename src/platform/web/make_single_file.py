#!/usr/bin/env python3
"""Writes the page as one file that works opened from disk: the program (its wasm
inside) and the page's script put into the HTML in place of their <script src>,
without the page's policy, which allows no script inside the page, and without
the page's preloads of the program's files."""
import re
import sys

page, core, script, out = sys.argv[1:5]


def inline(path):
    text = open(path, encoding="utf-8").read()
    # A "</script" inside the code would end the element early.
    return "<script>\n" + text.replace("</script", "<\\/script") + "\n</script>"


html = open(page, encoding="utf-8").read()
tag = '<script src="morvisk.js"></script>'
if tag not in html:
    sys.exit(f"{page}: no {tag}")
html = html.replace(tag, inline(core) + "\n" + inline(script))
# The program is inside: nothing to fetch ahead.
html = re.sub(r'(<!--[^>]*-->\n)?(<link rel="preload"[^>]*>\n)+', "", html)
html, policies = re.subn(r'(<!--[^>]*-->\n)?<meta http-equiv="Content-Security-Policy"[^>]*>\n', "", html)
if policies != 1:
    sys.exit(f"{page}: no Content-Security-Policy to take out")
open(out, "w", encoding="utf-8").write(html)
