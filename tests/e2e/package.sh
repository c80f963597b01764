#!/usr/bin/env bash
# Installation and the Debian package:
#  - cmake --install lays out the programs, the desktop entry, the icon at
#    every size and the AppStream metainfo, which validates;
#  - CPack makes a .deb whose dependencies come from the shared libraries;
#  - installed with dpkg (as root), the installed program starts under Xvfb,
#    powers on and ends on a double click on the eye; the package is removed
#    again afterwards.
#   package.sh BUILD_DIR ARTIFACTS_DIR
# Without root or dpkg the install step is skipped (exit 77).
set -euo pipefail
build=$(cd "$1" && pwd)
E2E_NAME=package E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"

installed_here=0
remove_package() {
  if [ "$installed_here" = 1 ]; then
    dpkg -r vantrel >"$E2E_WORK/dpkg-remove.log" 2>&1 || cat "$E2E_WORK/dpkg-remove.log" >&2
    installed_here=0
  fi
}
trap 'status=$?; remove_package; (exit $status); e2e_cleanup' EXIT

# --- cmake --install ------------------------------------------------------
prefix=$E2E_WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" || e2e_fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"
app=io.github.vantrel.Vantrel
for file in bin/vantrel bin/vantrel-solve bin/vantrel-stage share/applications/$app.desktop \
  share/metainfo/$app.metainfo.xml share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/vantrel.png; do
  [ -f "$prefix/$file" ] || e2e_fail "cmake --install did not install $file"
done
for size in 16 32 48 64 128; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/vantrel.png")
  [ "$got" = "${size}x${size}" ] || e2e_fail "the ${size}x${size} icon is $got"
done
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >"$E2E_WORK/appstream.log" 2>&1 ||
  e2e_fail "the metainfo does not validate: $(cat "$E2E_WORK/appstream.log")"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$app.desktop" || e2e_fail "the desktop entry does not validate"
fi
"$prefix/bin/vantrel-solve" "$(dirname "$0")/../../examples/sample.txt" >/dev/null ||
  e2e_fail "the installed vantrel-solve did not solve examples/sample.txt"
e2e_log "ok: cmake --install"

# --- the Debian package ---------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$E2E_WORK/package" >"$E2E_WORK/cpack.log" 2>&1 ||
  e2e_fail "cpack failed: $(cat "$E2E_WORK/cpack.log")"
deb=$(ls "$E2E_WORK"/package/vantrel_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6multimedia6 libmpg123-0; do
  [[ $depends == *"$lib "* ]] || e2e_fail "the package does not depend on $lib: $depends"
done
contents=$(dpkg-deb -c "$deb")
[[ $contents == *" ./usr/bin/vantrel"$'\n'* ]] || e2e_fail "the package has no /usr/bin/vantrel"
e2e_log "ok: $(basename "$deb"), depends on $depends"

if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null; then
  echo "[$E2E_NAME] installing the package needs root and dpkg: skipped"
  exit 77
fi
if dpkg-query -W -f='${Status}' vantrel 2>/dev/null | grep -q 'install ok installed'; then
  echo "[$E2E_NAME] a vantrel package is installed already; not replacing it: skipped"
  exit 77
fi
installed_here=1
dpkg -i "$deb" >"$E2E_WORK/dpkg.log" 2>&1 || e2e_fail "dpkg -i failed: $(cat "$E2E_WORK/dpkg.log")"
[ -x /usr/bin/vantrel ] || e2e_fail "no /usr/bin/vantrel after installing"
e2e_log "ok: installed"

ds_start --no-sound
e2e_launch /usr/bin/vantrel
eye_x=$((L + 420 + 92)) eye_y=$((T - 50 + 112))
eye_lit() { e2e_is_colour $eye_x $eye_y 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 installed-power-on eye_lit
e2e_double_click $eye_x $eye_y
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "the installed program: status $E2E_EXIT after the double click on the eye"
e2e_log "ok: the installed program started and ended"
remove_package
[ ! -e /usr/bin/vantrel ] || e2e_fail "/usr/bin/vantrel is still there after removing the package"
