#!/bin/sh
# Builds the benchmark with the release preset and runs it beside the Python peers.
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
exec "$python" "$bench_dir/peers.py" "$build_dir/bench/floordraw_bench" "$@"
