#!/usr/bin/env bash
# Builds the verification page and runs its tests: the type check, the
# logic's tests under Node's test runner, and the page in Debian's chromium,
# headless; then prints the page's benchmark (figures, no pass or fail).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh chromium fonts-wqy-microhei
bash tools/web-build.sh
cd web
npx --no-install tsc --noEmit
shopt -s nullglob
tests=(dist/test/*.test.mjs)
[ ${#tests[@]} -eq 0 ] || node --test "${tests[@]}"
browser=(dist/test/browser/*.test.mjs)
[ ${#browser[@]} -eq 0 ] || node --test "${browser[@]}"
node bench/page-bench.mjs
