// A file of the aMSN profile opened to be read. Only the profile's own files
// are: a regular file no larger than any picture aMSN kept, or a named pipe,
// never through a link; opening one never waits on a device or a pipe.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

class ORIGENCACHE {
public:
    // aMSN never kept a picture of even 1 MB.
    static constexpr off_t mayor = 64 * 1024 * 1024;
    // A pipe that gives no byte for this long, counted from its opening or its
    // last byte, is given up.
    static constexpr std::chrono::seconds sindatos{30};

    enum class ESTADO {
        abierto,
        sinabrir,   // it could not be opened: `error`
        noesnormal, // a link, a device, a socket, a folder
        demasiado   // larger than `mayor`
    };

    // `tipo` is its type in its folder's listing: where that says DT_REG it
    // is opened without a look first, and what was opened is taken as a look
    // then would have taken it (a pipe put there meanwhile is read, anything
    // else but a regular file refused).
    explicit ORIGENCACHE(const std::string& ruta, unsigned char tipo = DT_UNKNOWN);
    // The same of `ruta` in the open folder `carpeta` (AT_FDCWD: the current one).
    ORIGENCACHE(int carpeta, const char* ruta, unsigned char tipo);
    ~ORIGENCACHE();
    ORIGENCACHE(const ORIGENCACHE&) = delete;
    ORIGENCACHE& operator=(const ORIGENCACHE&) = delete;

    ESTADO estado = ESTADO::sinabrir;
    int fd = -1;
    int error = 0;
    struct stat datos {}; // of what was opened

    bool abierto() const { return estado == ESTADO::abierto; }
    bool tuberia() const { return S_ISFIFO(datos.st_mode); }
};
