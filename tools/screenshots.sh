#!/usr/bin/env bash
# Takes the public draw guide's pictures of the window at its three steps, on a
# private X server, of the audience's verification page in headless chromium,
# and of the Windows program under wine at 100 % and 150 % (windows-DPI-*.png),
# into docs/images/. Builds the picture programs and the page first.
# Usage: tools/screenshots.sh [OUTPUT_DIR]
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

# Wine draws the windows with the program's own layout; it only lends the
# fonts: Tahoma falls back to WenQuanYi Micro Hei for Chinese, and wine draws
# its own frames (no window manager on the private X server).
bash tools/install-deps.sh g++-mingw-w64-x86-64-posix wine64 fonts-wine imagemagick
cmake --preset windows-x64 >/dev/null
cmake --build build/windows-x64 --target floordraw_windows_screenshots
wine=/usr/lib/wine/wine64
export WINEPREFIX=$PWD/build/wine-pictures WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.floordraw-pictures" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
  # The caption buttons' glyphs.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.floordraw-pictures"
fi
mkdir -p "$work/windows"
# Wine's Z: drive is the root folder. (winepath would start a wine session
# without the X display, which the picture runs would then join.)
folder="Z:${work//\//\\}\\windows"
for dpi in 96 144; do
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    "$wine" build/windows-x64/tests/windows/floordraw_windows_screenshots.exe "$folder" "$dpi"
done
/usr/lib/wine/wineserver -k || true
for picture in "$work"/windows/*.bmp; do
  convert "$picture" "$out/$(basename "${picture%.bmp}").png"
done
ls -l "$out"/public-draw-*.png "$out"/verify-page-*.png "$out"/windows-*.png
