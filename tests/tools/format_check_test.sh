#!/usr/bin/env bash
# The format check in an unpacked source archive, which has no .git: it must
# still find and check the sources, passing them as they are and failing on
# one that clang-format would change.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for item in .clang-format src tests bench tools; do cp -r "$source_dir/$item" "$work/"; done
[ ! -e "$work/.git" ]

bash "$work/tools/check-format.sh"

printf 'int  badly_formatted( ){return 0;}\n' >"$work/src/core/badly_formatted.cpp"
if bash "$work/tools/check-format.sh" 2>/dev/null; then
  echo "a misformatted source passed the check" >&2
  exit 1
fi
echo "format check works without a repository"
