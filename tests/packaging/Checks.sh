# What the package tests share, sourced by each: a check that counts instead of stopping the
# script, so that one run lists every failure, and the closing count whose status is the test's.
passed=0
failed=0

# check WHAT COMMAND...: runs the command; a failure is counted and named.
check() {
  local what="$1"
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}

# Prints the counts; the test passes only without a failure.
finish_checks() {
  echo "$passed passed, $failed failed"
  [[ $failed -eq 0 ]]
}
