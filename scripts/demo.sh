# ./run demo [PLUGIN]: the plug-in (a folder under plugins/, the default plug-in when none is
# named) in the reference host, with a settings folder of its own (fresh each run, seeded with
# the shipped sample settings): out/demo/ for the default plug-in, out/demo/NAME/ for another.
# With a display, interactively on it; without one, a scripted tour under Xvfb that writes a
# picture per step to that folder as NN-name.png.
# ./run demo send TEXT hands a command text to the host of a running interactive demo.

DEMO_ARCH=x64
DEMO_HOST=$ROOT/dist/$DEMO_ARCH/quenmoor.exe
# The demo's Wine prefix is its own: a prefix serves one display at a time, and ./run test may
# run on another meanwhile. ./run demo send goes to the same prefix, so it finds the host.
DEMO_PREFIX=$ROOT/build/wineprefix-demo

# The paths of the plug-in plugin_identity has named.
demo_paths() {
    DEMO_DIR=$ROOT/out/demo
    [ "$PLUGIN_NAME" = "$DEFAULT_PLUGIN" ] || DEMO_DIR+=/$PLUGIN_NAME
    DEMO_PLUGIN=$ROOT/dist/$DEMO_ARCH/$PLUGIN_DLL
    DEMO_RC=$DEMO_DIR/$PLUGIN_RC
}

# Empties the demo's folder; the default plug-in's keeps the folders of the others' demos.
demo_fresh_folder() {
    local entry
    mkdir -p "$DEMO_DIR"
    for entry in "$DEMO_DIR"/* "$DEMO_DIR"/.[!.]*; do
        [ -e "$entry" ] || continue
        if [ "$PLUGIN_NAME" = "$DEFAULT_PLUGIN" ] && [ -d "$entry" ] &&
           [ -d "$ROOT/plugins/${entry##*/}" ]; then
            continue
        fi
        rm -rf "$entry"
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
    build_tree "$DEMO_ARCH" "$PLUGIN_NAME" quenmoor
    ship "$DEMO_ARCH"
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
== The plug-in runs on your display ($DEMO_ARCH), with a slit at the screen's right edge.
   Try:
     right-click the window      its menu: Configuration (Use Slit, Always On Top, ...),
                                 Display Text, Edit Settings, About
     Ctrl + left-drag            move it (it snaps to the screen edges; undock it first:
                                 Configuration > Use Slit)
     Alt + left-drag             resize it from its bottom-right corner
     double-click                the About box
     in another terminal:        ./run demo send "${PLUGIN_COMMANDS}windowText Hello"
                                 ./run demo send "${PLUGIN_COMMANDS}alphaEnabled true"
                                 ./run demo send @QXHidePlugins    (and @QXShowPlugins)
   Settings: $DEMO_RC
   Stop: ./run demo send @QXQuit, or Ctrl+C here.
EOF
    # ./run demo send finds the running demo, and its display, here.
    printf '%s\n' "$DISPLAY" >"$DEMO_PREFIX/.qx-display"
    local status=0
    demo_start_host || status=$?
    rm -f "$DEMO_PREFIX/.qx-display"
    return $status
}

# --- the scripted tour ---------------------------------------------------------------------
# Each step acts as a user would (a command text sent from outside, a menu chosen with the
# keyboard, a real drag), waits until the settings file or the screen shows the effect, and
# writes a picture. Without a window manager Wine may take a couple of seconds to hide a
# window the user has activated, so steps wait for effects rather than for fixed times.

DEMO_FAILED=0
DEMO_BACKDROP=""

demo_setting() { # KEY DEFAULT: the value in the demo's settings file, else the default
    local value prefix
    prefix=$(printf '%s' "$PLUGIN_KEYS" | sed 's/[][\\.*^$]/\\&/g') # as a pattern
    value=$(grep -i -m1 "^$prefix$1:" "$DEMO_RC" 2>/dev/null | sed 's/^[^:]*:[ \t]*//; s/\r$//')
    printf '%s' "${value:-$2}"
}

demo_send() {
    demo_host --send "$1" || { echo "   --send \"$1\" failed"; DEMO_FAILED=1; }
}

# KEY EXPECTED: waits up to 10 s for the settings file to show the step's effect.
demo_expect() {
    local i got
    for ((i = 0; i < 40; i++)); do
        got=$(demo_setting "$1" "")
        [ "$got" = "$2" ] && return 0
        sleep 0.25
    done
    printf '   expected %s%s: %s in the settings, found "%s"\n' "$PLUGIN_KEYS" "$1" "$2" "$got"
    DEMO_FAILED=1
    return 1
}

