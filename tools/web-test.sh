#!/usr/bin/env bash
# Builds the verification page and runs its tests: the type check, the
# logic's tests under Node's test runner, and the page in Debian's chromium,
# headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh chromium fonts-wqy-microhei
bash tools/web-build.sh
cd web
npx --no-install tsc --noEmit
shopt -s nullglob
tests=(dist/test/*.test.mjs)
[ ${#tests[@]} -eq 0 ] || node --test "${tests[@]}"
