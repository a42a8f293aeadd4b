#!/usr/bin/env bash
# The Debian package that cpack builds: both programs under /usr/bin, the menu entry that starts
# the window with its icon, and the Debian packages the programs need as its dependencies.
# Usage: PackageTest.sh BUILD_FOLDER. Builds into a folder of its own, removed at the end.
set -uo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
source "$(dirname "$0")/Checks.sh"

(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb="$(ls "$out"/*.deb)"
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
depends="$(dpkg-deb -f "$deb" Depends)"
has_file() { grep -qx "$1" <<< "$contents"; }
depends_on() { grep -qE "(^|, )$1( |,|$)" <<< "$depends"; }

check "the window under /usr/bin" has_file ./usr/bin/QarnAtualizador
check "qarn-update under /usr/bin" has_file ./usr/bin/qarn-update
check "the menu entry" has_file ./usr/share/applications/qarn-atualizador.desktop
check "the icon" has_file ./usr/share/icons/hicolor/scalable/apps/qarn-atualizador.svg
check "nothing else under /usr/bin" test "$(grep -c '^./usr/bin/.' <<< "$contents")" -eq 2
for package in libqt6widgets6 libfbclient2 firebird3.0-server-core firebird3.0-utils libcurl4 \
  libmariadb3 libpugixml1v5 qt6-translations-l10n; do
  check "depends on $package" depends_on "$package"
done
dpkg-deb -x "$deb" "$out/root"
entry="$out/root/usr/share/applications/qarn-atualizador.desktop"
check "the entry starts the window" grep -qx 'Exec=QarnAtualizador' "$entry"
check "the entry names its icon" grep -qx 'Icon=qarn-atualizador' "$entry"
check "the programs run" "$out/root/usr/bin/qarn-update" --version
description="$(dpkg-deb -f "$deb" Description)"
check "a description in Portuguese" grep -q "Atualiza o banco Firebird do cliente" <<< "$description"
finish_checks
