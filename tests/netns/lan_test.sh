#!/usr/bin/env bash
# The shaped LAN of lan.sh: two hosts ping each other through links of 100 ms one-way delay and
# 5% loss per receiving host, and a run stopped from outside leaves no namespace or process.
# Exits 77 (skipped) where no LAN can be made: not root, or a tool missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/lan.sh" check || exit $?
out=$(mktemp -d "${TMPDIR:-/tmp}/skyrace-lan-test.XXXXXX")
trap 'rm -rf -- "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# 100 pings each way, 20 a second: about 5 s.
ping=(ping -n -q -c 100 -i 0.05)
"$here/lan.sh" run --hosts 2 --delay 100 --jitter 20 --loss 5 --timeout 20 --out "$out/ping" \
  -- "${ping[@]}" 10.99.0.2 ::: "${ping[@]}" 10.99.0.1 >/dev/null || fail "the pings failed"
lost=0
for host in 0 1; do
  report="$out/ping/host$host.out"
  cat "$report"
  received=$(sed -n 's/.* \([0-9]*\) received.*/\1/p' "$report")
  average=$(sed -n 's|^rtt [^=]*= [0-9.]*/\([0-9.]*\)/.*|\1|p' "$report")
  [ -n "$received" ] && [ -n "$average" ] || fail "host $host: no ping report"
  lost=$((lost + 100 - received))
  # Two crossings of 100 ms, each varying by up to 20 ms.
  awk -v a="$average" 'BEGIN { exit !(a >= 180 && a <= 260) }' ||
    fail "host $host: round trip $average ms, not about 200 ms"
done
# About 1 - 0.95^2 of the round trips are lost: 19.5 of 200, and none lost is all but impossible.
[ "$lost" -gt 0 ] && [ "$lost" -lt 60 ] || fail "$lost of 200 round trips lost, not about 20"

# Stopped in the middle: its namespaces and processes go.
mkdir "$out/tmp"
TMPDIR="$out/tmp" "$here/lan.sh" run --hosts 3 --out "$out/stopped" -- sleep 30 >/dev/null 2>&1 &
lan=$!
for ((i = 0; i < 100; i++)); do
  [ "$(ip netns list | grep -c "^skyrace-$lan-")" -eq 3 ] && break
  sleep 0.05
done
[ "$(ip netns list | grep -c "^skyrace-$lan-")" -eq 3 ] || fail "the three hosts did not come up"
sleep 0.5
kill -TERM "$lan"
status=0
wait "$lan" || status=$?
[ "$status" -eq 143 ] || fail "a stopped run exited with $status"
! ip netns list | grep -q "^skyrace-$lan-" || fail "namespaces left behind"
! pgrep -f "$out/tmp/" >/dev/null || fail "switches or filters left behind"
[ -z "$(ls -A "$out/tmp")" ] || fail "the run's sockets were left behind"
echo "lan: round trips near 200 ms, $lost of 200 lost; a stopped run cleaned up"
