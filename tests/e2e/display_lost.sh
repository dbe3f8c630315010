#!/usr/bin/env bash
# The X server goes away under a running game (the session ends): the
# program ends at once with one line, rather than waiting on the dead
# connection for ever.
source "$(dirname "$0")/lib.bash"
e2e_setup "$1" "$2"
e2e_start_game
sleep 0.5
kill "$E2E_XVFB"
for _ in $(seq 30); do kill -0 "$E2E_GAME" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$E2E_GAME" 2>/dev/null; then
  kill -KILL "$E2E_GAME"  # it would spin for ever, deaf to SIGTERM
  fail "the game still ran 3 s after its display closed"
fi
status=0
wait "$E2E_GAME" || status=$?
E2E_GAME=
[ "$status" -eq 1 ] || fail "exit status $status"
[ "$(cat "$E2E_DIR/game.log")" = "hollowmere: the display closed" ] || fail "it said: $(cat "$E2E_DIR/game.log")"
echo "display_lost: 1 passed, 0 failed"
