# ./run demo [PLUGIN]: the plug-in (a folder under plugins/, the default plug-in when none is
# named) in the reference host, with a settings folder of its own, out/demo/NAME/ (its
# settings file fresh each run from the shipped sample). With a display, interactively on it;
# without one, a scripted tour under Xvfb that goes through the plug-in's own menu and writes a
# picture per step to that folder as NN-name.png.
# ./run demo send TEXT hands a command text to the host of a running interactive demo.

DEMO_ARCH=x64
DEMO_HOST=$ROOT/build/$DEMO_ARCH/host/quenmoor.exe
# The demo's Wine prefix is its own: a prefix serves one display at a time, and ./run test may
# run on another meanwhile. ./run demo send goes to the same prefix, so it finds the host.
DEMO_PREFIX=$ROOT/build/wineprefix-demo

# The paths of the plug-in plugin_identity has named.
demo_paths() {
    DEMO_DIR=$ROOT/out/demo/$PLUGIN_NAME
    DEMO_PLUGIN=$ROOT/build/$DEMO_ARCH/plugins/$PLUGIN_FOLDER/$PLUGIN_DLL
    DEMO_RC=$DEMO_DIR/$PLUGIN_RC
    DEMO_TRACE=$DEMO_DIR/trace.txt
}

# The demo's folder with nothing of an earlier run but the tour's pictures, which only the next
# tour replaces.
demo_fresh_folder() {
    local entry
    mkdir -p "$DEMO_DIR"
    for entry in "$DEMO_DIR"/* "$DEMO_DIR"/.[!.]*; do
        [ -e "$entry" ] || continue
        [[ $entry == *.png ]] || rm -rf "$entry"
    done
}

demo_host() { wine_cmd "$DEMO_HOST" "$@"; }

demo_start_host() {
    demo_host --settings "$(wine_path "$DEMO_DIR")" "$(wine_path "$DEMO_PLUGIN")" "$@"
}

cmd_demo() {
    export WINEPREFIX=$DEMO_PREFIX SESSION_DESKTOP=no
    if [ "${1:-}" = send ]; then
        [ $# -eq 2 ] || { echo "usage: ./run demo send TEXT" >&2; return 2; }
        # The first Wine program of a prefix gives it its display: a send with none (or
        # another) before the demo's host would leave the demo without one. So a send goes
        # only to a running interactive demo, on its display.
        local display
        display=$(cat "$DEMO_PREFIX/.qx-display" 2>/dev/null) || display=""
        if [ -z "$display" ]; then
            echo "no interactive demo is running in this checkout: ./run demo starts one" >&2
            return 1
        fi
        export DISPLAY=$display
        demo_host --send "$2" # to the running demo's host, in the running demo's Wine session
        return
    fi
    [ $# -le 1 ] || { echo "usage: ./run demo [PLUGIN] | demo send TEXT" >&2; return 2; }
    plugin_identity "$@" || return 2
    local plugin=${1:-}
    need_packages xdotool
    need_prefix_copy "$DEMO_PREFIX" || return 1
    say "building the $DEMO_ARCH plug-in and host"
    build_tree "$DEMO_ARCH" "$PLUGIN_NAME" quenmoor || return 1
    demo_paths
    demo_fresh_folder
    # The sample from the source tree, which no host has rewritten: the demo changes its copy.
    cp "$PLUGIN_SAMPLE" "$DEMO_RC"
    if [ -n "${DISPLAY:-}" ]; then
        wine_session demo_interactive "$plugin"
    else
        in_xvfb demo_tour "$plugin"
    fi
}

demo_interactive() { # PLUGIN
    plugin_identity "$1" || return 2
    demo_paths
    cat <<EOF
== $PLUGIN_NAME runs on your display ($DEMO_ARCH), with a slit at the screen's right edge.
   Try:
     right-click the window      its menu
     in another terminal:        ./run demo send "${PLUGIN_COMMANDS}WORD VALUE" (its commands)
                                 ./run demo send @QXHidePlugins    (and @QXShowPlugins)
   Settings: $DEMO_RC (the README of plugins/$PLUGIN_FOLDER/ lists the keys and commands)
   Stop: ./run demo send @QXQuit, or Ctrl+C here.
EOF
    # ./run demo send finds the running demo, and its display, here.
    printf '%s\n' "$DISPLAY" >"$DEMO_PREFIX/.qx-display"
    local status=0
    demo_start_host || status=$?
    rm -f "$DEMO_PREFIX/.qx-display"
    return $status
}

# --- the scripted tour ----------------------------------------------------------------------
# The tour learns the plug-in from what the host records: it starts the host with --trace and
# reads the menus the plug-in describes (MakeNamedMenu, MakeMenuItem, ..., ShowMenu) from it.
# It right-clicks the plug-in's window, pictures the menu, then chooses every item of it, and of
# every menu the plug-in shows afterwards, once, with the keyboard as a user would. Each step
# waits for an effect the host sees: a setting written, a program run, or a window opened (an
# input box gets a value typed in; any other window is pictured and closed with Escape). A
# step with no effect fails the tour, saying which step and what the host saw.

DEMO_FAILED=0
DEMO_BACKDROP=""
DEMO_STEP=0

# Waits up to SECONDS for COMMAND to succeed, trying every fifth of a second.
demo_until() { # SECONDS COMMAND...
    local tries=$(($1 * 5))
    shift
    while ! "$@"; do
        ((tries-- > 0)) || return 1
        sleep 0.2
    done
}

demo_fail() { # TEXT
    echo "   $1"
    DEMO_FAILED=1
}

# NN-NAME.png of the whole screen, as the compositor shows it, once it has settled (the repaint
# that follows the change is done when two captures a fifth of a second apart are alike, up to
# 10 s), with a line saying what it shows.
demo_shot() { # NAME NOTE
    local file last=$DEMO_DIR/.shot-last.rgb now=$DEMO_DIR/.shot-now.rgb i
    DEMO_STEP=$((DEMO_STEP + 1))
    file=$DEMO_DIR/$(printf '%02d' "$DEMO_STEP")-$1.png
    rm -f "$file" "$last"
    for ((i = 0; i < 50; i++)); do
        import -window root "rgb:$now" 2>/dev/null || break
        [ -f "$last" ] && cmp -s "$last" "$now" && break
        mv -f "$now" "$last"
        sleep 0.2
    done
    rm -f "$last" "$now"
    if import -window root "$file" 2>/dev/null && [ -s "$file" ]; then
        printf '%s  %s\n' "${file#"$ROOT"/}" "$2"
    else
        demo_fail "step $DEMO_STEP ($1): no picture"
    fi
}

# The visible windows of the host's process on the screen (X window ids), one per line.
demo_windows() {
    xdotool search --onlyvisible --class quenmoor 2>/dev/null | sort
}

# The windows there are now and were not before the menu opened (DEMO_BEFORE).
DEMO_BEFORE=""
demo_new_windows() {
    comm -13 <(printf '%s\n' $DEMO_BEFORE | sort) <(demo_windows)
}
demo_menu_on_screen() { [ -n "$(demo_new_windows)" ]; }
# Of those, the ones with a title: what a choice opened (an input box, a message box). Menus
# and a plug-in's window have none.
demo_new_titled_windows() {
    local window
    for window in $(demo_new_windows); do
        [ -n "$(xdotool getwindowname "$window" 2>/dev/null)" ] && echo "$window"
    done
}
demo_window_opened() { [ -n "$(demo_new_titled_windows)" ]; }
demo_window_gone() { [ -z "$(demo_new_titled_windows)" ]; }

# The centre of the plug-in's window: a floating one (a window of the host with no title), or
# else the slit it is docked in. Sets DEMO_X and DEMO_Y.
demo_find_plugin() {
    local window name slit="" X Y WIDTH HEIGHT SCREEN WINDOW
    for window in $(demo_windows); do
        name=$(xdotool getwindowname "$window" 2>/dev/null)
        if [ "$name" = Slit ]; then
            slit=$window
        elif [ -z "$name" ]; then
            eval "$(xdotool getwindowgeometry --shell "$window")"
            if [ "$WIDTH" -gt 1 ] && [ "$HEIGHT" -gt 1 ]; then
                DEMO_X=$((X + WIDTH / 2)) DEMO_Y=$((Y + HEIGHT / 2))
                return 0
            fi
        fi
    done
    [ -n "$slit" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$slit")"
    # The slit lays its windows out from its top, a few pixels in, and may reach further down
    # than they do: the first one is just below its top edge, across its middle.
    [ "$WIDTH" -gt 8 ] && [ "$HEIGHT" -gt 8 ] || return 1
    DEMO_X=$((X + WIDTH / 2)) DEMO_Y=$((Y + (HEIGHT < 24 ? HEIGHT / 2 : 12)))
}

demo_trace_lines() { wc -l <"$DEMO_TRACE"; }

# The trace after line MARK.
demo_trace_since() { tail -n +"$(($1 + 1))" "$DEMO_TRACE" | tr -d '\r'; }

# The last host calls after MARK, indented, for a step that failed.
demo_host_calls_since() { # MARK
    local calls
    calls=$(demo_trace_since "$1" | tail -n 5)
    printf '%s\n' "${calls:-no call of the plug-in at all}" | sed 's/^/     /'
}

demo_menu_shown_since() { demo_trace_since "$1" | grep -q '^ShowMenu('; }

# The choosable items of the last menu the plug-in showed, depth first, one per line:
# PATH<tab>KIND<tab>KEYS<tab>COMMAND. PATH is the labels from the top, joined by " > "; KIND is
# item, int or string; KEYS the keys that choose it once the menu is open: Down to each entry
# (the host's popup shows the menu's title first; separators take no key), Return to open a
# submenu, whose first entry is then selected, and Return to choose.
demo_menu_items() {
    awk -f "$ROOT/scripts/menu_items.awk" "$DEMO_TRACE"
}

# Right-clicks the plug-in's window and waits for its menu on the screen: false, saying why,
# when there is no window or no menu.
demo_open_menu() { # STEP-NAME
    local mark
    if ! demo_until 10 demo_find_plugin; then
        demo_fail "step $1: no window of $PLUGIN_NAME on the screen, floating or in the slit"
        return 1
    fi
    mark=$(demo_trace_lines)
    DEMO_BEFORE=$(demo_windows)
    xdotool mousemove "$DEMO_X" "$DEMO_Y" click 3
    if ! demo_until 10 demo_menu_shown_since "$mark" || ! demo_until 10 demo_menu_on_screen; then
        demo_fail "step $1: a right-click at ($DEMO_X, $DEMO_Y) showed no menu; the host saw:"
        demo_host_calls_since "$mark"
        return 1
    fi
}

# A file name's part made of a label: small letters, digits and dashes.
demo_slug() {
    printf '%s' "$1" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9]\{1,\}/-/g; s/^-//; s/-$//'
}

# The first effect the host saw after MARK, in words: a setting written or a program run.
demo_effect_since() { # MARK
    local line
    line=$(demo_trace_since "$1" | grep -E -m1 '^(Write[A-Za-z]*|QXExecute)\(') || return 1
    sed -E -e 's/^Write[A-Za-z]*\("([^"\\]|\\.)*", "(([^"\\]|\\.)*)", (.*)\)$/\2 \4 written/' \
           -e 's/^QXExecute\([^,]*, [^,]*, "(([^"\\]|\\.)*)".*/the host was asked to run \1/' <<<"$line"
}

