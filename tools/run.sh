#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the program.
# Packages are installed as root (through sudo when needed); the build and the
# program run as the user who asked, also when this script runs under sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build libssl-dev qt6-base-dev librsvg2-bin
  libqt6svg6 qt6-translations-l10n fonts-wqy-microhei)
# A Wayland session without XWayland offers Qt no X server to fall back on.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ]; then
  packages+=(qt6-wayland)
fi
bash tools/install-deps.sh "${packages[@]}"
# The verification page the public draw window opens, built beside the program.
command -v npm >/dev/null 2>&1 || bash tools/install-deps.sh nodejs npm

as_user=()
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  as_user=(runuser -u "$SUDO_USER" --)
fi

"${as_user[@]}" bash tools/web-build.sh
"${as_user[@]}" cmake --preset release
"${as_user[@]}" cmake --build --preset release
program=build/release/src/linux/floordraw

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MESSAGE

floordraw is built ($program) but cannot start here: there is no display
(neither DISPLAY nor WAYLAND_DISPLAY is set), so its window has nowhere to appear.
Run this script from a desktop session, or start it on a virtual X display, where
it runs unseen until you press Ctrl+C:

    bash tools/install-deps.sh xvfb xauth
    xvfb-run -a $program
MESSAGE
  exit 1
fi
exec "${as_user[@]}" "$program"
