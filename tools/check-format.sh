#!/usr/bin/env bash
# Checks that every C++ source is as clang-format would write it. Lists the
# files with git in a checkout, and finds them in an unpacked source archive.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h'
else
  find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 -r clang-format --dry-run --Werror
