#!/usr/bin/env bash
# The program's own standard output on a full disk: every command that
# cannot write what it prints says so and ends with 2, never 0.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$1" >&2
  cat "$work/err" >&2 2>/dev/null
  exit 1
}
draw=(draw --first 1 --last 9 --count 2 --source s --value v)
"$program" "${draw[@]}" >"$work/record" || fail "the draw failed"
for command in "${draw[*]}" "verify $work/record" "announce --first 1 --last 9 --count 2 --source s" --help; do
  # shellcheck disable=SC2086 # each command's words
  "$program" $command >/dev/full 2>"$work/err"
  code=$?
  [ "$code" -eq 2 ] || fail "floordraw $command to a full disk exited $code"
  grep -qx "floordraw: cannot write the output" "$work/err" || fail "floordraw $command: no message"
done
echo "output to a full disk ends with a message and 2"
