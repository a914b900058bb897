# Sourced by the Windows test scripts. wine_up LOADER: the headless prefix in
# $WINEPREFIX, made on first use, and one server for all the tests, gone ten
# seconds after the last; its output must not hold ctest's pipe open.
wine_up() {
  local wine=$1
  if [ ! -f "$WINEPREFIX/.floordraw-headless" ]; then
    echo "== wine prefix ($WINEPREFIX)"
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1
    # The null graphics driver: windows work without an X server.
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.floordraw-headless"
  fi
  /usr/lib/wine/wineserver -p10 >/dev/null 2>&1 </dev/null
  "$wine" cmd /c exit >/dev/null 2>&1
}

# ctest, through the test command's tally when run from it.
wine_ctest() {
  if declare -F run_ctest >/dev/null; then run_ctest "$@"; else ctest "$@"; fi
}
