#!/usr/bin/env bash
# The real app under Xvfb: one window "Tallybook" with an 800 x 600 page,
# single instance, closing or quitting ends it with status 0, launch
# arguments change nothing. Then, through WebDriver on the test build, what
# the page itself sees: its size, the one host bridge (sync's), the private scheme's
# answers, the navigation guard and downloads. Also one process per data
# folder, and a download that fails.
# Usage: window_smoke_test.sh <tallybook> <tallybook-automation>   (run under dbus-run-session)
set -euo pipefail
app=$1
automation_app=$2

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # A web process that outlives its session may still be writing its shader cache.
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap cleanup EXIT

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config NO_AT_BRIDGE=1
mkdir -p "$HOME/Downloads"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

failures=0
check() {  # check <description> <expected> <actual>
  if [ "$2" == "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}

visible_windows() { xdotool search --onlyvisible --name '^Tallybook$' 2>/dev/null || true; }

wait_for_window() {
  for _ in $(seq 200); do
    [ -n "$(visible_windows)" ] && return 0
    sleep 0.1
  done
  return 1
}

wait_for_other_window() {  # wait_for_other_window <window>: prints the first other visible one
  for _ in $(seq 200); do
    other=$(visible_windows | grep -vx "$1" | head -n1)
    [ -n "$other" ] && echo "$other" && return 0
    sleep 0.1
  done
  return 1
}

wait_for_name() {  # wait_for_name <regex>: prints the first visible window so named
  for _ in $(seq 200); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$found" ] && echo "$found" && return 0
    sleep 0.1
  done
  return 1
}

wait_gone() {  # wait_gone <window>: until it is no longer shown
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

wait_exit() {  # wait_exit <pid>: sets status to the exit status, or "running" after 10 s
  status=running
  for _ in $(seq 100); do
    if ! kill -0 "$1" 2>/dev/null; then wait "$1" && status=0 || status=$?; return; fi
    sleep 0.1
  done
}

# Arguments that would mean something to a browser or to GTK change nothing.
"$app" --automation --help "$work/file.json" &
pid=$!
pids+=($pid)
wait_for_window || echo "no window appeared"
check "one window titled Tallybook" 1 "$(visible_windows | wc -l)"
window=$(visible_windows | head -n1)
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
check "window as wide as the page" 800 "$width"
check "page height plus a menu bar" yes "$([ "$height" -gt 600 ] && [ "$height" -lt 650 ] && echo yes || echo "$height")"

"$app"
check "a second launch hands over and ends" 0 $?
# The first instance handles its bus messages in order: once the About
# dialog asked for after the second launch shows, the launch's activation
# was handled, and any window it opened was shown before.
about_app=(--session --dest org.tallybookapp.desktop.Tallybook --object-path /org/tallybookapp/desktop/Tallybook)
gdbus call "${about_app[@]}" --method org.gtk.Actions.Activate about '[]' '{}' >/dev/null
about=$(wait_for_name '^(About|À propos de) Tallybook$') || echo "no About dialog appeared"
check "still one window after a second launch" 1 "$(visible_windows | wc -l)"
xdotool windowfocus --sync "$about" key Escape 2>/dev/null || true
wait_gone "$about" || echo "the About dialog stayed"

# Without a session bus a second launch cannot ask the first to show its
# window: it says that Tallybook is already open, and ends.
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus "$app" 2>"$work/second.log" &
second=$!
pids+=($second)
dialog=$(wait_for_other_window "$window")
xdotool windowfocus --sync "$dialog" key Return 2>/dev/null || true
wait_exit $second
check "a second launch without a session bus ends with 101" 101 "$status"
check "it says that Tallybook is already open" yes "$(grep -q 'already open' "$work/second.log" && echo yes || cat "$work/second.log")"
check "the first window stays" 1 "$(visible_windows | wc -l)"

xdotool windowfocus --sync "$window" key ctrl+w
wait_exit $pid
check "Close Window ends the app with status 0" 0 "$status"

"$app" &
pid=$!
pids+=($pid)
wait_for_window || echo "no window appeared"
xdotool windowfocus --sync "$(visible_windows | head -n1)" key ctrl+q
wait_exit $pid
check "Quit ends the app with status 0" 0 "$status"

check "the page's data lives in the folder named for the app" yes \
  "$([ -d "$XDG_DATA_HOME/org.tallybookapp.desktop.Tallybook" ] && [ ! -e "$XDG_DATA_HOME/$(basename "$app")" ] && echo yes || echo no)"

# While another process holds the data folder, a launch leaves every file of
# it as it was.
data=$XDG_DATA_HOME/org.tallybookapp.desktop.Tallybook
snapshot() { (cd "$data" && find . ! -name instance.lock -printf '%p %s %T@\n' | sort && find . -type f ! -name instance.lock -exec sha256sum {} + | sort); }
before=$(snapshot)
flock -o "$data/instance.lock" sleep 60 &
holder=$!
pids+=($holder)
for _ in $(seq 50); do flock -n "$data/instance.lock" true || break; sleep 0.1; done
"$app" 2>/dev/null &
pid=$!
pids+=($pid)
dialog=$(wait_for_other_window none)
xdotool windowfocus --sync "$dialog" key Return 2>/dev/null || true
wait_exit $pid
check "a launch on a held data folder ends with 101" 101 "$status"
check "and leaves the data folder as it was" "$before" "$(snapshot)"
kill "$holder"

# WebDriver against the test build.
port=$((20000 + RANDOM % 20000))
WebKitWebDriver --port=$port >"$work/driver.log" 2>&1 &
pids+=($!)
driver=http://127.0.0.1:$port
for _ in $(seq 50); do curl -sf "$driver/status" >/dev/null && break; sleep 0.1; done

post() { curl -s -X POST -H 'Content-Type: application/json' -d "$2" "$driver$1"; }
value() { sed -E 's/^\{"value":"?//; s/"?\}$//'; }

capabilities='{"capabilities":{"alwaysMatch":{"browserName":"Tallybook","webkitgtk:browserOptions":{"binary":"'$automation_app'","args":["--automation"]}}}}'
session=$(post /session "$capabilities" | grep -o '"sessionId":"[^"]*"' | cut -d'"' -f4)
check "WebDriver session starts" yes "$([ -n "$session" ] && echo yes || echo no)"
run() { post "/session/$session/execute/sync" "{\"script\":\"$1\",\"args\":[]}" | value; }
run_async() { post "/session/$session/execute/async" "{\"script\":\"$1\",\"args\":[]}" | value; }

post "/session/$session/url" '{"url":"tallybook://localhost/"}' >/dev/null
check "the page area is 800 x 600" 800x600 "$(run 'return innerWidth + \"x\" + innerHeight')"
check "the page sees only the sync bridge" "object undefined" \
  "$(run 'const h = window.webkit.messageHandlers; return typeof h.tallybookSync + \" \" + typeof h.tallybook')"

fetch='const done = arguments[0]; fetch(\"PATH\").then(r => r.text().then(t => done([r.status, r.headers.get(\"content-type\"), r.headers.get(\"access-control-allow-origin\"), t.length > 0].join(\" \"))))'
check "the build stamp is served as JSON" "200 application/json tallybook://localhost true" \
  "$(run_async "${fetch/PATH//%5Fapp/version.json}")"
check "a client-side route gets the entry document" "200 text/html tallybook://localhost true" \
  "$(run_async "${fetch/PATH//historique}")"

# The page asks for the navigation before the script answers (its timer
# comes first), and WebDriver waits for a navigation under way before it
# reads the address: an allowed one shows there at once.
navigate_from_page() {  # navigate_from_page <url>: prints the address the page is then at
  run_async "const done = arguments[0]; location.href = '$1'; setTimeout(done, 0)" >/dev/null
  curl -s "$driver/session/$session/url" | value
}
check "the page cannot be navigated away" "tallybook://localhost/" "$(navigate_from_page file:///etc/hostname)"
check "while a navigation on its origin goes through" "tallybook://localhost/?after" \
  "$(navigate_from_page tallybook://localhost/?after)"

download='const a = document.createElement(\"a\"); a.href = URL.createObjectURL(new Blob([\"{}\"], {type: \"application/json\"})); a.download = \"../evil.json\"; a.click()'
run "$download" >/dev/null
run "$download" >/dev/null
downloads() { (cd "$HOME/Downloads" && ls | sort | tr '\n' ' ' | sed 's/ $//'); }
for _ in $(seq 100); do [ "$(downloads)" == "evil (1).json evil.json" ] && break; sleep 0.1; done
check "downloads land in the download folder, numbered" "evil (1).json evil.json" "$(downloads)"
check "nothing written outside the download folder" no "$([ -e "$HOME/evil.json" ] && echo yes || echo no)"

run 'const a = document.createElement(\"a\"); a.href = URL.createObjectURL(new Blob([\"{}\"])); a.download = \"é\".repeat(200) + \".json\"; a.click()' >/dev/null
long=$(printf 'é%.0s' $(seq 125)).json
for _ in $(seq 50); do [ -f "$HOME/Downloads/$long" ] && break; sleep 0.1; done
check "a name too long for the file system is shortened, keeping its extension" yes "$([ -f "$HOME/Downloads/$long" ] && echo yes || ls "$HOME/Downloads")"

curl -s -X DELETE "$driver/session/$session" >/dev/null
for _ in $(seq 50); do flock -n "$data/instance.lock" true && break; sleep 0.1; done

# A download folder that cannot be written: the user is told.
mkdir -p "$XDG_CONFIG_HOME"
echo 'XDG_DOWNLOAD_DIR="$HOME/missing"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
session=$(post /session "$capabilities" | grep -o '"sessionId":"[^"]*"' | cut -d'"' -f4)
post "/session/$session/url" '{"url":"tallybook://localhost/"}' >/dev/null
run "$download" >/dev/null
failed=""
for _ in $(seq 100); do
  failed=$(xdotool search --onlyvisible --name '^Téléchargement impossible$' 2>/dev/null || true)
  [ -n "$failed" ] && break
  sleep 0.1
done
check "a failed download is told in a dialog" 1 "$(echo -n "$failed" | grep -c .)"
curl -s -X DELETE "$driver/session/$session" >/dev/null

if ((failures)); then echo "$failures check(s) failed"; exit 1; fi
echo "all window checks passed"
