/* Loaded (LD_PRELOAD) into the processes of one start under Wine, it acts in each that runs a
   Wine loader: with QX_START_PROBE_RECORD=FILE it appends "heap 0xADDRESS", where the kernel put
   the process's heap; with QX_START_PROBE_TAKE=1 it takes the page of the shared user data
   first, as that heap does when it lands there. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum { SHARED_USER_DATA = 0x7ffe0000 };

static int runsWineLoader(void)
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    const char *name = strrchr(path, '/');
    name = name ? name + 1 : path;
    return strcmp(name, "wine") == 0 || strcmp(name, "wine64") == 0;
}

__attribute__((constructor)) static void probeStart(void)
{
    if (!runsWineLoader())
        return;
    const char *record = getenv("QX_START_PROBE_RECORD");
    if (record && record[0]) {
        char line[64];
        int length = snprintf(line, sizeof line, "heap 0x%lx\n", (unsigned long)sbrk(0));
        int fd = open(record, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            if (write(fd, line, (size_t)length) != length)
                perror("start_probe: write");
            close(fd);
        }
    }
    const char *take = getenv("QX_START_PROBE_TAKE");
    if (take && strcmp(take, "1") == 0)
        mmap((void *)SHARED_USER_DATA, 0x1000, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
}
