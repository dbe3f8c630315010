#!/usr/bin/env bash
# `cmake --install` into a fresh prefix (with a space in it): the layout, the
# menu entry and the metainfo through their validators, the icons as the
# built-in icon scaled by whole pixels, the launcher starting the game from
# another folder, a reinstall that upgrades the game but keeps the record,
# and an uninstall that leaves only the record.
source "$(dirname "$0")/lib.bash"
e2e_setup "$1" "$2"
src=$2
build=$(dirname "$1")
[ -f "$build/cmake_install.cmake" ] || fail "no install rules in $build"

# Installing rewrites the build's install_manifest.txt, which `make uninstall`
# reads: the user's own is put back on every exit.
manifest=$build/install_manifest.txt
[ -e "$manifest" ] && cp "$manifest" "$E2E_DIR/manifest.user"
restore_manifest() {
  if [ -e "$E2E_DIR/manifest.user" ]; then cp "$E2E_DIR/manifest.user" "$manifest"; else rm -f "$manifest"; fi
  e2e_teardown
}
trap restore_manifest EXIT

prefix="$E2E_DIR/a prefix"
game="$prefix/lib/hollowmere"
entry="$prefix/share/applications/hollowmere.desktop"
install_game() { cmake --install "$build" --prefix "$prefix" >>"$E2E_DIR/install.log" || fail "install: $(cat "$E2E_DIR/install.log")"; }
install_game
cp "$manifest" "$E2E_DIR/manifest.first"  # names the shipped record too

# The game folder, the launcher and the data beside the program.
for f in hollowmere cg/tujyo.bmp cg/end2.bmp dat/key.wav dat/on.wav dat/my.dat; do
  [ -f "$game/$f" ] || fail "missing $game/$f"
done
[ -x "$game/hollowmere" ] || fail "the program is not executable"
cmp -s "$src/dat/my.dat" "$game/dat/my.dat" || fail "the shipped record differs"
[ "$(readlink "$prefix/bin/hollowmere")" = ../lib/hollowmere/hollowmere ] || fail "launcher: $(ls -l "$prefix/bin")"

# The menu entry and the metainfo, as the desktop's tools read them.
desktop-file-validate "$entry" || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$prefix"/share/metainfo/*.metainfo.xml >"$E2E_DIR/appstream.log" 2>&1 ||
  fail "appstreamcli: $(cat "$E2E_DIR/appstream.log")"
[ "$(sed -n 's/^Exec=//p' "$entry")" = "\"$prefix/bin/hollowmere\"" ] || fail "Exec: $(grep ^Exec "$entry")"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 32 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
  cmp -s <(convert "$src/assets/builtin/icon.bmp" -scale $((size * 100 / 32))% -depth 8 rgb:-) \
    <(convert "$png" -depth 8 rgb:-) || fail "$png is not the icon scaled by whole pixels"
done

# Started through the launcher from another folder, the game finds its own:
# the scene shows the installed background, and the window's class is the
# one the menu entry names.
(cd / && exec "$prefix/bin/hollowmere") >"$E2E_DIR/game.log" 2>&1 &
E2E_GAME=$!
E2E_WINDOW=$(xdotool search --sync --onlyvisible --name 'Quillonby' | head -n1)
sleep 1
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$(xprop -id "$E2E_WINDOW" WM_CLASS)" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
  fail "window class $(xprop -id "$E2E_WINDOW" WM_CLASS), entry $wm_class"
import -window root "$E2E_DIR/shot.png"
want=$(convert "$game/cg/tujyo.bmp" -format "%[hex:p{10,200}]" info: | cut -c1-6)
[ "$(e2e_pixel "$E2E_DIR/shot.png" 203 308)" = "$want" ] || fail "the scene is not the installed background"
kill "$E2E_GAME"
wait "$E2E_GAME" 2>/dev/null || true
E2E_GAME=
[ ! -s "$E2E_DIR/game.log" ] || fail "the game said: $(cat "$E2E_DIR/game.log")"

# A record and a posting file set while playing; a damaged game file.
printf 'Champ\r\n999\r\n1\r\n9\r\n1\r\n' >"$game/dat/my.dat"
printf 'posted\r\n' >"$game/投稿.txt"
cp "$game/dat/my.dat" "$E2E_DIR/record"
head -c 100 "$src/cg/end2.bmp" >"$game/cg/tujyo.bmp"
install_game
cmp -s "$E2E_DIR/record" "$game/dat/my.dat" || fail "reinstalling replaced the record"
[ "$(cat "$game/投稿.txt")" = $'posted\r' ] || fail "reinstalling touched the posting file"
cmp -s "$src/cg/tujyo.bmp" "$game/cg/tujyo.bmp" || fail "reinstalling did not restore the game's files"

# Uninstalling from another prefix than the last install's is refused.
make -s -C "$src" uninstall BUILD="$build" PREFIX="$E2E_DIR/elsewhere" >/dev/null 2>&1 && fail "uninstalled elsewhere"
[ -f "$game/hollowmere" ] || fail "a refused uninstall removed files"
# The first install's list, which holds the shipped record, is the harder case.
cp "$E2E_DIR/manifest.first" "$manifest"
make -s -C "$src" uninstall BUILD="$build" PREFIX="$prefix" >"$E2E_DIR/uninstall.log" || fail "uninstall"
left=$(cd "$prefix" && find . \( -type f -o -type l \) | sort | tr '\n' ' ')
[ "$left" = "./lib/hollowmere/dat/my.dat ./lib/hollowmere/投稿.txt " ] || fail "left after uninstall: $left"
cmp -s "$E2E_DIR/record" "$game/dat/my.dat" || fail "uninstalling changed the record"
echo "install: 1 passed, 0 failed"