# One item, chosen from the menu as it is now: its keys are looked up again, as the menu may
# have changed since it was first seen.
demo_choose() { # PATH KIND
    local path=$1 kind=$2 slug row keys mark effect
    slug=$(demo_slug "${path##*> }")
    demo_open_menu "\"$path\"" || { xdotool key Escape Escape; return; }
    row=$(demo_menu_items | awk -F'\t' -v path="$path" '$1 == path' | head -n 1)
    if [ -z "$row" ]; then
        echo "   \"$path\" is not in the menu now: left out"
        xdotool key Escape Escape
        return
    fi
    keys=$(cut -f3 <<<"$row")
    mark=$(demo_trace_lines)
    xdotool key --delay 150 $keys
    demo_until 10 eval 'demo_effect_since "$mark" >/dev/null || demo_window_opened'
    if effect=$(demo_effect_since "$mark"); then
        demo_shot "$slug" "\"$path\": $effect"
        return
    fi
    if ! demo_window_opened; then
        demo_fail "step $((DEMO_STEP + 1)) (\"$path\", keys $keys): no setting written, no program run, no window opened; the host saw:"
        demo_host_calls_since "$mark"
        return
    fi
    if [ "$kind" = item ]; then
        demo_shot "$slug" "\"$path\": a window opened"
        xdotool key Escape
        demo_until 10 demo_window_gone ||
            demo_fail "step $DEMO_STEP (\"$path\"): the window it opened did not close on Escape"
        return
    fi
    # An input box: a new value typed in, then Return.
    local value="Hello from $PLUGIN_NAME"
    [ "$kind" = int ] && value=150
    xdotool key ctrl+a type --delay 40 "$value"
    demo_shot "$slug-box" "\"$path\": the host asks for the value; $value typed in"
    xdotool key Return
    if demo_until 10 demo_effect_since "$mark" >/dev/null; then
        demo_shot "$slug" "\"$path\": $(demo_effect_since "$mark")"
    else
        demo_fail "step $DEMO_STEP (\"$path\"): $value given, but no setting was written"
    fi
}

