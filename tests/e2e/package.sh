#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package:
#  - cmake --install lays out the programs, the desktop entry, the icon at
#    every size, the AppStream metainfo and the manual pages; the metainfo
#    and the desktop entry validate;
#  - the package (tools/build-package: dpkg-buildpackage on a copy of the
#    tree) is built twice, in two places, under another umask, time zone and
#    locale, and the two come out the same byte for byte; lintian finds
#    nothing above info in it;
#  - installed with dpkg (as root), the programs answer --version, the
#    autopkgtest checks of debian/tests pass on the installed programs, the
#    manual pages open, the installed console starts under Xvfb, powers on
#    and ends on a double click on the eye; the package is removed again.
#   package.sh BUILD_DIR ARTIFACTS_DIR
# Without root or dpkg the install step is skipped (exit 77).
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
E2E_NAME=package E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"

installed_here=0
remove_package() {
  if [ "$installed_here" = 1 ]; then
    dpkg --purge vantrel >"$E2E_WORK/dpkg-remove.log" 2>&1 || cat "$E2E_WORK/dpkg-remove.log" >&2
    installed_here=0
  fi
}
trap 'status=$?; remove_package; (exit $status); e2e_cleanup' EXIT

# --- cmake --install ------------------------------------------------------
prefix=$E2E_WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" || e2e_fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"
app=io.github.vantrel.Vantrel
for file in bin/vantrel bin/vantrel-solve bin/vantrel-stage share/applications/$app.desktop \
  share/metainfo/$app.metainfo.xml share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/vantrel.png \
  share/man/man6/{vantrel,vantrel-solve,vantrel-stage}.6; do
  [ -f "$prefix/$file" ] || e2e_fail "cmake --install did not install $file"
done
for size in 16 32 48 64 128; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/vantrel.png")
  [ "$got" = "${size}x${size}" ] || e2e_fail "the ${size}x${size} icon is $got"
done
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app.metainfo.xml" >"$E2E_WORK/appstream.log" 2>&1 ||
  e2e_fail "the metainfo does not validate: $(cat "$E2E_WORK/appstream.log")"
desktop-file-validate "$prefix/share/applications/$app.desktop" >"$E2E_WORK/desktop.log" 2>&1 ||
  e2e_fail "the desktop entry does not validate: $(cat "$E2E_WORK/desktop.log")"
grep -q '^Keywords=.*sudoku' "$prefix/share/applications/$app.desktop" || e2e_fail "the desktop entry has no Keywords"
"$prefix/bin/vantrel-solve" "$root/examples/sample.txt" >/dev/null ||
  e2e_fail "the installed vantrel-solve did not solve examples/sample.txt"
e2e_log "ok: cmake --install"

# --- the package, twice ---------------------------------------------------
if ! command -v dpkg-buildpackage >/dev/null || ! command -v lintian >/dev/null; then
  echo "[$E2E_NAME] the package needs dpkg-buildpackage and lintian (tools/install-deps): skipped"
  exit 77
fi
"$root/tools/build-package" "$E2E_WORK/first" "$E2E_WORK/first-work" >"$E2E_WORK/first.log" 2>&1 ||
  e2e_fail "the package does not build: $(tail -n 30 "$E2E_WORK/first.log")"
