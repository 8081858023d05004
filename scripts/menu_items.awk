# The choosable items of the last menu a plug-in showed, read from the host's --trace output:
# awk -f menu_items.awk TRACE. See demo_menu_items in demo.sh for the rows it prints.
function unquote(text) {
    if (text == "NULL") return ""
    text = substr(text, 2, length(text) - 2)
    gsub(/\\"/, "\"", text); gsub(/\\\\/, "\\", text)
    return text
}
# The arguments of a traced call into args[1..n]; answers n. Texts are quoted, with
# \" and \\ inside; the rest are plain words.
function split_call(line,    inside, n, i, c, quoted, piece) {
    inside = substr(line, index(line, "(") + 1)
    sub(/\)( -> [^"]*)?$/, "", inside)
    n = 0; piece = ""; quoted = 0
    for (i = 1; i <= length(inside); i++) {
        c = substr(inside, i, 1)
        if (quoted && c == "\\") { piece = piece c substr(inside, i + 1, 1); i++; continue }
        if (c == "\"") quoted = !quoted
        if (!quoted && c == "," ) { args[++n] = piece; piece = ""; i++; continue }
        piece = piece c
    }
    args[++n] = piece
    return n
}
function add(menu, kind, label, command, child) {
    count[menu]++
    kinds[menu, count[menu]] = kind; labels[menu, count[menu]] = label
    commands[menu, count[menu]] = command; children[menu, count[menu]] = child
}
function walk(menu, path, keys, first,    i, position, reach, k) {
    position = (first == 0 && titles[menu] != "") ? 1 : 0
    for (i = 1; i <= count[menu]; i++) {
        if (kinds[menu, i] == "separator") continue
        position++
        reach = keys
        for (k = first; k < position; k++) reach = reach " Down"
        if (kinds[menu, i] == "submenu") {
            if (children[menu, i] != "NULL")
                walk(children[menu, i], path labels[menu, i] " > ", reach " Return", 1)
        } else if (kinds[menu, i] != "nop") {
            printf "%s\t%s\t%s\t%s\n", path labels[menu, i], kinds[menu, i], \
                substr(reach " Return", 2), commands[menu, i]
        }
    }
}
# The host's stderr has Windows line ends.
{ sub(/\r$/, ""); lines[NR] = $0 }
/^ShowMenu\(/ { previous = last; last = NR }
END {
    for (i = previous + 1; i <= last; i++) {
        line = lines[i]
        split_call(line)
        if (line ~ /^MakeNamedMenu\(/) {
            menu = line; sub(/.* -> /, "", menu)
            titles[menu] = unquote(args[1]); count[menu] = 0
        } else if (line ~ /^MakeMenuItem\(/) add(args[1], "item", unquote(args[2]), unquote(args[3]), "")
        else if (line ~ /^MakeMenuItemInt\(/) add(args[1], "int", unquote(args[2]), unquote(args[3]), "")
        else if (line ~ /^MakeMenuItemString\(/) add(args[1], "string", unquote(args[2]), unquote(args[3]), "")
        else if (line ~ /^MakeSubmenu\(/) add(args[1], "submenu", unquote(args[3]), "", args[2])
        else if (line ~ /^MakeMenuNOP\(/) add(args[1], args[2] == "NULL" || args[2] == "\"\"" ? "separator" : "nop", "", "", "")
        else if (line ~ /^ShowMenu\(/) root = args[1]
    }
    if (last) walk(root, "", "", 0)
}
