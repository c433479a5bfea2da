#!/usr/bin/env bash
# Builds the Debian package from an already built tree and checks it: the
# contents list, the desktop entry and metainfo validators, lintian, and the
# program, zr7ctl and the man pages run from the package unpacked into a
# temporary root. Usage: package-test.sh BUILD_DIR SOURCE_DIR IMAGE_DIFF
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
image_diff=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/nuvaro-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/install-test-deps)"; exit 1; }; }
for tool in cpack dpkg-deb desktop-file-validate appstreamcli lintian man; do need "$tool"; done

# 1. The package, from this build tree (nothing is rebuilt).
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1
fi
deb=$(ls "$work"/cpack/nuvaro-zr7_*.deb 2>/dev/null | head -1)
[[ -f "$deb" ]] || { echo "FAIL: no nuvaro-zr7_*.deb"; exit 1; }
pass "built $(basename "$deb")"

# 2. The contents list: every file at its path, nothing else.
dpkg-deb --fsys-tarfile "$deb" | tar -tf - | sed -e 's:^\./:/:' -e 's:/$::' | sort >"$work/contents"
expected=(
  /usr/bin/nuvaro-zr7 /usr/bin/zr7ctl
  /usr/libexec/nuvaro-zr7/nuvaro-zr7-audiorecord
  /usr/share/nuvaro-zr7/skin/res.xml /usr/share/nuvaro-zr7/skin/lan_en.xml
  /usr/share/nuvaro-zr7/skin/main/app_icon.png /usr/share/nuvaro-zr7/DefaultData
  /usr/share/nuvaro-zr7/Font/Simplified_Chinese.ttf /usr/share/nuvaro-zr7/Font/Vexlar-Regular.otf
  /usr/share/nuvaro-zr7/Font/NotoSansThai-Regular.ttf /usr/share/nuvaro-zr7/Font/NotoSansCJKtc-Regular.otf
  /usr/lib/udev/rules.d/70-nuvaro-zr7.rules
  /usr/share/applications/org.nuvaro.Zr7.desktop
  /usr/share/icons/hicolor/scalable/apps/org.nuvaro.Zr7.svg
  /usr/share/icons/hicolor/48x48/apps/org.nuvaro.Zr7.png
  /usr/share/icons/hicolor/128x128/apps/org.nuvaro.Zr7.png
  /usr/share/icons/hicolor/256x256/apps/org.nuvaro.Zr7.png
  /usr/share/metainfo/org.nuvaro.Zr7.metainfo.xml
  /usr/share/man/man1/nuvaro-zr7.1.gz /usr/share/man/man1/zr7ctl.1.gz
  /usr/share/doc/nuvaro-zr7/copyright /usr/share/doc/nuvaro-zr7/changelog.gz
)
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "missing $path"
done
# Every entry lies in one of the program's places (no test program, tool or
# build file slipped in).
allowed='^/usr(/bin(/nuvaro-zr7|/zr7ctl)?|/libexec(/nuvaro-zr7(/nuvaro-zr7-audiorecord)?)?|/lib(/udev(/rules\.d(/70-nuvaro-zr7\.rules)?)?)?|/share(/nuvaro-zr7(/.*)?|/applications(/org\.nuvaro\.Zr7\.desktop)?|/icons(/hicolor(/.*)?)?|/metainfo(/org\.nuvaro\.Zr7\.metainfo\.xml)?|/man(/man1(/(nuvaro-zr7|zr7ctl)\.1\.gz)?)?|/doc(/nuvaro-zr7(/.*)?)?)?)?$'
stray=$(grep -vE "$allowed" "$work/contents" | grep -v '^/\?$' || true)
[[ -z "$stray" ]] || fail "unexpected entries: $stray"
grep -E 'CMakeFiles|\.stamp$|\.o$|_tests?$|/fuzzers/' "$work/contents" && fail "build-tree files in the package"
control=$(dpkg-deb -f "$deb")
for field in "Package: nuvaro-zr7" "Section: utils" "Maintainer:"; do
  grep -q "^$field" <<<"$control" || fail "control field $field"