# NN NAME NOTE: the whole screen, as the compositor shows it, to out/demo/NN-NAME.png, once it
# has settled: the repaint that follows the change is done when two captures a fifth of a
# second apart are alike (up to 10 s).
demo_shot() {
    local file=$DEMO_DIR/$1-$2.png last=$DEMO_DIR/.shot-last.rgb now=$DEMO_DIR/.shot-now.rgb i
    rm -f "$last"
    for ((i = 0; i < 50; i++)); do
        import -window root "rgb:$now" 2>/dev/null || break
        [ -f "$last" ] && cmp -s "$last" "$now" && break
        mv -f "$now" "$last"
        sleep 0.2
    done
    rm -f "$last" "$now"
    if import -window root "$file" 2>/dev/null && [ -s "$file" ]; then
        printf '%s  %s\n' "$file" "$3"
    else
        printf 'step %s-%s: no picture\n' "$1" "$2"
        DEMO_FAILED=1
    fi
}

# A real drag with a key held (injected input): press at (X1, Y1), move to (X2, Y2) in small
# steps, so that the system's move or size loop sees every one, then release.
demo_drag() { # KEY X1 Y1 X2 Y2
    local key=$1 x1=$2 y1=$3 x2=$4 y2=$5 steps=20 i
    local moves=()
    for ((i = 1; i <= steps; i++)); do
        moves+=(mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps)) sleep 0.05)
    done
    xdotool mousemove "$x1" "$y1" sleep 0.2 keydown "$key" sleep 0.2 mousedown 1 sleep 0.5 \
        "${moves[@]}" sleep 0.3 mouseup 1 sleep 0.2 keyup "$key"
}

# Right-click at (X, Y), then keys: the menu opens at the pointer and is driven by keyboard.
demo_menu() { # X Y KEY...
    local x=$1 y=$2
    shift 2
    xdotool mousemove "$x" "$y" sleep 0.3 click 3 sleep 0.6
    local key
    for key in "$@"; do
        xdotool key "$key" sleep 0.3
    done
}

demo_window_shown() { # NAME [MIN_WIDTH]: a visible X window named exactly NAME
    local info width
    info=$(xwininfo -name "$1" 2>/dev/null) || return 1
    grep -q 'Map State: IsViewable' <<<"$info" || return 1
    width=$(sed -n 's/^ *Width: //p' <<<"$info")
    [ "${width:-0}" -ge "${2:-1}" ]
}

demo_wait_for() { # NAME [MIN_WIDTH], up to 30 s
    local i
    for ((i = 0; i < 120; i++)); do
        demo_window_shown "$@" && return 0
        sleep 0.25
    done
    echo "   no window \"$1\" on the screen"
    DEMO_FAILED=1
    return 1
}

# The layered alpha Wine hands the X server, in percent; empty while the window is opaque.
demo_opacity() {
    local i window value
    for ((i = 0; i < 20; i++)); do
        for window in $(xdotool search --onlyvisible --class 'quenmoor' 2>/dev/null); do
            value=$(xprop -id "$window" _NET_WM_WINDOW_OPACITY 2>/dev/null | sed -n 's/.* = //p')
            [ -n "$value" ] && { echo $((value * 100 / 4294967295)); return; }
        done
        sleep 0.25
    done
}

demo_backdrop() {
    # A calm pattern behind the windows, so that translucency shows. It is mapped first, so
    # Wine's windows stay above it.
    convert -size 1024x768 gradient:'#7890ad'-'#34445a' \
        \( -size 256x192 pattern:checkerboard -scale 400% -threshold 50% \) \
        -compose dissolve -define compose:args=12 -composite "$DEMO_DIR/backdrop.ppm" || return 0
    display -immutable -borderwidth 0 -geometry +0+0 -title backdrop "$DEMO_DIR/backdrop.ppm" &
    DEMO_BACKDROP=$!
    demo_wait_for backdrop
    rm -f "$DEMO_DIR/backdrop.ppm"
}

demo_stop_host() { # PID
    demo_host --send @QXQuit || DEMO_FAILED=1
    local i
    for ((i = 0; i < 80; i++)); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1" || { echo "the host ended with a failure"; DEMO_FAILED=1; }
            return
        fi
        sleep 0.25
    done
    echo "the host did not stop on @QXQuit"
    kill "$1" 2>/dev/null
    DEMO_FAILED=1
}

