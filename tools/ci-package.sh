#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it. Run as root on Debian 12
# (it installs and removes the package). Apt packages it needs besides the build's:
#   desktop-file-utils appstream dpkg-dev file
# (dpkg-shlibdeps and `file` serve cpack's dependency search). The steps:
#   1. a Release build in build-package and `cpack -G DEB`;
#   2. the installed tree (cmake --install into a staging folder): desktop-file-validate and
#      appstreamcli validate (--no-net: the checks that need the network are left out), no RPATH;
#   3. `apt-get install ./vesk_<version>_<arch>.deb`, so its dependencies resolve;
#   4. as the non-root user vesktest: the installed VESK_ROV8 on a copy of the example sheet gives
#      the same .sim data rows, character for character, as the build tree's engine; the installed
#      VESK starts offscreen with the example sheet, quits on its own with status 0 and has made
#      the user's folder with the example sheets;
#   5. the package is removed again (also when a step fails), and the user if this script made it.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build-package"
user=vesktest

fail() { echo "ci-package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: the package is installed and removed"
for tool in cmake cpack dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli readelf runuser apt-get; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

stage="$(mktemp -d)"
made_user=0
installed=0
cleanup() {
  local status=$?
  if [ "$installed" -eq 1 ]; then apt-get remove -y vesk >/dev/null || status=1; fi
  if [ "$made_user" -eq 1 ]; then userdel -r "$user" 2>/dev/null || true; fi
  rm -rf "$stage"
  exit "$status"
}
trap cleanup EXIT

echo "== build and package"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/vesk_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "$deb was not made"
dpkg-deb --info "$deb"
depends="$(dpkg-deb --field "$deb" Depends)"
# From dpkg-shlibdeps (the linked libraries) and the ones loaded by name at run time.
for package in libqt6widgets6 libqt6help6 libqt6svg6 libqt6sql6-sqlite shared-mime-info libstdc++6; do
  sed 's/, /\n/g' <<<"$depends" | sed 's/ (.*//' | grep -qxF "$package" || fail "Depends of $deb lacks $package: $depends"
done

echo "== the installed files"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
app="$stage/usr/share/applications/org.vesk.VESK.desktop"
desktop-file-validate "$app"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.vesk.VESK.metainfo.xml"
for program in usr/lib/vesk/VESK usr/lib/vesk/Model/VESK_ROV8; do
  if readelf -d "$stage/$program" | grep -Eq 'RPATH|RUNPATH'; then fail "$program keeps an RPATH"; fi
done
for file in usr/bin/VESK usr/bin/VESK_ROV8 usr/lib/vesk/VESK.qhc usr/lib/vesk/VESK.qch \
            usr/lib/vesk/Units_Master.prn usr/lib/vesk/Data/Example.vesk usr/lib/vesk/Model/VESK_Organic.db \
            usr/lib/vesk/Model/Cu_Fathead_Minnow_1_1_01.dat usr/share/mime/packages/org.vesk.VESK.xml \
            usr/share/icons/hicolor/scalable/apps/org.vesk.VESK.svg usr/share/icons/hicolor/256x256/apps/org.vesk.VESK.png \
            usr/share/icons/hicolor/16x16/apps/org.vesk.VESK.png usr/share/man/man1/VESK_ROV8.1.gz \
            usr/share/doc/vesk/copyright; do
  [ -e "$stage/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$stage/usr/bin/VESK_ROV8")" = "../lib/vesk/Model/VESK_ROV8" ] || fail "usr/bin/VESK_ROV8 is not a relative link"

echo "== install the package"
installed=1
apt-get install -y "$deb"
[ "$(readlink -f /usr/bin/VESK)" = /usr/lib/vesk/VESK ] || fail "/usr/bin/VESK does not lead to /usr/lib/vesk/VESK"
# The package's MIME type reached the database through the shared-mime-info trigger.
grep -q 'application/x-vesk-sheet' /usr/share/mime/globs2 || fail "the MIME database lacks application/x-vesk-sheet"

if ! id "$user" >/dev/null 2>&1; then
  useradd -m "$user"
  made_user=1
fi
home="$(getent passwd "$user" | cut -d: -f6)"
as_user() { runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }

echo "== the installed engine against the build tree's, on the example sheet"
model=Cu_Fathead_Minnow_1_1_01.dat
work="$(as_user mktemp -d)"
as_user cp /usr/lib/vesk/Data/Example.vesk "$work/"
as_user env -C "$work" VESK_ROV8 "/usr/lib/vesk/Model/$model" Example.vesk /W /L /A4 /Q >/dev/null
reference="$stage/reference"
mkdir -p "$reference"
cp "$build/desktop/app/Data/Example.vesk" "$reference/"
# The build tree's program folder, as the desktop runs it there.
tree="$build/desktop/app"
(cd "$reference" && "$tree/Model/VESK_ROV8" "$tree/Model/$model" Example.vesk /W /L /A4 /Q >/dev/null)
rows() { tail -n +4 "$1"; }
[ "$(rows "$reference/Example.sim" | wc -l)" -gt 0 ] || fail "the build tree's run wrote no data rows"
if ! cmp <(rows "$work/Example.sim") <(rows "$reference/Example.sim"); then
  diff <(rows "$work/Example.sim") <(rows "$reference/Example.sim") >&2 || true
  fail "the installed engine's rows differ from the build tree's"
fi
echo "LC50 (mol/L) of each water, installed = build tree:"
rows "$work/Example.sim" | cut -c61-71 | tr '\n' ' '
echo
rm -rf "$work"

echo "== the installed desktop, offscreen, as $user"
rm -rf "$home/.local/share/VESK"
status=0
as_user QT_QPA_PLATFORM=offscreen VESK_QUIT_AFTER_MS=2000 timeout 120 /usr/bin/VESK /usr/lib/vesk/Data/Example.vesk || status=$?
[ "$status" -eq 0 ] || fail "VESK ended with status $status"
for sheet in /usr/lib/vesk/Data/*.vesk; do
  copy="$home/.local/share/VESK/Data/$(basename "$sheet")"
  cmp "$sheet" "$copy" || fail "$copy is not a copy of $sheet"
  [ "$(stat -c %U "$copy")" = "$user" ] || fail "$copy does not belong to $user"
done
echo "user folder $home/.local/share/VESK: $(ls "$home/.local/share/VESK/Data" | tr '\n' ' ')"
rm -rf "$home/.local/share/VESK"

echo "== remove the package"
apt-get remove -y vesk
installed=0
[ ! -e /usr/lib/vesk ] || fail "/usr/lib/vesk is left after the removal"
echo "ci-package: all checks passed"
