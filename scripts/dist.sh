# ./run dist [PLUGIN]: the plug-in's release zips, one per architecture, made by CPack from the
# install rules (cmake/release.cmake), then each zip opened again and its contents checked.
# PLUGIN is a folder under plugins/ (the default plug-in when none is named); the zips are
# dist/NAME-<version>-<arch>.zip, each holding plugins/NAME/ with NAME.dll, NAME.rc and README.txt.

cmd_dist() {
    [ $# -le 1 ] || { echo "usage: ./run dist [PLUGIN]" >&2; return 2; }
    plugin_identity "$@" || return 2
    need_packages zip
    cmd_build || return 1
    dist_zips
}

# The zips of the plug-in plugin_identity named, from trees that are built.
dist_zips() {
    local arch status=0
    for arch in "${ARCHES[@]}"; do
        dist_pack "$arch" || status=1
    done
    return $status
}

# CPack on the architecture's tree, for the plug-in's component only; the zip lands in dist/.
dist_pack() { # ARCH
    local arch=$1 out=$ROOT/build/$1/release zips
    rm -rf "$out"
    logged_step "packing $PLUGIN_NAME for $arch" "$ROOT/build/cpack-$arch.log" \
        cpack --config "$ROOT/build/$arch/CPackConfig.cmake" -B "$out" \
        -D CPACK_COMPONENTS_ALL="$PLUGIN_NAME" || return 1
    zips=("$out"/*.zip)
    if [ ${#zips[@]} -ne 1 ] || [[ ${zips[0]##*/} != "$PLUGIN_NAME"-*-"$arch".zip ]]; then
        echo "dist: CPack made ${zips[*]##*/} for $PLUGIN_NAME ($arch)" >&2
        return 1
    fi
    local zip=$ROOT/dist/${zips[0]##*/}
    mkdir -p "$ROOT/dist"
    rm -f "$ROOT/dist/$PLUGIN_NAME"-*-"$arch".zip
    cp "${zips[0]}" "$zip"
    check_dist_zip "$zip" "$arch"
}

# A value of the DLL's version resource (its texts are UTF-16: each key is followed by its value).
dll_version_value() { # DLL KEY
    strings -el -n 1 "$1" | sed -n "/^$2\$/{n;p;q}"
}

# The zip holds exactly the plug-in's three files under plugins/NAME/; the DLL is the one just
# built and names itself NAME (its export table's name and its version resource, whose version
# is the zip's); the settings file is the pristine sample; every text file has Windows line ends.
check_dist_zip() { # ZIP ARCH
    local zip=$1 arch=$2 folder=plugins/$PLUGIN_NAME
    local version listed expected
    version=${zip##*/"$PLUGIN_NAME"-}
    version=${version%-"$arch".zip}
    listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
    expected=$(printf '%s\n' "$folder/README.txt" "$folder/$PLUGIN_DLL" "$folder/$PLUGIN_RC" |
                   sort | tr '\n' ' ')
    if [ "$listed" != "$expected" ]; then
        echo "dist: $zip holds: $listed (expected: $expected)" >&2
        return 1
    fi
    local unpacked=$ROOT/build/$arch/release/check
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    unzip -q "$zip" -d "$unpacked" || return 1
    local dll=$unpacked/$folder/$PLUGIN_DLL problems=()
    cmp -s "$dll" "$ROOT/build/$arch/plugins/$PLUGIN_FOLDER/$PLUGIN_DLL" ||
        problems+=("a $PLUGIN_DLL that is not the one just built")
    local exported product file_version
    exported=$("$(dist_objdump "$arch")" -p "$dll" | sed -n 's/^Name[ \t]*[0-9a-fA-F]* //p')
    [ "$exported" = "$PLUGIN_DLL" ] || problems+=("a DLL whose export table names \"$exported\"")
    product=$(dll_version_value "$dll" ProductName)
    [ "$product" = "$PLUGIN_NAME" ] || problems+=("a DLL whose version resource names \"$product\"")
    file_version=$(dll_version_value "$dll" FileVersion)
    [ "$file_version" = "$version" ] || problems+=("a DLL of version \"$file_version\", not $version")
    cmp -s "$unpacked/$folder/$PLUGIN_RC" "$PLUGIN_SAMPLE" ||
        problems+=("a $PLUGIN_RC that is not the sample ${PLUGIN_SAMPLE#"$ROOT"/}")
    local text
    for text in "$PLUGIN_RC" README.txt; do
        ! grep -q $'[^\r]$\|^$' "$unpacked/$folder/$text" ||
            problems+=("a $text with lines that do not end in CR LF")
    done
    if [ ${#problems[@]} -gt 0 ]; then
        local problem
        for problem in "${problems[@]}"; do
            echo "dist: $zip has $problem" >&2
        done
        return 1
    fi
    echo "dist: $zip ($(stat -c %s "$zip") bytes): $listed"
}

dist_objdump() { # ARCH
    case $1 in
    x86) echo i686-w64-mingw32-objdump ;;
    *)   echo x86_64-w64-mingw32-objdump ;;
    esac
}
