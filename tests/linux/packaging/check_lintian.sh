#!/usr/bin/env bash
# Builds the Debian package into a scratch folder and runs lintian over it: any error
# or warning fails; pedantic and informational tags are shown but pass.
# Usage: check_lintian.sh BUILD_DIR [APP_ID]
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
debs=("$work"/floordraw_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
  echo "FAIL: expected one floordraw_*.deb, found: ${debs[*]}" >&2
  exit 1
}
status=0
out=$(lintian --fail-on error,warning --pedantic --display-info --no-tag-display-limit "${debs[0]}" 2>&1) ||
  status=$?
# lintian warns when run as root, as CI is; that line says nothing of the package.
grep -v '^running with root privileges is not recommended!$' <<<"$out" || true
if [ "$status" -ne 0 ]; then
  echo "FAIL: lintian found errors or warnings (exit $status); lintian -i explains each tag" >&2
  exit 1
fi
echo "lintian: no errors or warnings in $(basename "${debs[0]}")"
