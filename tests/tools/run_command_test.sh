#!/usr/bin/env bash
# The run command with every outside program replaced by a recorder: it
# installs as root (through sudo when it is not root) and builds and starts
# the program as the user who asked, never as root on their behalf.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tree/tools"
cp "$source_dir/tools/run.sh" "$source_dir/tools/install-deps.sh" "$work/tree/tools/"
for command in sudo runuser cmake apt-get; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n' "$command" "$work/calls" >"$work/bin/$command"
done
# No package is installed, so install-deps asks apt-get for them.
printf '#!/usr/bin/env bash\nexit 1\n' >"$work/bin/dpkg"
printf '#!/usr/bin/env bash\n[ "${1:-}" = -u ] && echo "$FAKE_UID" || /usr/bin/id "$@"\n' >"$work/bin/id"
chmod +x "$work/bin"/*
# The page's build stands in for itself: it must run as the user too.
printf '#!/usr/bin/env bash\necho "web-build $(id -u)" >>"%s"\n' "$work/calls" >"$work/tree/tools/web-build.sh"

run() {
  : >"$work/calls"
  env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work" DISPLAY=:99 "$@" \
    bash "$work/tree/tools/run.sh" >/dev/null 2>&1 || true
  cat "$work/calls"
}

fail() {
  echo "$1" >&2
  printf '%s\n' "$2" >&2
  exit 1
}

# A user with sudo: only the installation goes through sudo.
calls=$(run FAKE_UID=1000)
grep -q '^sudo apt-get .* install ' <<<"$calls" || fail "no install through sudo" "$calls"
grep -q '^cmake --preset release' <<<"$calls" || fail "no build as the user" "$calls"
! grep -q '^runuser' <<<"$calls" || fail "a user's run switched users" "$calls"
grep -q '^web-build 1000$' <<<"$calls" || fail "the page was not built as the user" "$calls"

# The same user through sudo: root installs, the user builds and runs.
calls=$(run FAKE_UID=0 SUDO_USER=alice)
grep -q '^apt-get .* install ' <<<"$calls" || fail "root did not install" "$calls"
! grep -q '^sudo ' <<<"$calls" || fail "root went through sudo" "$calls"
grep -q '^runuser -u alice -- cmake --preset release' <<<"$calls" || fail "built as root" "$calls"
grep -q '^runuser -u alice -- build/release/src/linux/floordraw$' <<<"$calls" ||
  fail "the program was not started as alice" "$calls"
! grep -q '^cmake' <<<"$calls" || fail "cmake ran as root" "$calls"
grep -q '^runuser -u alice -- bash tools/web-build.sh' <<<"$calls" ||
  fail "the page was not built as alice" "$calls"
! grep -q '^web-build' <<<"$calls" || fail "the page was built as root" "$calls"
echo "run command installs as root and runs as the user"
