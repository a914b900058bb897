#!/usr/bin/env bash
# Builds the Debian package into a scratch folder and runs lintian over it: any error
# or warning fails; pedantic and informational tags are shown but pass.
# Usage: check_lintian.sh BUILD_DIR [APP_ID]
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/build_deb.sh"
build_deb "$build" "$work"
status=0
out=$(lintian --fail-on error,warning --pedantic --display-info --no-tag-display-limit "$deb" 2>&1) ||
  status=$?
# lintian warns when run as root, as CI is; that line says nothing of the package.
grep -v '^running with root privileges is not recommended!$' <<<"$out" || true
if [ "$status" -ne 0 ]; then
  echo "FAIL: lintian found errors or warnings (exit $status); lintian -i explains each tag" >&2
  exit 1
fi
echo "lintian: no errors or warnings in $(basename "$deb")"
