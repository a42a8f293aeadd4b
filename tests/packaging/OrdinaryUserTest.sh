#!/usr/bin/env bash
# The Debian package's programs run by an ordinary (non-root) user: the package is unpacked
# into a folder of its own (not installed over the machine's /usr), and its programs are run
# as the user "nobody", outside the group "firebird" and then in it. Without the group the
# embedded engine's lock folder stays closed and the update says so; with it, the update runs
# and its files go to the user's folders. The window starts for that user too.
# Usage: OrdinaryUserTest.sh BUILD_FOLDER. Skips (exit 77) where the machine cannot run it.
set -uo pipefail
build="$1"
skip() { echo "SKIPPED: $*"; exit 77; }
[[ $(id -u) -eq 0 ]] || skip "only root can run a program as another user here"
command -v setpriv > /dev/null || skip "setpriv (util-linux) is missing"
user_id="$(id -u nobody 2> /dev/null)" || skip "there is no user nobody"
group_id="$(id -g nobody)"
firebird_group="$(getent group firebird | cut -d: -f3)"
[[ -n "$firebird_group" ]] || skip "there is no group firebird (Debian's Firebird packages make it)"
lock=/tmp/firebird
# The folder is closed to other users once Debian's Firebird server has made it so.
[[ "$(stat -c '%G %a' "$lock" 2> /dev/null)" == "firebird 770" ]] ||
  skip "$lock is not the firebird group's folder of mode 770 here"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
chmod 755 "$out"
source "$(dirname "$0")/Checks.sh"

(cd "$build" && cpack -G DEB -B "$out/package" > "$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
dpkg-deb -x "$out"/package/*.deb "$out/root"

# The user's home and the databases, the user's own: the target (and its folder) a file the
# user may write, the master one it may read.
home="$out/home"
data="$out/data"
mkdir -p "$home" "$data"
printf 'CREATE DATABASE '\''%s'\'';\nCREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\nSET TERM ^ ;\nCREATE PROCEDURE P_OK AS BEGIN END^\nSET TERM ; ^\nCOMMIT;\n' \
  "$data/master.fdb" > "$data/master.sql"
printf 'CREATE DATABASE '\''%s'\'';\nCREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\nCOMMIT;\n' \
  "$data/target.fdb" > "$data/target.sql"
for db in master target; do
  isql-fb -q -b -m -user SYSDBA -i "$data/$db.sql" > "$out/$db.log" 2>&1 || { cat "$out/$db.log"; exit 1; }
done
chown -R nobody:firebird "$home" "$data"
chmod 660 "$data"/*.fdb
chmod 770 "$data"

as_user() {  # as_user GROUPS COMMAND...: nobody, with these supplementary groups ("" for none)
  local groups="$1"
  shift
  local group_option=(--clear-groups)
  [[ -n "$groups" ]] && group_option=(--groups "$groups")
  setpriv --reuid "$user_id" --regid "$group_id" "${group_option[@]}" --reset-env \
    env HOME="$home" PATH=/usr/bin:/bin "$@"
}
count() {  # count SQL: the one number a query on the target gives
  isql-fb -q -user SYSDBA "$data/target.fdb" <<< "SET HEADING OFF; $1;" | tr -d ' \n'
}
update=("$out/root/usr/bin/qarn-update" update --master "$data/master.fdb" --target "$data/target.fdb")

as_user "" "${update[@]}" > "$out/denied.out" 2> "$out/denied.err"
status=$?
check "outside the group the update ends with an error" test "$status" -eq 2
check "it says the refusal" grep -q "Permission denied" "$out/denied.err"
check "it names the lock folder" grep -q "$lock" "$out/denied.err"
[[ $failed -eq 0 ]] || cat "$out/denied.out" "$out/denied.err"
check "nothing was applied" test "$(count "SELECT COUNT(*) FROM RDB\$RELATION_FIELDS WHERE RDB\$FIELD_NAME = 'NOME'")" = 0

as_user "$firebird_group" "${update[@]}" > "$out/update.out" 2> "$out/update.err"
status=$?
check "in the group the update succeeds" test "$status" -eq 0
[[ $status -eq 0 ]] || cat "$out/update.out" "$out/update.err"
check "the structure arrived" test "$(count "SELECT COUNT(*) FROM RDB\$RELATION_FIELDS WHERE RDB\$FIELD_NAME = 'NOME'")" = 1
check "isql's block too" test "$(count "SELECT COUNT(*) FROM RDB\$PROCEDURES WHERE RDB\$PROCEDURE_NAME = 'P_OK'")" = 1
check "the program keeps its files in the user's folders, the owner's only" \
  test "$(stat -c '%U %a' "$home/.local/state/qarn")" = "nobody 700"

# The window starts for that user, offscreen, and is still running when it is ended.
as_user "$firebird_group" env QT_QPA_PLATFORM=offscreen timeout 5 "$out/root/usr/bin/QarnAtualizador" \
  > "$out/window.log" 2>&1
status=$?
check "the window starts and runs" test "$status" -eq 124
[[ $status -eq 124 ]] || cat "$out/window.log"
check "its settings folder is the user's" test "$(stat -c '%U %a' "$home/.config/qarn")" = "nobody 700"

finish_checks
