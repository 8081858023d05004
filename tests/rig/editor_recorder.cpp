// A stand-in editor for tests: writes the arguments it was started with, one a line and
// counted, to the file that QX_EDITOR_RECORD names, and exits. The record is written under
// another name and then renamed, so a reader never sees half of it.
#include <windows.h>

#include <stdio.h>
#include <string>

int main(int argc, char **argv)
{
    char target[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("QX_EDITOR_RECORD", target, sizeof target);
    if (n == 0 || n >= sizeof target)
        return 2;
    std::string text = "arguments: " + std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; i++)
        text += std::string(argv[i]) + "\n";
    std::string partial = std::string(target) + ".partial";
    FILE *file = fopen(partial.c_str(), "wb");
    if (!file)
        return 3;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    written = fclose(file) == 0 && written;
    if (!written || !MoveFileExA(partial.c_str(), target, MOVEFILE_REPLACE_EXISTING))
        return 4;
    return 0;
}
