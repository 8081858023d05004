# ./run new NAME: a plug-in of your own in plugins/NAME/, made from the example with every
# name replaced: the DLL, its .def and sample settings file, the window class, the command
# prefix (@NAME.), the keys (name.), the version resource and the About texts. identity.h
# holds them all from then on; the top-level build picks the folder up by itself. Its tests
# start in tests/NAME/ with the example's starter test; it has a version and a README of its own.

NEW_TEMPLATE=qxSDK
NEW_NAME_MAX=32
NEW_VERSION=0.1
NEW_MAX_BYTES=16384
NEW_STARTER_TEST=starter_test.cpp

# Refuses, with a sentence, a name that cannot name a plug-in or that one already has.
new_check_name() {
    local name=$1 existing
    if ! [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
        echo "new: \"$name\" is no plug-in name: use letters, digits and _, a letter or _ first" >&2
        return 2
    fi
    if [ ${#name} -gt $NEW_NAME_MAX ]; then
        echo "new: \"$name\" is longer than $NEW_NAME_MAX characters" >&2
        return 2
    fi
    # Windows file names and the hosts' keys do not tell letter cases apart. A plug-in's tests
    # go to tests/NAME/, so no other folder there may have its name either.
    for existing in "$ROOT"/plugins/*/ "$ROOT"/tests/*/; do
        [ -d "$existing" ] || continue
        existing=${existing%/}
        if [ "$(basename "${existing,,}")" = "${name,,}" ]; then
            echo "new: ${existing#"$ROOT"/} exists already" >&2
            return 2
        fi
    done
}

cmd_new() {
    [ $# -eq 1 ] || { echo "usage: ./run new NAME" >&2; exit 2; }
    local name=$1
    new_check_name "$name" || exit 2
    local lower=${name,,} upper=${name^^} from=$ROOT/plugins/$NEW_TEMPLATE
    local template_lower=${NEW_TEMPLATE,,} template_upper=${NEW_TEMPLATE^^}
    local to=$ROOT/plugins/$name tests=$ROOT/tests/$name file
    cp -r "$from" "$to"
    # Its own tests: the starter test, to grow from.
    mkdir -p "$tests"
    cp "$ROOT/tests/$NEW_TEMPLATE/$NEW_STARTER_TEST" "$tests/"
    mv "$to/$NEW_TEMPLATE.def" "$to/$name.def"
    mv "$to/settings/$NEW_TEMPLATE.rc" "$to/settings/$name.rc"
    # The About texts and the author's addresses become the new plug-in's, to be made your own.
    sed -i -e "s|^#define PLUGIN_DESCRIPTION .*|#define PLUGIN_DESCRIPTION     \"$name plugin\"|" \
           -e "s|^#define PLUGIN_ABOUT_TEXT .*|#define PLUGIN_ABOUT_TEXT      \"$name, a plugin for Quenmoor for Windows.\"|" \
           -e "s|^#define PLUGIN_RELEASE_DATE .*|#define PLUGIN_RELEASE_DATE    \"$(date +%Y-%m-%d)\"|" \
           -e "s|^#define PLUGIN_COPYRIGHT_YEARS .*|#define PLUGIN_COPYRIGHT_YEARS \"$(date +%Y)\"|" \
        "$to/identity.h"
    # Every other name: the plug-in's, its keys' (in small letters) and its include guards'.
    while IFS= read -r -d '' file; do
        sed -i -e "s/$NEW_TEMPLATE/$name/g" -e "s/$template_lower/$lower/g" \
               -e "s/$template_upper/$upper/g" "$file"
    done < <(find "$to" "$tests" -type f -print0)
    if [[ $lower != *$template_lower* ]] && grep -rqi "$NEW_TEMPLATE" "$to" "$tests"; then
        echo "new: plugins/$name or tests/$name still names $NEW_TEMPLATE:" >&2
        grep -rni "$NEW_TEMPLATE" "$to" "$tests" >&2
        exit 1
    fi
    new_align_comments "$to/identity.h" "$(new_comment_column "$from/identity.h")"
    # A version of its own, from which its release zips take their names, and a size limit of
    # its own: the example's sits at its DLL's size, and a longer name alone can pass it.
    sed -i -e "s|^set(QX_PLUGIN_VERSION .*)|set(QX_PLUGIN_VERSION $NEW_VERSION)|" \
           -e "s|QX_MAX_BYTES [0-9]*)|QX_MAX_BYTES $NEW_MAX_BYTES)|" "$to/CMakeLists.txt"
    if ! grep -q "^set(QX_PLUGIN_VERSION $NEW_VERSION)" "$to/CMakeLists.txt" ||
       ! grep -q "QX_MAX_BYTES $NEW_MAX_BYTES)" "$to/CMakeLists.txt"; then
        echo "new: plugins/$name/CMakeLists.txt sets no QX_PLUGIN_VERSION or QX_MAX_BYTES to change" >&2
        exit 1
    fi
    # The sample says the plug-in's title (name and version) where it says the default text.
    local version
    version=$(new_template_version) || exit 1
    sed -i "s/\<$name ${version//./\\.}\>/$name $NEW_VERSION/g" "$to/settings/$name.rc"
    say "made plugins/$name: ./run build builds $name.dll beside $NEW_TEMPLATE.dll"
    say "its names and texts are in plugins/$name/identity.h; its commands start with @$name."
    say "its version ($NEW_VERSION) and size limit ($NEW_MAX_BYTES bytes) are in plugins/$name/CMakeLists.txt"
    say "its README, shipped in its zips, is plugins/$name/README.md"
    say "its tests are in tests/$name/ (a starter test to grow from): ./run test $name runs them"
}

# The template's version: its CMakeLists.txt's QX_PLUGIN_VERSION, or the project's when it
# takes that.
new_template_version() {
    local version
    version=$(sed -n 's/^set(QX_PLUGIN_VERSION \(.*\))$/\1/p' "$ROOT/plugins/$NEW_TEMPLATE/CMakeLists.txt")
    [ "$version" = '${CMAKE_PROJECT_VERSION}' ] &&
        version=$(sed -n 's/^project([A-Za-z0-9_]* VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
    if ! [[ $version =~ ^[0-9]+\.[0-9]+$ ]]; then
        echo "new: plugins/$NEW_TEMPLATE/CMakeLists.txt gives no version MAJOR.MINOR" >&2
        return 1
    fi
    echo "$version"
}

# The column (from 1) of the first end-of-line comment after a definition in FILE.
new_comment_column() { # FILE
    awk 'match($0, /^#define [^\/]*[^ \/] +\/\/ /) { print index($0, "//"); exit }' "$1"
}

# The end-of-line comments after the definitions in FILE, aligned again in one column: COLUMN
# (the template's), or further right when a longer name needs it.
new_align_comments() { # FILE COLUMN
    awk -v widest="${2:-1}" '
        { lines[NR] = $0 }
        match($0, /^#define [^\/]*[^ \/] +\/\/ /) {
            at = index($0, "//")
            code = substr($0, 1, at - 1); sub(/ +$/, "", code)
            column[NR] = at; codes[NR] = code
            if (length(code) + 2 > widest) widest = length(code) + 2
        }
        END {
            for (i = 1; i <= NR; i++) {
                if (i in codes)
                    printf "%-" (widest - 1) "s%s\n", codes[i], substr(lines[i], column[i])
                else
                    print lines[i]
            }
        }' "$1" >"$1.aligned" && mv "$1.aligned" "$1"
}
