/*
 * Runs the built program from a simulated text console and checks what it says when it has no
 * display to draw on or finds no account data. enterminal forks it on a pseudo-terminal with
 * standard error on a separate pipe, gathers both streams until they close, and returns them with
 * the wait status and the time taken. The tests judge the two streams apart, so a stray escape
 * sequence or library message shows where it landed.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "apoyo.h"

namespace {

struct TERMINAL {
    int estado = -1;
    std::string terminal; // what reached the pseudo-terminal
    std::string errores;
    double segundos = 0;
};

// Runs the built program as from a text console: standard input and output on a
// pseudo-terminal, standard error apart. A null value unsets the variable.
TERMINAL enterminal(const std::vector<std::pair<const char*, const char*>>& variables)
{
    int tuberia[2];
    if (pipe(tuberia) != 0)
        return {};
    int maestro = -1;
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t hijo = forkpty(&maestro, nullptr, nullptr, nullptr);
    if (hijo == 0) {
        // forkpty has put all three standard streams on the terminal; this moves standard error to
        // the pipe before the program starts.
        dup2(tuberia[1], 2);
        close(tuberia[0]);
        close(tuberia[1]);
        for (const auto& [nombre, valor] : variables)
            valor ? setenv(nombre, valor, 1) : unsetenv(nombre);
        execl(RETRATERO_EXE, "retratero", static_cast<char*>(nullptr));
        _exit(4);
    }
    // The parent must drop its writing end, or the pipe would never report its end after the child
    // exits.
    close(tuberia[1]);
    TERMINAL final;
    pollfd fuentes[2] = {{maestro, POLLIN, 0}, {tuberia[0], POLLIN, 0}};
    std::string* destinos[2] = {&final.terminal, &final.errores};
    int abiertas = 2;
    // Both streams are emptied together, so the program cannot block on a full one. Ten seconds
    // without news end the loop and let the kill below stop a program that hangs.
    while (abiertas > 0 && poll(fuentes, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fuentes[i].fd < 0 || !(fuentes[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char bloque[4096];
            const ssize_t leidos = read(fuentes[i].fd, bloque, sizeof bloque);
            if (leidos > 0) {
                destinos[i]->append(bloque, static_cast<size_t>(leidos));
            } else if (leidos == 0 || errno != EINTR) {
                // poll passes over a negative descriptor, so a finished stream stops waking the
                // loop.
                fuentes[i].fd = -1; // the terminal gives EIO once the program has ended
                --abiertas;
            }
        }
    }
    // A child that has already ended keeps its exit status, and its number stays its own until
    // waitpid reaps it; one still running gets SIGKILL and then fails WIFEXITED.
    kill(hijo, SIGKILL);
    waitpid(hijo, &final.estado, 0);
    final.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    close(maestro);
    close(tuberia[0]);
    return final;
}

} // namespace

TEST(Entorno, WithoutAReachableDisplayNothingIsDrawnOnTheTerminal)
{
    apoyo::CASAPRUEBA casa;
    std::string inalcanzable = ":4242";
    // Looks for a display number with no socket: if X4242 exists, :4243 is tried next, and so on.
    for (int n = 4242; access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0; ++n)
        inalcanzable = ":" + std::to_string(n + 1);
    const std::string sinpantalla = "RETRATERO necesita una pantalla gráfica (X11): la variable DISPLAY no está definida.\n";
    struct CASO {
        const char* nombre;
        const char* display;
        bool sinsdl; // ends before SDL starts, with its own line
    };
    const CASO casos[] = {{"no DISPLAY", nullptr, true}, {"an empty DISPLAY", "", true},
                          {"an unreachable DISPLAY", inalcanzable.c_str(), false}};
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const TERMINAL final = enterminal({{"DISPLAY", caso.display}, {"SDL_VIDEODRIVER", nullptr},
                                           {"SDL_AUDIODRIVER", nullptr}, {"TERM", "xterm"}});
        ASSERT_TRUE(WIFEXITED(final.estado)) << final.estado;
        EXPECT_EQ(WEXITSTATUS(final.estado), 1);
        EXPECT_EQ(final.terminal, "") << "nothing on the terminal, no escape sequences";
        if (caso.sinsdl) {
            EXPECT_EQ(final.errores, sinpantalla);
            EXPECT_LT(final.segundos, 1.0);
        } else {
            EXPECT_EQ(final.errores.rfind("Fallo al iniciar SDL", 0), 0u) << final.errores;
            EXPECT_EQ(final.errores.find('\x1b'), std::string::npos) << final.errores;
        }
    }
}

TEST(Entorno, TheSoundSystemSaysNothing)
{
    // No ~/.amsn: the program starts SDL, sound included, and ends with its message.
    apoyo::CASAPRUEBA casa;
    const TERMINAL final = enterminal({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", nullptr}});
    ASSERT_TRUE(WIFEXITED(final.estado)) << final.estado;
    EXPECT_EQ(WEXITSTATUS(final.estado), 1);
    EXPECT_EQ(final.errores, "No se encontro el direcotrio de amsn");
    EXPECT_EQ(final.terminal, "");
}
