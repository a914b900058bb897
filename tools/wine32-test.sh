#!/usr/bin/env bash
# The 32-bit program itself under test: the window tests of an i686 test build
# and a smoke run of the i686 release, under wine32. This kernel cannot run
# 32-bit x86 code, so binfmt_misc hands wine's i386 loader to a static
# qemu-i386 from bookworm-backports (Debian 12's own 7.2 cannot carry wine).
# The registration, and the mount if it was made here, go when this ends,
# however it ends. Sourced by tools/windows-test.sh after the wine64 runs, or
# run alone. Where the machine does not allow it, one line says why and the
# rest goes on; under CI=true that is a failure.
set -euo pipefail

wine32_tests() {
  cd "$(dirname "${BASH_SOURCE[0]}")/.."
  local started=$SECONDS
  if [ "$(id -u)" -ne 0 ]; then
    wine32_unavailable "registering qemu-i386 with binfmt_misc needs root"
    return
  fi

  local qemu=$PWD/build/qemu/qemu-i386
  [ -x "$qemu" ] || wine32_fetch_qemu "$qemu"

  local binfmt=/proc/sys/fs/binfmt_misc
  wine32_mounted=
  if [ ! -e "$binfmt/register" ]; then
    if ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
      wine32_unavailable "binfmt_misc cannot be mounted"
      return
    fi
    wine32_mounted=$binfmt
  fi
  # Per run, so a run beside this one keeps its own.
  wine32_entry=$binfmt/floordraw-i386-$$
  local previous
  previous=$(trap -p EXIT)
  trap wine32_release EXIT
  # F: the kernel opens qemu now, so it serves inside any root or namespace.
  if ! printf '%s' ":${wine32_entry##*/}:M::"'\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'":$qemu:F" \
    >"$binfmt/register" 2>/dev/null; then
    wine32_release
    eval "${previous:-trap - EXIT}"
    wine32_unavailable "binfmt_misc refuses the i386 handler"
    return
  fi

  echo "== wine32 (i686 under qemu-i386)"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then dpkg --add-architecture i386; fi
  bash tools/install-deps.sh wine32:i386 wine64 g++-mingw-w64-i686-posix cmake ninja-build

  # The release, as tools/windows-test.sh builds it, and the tests' own build.
  [ -f build/windows-x86/build.ninja ] || cmake --preset windows-x86 >/dev/null
  cmake --build --preset windows-x86 --target floordraw
  cmake --preset windows-x86-tests >/dev/null
  cmake --build --preset windows-x86-tests

  local -x WINEARCH=win32
  local -x WINEPREFIX=$PWD/build/wine32-prefix
  local -x WINEDEBUG=-all
  local -x WINEDLLOVERRIDES="mscoree,mshtml="
  local wine=/usr/lib/wine/wine
  # The server is the native 64-bit one.
  source tools/wine-prefix.sh
  wine_up "$wine"

  wine_ctest --preset windows-x86-tests

  echo "== wine32 release smoke"
  # The two tests that start the program given as a process: it shows its
  # window, with its caption, in each show state, and closes with exit code 0.
  "$wine" build/windows-x86-tests/tests/windows/FloorDraw.Window-Tests.exe \
    "$PWD/build/windows-x86/src/windows/floordraw.exe" program

  wine32_release
  eval "${previous:-trap - EXIT}"
  echo "== wine32 took $((SECONDS - started)) s"
}

wine32_unavailable() {
  if [ "${CI:-}" = true ]; then
    echo "wine32 tests cannot run: $1" >&2
    return 1
  fi
  echo "== wine32 tests skipped: $1"
}

# The static qemu-i386 out of the backports qemu-user package, unpacked and
# kept in the build folder: installing the package would replace the
# machine's qemu-user-static.
wine32_fetch_qemu() {
  local target=$1
  local sources=/etc/apt/sources.list.d/bookworm-backports.sources
  if [ ! -f "$sources" ]; then
    printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports' \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' >"$sources"
  fi
  if ! apt-cache policy qemu-user | grep -q bookworm-backports; then
    apt-get -o DPkg::Lock::Timeout=300 update -qq
  fi
  local work
  work=$(mktemp -d)
  (cd "$work" && apt-get -o APT::Sandbox::User=root download -qq qemu-user/bookworm-backports)
  dpkg-deb --fsys-tarfile "$work"/qemu-user_*.deb | tar -x -C "$work" ./usr/bin/qemu-i386
  mkdir -p "$(dirname "$target")"
  mv "$work/usr/bin/qemu-i386" "$target"
  rm -rf "$work"
}

# Ends the wine32 processes while their handler is still there, then removes
# the handler, and the mount when this run made it and no one else's handler
# is left in it.
wine32_release() {
  WINEPREFIX=$PWD/build/wine32-prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  if [ -n "${wine32_entry:-}" ] && [ -e "$wine32_entry" ]; then echo -1 >"$wine32_entry"; fi
  wine32_entry=
  if [ -n "${wine32_mounted:-}" ] &&
    [ -z "$(ls "$wine32_mounted" | grep -vx -e register -e status)" ]; then
    umount "$wine32_mounted"
  fi
  wine32_mounted=
}

wine32_tests
