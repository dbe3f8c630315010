#!/usr/bin/env bash
# The window shows the game each way it can reach the screen: at 24 bits
# through a pixmap shared with the X server, at 24 bits without one (as on a
# remote display: the rectangles go through the socket), and at 16 bits
# through SDL's window surface. Every
# present is checked against a full repaint (HOLLOWMERE_VERIFY_REPAINT); the
# screen must show the scene and the status lines, also after the window
# was hidden and shown again.
source "$(dirname "$0")/lib.bash"
e2e_setup "$1" "$2"

near() {  # $1, $2 = rrggbb: each channel within 8 (a 16-bit screen keeps 5 or 6 bits)
  local a=$1 b=$2 i
  for i in 0 2 4; do
    local d=$((16#${a:i:2} - 16#${b:i:2}))
    [ "${d#-}" -le 8 ] || return 1
  done
}

check_screen() {  # $1 = depth, $2 = what
  local shot="$E2E_DIR/shot$1.png" p
  import -window root "$shot"
  p=$(e2e_pixel "$shot" 195 410)
  near "$p" 408080 || fail "$1 bits, $2: main_l2 background $p"
  p=$(e2e_pixel "$shot" 203 308)
  near "$p" "$scene" || fail "$1 bits, $2: scene pixel $p, file $scene"
  e2e_game_alive
}

scene=$(convert "$E2E_DIR/cg/tujyo.bmp" -format "%[hex:p{10,200}]" info: | cut -c1-6)
# depth, HOLLOWMERE_NO_MITSHM
cases=("24 0" "24 1" "16 0")
for c in "${cases[@]}"; do
  read -r depth no_shm <<<"$c"
  [ "$depth" = 24 ] || e2e_start_xvfb "$E2E_DIR/x$depth" "$depth"
  export HOLLOWMERE_NO_MITSHM=$no_shm
  e2e_start_game
  sleep 1.5
  check_screen "$depth" "at the title"
  segments=$(ipcs -mp 2>/dev/null | awk -v p="$E2E_GAME" '$3 == p' | wc -l)
  [ "$no_shm" = 1 ] || [ "$depth" != 24 ] || [ "$segments" -ge 1 ] || fail "no shared pixmap at $depth bits"
  [ "$no_shm" = 0 ] || [ "$segments" = 0 ] || fail "a shared pixmap with HOLLOWMERE_NO_MITSHM=1"
  xdotool windowunmap --sync "$E2E_WINDOW"
  sleep 0.3
  xdotool windowmap --sync "$E2E_WINDOW"
  sleep 0.5
  check_screen "$depth" "shown again"
  e2e_stop "$E2E_GAME"
done
echo "depths: ${#cases[@]} passed, 0 failed"