e2e_log "ok: built once"
(
  umask 0002
  export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8
  "$root/tools/build-package" "$E2E_WORK/second" "$E2E_WORK/somewhere/else/entirely"
) >"$E2E_WORK/second.log" 2>&1 || e2e_fail "the second build failed: $(tail -n 30 "$E2E_WORK/second.log")"
debs=("$E2E_WORK"/first/*.deb)
[ ${#debs[@]} -ge 1 ] && [ -f "${debs[0]}" ] || e2e_fail "no .deb built"
for deb in "${debs[@]}"; do
  other=$E2E_WORK/second/$(basename "$deb")
  if ! cmp -s "$deb" "$other"; then
    mkdir -p "$E2E_ARTIFACTS/first" "$E2E_ARTIFACTS/second"
    cp "$deb" "$E2E_ARTIFACTS/first/" && cp "$other" "$E2E_ARTIFACTS/second/" 2>/dev/null || true
    e2e_fail "$(basename "$deb") differs between two builds (both kept in $E2E_ARTIFACTS; diffoscope shows where)"
  fi
done
e2e_log "ok: built twice, the same bytes: $(cd "$E2E_WORK/first" && echo *.deb)"

changes=$(ls "$E2E_WORK"/first/vantrel_*.changes)
lintian --fail-on error,warning --display-info --pedantic "$changes" >"$E2E_WORK/lintian.log" 2>&1 ||
  e2e_fail "lintian: $(cat "$E2E_WORK/lintian.log")"
e2e_log "ok: lintian, nothing above info"
sed 's/^/  lintian: /' "$E2E_WORK/lintian.log"

deb=$(ls "$E2E_WORK"/first/vantrel_*.deb)
version=$(dpkg-deb -f "$deb" Version)
# One version everywhere: debian/changelog's, the CMake project's (what the
# programs print) and the metainfo's newest release.
got=$("$prefix/bin/vantrel-stage" --version | head -n 1)
[ "$got" = "vantrel-stage $version" ] || e2e_fail "the programs say '$got', the package is version $version"
release=$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/$app.metainfo.xml" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || e2e_fail "the metainfo's newest release is '$release', the package is version $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libpulse0 libmpg123-0; do
  [[ $depends == *"$lib "* ]] || e2e_fail "the package does not depend on $lib: $depends"
done
[[ $(dpkg-deb -f "$deb" Built-Using) == "wine (= "* ]] ||
  e2e_fail "the package does not name the font's source in Built-Using: $(dpkg-deb -f "$deb" Built-Using)"
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for file in usr/games/vantrel usr/games/vantrel-solve usr/games/vantrel-stage \
  usr/share/man/man6/{vantrel,vantrel-solve,vantrel-stage}.6.gz usr/share/doc/vantrel/copyright \
  usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
  usr/share/icons/hicolor/128x128/apps/vantrel.png; do
  grep -qx "\./$file" <<<"$contents" || e2e_fail "the package has no /$file"
done
e2e_log "ok: $(basename "$deb"), depends on $depends"

# --- installed ------------------------------------------------------------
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
for program in vantrel vantrel-solve vantrel-stage; do
  got=$(env -u DISPLAY "/usr/games/$program" --version | head -n 1)
  [ "$got" = "$program $version" ] || e2e_fail "/usr/games/$program --version says '$got', not '$program $version'"
done
if command -v man >/dev/null; then
  for check in "vantrel-solve --count" "vantrel-solve --timeout" "vantrel-stage until-quiet" "vantrel --version"; do
    read -r page word <<<"$check"
    MANWIDTH=100 man "$page" 2>/dev/null | grep -q -- "$word" || e2e_fail "man $page does not show $word"
  done
fi
for t in solve stage; do
  mkdir -p "$E2E_WORK/autopkgtest-$t"
  (cd "$root" && AUTOPKGTEST_TMP=$E2E_WORK/autopkgtest-$t "debian/tests/$t") >"$E2E_WORK/autopkgtest-$t.log" 2>&1 ||
    e2e_fail "debian/tests/$t on the installed package: $(cat "$E2E_WORK/autopkgtest-$t.log")"
done
e2e_log "ok: installed; --version, the manual pages and debian/tests/{solve,stage}"

ds_start --no-sound
e2e_launch /usr/games/vantrel
eye_x=$((L + 420 + 92)) eye_y=$((T - 50 + 112))
eye_lit() { e2e_is_colour $eye_x $eye_y 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 installed-power-on eye_lit
e2e_double_click $eye_x $eye_y
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "the installed program: status $E2E_EXIT after the double click on the eye"
e2e_log "ok: the installed program started and ended"
remove_package
for file in /usr/games/vantrel /usr/share/man/man6/vantrel.6.gz /usr/share/doc/vantrel; do
  [ ! -e "$file" ] || e2e_fail "$file is still there after removing the package"
done
