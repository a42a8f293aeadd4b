#!/usr/bin/env bash
# Makes the demo master and target databases from examples/ in FOLDER (replacing older ones)
# and writes a settings file naming them: bash scripts/demo-databases.sh FOLDER SETTINGS_FILE
set -euo pipefail
cd "$(dirname "$0")/.."
data="$(mkdir -p "$1" && cd "$1" && pwd)"
ini="$2"
rm -f "$data/master.fdb" "$data/target.fdb"
for db in master target; do
  { echo "CREATE DATABASE '$data/$db.fdb' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;"
    cat "examples/demo_$db.sql"; echo "COMMIT;"; } > "$data/$db.sql"
  isql-fb -q -b -m -user SYSDBA -i "$data/$db.sql"
  rm -f "$data/$db.sql"
done
printf '[Databases]\r\nMasterDB=%s\r\nTargetDB=%s\r\nMasterFromDatabase=1\r\nTargetFromDatabase=1\r\n\r\n[DataSync]\r\nTables=UNIDADES\r\n' \
  "$data/master.fdb" "$data/target.fdb" > "$ini"
