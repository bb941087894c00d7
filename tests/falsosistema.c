/* Loaded into the program by the tests (LD_PRELOAD): system calls that behave
 * as the test asks. Its syncfs as RETRATERO_SYNCFS says: "marca" writes
 * "[syncfs]\n" on standard output, unbuffered, when it is called, then syncs;
 * "falla" fails it with EIO. With RETRATERO_FLOCK=falla, flock fails with
 * ENOLCK, as on a network disk without locks. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int pide(const char *variable, const char *modo)
{
    const char *valor = getenv(variable);
    return valor && strcmp(valor, modo) == 0;
}

int syncfs(int fd)
{
    if (pide("RETRATERO_SYNCFS", "falla")) {
        errno = EIO;
        return -1;
    }
    if (pide("RETRATERO_SYNCFS", "marca") && write(1, "[syncfs]\n", 9) != 9)
        return -1;
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "syncfs");
    return real ? real(fd) : -1;
}

int flock(int fd, int operacion)
{
    if (pide("RETRATERO_FLOCK", "falla")) {
        errno = ENOLCK;
        return -1;
    }
    int (*real)(int, int) = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    return real ? real(fd, operacion) : -1;
}
