#!/usr/bin/env bash
# Takes the public draw guide's pictures of the window at its three steps, on a
# private X server, and of the audience's verification page in headless
# chromium, into docs/images/. Builds the dev preset's picture program and the
# page first. Usage: tools/screenshots.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/images}

cmake --preset dev >/dev/null
cmake --build build/dev --target floordraw_screenshots
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt's files stay out of the user's home; the same locale and style on every
# machine keep the pictures alike.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=fusion
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  build/dev/tests/linux/floordraw_screenshots "$out"

bash tools/install-deps.sh chromium fonts-wqy-microhei
bash tools/web-build.sh
node web/tools/page-screenshots.mjs "$out"
ls -l "$out"/public-draw-*.png "$out"/verify-page-*.png
