#!/usr/bin/env bash
# The Windows program: installs what is missing, sets up a headless wine
# prefix, cross-builds the 32-bit release and the 64-bit test build, checks the
# release's PE metadata, runs the window tests under wine64, then the 32-bit
# build's window tests and the release itself under wine32 through qemu-i386
# (tools/wine32-test.sh), and packs the release zip with the verification
# page (made by tools/web-build.sh, which tools/test.sh runs first). Quick
# when everything is already in place.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/install-deps.sh g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 \
  python3-pefile cmake ninja-build

# On a kernel without 32-bit support /usr/bin/wine fails ("Exec format error").
wine=/usr/lib/wine/wine64
export WINEPREFIX="$PWD/build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
source tools/wine-prefix.sh
wine_up "$wine"

for preset in windows-x86 windows-x64; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  wine_ctest --preset "$preset"
done

source tools/wine32-test.sh

echo "== release zip"
(cd build/windows-x86 && cpack -G ZIP >/dev/null)
zip=$(ls build/windows-x86/floordraw-*-win32.zip)
/usr/bin/python3 - "$zip" <<'PY'
import hashlib, sys, zipfile
release = zipfile.ZipFile(sys.argv[1])
names = sorted(release.namelist())
if "floordraw-verify.html" not in names:
    sys.exit(f"the verification page is missing: {sys.argv[1]} lacks floordraw-verify.html "
             "(make it with bash tools/web-build.sh, then build again)")
if names != ["floordraw-verify.html", "floordraw-verify.html.sha256", "floordraw.exe", "readme.txt"]:
    sys.exit(f"unexpected contents of {sys.argv[1]}: {names}")
# As sha256sum and certutil check it.
digest = hashlib.sha256(release.read("floordraw-verify.html")).hexdigest()
if release.read("floordraw-verify.html.sha256").decode() != f"{digest}  floordraw-verify.html\n":
    sys.exit(f"floordraw-verify.html.sha256 in {sys.argv[1]} is not the page's SHA-256 ({digest})")
print(f"{sys.argv[1]}: {' '.join(names)}")
PY
echo "Windows tests passed."
