# Sourced by the package checks: builds the Debian package from BUILD_DIR into
# the folder WORK and sets `deb` to its path, or fails the check.
build_deb() {
  local build=$1 work=$2
  if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
  fi
  local debs=("$work"/floordraw_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
    echo "FAIL: expected one floordraw_*.deb, found: ${debs[*]}" >&2
    exit 1
  }
  deb=${debs[0]}
}
