# ./run new NAME: a plug-in of your own in plugins/NAME/, made from the example with every
# name replaced: the DLL, its .def and sample settings file, the window class, the command
# prefix (@NAME.), the keys (name.), the version resource and the About texts. identity.h
# holds them all from then on; the top-level build picks the folder up by itself.

NEW_TEMPLATE=qxSDK
NEW_NAME_MAX=32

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
    # Windows file names and the hosts' keys do not tell letter cases apart.
    for existing in "$ROOT"/plugins/*/; do
        existing=$(basename "$existing")
        if [ "${existing,,}" = "${name,,}" ]; then
            echo "new: plugins/$existing exists already" >&2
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
    local to=$ROOT/plugins/$name file
    cp -r "$from" "$to"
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
    done < <(find "$to" -type f -print0)
    if [[ $lower != *$template_lower* ]] && grep -rqi "$NEW_TEMPLATE" "$to"; then
        echo "new: plugins/$name still names $NEW_TEMPLATE:" >&2
        grep -rni "$NEW_TEMPLATE" "$to" >&2
        exit 1
    fi
    say "made plugins/$name: ./run build builds $name.dll beside $NEW_TEMPLATE.dll"
    echo "Its names and texts are in plugins/$name/identity.h; its commands start with @$name."
}
