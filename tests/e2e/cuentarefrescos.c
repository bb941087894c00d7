/* Loaded into the program with LD_PRELOAD by the end-to-end scenarios: every
 * update of the window (SDL_UpdateRects, SDL_UpdateRect, SDL_Flip) and every
 * window title is written, with the CLOCK_MONOTONIC time it was asked at, to
 * the file CUENTAREFRESCOS_REGISTRO names, one line each:
 *
 *     refresco <seconds>.<nanoseconds>
 *     titulo <seconds>.<nanoseconds> <title>
 *     espera <seconds>.<nanoseconds>
 *
 * With CUENTAREFRESCOS_TEXTO and CUENTAREFRESCOS_TUBERIA set, rendering a
 * text that starts with the former waits ("espera") until the named pipe of
 * the latter has been opened and closed by a writer: the window holds what it
 * showed before that text is drawn, for the scenario to photograph. */
#ifndef _GNU_SOURCE /* RTLD_NEXT; SDL's flags may have defined it */
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <SDL_ttf.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* SDL's own function of that name, found the first time. */
static void *busca(void **real, const char *nombre)
{
    if (!*real)
        *real = dlsym(RTLD_NEXT, nombre);
    if (!*real) {
        fprintf(stderr, "cuentarefrescos: no %s\n", nombre);
        abort();
    }
    return *real;
}

static void anota(const char *que, const char *texto)
{
    struct timespec ahora;
    clock_gettime(CLOCK_MONOTONIC, &ahora);
    static int fd = -1;
    if (fd < 0) {
        const char *ruta = getenv("CUENTAREFRESCOS_REGISTRO");
        if (!ruta)
            return;
        fd = open(ruta, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    char linea[1024]; /* the program's titles are at most 254 bytes */
    const int largo = snprintf(linea, sizeof linea, "%s %lld.%09ld%s%s\n", que, (long long)ahora.tv_sec,
                               ahora.tv_nsec, texto ? " " : "", texto ? texto : "");
    /* One write a line, straight to the file: nothing is lost however the
     * program ends. */
    if (fd < 0 || largo >= (int)sizeof linea || write(fd, linea, (size_t)largo) != largo) {
        perror("cuentarefrescos");
        abort();
    }
}

/* SDL_Flip updates through SDL_UpdateRect and that through SDL_UpdateRects,
 * each by its exported name: only the outermost call is the program's, and
 * it is logged as it is asked for, before SDL sends anything. */
static __thread int dentro;

static void entra(void)
{
    if (dentro++ == 0)
        anota("refresco", NULL);
}

void SDL_UpdateRects(SDL_Surface *screen, int numrects, SDL_Rect *rects)
{
    static void *real;
    void (*actualiza)(SDL_Surface *, int, SDL_Rect *) = busca(&real, "SDL_UpdateRects");
    entra();
    actualiza(screen, numrects, rects);
    --dentro;
}

void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    static void *real;
    void (*actualiza)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32) = busca(&real, "SDL_UpdateRect");
    entra();
    actualiza(screen, x, y, w, h);
    --dentro;
}

int SDL_Flip(SDL_Surface *screen)
{
    static void *real;
    int (*vuelca)(SDL_Surface *) = busca(&real, "SDL_Flip");
    entra();
    const int resultado = vuelca(screen);
    --dentro;
    return resultado;
}

void SDL_WM_SetCaption(const char *title, const char *icon)
{
    static void *real;
    void (*titula)(const char *, const char *) = busca(&real, "SDL_WM_SetCaption");
    anota("titulo", title);
    titula(title, icon);
}

SDL_Surface *TTF_RenderUTF8_Blended(TTF_Font *font, const char *text, SDL_Color fg)
{
    static void *real;
    SDL_Surface *(*dibuja)(TTF_Font *, const char *, SDL_Color) = busca(&real, "TTF_RenderUTF8_Blended");
    const char *antesde = getenv("CUENTAREFRESCOS_TEXTO");
    const char *tuberia = getenv("CUENTAREFRESCOS_TUBERIA");
    if (antesde && tuberia && strncmp(text, antesde, strlen(antesde)) == 0) {
        anota("espera", NULL);
        /* Opening for reading waits for the writer; reading, for it to close. */
        const int fd = open(tuberia, O_RDONLY | O_CLOEXEC);
        char basura[256];
        while (fd >= 0 && read(fd, basura, sizeof basura) > 0)
            ;
        if (fd >= 0)
            close(fd);
    }
    return dibuja(font, text, fg);
}
