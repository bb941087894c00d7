// A folder listing: the folder listed last and its entries in byte order.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/AVISOS.h"
#include "util/textos.h"

// The folder `nombre` of the open folder `raiz` removed with everything in it,
// never following a link: a link is removed as itself. False, with errno, when
// the folder cannot be removed.
bool borracarpeta(int raiz, const std::string& nombre);

// A file system that takes no more: full, over quota or read-only.
bool discoagotado(int error);

// All of `datos` written to `fd`, at its offset or, given `donde`, from there
// on (holes left as they are); false with errno when the file takes no more.
bool escribetodo(int fd, const char* datos, size_t largo, off_t donde = -1);

// The user's home folder: HOME, or the password-database entry when HOME is not
// set; empty when there is neither.
std::string carpetapersonal();

// "." and ".." are recognised by name: a name sorting before "." must not hide them.
bool espuntoopuntos(const std::string& nombre);

// Lists a folder in byte order: each name with its dirent type (DT_UNKNOWN where
// the file system does not say). The count of entries, or -1 with errno when it
// cannot be listed.
int listacarpeta(const char* ruta, std::vector<std::string>& nombres, std::vector<unsigned char>& tipos);
// The same of the open folder `carpeta`.
int listacarpeta(int carpeta, std::vector<std::string>& nombres, std::vector<unsigned char>& tipos);

// True when the entry `nombre` of the folder `carpeta` (ending in '/') is itself a
// folder, not a link to one; `tipo` is its dirent type.
bool escarpeta(const std::string& carpeta, const std::string& nombre, unsigned char tipo);

// True when ruta is a folder or a link that leads to one.
bool apuntaacarpeta(const std::string& ruta);

// A file that is not a folder nor a regular one (a link, a device, a pipe, a
// socket): for abrepequeno and leepequeno.
inline constexpr int noesregular = -1;
// Opens the regular file ruta to read when it holds at most `tope` bytes, never
// through a link and never waiting on a device or a pipe: what an lstat shows
// is not a regular file is not even opened. The descriptor, which the caller
// closes, or -1 and why not in `error`: the errno of its opening (ENOENT when
// it is not there), EISDIR for a folder, noesregular, EFBIG when it is larger.
// `tipo` is its type in its folder's listing: where that says DT_REG, the
// listing was the look and the file is opened at once; what was opened is
// refused all the same when it is anything else by then.
int abrepequeno(const std::string& ruta, long long tope, int& error, unsigned char tipo = DT_UNKNOWN);
// The same of `ruta` in the open folder `carpeta`.
int abrepequeno(int carpeta, const std::string& ruta, long long tope, int& error, unsigned char tipo = DT_UNKNOWN);
// Reads the file abrepequeno opens whole into `bytes`. 0 when it did, else why
// not: abrepequeno's answer, the errno of its reading, or EFBIG when it grew
// past `tope` meanwhile.
int leepequeno(const std::string& ruta, long long tope, std::string& bytes);
int leepequeno(int carpeta, const std::string& ruta, long long tope, std::string& bytes);
// The same, its bytes handed to `trozo` in order as they are read, none held:
// what it was handed is not all the file unless it returns 0.
int leepequeno(const std::string& ruta, long long tope, const std::function<void(std::string_view)>& trozo);
int leepequeno(int carpeta, const std::string& ruta, long long tope, const std::function<void(std::string_view)>& trozo);
class DIRECTORIOS {
public:
    char ruta[4096] = "";
    int nentradas = -1; // -1 after a failed listing
    int error = 0;      // why the last listing failed (errno); 0 when it did not
    std::vector<std::string> entradas;
    std::vector<unsigned char> tipos; // dirent type of each entry
    char home[1000] = "";
    // A path refused as too long to be used, for the caller to say; empty when none was.
    std::string larga;

    constexpr DIRECTORIOS() = default;

    // Copies the home folder into destino; an empty text (told to `avisos`)
    // when it does not fit, so a cut path is never used.
    template <size_t N>
    void HOME(char (&destino)[N], AVISOS& avisos)
    {
        copiahome(destino, N, avisos);
    }
    // Makes the home folder the listed folder and lists it.
    void HOME();

    void listar();
    // listar, then one "/" more on ruta, whatever the outcome.
    void listarconbarra();
    // Sets ruta; a path that does not fit is refused and leaves a failed listing.
    bool fijaruta(const char* nueva);

private:
    void vacia();
    void copiahome(char* destino, size_t capacidad, AVISOS& avisos);
};

// The program's first step: the working folder becomes the listed folder of
// `trabajo` (the root when it cannot be told) and the home
// folder is recorded; what goes wrong is told to `avisos`.
void preparadirectorio(DIRECTORIOS& trabajo, AVISOS& avisos);
