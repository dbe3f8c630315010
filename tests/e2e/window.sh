#!/usr/bin/env bash
# The game starts in a real window: its caption, place and size, its class
# for the task bar, and the background and the status labels where the
# window puts them.
source "$(dirname "$0")/lib.bash"
e2e_setup "$1" "$2"
e2e_start_game
sleep 1.5

name=$(xdotool getwindowname "$E2E_WINDOW")
[ "$name" = "Quillonby！！ver1.0" ] || fail "caption is '$name'"
eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
[ "$X,$Y" = "193,108" ] || fail "window at $X,$Y"
[ "${WIDTH}x${HEIGHT}" = "398x358" ] || fail "client area ${WIDTH}x${HEIGHT}"

# A fixed dialog frame: the size cannot change; move and close only.
props=$(xprop -id "$E2E_WINDOW" _MOTIF_WM_HINTS WM_NORMAL_HINTS)
echo "$props" | grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a' || fail "frame hints: $props"
echo "$props" | grep -q 'minimum size: 398 by 358' || fail "minimum size: $props"
echo "$props" | grep -q 'maximum size: 398 by 358' || fail "maximum size: $props"

# Task bars find the menu entry (and its name and icon) by the window class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$2/desktop/hollowmere.desktop.in")
[ -n "$wm_class" ] || fail "the menu entry names no StartupWMClass"
class=$(xprop -id "$E2E_WINDOW" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] || fail "window class: $class"

# Where the kernel makes huge pages, the heap a clock period touches lies
# on them: in half a second at the title, few of its 4 KB pages are touched
# (left to itself the heap's first few MB lie on 4 KB pages, and a period
# touches 150-190 KB of them).
if grep -qE '\[(always|madvise)\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null; then
  echo 1 >"/proc/$E2E_GAME/clear_refs"
  sleep 0.5
  small=$(awk '/^[0-9a-f]+-[0-9a-f]+ / { heap = ($NF == "[heap]") }
    heap && /^Referenced:/ { kb = $2 } heap && /^VmFlags:/ && !/ hg/ { sum += kb }
    END { print sum + 0 }' "/proc/$E2E_GAME/smaps")
  [ "$small" -le 64 ] || fail "the title touched $small KB of the heap's 4 KB pages in 0.5 s"
fi

shot="$E2E_DIR/shot.png"
import -window root "$shot"
[ -n "${HOLLOWMERE_SHOT:-}" ] && cp "$shot" "$HOLLOWMERE_SHOT"

# Status labels: main_l2 on $808040, score_l and score_l2 on $404000.
[ "$(e2e_pixel "$shot" 195 410)" = "408080" ] || fail "main_l2 background $(e2e_pixel "$shot" 195 410)"
[ "$(e2e_pixel "$shot" 195 426)" = "004040" ] || fail "score_l background"
[ "$(e2e_pixel "$shot" 195 446)" = "004040" ] || fail "score_l2 background"
# The normal background fills the scene: compare a quiet spot with the file.
want=$(convert "$E2E_DIR/cg/tujyo.bmp" -format "%[hex:p{10,200}]" info: | cut -c1-6)
[ "$(e2e_pixel "$shot" 203 308)" = "$want" ] || fail "scene pixel $(e2e_pixel "$shot" 203 308), file $want"
# The aqua title prompt over the scene, and lime status text.
aqua=$(convert "$shot" -crop 398x29+193+236 +repage txt:- | grep -ci '#00FFFF' || true)
[ "$aqua" -gt 100 ] || fail "title prompt: $aqua aqua pixels"
lime=$(convert "$shot" -crop 398x42+193+424 +repage txt:- | grep -ci '#00FF00' || true)
[ "$lime" -gt 50 ] || fail "status lines: $lime lime pixels"
# Hidden and shown again: the window shows the whole picture once more.
xdotool windowunmap --sync "$E2E_WINDOW"
sleep 0.5
e2e_game_alive
xdotool windowmap --sync "$E2E_WINDOW"
# Looked at until it is all there, for at most 5 s: a slow machine may take
# a while, but a window left partly unpainted never becomes right.
shown_again() {
  import -window root "$E2E_DIR/again.png"
  again_label=$(e2e_pixel "$E2E_DIR/again.png" 195 410) again_scene=$(e2e_pixel "$E2E_DIR/again.png" 203 308)
  again_lime=$(convert "$E2E_DIR/again.png" -crop 398x42+193+424 +repage txt:- | grep -ci '#00FF00' || true)
  [ "$again_label" = "408080" ] && [ "$again_scene" = "$want" ] && [ "$again_lime" -gt 50 ]
}
for _ in $(seq 50); do shown_again && break; sleep 0.1; done
[ "$again_label" = "408080" ] || fail "main_l2 after showing again: $again_label"
[ "$again_scene" = "$want" ] || fail "scene after showing again: $again_scene, file $want"
[ "$again_lime" -gt 50 ] || fail "status lines after showing again: $again_lime lime pixels"
e2e_game_alive

e2e_game_alive
echo "window: 1 passed, 0 failed"
