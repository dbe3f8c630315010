#!/usr/bin/env bash
# The window shows the game each way it can reach the screen: at 24 bits
# through pixmaps shared with the X server (the form's and the scene's own,
# which goes to the window where no control lies over it); at 24 bits
# without them, turned
# off or on a server without MIT-SHM (as on a remote display: the rectangles
# go through the socket); and at 16 bits through SDL's window surface. Every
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

check_screen() {  # $1 = the case, $2 = when
  local shot="$E2E_DIR/shot.png" p
  import -window root "$shot"
  p=$(e2e_pixel "$shot" 195 410)
  near "$p" 408080 || fail "$1, $2: main_l2 background $p"
  p=$(e2e_pixel "$shot" 203 308)
  near "$p" "$scene" || fail "$1, $2: scene pixel $p, file $scene"
  e2e_game_alive
}

scene=$(convert "$E2E_DIR/cg/tujyo.bmp" -format "%[hex:p{10,200}]" info: | cut -c1-6)
# depth, HOLLOWMERE_NO_MITSHM, whether a shared pixmap is expected, more
# options of the X server (the first case runs on the server e2e_setup made)
cases=(
  "24 0 yes"
  "24 1 no"
  "24 0 no -extension MIT-SHM"
  "16 0 any" # SDL's window surface may be shared memory of its own
)
first=1
for c in "${cases[@]}"; do
  read -r depth no_shm shared options <<<"$c"
  # shellcheck disable=SC2086 # the options are words
  [ "$first" = 1 ] || e2e_start_xvfb "$E2E_DIR/x$depth-$no_shm-${options// /}" "$depth" $options
  first=0
  export HOLLOWMERE_NO_MITSHM=$no_shm
  e2e_start_game
  sleep 1.5
  what="$depth bits${options:+ $options}, HOLLOWMERE_NO_MITSHM=$no_shm"
  check_screen "$what" "at the title"
  segments=$(ipcs -mp 2>/dev/null | awk -v p="$E2E_GAME" '$3 == p' | wc -l)
  case $shared in
    yes) [ "$segments" -ge 2 ] || fail "$what: $segments shared pixmaps, not the form's and the scene's" ;;
    no) [ "$segments" = 0 ] || fail "$what: a shared pixmap" ;;
  esac
  xdotool windowunmap --sync "$E2E_WINDOW"
  sleep 0.3
  xdotool windowmap --sync "$E2E_WINDOW"
  sleep 0.5
  check_screen "$what" "shown again"
  e2e_stop "$E2E_GAME"
done
echo "depths: ${#cases[@]} passed, 0 failed"
