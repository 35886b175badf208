#!/usr/bin/env bash
# One network match of three copies of the game on the shaped LAN of lan.sh: 100 ms one-way
# delay varying by 50 ms either way and 5% loss on every host. Host 0 (10.99.0.1) hosts and
# announces on the LAN's broadcast address, host 1 joins it by address, host 2 by its
# announcement. Every device ends the match with exit status 0 and the same event lines.
# Usage: match_test.sh SKYRACE. Exits 77 (skipped) where no LAN can be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$1
"$here/lan.sh" check || exit $?
out=$(mktemp -d "${TMPDIR:-/tmp}/skyrace-lan-match.XXXXXX")
trap 'rm -rf -- "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for host in 0 1 2; do
    echo "--- host $host" >&2
    tail -n 20 "$out/host$host.out" >&2 || true
  done
  exit 1
}

room="lan-$$"
"$here/lan.sh" run --hosts 3 --delay 100 --jitter 50 --loss 5 --timeout 480 --out "$out" -- \
  "$game" --headless --host --players human,human,human,none --seed 6 \
  --broadcast 10.99.0.255 --name "$room" ::: \
  "$game" --headless --join 10.99.0.1 ::: \
  "$game" --headless --join auto --name "$room" >/dev/null || fail "a device did not end with 0"
for host in 0 1 2; do
  grep -E '^(roll|touch|win|gameover|piece|end|hash) ' "$out/host$host.out" >"$out/lines$host"
done
grep -q '^hash ' "$out/lines0" || fail "the host printed no hash"
cmp -s "$out/lines0" "$out/lines1" || fail "host 1 saw another match"
cmp -s "$out/lines0" "$out/lines2" || fail "host 2 saw another match"
grep -q "^net found 10.99.0.1 $room\$" "$out/host2.out" || fail "host 2 did not find the room"
echo "lan: three devices agree over a lossy, slow LAN: $(tail -n 1 "$out/lines0")"
