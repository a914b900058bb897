#!/usr/bin/env bash
# Builds the verification page (web/dist/floordraw-verify.html) and the Node
# programs of its tests: installs Node.js and npm when the machine has none
# (Debian's; an image may carry another build of Node that provides npm), and
# the locked packages when web/node_modules does not hold them already.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v npm >/dev/null 2>&1 || bash tools/install-deps.sh nodejs npm
cd web
if ! cmp -s package-lock.json node_modules/.package-lock.json 2>/dev/null &&
  ! [ node_modules/.package-lock.json -nt package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
node build.mjs
