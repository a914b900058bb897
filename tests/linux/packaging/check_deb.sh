#!/usr/bin/env bash
# Builds the Debian package into a scratch folder and checks what apt would make of it:
# the libraries found by dpkg-shlibdeps, the run-time needs it cannot find, the files,
# and that apt could install it here.
# Usage: check_deb.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

source "$(dirname "$0")/build_deb.sh"
build_deb "$build" "$work"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

# has_alternative NAME...: some Depends entry offers exactly these packages
has_alternative() {
  local want=$1
  shift
  for name in "$@"; do want+=" | $name"; done
  tr ',' '\n' <<<"$depends" | sed 's/([^)]*)//g; s/  */ /g; s/^ //; s/ $//' | grep -qxF "$want"
}
# Without dpkg-dev the package is still made, silently without the Qt libraries.
has_alternative libqt6widgets6 || fail "Depends lacks libqt6widgets6 (was dpkg-shlibdeps run?)"
has_alternative libqt6gui6 || fail "Depends lacks libqt6gui6"
# Loaded at run time, so only named by hand: the window icon and the Chinese glyphs.
has_alternative libqt6svg6 || fail "Depends lacks libqt6svg6 (the SVG window icon)"
has_alternative fonts-wqy-microhei fonts-noto-cjk || fail "Depends lacks a CJK font"
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-translations-l10n ] ||
  fail "Recommends is not qt6-translations-l10n"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in usr/bin/floordraw "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
  "usr/share/icons/hicolor/32x32/apps/$id.png" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
  usr/share/man/man1/floordraw.1.gz usr/share/doc/floordraw/changelog.gz usr/share/doc/floordraw/copyright; do
  grep -qxF "./$path" <<<"$contents" || fail "the package lacks /$path"
done
grep -qxF ./usr/share/floordraw/floordraw-verify.html <<<"$contents" ||
  fail "the verification page is missing: the package lacks /usr/share/floordraw/floordraw-verify.html" \
    "(make it with bash tools/web-build.sh, then build again)"
grep -qxF ./usr/share/floordraw/floordraw-verify.html.sha256 <<<"$contents" ||
  fail "the package lacks the page's SHA-256, /usr/share/floordraw/floordraw-verify.html.sha256"

# Both name the version by hand, so a new version without its changelog entry shows here.
version=$(dpkg-deb -f "$deb" Version)
member() { dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./$1" | zcat; }
if ! logged=$(member usr/share/doc/floordraw/changelog.gz | dpkg-parsechangelog -l - -S Version 2>&1); then
  fail "dpkg-parsechangelog cannot read the changelog: $logged"
elif [ "$logged" != "$version" ]; then
  fail "the changelog's latest entry is $logged, the package $version"
fi
member usr/share/man/man1/floordraw.1.gz | grep -q "^\.TH FLOORDRAW 1 [^ ]* \"floordraw $version\"" ||
  fail "the manual page does not name version $version"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$(member usr/share/doc/floordraw/changelog.gz |
  dpkg-parsechangelog -l - -S Maintainer)" ] || fail "the changelog's maintainer is not the package's"

# Every dependency must resolve against this Debian release (a misspelt name would not).
if ! out=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1); then
  fail "apt could not install the package: $out"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "$(basename "$deb") is sound"
