#!/usr/bin/env bash
# A release as its users check it, and as a second build repeats it:
#   release_check.sh             scripts/release signed with a throwaway key
#                                (made here, removed after), then the checks
#   release_check.sh --compare   also builds the x86-64 bundle, its package
#                                and the image again in a clone elsewhere
#                                (scripts/release --x86_64), and compares
#                                them byte for byte with the first build's
# The checks: `minisign -Vm SHA256SUMS -p KEY` and `sha256sum -c SHA256SUMS`
# pass in dist/; one byte changed in any file of dist/, SHA256SUMS and its
# signature included, makes them fail. Prints "ok:" or "FAILED:" lines; ends
# with 1 if one failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bash scripts/install-deps release

minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null
MORVANE_SIGNING_KEY_FILE="$work/release.key" bash scripts/release >"$work/release.log" 2>&1 ||
  { tail -30 "$work/release.log" >&2; echo "FAILED: scripts/release" >&2; exit 1; }

verifies() {
  minisign -Vm dist/SHA256SUMS -p "$work/release.pub" -q >/dev/null 2>&1 &&
    (cd dist && sha256sum -c --quiet SHA256SUMS >/dev/null 2>&1)
}
if verifies; then
  pass "the signature and every checksum of dist/ ($(grep -c '' dist/SHA256SUMS) files) pass"
else
  fail "dist/ does not verify"
fi
# The newly made key is no other: a signature by it does not pass another's.
minisign -G -W -p "$work/other.pub" -s "$work/other.key" >/dev/null
if minisign -Vm dist/SHA256SUMS -p "$work/other.pub" -q >/dev/null 2>&1; then
  fail "the signature passes a key that did not make it"
else
  pass "another key's check refuses the signature"
fi

# One byte of each file changed in place (and put back): the check fails.
flip() { python3 -c 'import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(int(sys.argv[2])); b = f.read(1); f.seek(int(sys.argv[2])); f.write(bytes([b[0] ^ 1]))' "$1" "$2"; }
caught=0 files=0
for file in dist/*; do
  files=$((files + 1))
  at=$(($(stat -c %s "$file") / 2))
  flip "$file" "$at"
  if verifies; then fail "a changed byte in $(basename "$file") passes the check"; else caught=$((caught + 1)); fi
  flip "$file" "$at"
done
[ "$caught" -eq "$files" ] && pass "a changed byte in each of the $files files fails the check"
verifies || fail "dist/ does not verify after its bytes were put back"

if [ "${1:-}" = --compare ]; then
  # Another folder, another time: the same commit, cloned.
  git clone -q "$root" "$work/elsewhere"
  (cd "$work/elsewhere" && git checkout -q "$(git -C "$root" rev-parse HEAD)" &&
    bash scripts/release --x86_64 >"$work/second.log" 2>&1) ||
    { tail -30 "$work/second.log" >&2; fail "the second build failed"; }
  for file in "$work"/elsewhere/dist/*; do
    name="$(basename "$file")"
    [ "$name" != SHA256SUMS ] || continue
    if cmp -s "$file" "dist/$name"; then
      pass "$name: the same bytes from the second build"
    else
      fail "$name differs between the two builds"
    fi
  done
fi
[ "$failures" -eq 0 ] || { echo "release_check: $failures check(s) failed" >&2; exit 1; }
echo "release_check: every check passed"
