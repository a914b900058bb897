#!/usr/bin/env bash
# A record's way from the program to the audience: `floordraw link` of records
# of each verdict in tests/data/public_draw, opened in the built verification
# page in chromium, shows the verdict the shared table gives. An unreadable
# record gets no link from the program, so its link is made here; the page
# must still call it unreadable. Skipped (77) without chromium or the page's
# node modules.
# Usage: link_page_test.sh FLOORDRAW PAGE SOURCE_DIR
set -euo pipefail
floordraw=$1 page=$2 source=$3
data="$source/tests/data/public_draw"
if [ ! -d "$source/web/node_modules" ] || [ ! -x /usr/bin/chromium ]; then
  echo "skipped: needs /usr/bin/chromium and web/node_modules (npm ci in web/)"
  exit 77
fi
if [ ! -f "$page" ]; then
  echo "no verification page at $page: build it with tools/web-build.sh" >&2
  exit 1
fi

base64url() { base64 -w0 | tr '+/' '-_' | tr -d '='; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
address=$("$floordraw" link "$data/window_example.txt")
address=${address%%#*}

links=() want=() names=()
failed=0
# The first three records of each verdict that fit in a link.
while IFS=$'\t' read -r file verdict _; do
  [ "$(stat -c %s "$data/$file")" -le 8192 ] || continue
  case $verdict in
    0) class=verified ;;
    1) class=differ ;;
    *) class=unreadable ;;
  esac
  [ "$(printf '%s\n' "${want[@]}" | grep -c "^$class$" || true)" -lt 3 ] || continue
  set +e
  link=$("$floordraw" link "$data/$file" 2>"$scratch/err")
  code=$?
  set -e
  if [ "$code" != "$verdict" ]; then
    echo "FAIL $file: floordraw link exited $code, verify's verdict is $verdict" >&2
    failed=1
  fi
  if [ "$verdict" = 2 ]; then
    if [ -n "$link" ] || ! grep -q "unreadable record" "$scratch/err"; then
      echo "FAIL $file: an unreadable record got a link or no reason" >&2
      failed=1
    fi
    link="$address#record=$(base64url <"$data/$file")"
  fi
  links+=("$link") want+=("$class") names+=("$file")
done < <(grep -v '^#' "$data/cases.tsv")

# The windows' record (their tests copy its link), posted with CR LF and
# words around it: the link the program makes of the post is the record's.
post="$scratch/post.txt"
{ printf '开奖了！\r\n'; sed 's/$/\r/' "$data/window_example.txt"; printf '谢谢\r\n'; } >"$post"
windowLink=$("$floordraw" link "$data/window_example.txt")
if [ "$("$floordraw" link "$post")" != "$windowLink" ]; then
  echo "FAIL: the posted record's link differs from the record's" >&2
  failed=1
fi
links+=("$windowLink") want+=("verified") names+=("window_example.txt")
# A fragment not written as the link form says: the page says so, no verdict.
links+=("$address#record=Zh") want+=("link-error") names+=("non-canonical base64url")

seen=()
mapfile -t seen < <(node "$source/web/tools/open-link.mjs" --page "$page" "${links[@]}")
if [ "${#seen[@]}" != "${#links[@]}" ]; then
  echo "FAIL: the page answered ${#seen[@]} of ${#links[@]} links" >&2
  exit 1
fi
for i in "${!links[@]}"; do
  got=${seen[$i]%% *}
  if [ "$got" = "${want[$i]}" ]; then
    echo "ok   ${names[$i]}: ${seen[$i]}"
  else
    echo "FAIL ${names[$i]}: the page showed \"${seen[$i]}\", want ${want[$i]}" >&2
    failed=1
  fi
done
exit "$failed"
