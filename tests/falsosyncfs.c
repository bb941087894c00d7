/* Loaded into the program by the tests (LD_PRELOAD): its syncfs as the test
 * asks in RETRATERO_SYNCFS. "marca" writes "[syncfs]\n" on standard output,
 * unbuffered, when it is called, then syncs; "falla" fails it with EIO. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int syncfs(int fd)
{
    const char *modo = getenv("RETRATERO_SYNCFS");
    if (modo && strcmp(modo, "falla") == 0) {
        errno = EIO;
        return -1;
    }
    if (modo && strcmp(modo, "marca") == 0 && write(1, "[syncfs]\n", 9) != 9)
        return -1;
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "syncfs");
    return real ? real(fd) : -1;
}