demo_backdrop() {
    # A calm pattern behind the windows, so that translucency shows. It is mapped first, so
    # Wine's windows stay above it.
    convert -size 1024x768 gradient:'#7890ad'-'#34445a' \
        \( -size 256x192 pattern:checkerboard -scale 400% -threshold 50% \) \
        -compose dissolve -define compose:args=12 -composite "$DEMO_DIR/backdrop.ppm" || return 0
    display -immutable -borderwidth 0 -geometry +0+0 -title backdrop "$DEMO_DIR/backdrop.ppm" &
    DEMO_BACKDROP=$!
    demo_until 30 eval 'xwininfo -name backdrop 2>/dev/null | grep -q IsViewable' ||
        echo "   (no backdrop)"
    rm -f "$DEMO_DIR/backdrop.ppm"
}

demo_stop_host() { # PID
    demo_host --send @QXQuit || DEMO_FAILED=1
    if demo_until 20 eval '! kill -0 "$1" 2>/dev/null'; then
        wait "$1" || demo_fail "the host ended with a failure"
        return
    fi
    demo_fail "the host did not stop on @QXQuit"
    kill "$1" 2>/dev/null
}

demo_tour() { # PLUGIN
    plugin_identity "$1" || return 2
    demo_paths
    rm -f "$DEMO_DIR"/[0-9][0-9]-*.png
    local compositor="" host row path kind
    if command -v xcompmgr >/dev/null; then
        xcompmgr >/dev/null 2>&1 &
        compositor=$!
    fi
    demo_backdrop
    echo "== tour of $PLUGIN_NAME: the $DEMO_ARCH host with a slit; settings in ${DEMO_DIR#"$ROOT"/}"
    # The editor the host runs for the plug-in is one that shows nothing and ends.
    demo_start_host --trace --editor 'C:\windows\system32\hostname.exe' 2>"$DEMO_TRACE" &
    host=$!

    if demo_until 30 demo_find_plugin; then
        demo_shot started "$PLUGIN_NAME started, as its sample settings say"
    else
        demo_fail "step 1 (start): no window of $PLUGIN_NAME on the screen, floating or in the slit"
    fi

    local todo=() seen=$'\n'
    if demo_open_menu "2 (menu)"; then
        demo_shot menu "a right-click: the menu $PLUGIN_NAME describes"
        xdotool key Escape Escape
        while IFS= read -r row; do
            todo+=("$row")
            seen+="${row%%$'\t'*}"$'\n'
        done < <(demo_menu_items)
        [ ${#todo[@]} -gt 0 ] || demo_fail "the menu has no item to choose"
    fi
    # Every item once, and those the menus shown on the way bring in.
    local i=0
    while [ $i -lt ${#todo[@]} ] && [ "$DEMO_FAILED" = 0 ]; do
        path=$(cut -f1 <<<"${todo[$i]}") kind=$(cut -f2 <<<"${todo[$i]}")
        demo_choose "$path" "$kind"
        while IFS= read -r row; do
            [[ $seen == *$'\n'"${row%%$'\t'*}"$'\n'* ]] && continue
            todo+=("$row")
            seen+="${row%%$'\t'*}"$'\n'
        done < <(demo_menu_items)
        i=$((i + 1))
    done

    demo_stop_host "$host"
    [ -n "$DEMO_BACKDROP" ] && kill "$DEMO_BACKDROP" 2>/dev/null
    [ -n "$compositor" ] && kill "$compositor" 2>/dev/null

    echo "== $DEMO_RC after the tour:"
    cat "$DEMO_RC"
    if [ "$DEMO_FAILED" != 0 ]; then
        echo "== the tour failed (the host's trace: ${DEMO_TRACE#"$ROOT"/})"
        return 1
    fi
    echo "== the tour is done: every step has its picture"
}
