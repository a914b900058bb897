#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build qt6-base-dev librsvg2-bin
  libqt6svg6 qt6-translations-l10n fonts-wqy-microhei)
# A Wayland session without XWayland offers Qt no X server to fall back on.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ]; then
  packages+=(qt6-wayland)
fi
bash tools/install-deps.sh "${packages[@]}"

cmake --preset release
cmake --build --preset release
program=build/release/src/linux/floordraw

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<EOF

floordraw is built ($program) but cannot start here: there is no display
(neither DISPLAY nor WAYLAND_DISPLAY is set), so its window has nowhere to appear.
Run this script from a desktop session, or start it on a virtual X display, where
it runs unseen until you press Ctrl+C:

    bash tools/install-deps.sh xvfb xauth
    xvfb-run -a $program
EOF
  exit 1
fi
exec "$program"