done
for dep in fonts-droid-fallback fonts-inter fonts-noto-core fonts-noto-cjk libc6 libqt6widgets6; do
  grep -E "^Depends:.*\b$dep\b" <<<"$control" >/dev/null || fail "Depends lacks $dep"
done
pass "contents list and control fields"

# 3. Unpacked: no absolute build or source path in any installed text file;
# the font links reach the system's font files.
root="$work/root"
dpkg-deb -x "$deb" "$root"
leaks=$(grep -rIlF -e "$build" -e "$source_dir" "$root" 2>/dev/null || true)
[[ -z "$leaks" ]] || fail "build paths inside: $leaks"
for font in "$root"/usr/share/nuvaro-zr7/Font/*; do
  [[ -L "$font" && -f "$font" ]] || fail "font link $(basename "$font") does not reach a font file"
done
pass "no build paths; font links resolve"

# 4. The distribution's validators.
desktop-file-validate "$root/usr/share/applications/org.nuvaro.Zr7.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/org.nuvaro.Zr7.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
# A modalias for every device the udev rule opens.
while read -r vendor product; do
  alias="usb:v${vendor^^}p${product^^}d*"
  grep -qF "<modalias>$alias</modalias>" "$root/usr/share/metainfo/org.nuvaro.Zr7.metainfo.xml" ||
    fail "metainfo lacks $alias"
done < <(sed -nE 's/.*idVendor\}=="([0-9a-fA-F]{4})".*idProduct\}=="([0-9a-fA-F]{4})".*/\1 \2/p' \
  "$source_dir/resources/udev/70-nuvaro-zr7.rules")
# Warnings are shown for the record; errors fail.
if lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  pass "validators; lintian reports no error"
else
  fail "lintian reports errors"
fi
grep -E '^[EWI]: ' "$work/lintian.log"

# 5. The unpacked programs, with a fresh home and no hint of the build tree.
run_env() {
  env -i PATH=/usr/bin:/bin HOME="$1" XDG_RUNTIME_DIR="$1/run" XDG_CONFIG_HOME="$1/config" \
    XDG_DATA_HOME="$1/data" DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" \
    QT_QPA_PLATFORM=offscreen NUVARO_DEBUG=1 LANG=C.UTF-8 "${@:2}"
}
shot() {  # shot HOME BINARY PICTURE
  mkdir -p "$1/run" && chmod 700 "$1/run"
  run_env "$1" timeout 120 "$2" --simulate-only --dpi 96 --language en_US --screenshot "$3" \
    >"$1.log" 2>&1
}
shot "$work/home-pkg" "$root/usr/bin/nuvaro-zr7" "$work/package.png" ||
  { tail -20 "$work/home-pkg.log"; fail "the unpacked program's --screenshot"; }
if grep -E "font not loaded|res\.xml not loaded" "$work/home-pkg.log"; then
  fail "the unpacked program misses its skin or fonts"
fi
shot "$work/home-build" "$build/bin/nuvaro-zr7" "$work/build.png" ||
  fail "the build tree's --screenshot"
if differing=$("$image_diff" "$work/package.png" "$work/build.png"); then
  # The live light previews move; the rest must match.
  ((differing <= 30)) || fail "the package's picture differs from the build tree's in ${differing}‰"
  pass "unpacked program's picture matches the build tree's (${differing}‰ differ)"
else
  fail "pictures not comparable"
fi
run_env "$work/home-pkg" "$root/usr/bin/zr7ctl" --help >"$work/zr7ctl-help" 2>&1 &&
  grep -q "zr7ctl" "$work/zr7ctl-help" || fail "zr7ctl --help"
for page in nuvaro-zr7 zr7ctl; do
  text=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err" | col -b)
  [[ -s "$work/man.err" ]] && { cat "$work/man.err"; fail "man warnings for $page"; }
  grep -q -- "--help" <<<"$text" || fail "man page of $page lacks the options"
done
grep -q -- "--tray" <<<"$(man -l "$root/usr/share/man/man1/nuvaro-zr7.1.gz" 2>/dev/null | col -b)" ||
  fail "nuvaro-zr7's man page lacks --tray"
pass "zr7ctl --help and the man pages"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package test passed"