demo_tour() { # PLUGIN
    plugin_identity "$1" || return 2
    demo_paths
    local compositor="" host x y w h opacity
    if command -v xcompmgr >/dev/null; then
        xcompmgr >/dev/null 2>&1 &
        compositor=$!
    fi
    demo_backdrop
    echo "== tour: the $DEMO_ARCH host with a slit; settings in $DEMO_DIR"
    demo_start_host &
    host=$!

    demo_wait_for Slit 20
    demo_shot 01 docked "defaults: docked in the slit at the screen's right edge"

    demo_send "${PLUGIN_COMMANDS}useSlit false"
    demo_expect useSlit false
    demo_shot 02 undocked "--send \"${PLUGIN_COMMANDS}useSlit false\": floating at its saved place, topmost"

    demo_send "${PLUGIN_COMMANDS}drawBorder false"
    demo_expect drawBorder false
    demo_shot 03 no-border "--send \"${PLUGIN_COMMANDS}drawBorder false\": no border"

    x=$(demo_setting xpos 10) y=$(demo_setting ypos 10)
    w=$(demo_setting width 80) h=$(demo_setting height 40)
    # Right-click, then Display Text... (below the title and Configuration) asks for the text.
    demo_menu $((x + w / 2)) $((y + h / 2)) Down Down Down Return
    demo_wait_for "Display Text"
    xdotool mousemove 512 384 sleep 0.2 key ctrl+a sleep 0.1 type --delay 40 "Hello from $PLUGIN_NAME"
    demo_shot 04 text-box "right-click > Display Text...: the input box, the new text typed in"
    xdotool key Return
    demo_expect windowText "Hello from $PLUGIN_NAME"
    demo_shot 05 text "the new text, cut with an ellipsis while the window is narrow"

    demo_send "${PLUGIN_COMMANDS}alphaValue 150"
    demo_send "${PLUGIN_COMMANDS}alphaEnabled true"
    demo_expect alphaEnabled true
    opacity=$(demo_opacity)
    if [ -z "$opacity" ]; then
        demo_shot 06 translucent "alpha 150 asked for, but the window is not translucent"
        DEMO_FAILED=1
    elif [ -n "$compositor" ]; then
        demo_shot 06 translucent "alpha 150: translucent over the backdrop (composited by xcompmgr; the window's opacity is $opacity%)"
    else
        demo_shot 06 translucent "alpha 150: the picture shows it opaque, as no compositor runs; verified by the window's opacity instead: $opacity%"
    fi

    demo_drag ctrl $((x + w / 2)) $((y + h / 2)) $((x + w / 2 + 300)) $((y + h / 2 + 230))
    demo_expect xpos $((x + 300)) && demo_expect ypos $((y + 230))
    demo_shot 07 moved "a real Ctrl+drag moved it from ($x, $y) to ($((x + 300)), $((y + 230)))"

    x=$(demo_setting xpos 10) y=$(demo_setting ypos 10)
    demo_drag alt $((x + w - 4)) $((y + h - 4)) $((x + w - 4 + 140)) $((y + h - 4 + 24))
    demo_expect width $((w + 140)) && demo_expect height $((h + 24))
    w=$(demo_setting width 80) h=$(demo_setting height 40)
    demo_shot 08 resized "a real Alt+drag resized it to ${w}x$h: the whole text shows"

    # Right-click, Configuration: its submenu opens with Draw Border selected; Return chooses it.
    demo_menu $((x + w / 2)) $((y + h / 2)) Down Down Return
    demo_shot 09 menu "right-click > Configuration: the menu and its submenu, ticks as set"
    xdotool key Return
    demo_expect drawBorder true
    echo "   Draw Border chosen in that menu: the border is back (${PLUGIN_KEYS}drawBorder: true)"

    demo_send "${PLUGIN_COMMANDS}useSlit true"
    demo_expect useSlit true
    demo_wait_for Slit $((w + 4))
    demo_shot 10 docked-again "--send \"${PLUGIN_COMMANDS}useSlit true\": docked again, opaque, at its new size"

    demo_stop_host "$host"
    [ -n "$DEMO_BACKDROP" ] && kill "$DEMO_BACKDROP" 2>/dev/null
    [ -n "$compositor" ] && kill "$compositor" 2>/dev/null

    echo "== $DEMO_RC after the tour:"
    cat "$DEMO_RC"
    if [ "$DEMO_FAILED" != 0 ]; then
        echo "== the tour failed"
        return 1
    fi
    echo "== the tour is done: every step has its picture"
}
