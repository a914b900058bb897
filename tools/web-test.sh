#!/usr/bin/env bash
# Builds the verification page and runs its tests: the type check, that a
# build gives the same bytes again, the logic's tests under Node's test
# runner, the page's reader held to verify_draw.py on the differential
# fuzzer's records, and the page in Debian's chromium, headless; then
# prints the page's benchmark (figures, no pass or fail; quick under CI).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh chromium fonts-wqy-microhei python3
bash tools/web-build.sh
cd web
npx --no-install tsc --noEmit
# Reproducible: two more builds of the pages, elsewhere, give dist's bytes.
again=$(mktemp -d)
trap 'rm -rf "$again"' EXIT
for copy in one two; do
  node build.mjs --page-only --out "$again/$copy"
  for page in floordraw-verify.html floordraw-verify.html.sha256 test/floordraw-verify-test.html; do
    cmp "dist/$page" "$again/$copy/$page"
  done
done
echo "the page builds to the same bytes: $(cut -d' ' -f1 dist/floordraw-verify.html.sha256)"
shopt -s nullglob
tests=(dist/test/*.test.mjs)
[ ${#tests[@]} -eq 0 ] || node --test "${tests[@]}"
cd ..
/usr/bin/python3 tests/record_vectors/differential.py --oracle "node web/dist/oracle.mjs"
browser=(web/dist/test/browser/*.test.mjs)
[ ${#browser[@]} -eq 0 ] || node --test "${browser[@]}"
# CI prints the quick figures; the 100 MB records (minutes, verify_draw.py
# above all) are for a run by hand.
if [ "${CI:-}" = true ]; then
  node web/bench/page-bench.mjs --quick
else
  node web/bench/page-bench.mjs
fi
