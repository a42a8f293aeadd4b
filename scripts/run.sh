#!/usr/bin/env bash
# Installs what is missing, builds, then opens the window QarnAtualizador when a display is
# available, or else runs an update with the command line qarn-update. When the program's
# settings file names no master database, demo master and target databases are made under
# data/ first and the settings file beside the program names them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  bin=build/app/QarnAtualizador
else
  bin=build/cli/qarn-update
fi
ini="$(dirname "$bin")/QarnAtualizador.Ini"
if ! grep -qiE '^[[:space:]]*MasterDB[[:space:]]*=[[:space:]]*[^[:space:]]' "$ini" 2>/dev/null; then
  bash scripts/demo-databases.sh data "$ini"
  echo "Demo databases made under $(pwd)/data; settings in $ini"
fi
if [[ "$bin" == */QarnAtualizador ]]; then
  # The window reads its download list from the current folder: the demo's goes in data/.
  mkdir -p data
  [[ -f data/ARQUIVOS.XML ]] || cp examples/ARQUIVOS.XML data/ARQUIVOS.XML
  bin="$(pwd)/$bin"
  cd data
  exec "$bin" "$@"
fi
echo "The window QarnAtualizador needs a display (DISPLAY or WAYLAND_DISPLAY); running qarn-update instead."
"$bin" update "$@"
