/*
 * Compares what the host recorded and now shows with what the model in FuzzState predicts, and
 * adds a line of text to the caller's problem list for each mismatch instead of stopping. The
 * state must already include the effect of the text just sent, since the expected values are read
 * from it. checkEffect has to run before checkMenu: both read the host's count of built menus, and
 * the right-click in checkMenu raises it. Menus, from the host or the model, are first turned into
 * lists of Entry, so one comparison serves both levels.
 */
#include "fuzz_checks.h"

#include "files.h"
#include "fuzz_records.h"
#include "fuzz_texts.h"
#include "host_core.h"

#include <stdio.h>
#include <string.h>

namespace {

void add(FuzzProblems *problems, const std::string &what)
{
    problems->push_back(what);
}

std::string quoted(const std::string &text)
{
    return "\"" + escapedText(text, 120) + "\"";
}

std::string number(long long value)
{
    // 32 bytes are enough for the longest value, a minus sign and 19 digits, with its terminating
    // zero.
    char text[32];
    snprintf(text, sizeof text, "%lld", value);
    return text;
}

// A bool the host stored as the plug-in passed it: its byte, so that 2 shows as 2.
unsigned rawByte(const bool &flag)
{
    unsigned char byte;
    // Copied as a byte because the compiler may take a bool to be 0 or 1: converting the flag
    // itself could hide the very value looked for.
    memcpy(&byte, &flag, 1);
    return byte;
}

// A wrong key or path is reported and the check goes on; a wrong kind ends it, because the kind
// decides which field of the write holds the value.
void checkWrite(const FuzzState &state, const FuzzEffect &effect, const std::string &path,
                const FuzzWrite &write, FuzzProblems *problems)
{
    if (write.key != effect.key)
        add(problems, "write under " + quoted(write.key) + ", expected " + quoted(effect.key));
    if (write.path != path)
        add(problems, "write into " + quoted(write.path) + ", expected " + quoted(path));
    if (write.kind != effect.valueKind) {
        add(problems, "write of kind " + number(write.kind) + ", expected " +
                          number(effect.valueKind));
        return;
    }
    std::string expected;
    // Only the bool case below uses this text; the number and the string are compared with the
    // state's own fields.
    fuzzSettingValue(state, effect.key, &expected);
    switch (write.kind) {
    case FUZZ_BOOL:
        // "true" asks for a flag of exactly 1 and any other text for 0, so a flag of 2 is reported
        // in both cases.
        if (write.flag != (expected == "true" ? 1u : 0u))
            add(problems, "WriteBool of " + number(write.flag) + ", expected " + expected);
        break;
    case FUZZ_INT:
        if (write.number != state.alphaValue)
            add(problems, "WriteInt of " + number(write.number) + ", expected " +
                              number(state.alphaValue));
        break;
    case FUZZ_STRING:
        // The length is tested apart from the content, so a text over the limit is reported even
        // when the model holds the same one.
        if (write.text.size() > FUZZ_WINDOW_TEXT_MAX)
            add(problems, "WriteString of " + number(write.text.size()) + " characters");
        if (write.text != state.windowText)
            add(problems, "WriteString of " + quoted(write.text) + ", expected " +
                              quoted(state.windowText));
        break;
    }
}

// One menu entry as the host keeps it; ticked is the raw byte.
struct Entry {
    int         kind;
    std::string label;
    std::string command;
    long long   a, b, c;      // item: ticked; int: value, minimum, maximum
    std::string text;         // string item
};

// compareMenu compares these descriptions, not the fields, so a field left out here would never be
// checked.
std::string describe(const Entry &entry)
{
    return "{" + number(entry.kind) + ", " + quoted(entry.label) + ", " + quoted(entry.command) +
           ", " + number(entry.a) + ", " + number(entry.b) + ", " + number(entry.c) + ", " +
           quoted(entry.text) + "}";
}

// The menu must not be null. Fields that a kind does not use stay 0 or empty, as in the expected
// lists, so they cannot cause a difference. An itemCount above MENU_MAX_ITEMS is read only up to
// that limit.
std::vector<Entry> entriesOf(const Menu *menu)
{
    std::vector<Entry> entries;
    for (int i = 0; i < menu->itemCount && i < MENU_MAX_ITEMS; i++) {
        const MenuItem &item = menu->items[i];
        Entry entry = { item.kind, item.label, "", 0, 0, 0, "" };
        if (item.kind == MENU_ITEM_COMMAND || item.kind == MENU_ITEM_INT ||
            item.kind == MENU_ITEM_STRING)
            entry.command = item.command;
        if (item.kind == MENU_ITEM_COMMAND)
            entry.a = rawByte(item.ticked);
        if (item.kind == MENU_ITEM_INT) {
            entry.a = item.value;
            entry.b = item.minimum;
            entry.c = item.maximum;
        }
        if (item.kind == MENU_ITEM_STRING)
            entry.text = item.text;
        entries.push_back(entry);
    }
    return entries;
}

// An expected command entry; its tick is a plain 1 or 0, against the raw byte that entriesOf reads
// from the host's menu.
Entry item(const char *label, const char *command, bool ticked)
{
    return { MENU_ITEM_COMMAND, label, command, ticked ? 1 : 0, 0, 0, "" };
}

void compareMenu(const char *name, const std::vector<Entry> &seen,
                 const std::vector<Entry> &expected, FuzzProblems *problems)
{
    // Looked for in all entries first, because the comparison below stops at the first difference
    // and could miss a bad tick further down.
    for (const Entry &entry : seen)
        if (entry.kind == MENU_ITEM_COMMAND && entry.a > 1)
            add(problems, std::string(name) + ": " + quoted(entry.label) + " ticked " +
                              number(entry.a));
    // Runs to the end of the longer list, so a missing or surplus entry shows as "nothing" on one
    // side: with 4 entries seen and 5 expected, index 4 is reported if the first four agree.
    for (size_t i = 0; i < seen.size() || i < expected.size(); i++) {
        std::string was = i < seen.size() ? describe(seen[i]) : "nothing";
        std::string want = i < expected.size() ? describe(expected[i]) : "nothing";
        if (was != want) {
            add(problems, std::string(name) + " entry " + number(i) + ": " + was +
                              ", expected " + want);
            // One missing entry shifts all those after it, so only the first difference is worth a
            // line.
            return;
        }
    }
}

// Changes only the letters A to Z, whatever the locale; used to find the same key written in
// another case.
std::string lowered(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return text;
}

} // namespace

