#!/usr/bin/env bash
# Record files a hostile hand left: something that is not a file gets an
# error box as soon as a good record shows its window and the game goes on; names of 10 and 40 MB and a sparse
# 1 GB file show the window as soon as a small record does (within half a
# second of it), in bounded memory (GNU time's peak resident size), no box.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/boxes.bash"
e2e_setup "$1" "$2"
trap 'e2e_stop_timed_game; e2e_teardown' EXIT
limit_kb=$((64 * 1024))

big_name() {  # $1 = MiB of the name: "Ghost" repeated, then the record's numbers
  head -c $(($1 << 20)) < <(yes Ghost | tr -d '\n') > dat/my.dat
  printf '\r\n500\r\n1\r\n0\r\n0\r\n' >> dat/my.dat
}

cases=(
  # name         | expects | damage (run in the game's folder)
  "reference     | window  | printf 'Ghost\r\n500\r\n1\r\n0\r\n0\r\n' > dat/my.dat"
  "fifo          | box     | rm dat/my.dat && mkfifo dat/my.dat"
  "dev_zero      | box     | ln -sf /dev/zero dat/my.dat"
  "dev_urandom   | box     | ln -sf /dev/urandom dat/my.dat"
  "folder        | box     | rm dat/my.dat && mkdir dat/my.dat"
  "sparse_1gb    | window  | printf 'Ghost\r\n500\r\n1\r\n0\r\n0\r\n' > dat/my.dat && truncate -s 1G dat/my.dat"
  "name_10mb     | window  | big_name 10"
  "name_40mb     | window  | big_name 40"
)
passed=0 failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name expects damage <<<"$row"
  name=$(echo "$name" | xargs) expects=$(echo "$expects" | xargs)
  e2e_fresh_data "$2"
  (cd "$E2E_DIR" && eval "$damage")
  start=$(date +%s%N)
  e2e_launch /usr/bin/time -v -o "$E2E_DIR/time.txt"
  why= note= reference_ms=${reference_ms:-0}
  if [ "$expects" = box ]; then
    if ! e2e_wait_box "$start"; then why="no error box"
    elif [ "$E2E_BOX_MS" -gt 3000 ] || [ "$E2E_BOX_MS" -gt $((reference_ms + 500)) ]; then
      why="the error box came after $E2E_BOX_MS ms (the small file's window: $reference_ms ms)"
    else
      note="box after $E2E_BOX_MS ms"
      e2e_close_boxes "$E2E_BOX" || why="the box did not close"
      [ -n "$why" ] || why=$(e2e_title_then_countdown) || true
    fi
  else
    if ! e2e_window 'Quillonby' 5 >/dev/null; then why="no window"
    else
      ms=$((($(date +%s%N) - start) / 1000000))
      sleep 0.5  # a box would show by now
      # A loaded machine slows every start alike: the big files may add at
      # most half a second to the small file's start, and none may take 3 s.
      [ "$name" = reference ] && reference_ms=$ms
      if [ "$ms" -gt 3000 ]; then why="the window came after $ms ms"
      elif [ "$ms" -gt $((reference_ms + 500)) ]; then
        why="the window came after $ms ms, $((ms - reference_ms)) ms after the small file's"
      elif e2e_window '^Hollowmere$' 0 >/dev/null; then why="an error box"
      else
        holder=$(e2e_count 398x21+0+336 '#00FF00')
        [ "$holder" -gt 50 ] || why="no hi-score line ($holder lime pixels)"
        line=$(e2e_digest 398x21+0+336)
        [ "$name" = reference ] && reference_line=$line
        if [ "$name" = sparse_1gb ] && [ "$line" != "$reference_line" ]; then
          why="the hi-score line differs from the small file's"
        fi
      fi
      note="window after $ms ms"
    fi
  fi
  e2e_stop_timed_game
  rss=$(awk -F': ' '/Maximum resident/ {print $2}' "$E2E_DIR/time.txt" 2>/dev/null || true)
  [ -n "$rss" ] || rss=0
  if [ -z "$why" ] && [ "$rss" -gt "$limit_kb" ]; then why="peak memory $rss kB"; fi
  note="$note, peak $((rss / 1024)) MB"
  if [ -z "$why" ]; then
    passed=$((passed + 1)); echo "ok   $name ($note)"
  else
    failed=$((failed + 1)); echo "FAIL $name: $why ($note)"
  fi
done
echo "hostile_records: $passed passed, $failed failed"
[ "$failed" = 0 ]
