#!/usr/bin/env bash
# Installs the build into a scratch root and checks it as a desktop and a software
# centre would see it: the files at the standard places and nothing else, the
# validators' verdicts, and that the entries point at files that are really there.
# Usage: check_install.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr
desktop=share/applications/$id.desktop
metainfo=share/metainfo/$id.metainfo.xml
png=share/icons/hicolor/32x32/apps/$id.png
svg=share/icons/hicolor/scalable/apps/$id.svg
man=share/man/man1/floordraw.1.gz
doc=share/doc/floordraw
page=share/floordraw/floordraw-verify.html
sum=$page.sha256

# A stray install rule (a static library, a header, a test) would end up in the package.
expected=$(printf '%s\n' bin/floordraw "$desktop" "$metainfo" "$png" "$svg" "$man" \
  "$doc/changelog.gz" "$doc/copyright" "$doc/public-draw.md.gz" \
  "$doc"/images/public-draw-{1-announce,2-draw,3-verify}.png \
  "$doc"/images/verify-page-{verified,tampered,beacon}.png "$page" "$sum" | sort)
actual=$(cd "$usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
if [ "$actual" != "$expected" ]; then
  fail "installed files differ from the expected layout:"
  diff <(echo "$expected") <(echo "$actual") | sed -n 's/^[<>]/  &/p' >&2 || true
fi
[ -x "$usr/bin/floordraw" ] || fail "bin/floordraw is not executable"
# Installed only when it was there to install: the build goes on without it.
if [ ! -f "$usr/$page" ]; then
  fail "the verification page is missing: /usr/$page (make it with bash tools/web-build.sh, then build again)"
elif ! grep -qi '<html' "$usr/$page"; then
  fail "/usr/$page is not an HTML page"
elif [ ! -f "$usr/$sum" ]; then
  fail "the verification page's SHA-256 is missing: /usr/$sum"
elif ! out=$(cd "$(dirname "$usr/$sum")" && sha256sum --check --strict "$(basename "$sum")" 2>&1); then
  fail "/usr/$sum does not match the page beside it: $out"
fi
# The manual page names where it is.
zcat "$usr/$man" | sed 's/\\-/-/g' | grep -qF "/usr/$page" || fail "the manual page does not name /usr/$page"

# Hints and warnings count too: desktops are quietly unforgiving about them.
if ! out=$(desktop-file-validate "$usr/$desktop" 2>&1) || [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi
if ! out=$(appstreamcli validate --no-net --pedantic "$usr/$metainfo" 2>&1); then
  fail "appstreamcli validate: $out"
fi
# The tree check also follows the metadata to its desktop entry and icons.
if ! out=$(appstreamcli validate-tree --no-net --pedantic "$usr" 2>&1); then
  fail "appstreamcli validate-tree: $out"
fi

kind=$(file -b "$usr/$png")
[[ $kind == "PNG image data, 32 x 32,"* ]] || fail "$png is not a 32x32 PNG: $kind"
kind=$(file -b "$usr/$svg")
[[ $kind == *SVG* ]] || fail "$svg is not an SVG: $kind"

# key FILE KEY [GROUP]: the value of an untranslated key in a desktop entry's group
key() { sed -n "/^\[${3:-Desktop Entry}\]/,/^\[/s/^$2=//p" "$1"; }
exec_line=$(key "$usr/$desktop" Exec)
program=${exec_line%% *}
[ -x "$usr/bin/$program" ] || fail "Exec=$exec_line names no installed program"
icon=$(key "$usr/$desktop" Icon)
[ "$icon" = "$id" ] || fail "Icon=$icon, not the application id $id"
grep -q '^Name\[zh_CN\]=.' "$usr/$desktop" || fail "the menu entry has no Chinese name"
action_exec=$(key "$usr/$desktop" Exec "Desktop Action public")
[ "$action_exec" = "$program public" ] ||
  fail "the public draw action runs '$action_exec', not '$program public'"

grep -q "<id>$id</id>" "$usr/$metainfo" || fail "metainfo id is not $id"
# The validator lets it pass; software centres then show the age rating as unknown.
grep -q '<content_rating type="oars-' "$usr/$metainfo" || fail "metainfo has no OARS content rating"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$usr/$metainfo" ||
  fail "metainfo does not launch $id.desktop"
binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$usr/$metainfo")
[ -n "$binary" ] && [ -x "$usr/bin/$binary" ] || fail "metainfo provides binary '$binary', not installed"

# The copyright file and the software centre must name the same licence.
license=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$usr/$metainfo")
grep -qxF "License: $license" "$usr/$doc/copyright" || fail "copyright does not name the licence $license"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$usr/$doc/copyright" ||
  fail "copyright is not in the machine-readable format"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install layout, desktop entry, AppStream data, icons, manual page and documents are sound"