// The records must have been cleared just before the text was sent, as the counts are taken as the
// work of that text alone. An effect of any kind also means that the requests of the other kinds
// must be absent.
void checkEffect(const FuzzState &state, const FuzzEffect &effect,
                 const std::string &settingsPath, FuzzProblems *problems)
{
    bool writes = effect.kind == EFFECT_WRITE;
    size_t writeCount = fuzzRecords.writes.size();
    if (writeCount != (writes ? 1u : 0u))
        add(problems, number(writeCount) + " settings writes, expected " + (writes ? "1" : "0"));
    // Only the first write is compared; further ones already show in the count above.
    if (writes && writeCount > 0)
        checkWrite(state, effect, settingsPath, fuzzRecords.writes[0], problems);

    // A value command refreshes the open menu; nothing else builds one.
    if (hostRecords.showMenuCount != (writes ? 1 : 0))
        add(problems, number(hostRecords.showMenuCount) + " menus built, expected " +
                          (writes ? "1" : "0"));
    else if (writes && hostLastMenu() && hostLastMenu()->popup)
        add(problems, "the refreshed menu was built as a popup");

    bool editor = effect.kind == EFFECT_EDITOR;
    if (hostRecords.executeCount != (editor ? 1 : 0) || hostRecords.editorCount != 0)
        add(problems, number(hostRecords.executeCount) + " programs started and " +
                          number(hostRecords.editorCount) + " editor requests, expected " +
                          (editor ? "1" : "0") + " and 0");
    else if (editor) {
        const HostExecuteRecord &run = hostRecords.executes[0];
        // The path comes quoted, so that spaces in it do not split it.
        if (std::string(run.program) != hostOptions.editor ||
            run.arguments != "\"" + settingsPath + "\"")
            add(problems, "editor started as " + quoted(run.program) + " " +
                              quoted(run.arguments));
    }

    bool about = effect.kind == EFFECT_ABOUT;
    // The caption is read only when the count is right, so the first element is there whenever it
    // is used.
    size_t boxes = fuzzRecords.messageBoxCaptions.size();
    if (boxes != (about ? 1u : 0u))
        add(problems, number(boxes) + " message boxes, expected " + (about ? "1" : "0"));
    else if (about && fuzzRecords.messageBoxCaptions[0] != "About")
        add(problems, "message box captioned " + quoted(fuzzRecords.messageBoxCaptions[0]));
}

