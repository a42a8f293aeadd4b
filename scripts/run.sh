#!/usr/bin/env bash
# Installs what is missing, builds, then runs an update. When the settings file names no
# master database, demo master and target databases are made under data/ first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bin=build/cli/qarn-update
ini=build/cli/QarnAtualizador.Ini
if ! grep -qiE '^[[:space:]]*MasterDB[[:space:]]*=[[:space:]]*[^[:space:]]' "$ini" 2>/dev/null; then
  data="$(pwd)/data"
  mkdir -p "$data"
  rm -f "$data/master.fdb" "$data/target.fdb"
  for db in master target; do
    { echo "CREATE DATABASE '$data/$db.fdb' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;"
      cat "examples/demo_$db.sql"; echo "COMMIT;"; } > "$data/$db.sql"
    isql-fb -q -b -m -user SYSDBA -i "$data/$db.sql"
    rm -f "$data/$db.sql"
  done
  printf '[Databases]\r\nMasterDB=%s\r\nTargetDB=%s\r\nMasterFromDatabase=1\r\nTargetFromDatabase=1\r\n\r\n[DataSync]\r\nTables=UNIDADES\r\n' \
    "$data/master.fdb" "$data/target.fdb" > "$ini"
  echo "Demo databases made under $data; settings in $ini"
fi
"$bin" update "$@"
