#!/usr/bin/env bash
# Remakes the pictures of the window under docs/ as an operator sees it: on a real X server
# (Xvfb, 1366x768) with a small window manager (openbox), a first start without a master (and
# "Download" without a list), each tab before and after one update of fresh demo databases, the
# master's file dialog, the login dialog, an update in progress and its closing box, the
# preview, the undo, the box of a failed backup and an error box, with the demo download list
# (examples/ARQUIVOS.XML) and the demo change log (examples/changelog.txt) served by a private
# MariaDB server on 127.0.0.1; last, a download whose rows go every way, from a small web server
# of the picture program on 127.0.0.1. Everything it starts is stopped at the end. The README
# shows the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
root="$(pwd)"
work="$(mktemp -d)"
server_pid=""
xvfb_pid=""
wm_pid=""
stop() {
  if [[ -n "$1" ]]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi
}
cleanup() {
  stop "$wm_pid"
  stop "$xvfb_pid"
  stop "$server_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# The change-log server: a fresh data folder, a free port of 127.0.0.1 (tried until one is
# free), the demo text in row 1 of LOGALTERACOES, read by an account of its own.
mariadb-install-db --no-defaults --user=root --datadir="$work/db" --auth-root-authentication-method=normal \
  --skip-test-db > "$work/install.log" 2>&1
for attempt in $(seq 1 20); do
  port=$((20000 + RANDOM % 40000))
  mariadbd --no-defaults --user=root --datadir="$work/db" --socket="$work/db.sock" --port="$port" \
    --bind-address=127.0.0.1 --pid-file="$work/db.pid" --log-error="$work/db.err" --tmpdir="$work" \
    > "$work/db.out" 2>&1 &
  server_pid=$!
  for check in $(seq 1 300); do
    if mariadb-admin --no-defaults --socket="$work/db.sock" -uroot ping > /dev/null 2>&1; then break; fi
    if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$server_pid" 2>/dev/null; then break; fi
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
done
[[ -n "$server_pid" ]] || { cat "$work/db.err" >&2; exit 1; }
password="demo-$RANDOM$RANDOM"
mariadb --no-defaults --socket="$work/db.sock" -uroot <<SQL
CREATE DATABASE qarn_demo;
CREATE TABLE qarn_demo.LOGALTERACOES (IDALTERACOES INT NOT NULL PRIMARY KEY, DATAALTERACAO DATE,
  TEXTOALTERACOES LONGTEXT CHARACTER SET utf8mb4);
INSERT INTO qarn_demo.LOGALTERACOES VALUES (1, '2024-05-01', FROM_BASE64('$(base64 -w0 examples/changelog.txt)'));
CREATE USER 'qarn_demo'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT SELECT ON qarn_demo.* TO 'qarn_demo'@'127.0.0.1';
SQL

bash scripts/demo-databases.sh "$work/data" "$work/QarnAtualizador.Ini"
mkdir -p "$work/run"
cp examples/ARQUIVOS.XML "$work/run/"
# The X server on the first free display from :90 on, and the window manager on it.
for display in $(seq 90 130); do
  [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]] && continue
  Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for check in $(seq 1 100); do
    [[ -e "/tmp/.X11-unix/X$display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -e "/tmp/.X11-unix/X$display" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  stop "$xvfb_pid"
  xvfb_pid=""
done
[[ -n "$xvfb_pid" ]] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
# Its own configuration folder, so that no user's settings change the frames.
XDG_CONFIG_HOME="$work/config" openbox > "$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

(cd "$work/run" &&
  QARN_CHANGELOG_HOST=127.0.0.1 QARN_CHANGELOG_PORT="$port" QARN_CHANGELOG_DATABASE=qarn_demo \
  QARN_CHANGELOG_USER=qarn_demo QARN_CHANGELOG_PASSWORD="$password" QT_QPA_PLATFORM=xcb \
  "$root/build/app/qarn-window-screenshot" "$work/QarnAtualizador.Ini" "$work/shots")
mkdir -p docs
cp "$work/shots/window-before-tab1.png" docs/window-downloads.png
cp "$work/shots/window-after-tab2.png" docs/window-after-update.png
cp "$work/shots/window-before-tab3.png" docs/window-changelog.png
cp "$work/shots/window-update-running.png" docs/window-update-running.png
cp "$work/shots/window-preview.png" docs/window-preview.png
cp "$work/shots/window-undo-question.png" docs/window-undo-question.png
cp "$work/shots/window-after-undo.png" docs/window-after-undo.png
cp "$work/shots/window-error-box.png" docs/window-error-box.png
cp "$work/shots/window-first-start.png" docs/window-first-start.png
cp "$work/shots/window-master-browse.png" docs/window-master-browse.png
cp "$work/shots/window-login.png" docs/window-login.png
cp "$work/shots/window-changelog-failed.png" docs/window-changelog-failed.png
cp "$work/shots/window-downloads-no-list.png" docs/window-downloads-no-list.png
cp "$work/shots/window-downloads-done.png" docs/window-downloads-done.png
cp "$work/shots/window-update-done.png" docs/window-update-done.png
cp "$work/shots/window-backup-failed.png" docs/window-backup-failed.png
if [[ -n "${KEEP_SHOTS:-}" ]]; then
  mkdir -p "$KEEP_SHOTS" && cp "$work/shots/"*.png "$KEEP_SHOTS/"
fi
echo "The pictures under docs/ are made (KEEP_SHOTS=FOLDER keeps those of every tab too)."