void checkVisibility(const FuzzState &state, HWND window, FuzzProblems *problems)
{
    // The style bit is read rather than IsWindowVisible, which also asks the parents: a shown
    // window docked in a hidden slit would count as hidden.
    bool visible = (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0;
    // The two flags have opposite meanings, so equal values are the mismatch: visible and hidden
    // both true, or both false.
    if (visible == state.hidden)
        add(problems, std::string("the window is ") + (visible ? "shown" : "hidden") +
                          ", expected " + (state.hidden ? "hidden" : "shown"));
}

void checkMenu(const FuzzState &state, HWND window, FuzzProblems *problems)
{
    // Taken before the click so that menus built earlier do not count; the click must add exactly
    // one. SendMessageA returns only after the window has handled it, so the new menu can be read
    // at once.
    int built = hostRecords.showMenuCount;
    SendMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    const Menu *menu = hostLastMenu();
    if (hostRecords.showMenuCount != built + 1 || !menu) {
        add(problems, "a right-click built no menu");
        return;
    }
    if (!menu->popup || std::string(menu->title) != "qxSDK")
        add(problems, "the right-click menu is " + quoted(menu->title) +
                          (menu->popup ? "" : ", not a popup"));

    std::vector<Entry> seen = entriesOf(menu);
    // Tested apart from the comparison with the model, for the same reason as in checkWrite.
    for (const Entry &entry : seen)
        if (entry.kind == MENU_ITEM_STRING && entry.text.size() > FUZZ_WINDOW_TEXT_MAX)
            add(problems, "\"Display Text\" holds " + number(entry.text.size()) + " characters");
    // The order matters, as entries are compared by position. The submenu is only named here; its
    // own rows are compared separately below.
    std::vector<Entry> expected = {
        { MENU_ITEM_SUBMENU, "Configuration", "", 0, 0, 0, "" },
        { MENU_ITEM_STRING, "Display Text", "@qxSDK.windowText", 0, 0, 0, state.windowText },
        { MENU_ITEM_SEPARATOR, "", "", 0, 0, 0, "" },
        item("Edit Settings", "@qxSDK.editRC", false),
        item("About", "@qxSDK.About", false),
    };
    compareMenu("menu", seen, expected, problems);

    const Menu *configuration = menu->itemCount > 0 ? menu->items[0].submenu : NULL;
    if (!configuration) {
        add(problems, "the menu has no configuration submenu");
        return;
    }
    // Two rows while docked and seven while floating.
    std::vector<Entry> options = {
        item("Draw Border", "@qxSDK.drawBorder", state.drawBorder),
        item("Use Slit", "@qxSDK.useSlit", state.useSlit),
    };
    if (!state.useSlit) { // floating: the options the slit decides while docked
        options.push_back(item("Always On Top", "@qxSDK.alwaysOnTop", state.alwaysOnTop));
        options.push_back(item("Snap To Edges", "@qxSDK.snapWindow", state.snapWindow));
        options.push_back(item("Toggle With Plugins", "@qxSDK.pluginToggle", state.pluginToggle));
        options.push_back(item("Transparency", "@qxSDK.alphaEnabled", state.alphaEnabled));
        options.push_back({ MENU_ITEM_INT, "Alpha Value", "@qxSDK.alphaValue", state.alphaValue,
                            0, 255, "" });
    }
    compareMenu("configuration menu", entriesOf(configuration), options, problems);
}

// Splits the text by hand into lines, then asks the model for the value each key should hold.
// Blank lines and those starting with # or ! are passed over but still counted, so the reported
// line numbers match the file.
void checkSettingsFile(const FuzzState &state, const std::string &path, FuzzProblems *problems)
{
    std::string text;
    if (!readFileIfThere(path, &text)) {
        add(problems, "the settings file cannot be read");
        return;
    }
    std::vector<std::string> keys;
    size_t lineNumber = 0;
    for (size_t at = 0; at < text.size();) {
        size_t lf = text.find('\n', at);
        // A last line without a line feed ends at the end of the text. "a: 1\r\nb: 2" gives "a:
        // 1\r" from offset 0, whose \r is dropped below, then "b: 2" from offset 6.
        size_t end = lf == std::string::npos ? text.size() : lf;
        std::string line = text.substr(at, end - at);
        at = lf == std::string::npos ? text.size() : lf + 1;
        lineNumber++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == '!')
            continue;
        std::string where = "settings line " + number(lineNumber) + " " + quoted(line);
        size_t colon = line.find(':');
        // The key keeps its colon, the form the model is asked with: "name: 5" splits into "name:"
        // and, further down, "5".
        std::string key = line.substr(0, colon == std::string::npos ? line.size() : colon + 1);
        std::string expected;
        if (colon == std::string::npos || !fuzzSettingValue(state, key, &expected)) {
            add(problems, where + ": a line no key wrote");
            continue;
        }
        for (const std::string &earlier : keys)
            if (earlier == lowered(key))
                add(problems, where + ": the key a second time");
        // A repeated key is added again, so it also raises the final count: 12 keys with one
        // repeated give 13.
        keys.push_back(lowered(key));
        // Blanks before the value are skipped, but blanks after it belong to it and must match.
        // Nothing after the colon means an empty value.
        size_t value = line.find_first_not_of(" \t", colon + 1);
        std::string held = value == std::string::npos ? "" : line.substr(value);
        if (held != expected)
            add(problems, where + ": expected the value " + quoted(expected));
    }
    // This is what finds a missing key, as the loop sees only lines that are there.
    if (keys.size() != 12)
        add(problems, "the settings file holds " + number(keys.size()) + " of the 12 keys");
}
