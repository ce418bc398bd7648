#!/bin/sh
# Succeeds when clang++ links a libFuzzer target: the compiler finds its own
# runtime, whatever LLVM release it is.
#   tools/fuzzer-links.sh [CLANG++]
clang=${1:-clang++}
out=$(mktemp) || exit 2
trap 'rm -f "$out"' EXIT
printf '%s\n' 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
  "$clang" -fsanitize=fuzzer -x c++ - -o "$out" >/dev/null 2>&1
