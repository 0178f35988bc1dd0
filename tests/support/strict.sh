# Sourced by the test scripts first: they stop at the first command that fails where nothing
# handles the failure, as `set -e` does, and say which command it was, in functions and
# subshells too; a test's output is all that CI shows of its failure.
set -eEuo pipefail
trap 'echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR
