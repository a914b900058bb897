#!/bin/sh
# Builds the benchmark with the release preset and runs it beside the Python
# peers, after the window benchmark on a full run.
# Options go to peers.py: --quick, --repeats N, --json FILE.
# FLOORDRAW_BENCH_BUILD_DIR picks another build directory; PYTHON another interpreter.
set -eu
bench_dir=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$bench_dir")
build_dir=${FLOORDRAW_BENCH_BUILD_DIR:-$root/build/release}
# The pyenv python3 on PATH may lack numpy; the system one has it when installed.
python=${PYTHON:-/usr/bin/python3}

cd "$root"
cmake --preset release -B "$build_dir" -DFLOORDRAW_BUILD_BENCH=ON
cmake --build "$build_dir" --target floordraw_bench --parallel

# The window's click-to-lines figures feed the goals; a full run only, and
# only where the Linux app is built.
window_args=""
case " $* " in
  *" --quick "*) ;;
  *)
    if cmake --build "$build_dir" --target floordraw_window_bench --parallel >/dev/null 2>&1; then
      window_json=$(mktemp)
      trap 'rm -f "$window_json"' EXIT
      "$build_dir/bench/floordraw_window_bench" --json "$window_json"
      echo
      window_args="--window $window_json"
    fi
    ;;
esac
# shellcheck disable=SC2086 # window_args is empty or two words
"$python" "$bench_dir/peers.py" "$build_dir/bench/floordraw_bench" $window_args "$@"
