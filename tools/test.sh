#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a formatting check;
# the verification page (its logic under Node, the page in headless chromium);
# the core, the Linux app (offscreen, and under Xvfb), its packaging and the
# README's commands in a normal build; the core and the Linux app again under
# AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer;
# bounded fuzzing runs of the text conversion, the UTF-8 codec, the exclusion
# parser, the command line and the record verifier; and the Windows program,
# cross-built, checked as a PE file and run under wine64.
set -euo pipefail
cd "$(dirname "$0")/.."

# ctest with its tally kept, so the closing line counts every suite.
passed=0
failed=0
run_ctest() {
  local log
  log=$(mktemp)
  local status=0
  ctest "$@" 2>&1 | tee "$log" || status=$?
  local tally
  tally=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1 || true)
  rm -f "$log"
  if [ -n "$tally" ]; then
    local bad total
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$tally")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$tally")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
  return "$status"
}

bash tools/install-deps.sh g++ cmake ninja-build libgtest-dev libssl-dev clang libclang-rt-14-dev clang-format \
  qt6-base-dev qt6-translations-l10n libqt6svg6 fonts-wqy-microhei \
  librsvg2-bin desktop-file-utils appstream dpkg-dev file lintian man-db python3 xvfb xauth x11-utils openbox wmctrl

echo "== format"
bash tools/check-format.sh

# First: the normal build's tests hold the page's verifier to the others, and
# both programs' packages ship the page.
echo "== verification page"
bash tools/web-test.sh

echo "== normal build"
cmake --preset dev
cmake --build --preset dev
run_ctest --preset dev

for preset in asan tsan; do
  echo "== sanitizer build: $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  run_ctest --preset "$preset"
done

echo "== fuzzing (${FLOORDRAW_FUZZ_SECONDS:-45} s, then ${FLOORDRAW_FUZZ_EACH_SECONDS:-20} s for each other target)"
cmake --preset fuzz
cmake --build --preset fuzz
# Each target grows a corpus of its own: libFuzzer reads a folder with its subfolders.
fuzz() {
  local name=$1 seconds=$2
  shift 2
  local work=build/fuzz/corpus-work/$name
  mkdir -p "$work"
  echo "-- $name"
  build/fuzz/tests/fuzz/floordraw_${name}_fuzz -max_total_time="$seconds" -print_final_stats=1 \
    "$@" "$work" "tests/fuzz/corpus/$name"
}
fuzz convert "${FLOORDRAW_FUZZ_SECONDS:-45}" -dict=tests/fuzz/convert.dict
fuzz utf "${FLOORDRAW_FUZZ_EACH_SECONDS:-20}" -dict=tests/fuzz/utf.dict
fuzz exclusions "${FLOORDRAW_FUZZ_EACH_SECONDS:-20}" -dict=tests/fuzz/exclusions.dict
fuzz command_line "${FLOORDRAW_FUZZ_EACH_SECONDS:-20}" -dict=tests/fuzz/command_line.dict
fuzz record "${FLOORDRAW_FUZZ_EACH_SECONDS:-20}" -max_len=4096 -dict=tests/fuzz/record.dict

echo "== Windows program"
source tools/windows-test.sh

echo "ctest: $passed passed, $failed failed"
