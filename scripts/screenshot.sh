#!/usr/bin/env bash
# Remakes the pictures of the window under docs/: each tab before and after one update of
# fresh demo databases, drawn offscreen. The README shows docs/window-after-update.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bash scripts/demo-databases.sh "$work/data" "$work/QarnAtualizador.Ini"
QT_QPA_PLATFORM=offscreen build/app/qarn-window-screenshot "$work/QarnAtualizador.Ini" "$work/shots"
mkdir -p docs
cp "$work/shots/window-after-tab2.png" docs/window-after-update.png
if [[ -n "${KEEP_SHOTS:-}" ]]; then
  mkdir -p "$KEEP_SHOTS" && cp "$work/shots/"*.png "$KEEP_SHOTS/"
fi
echo "docs/window-after-update.png made (KEEP_SHOTS=FOLDER keeps the pictures of every tab)."
