// Test support: throw-away aMSN home folders, and running code in a child to
// see how it ends. Nothing here needs SDL (apoyosdl.h has the window's).
#pragma once

#include <sched.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "amsn/exporta.h"
#include "amsn/indice/IMAGEN.h"
#include "amsn/indice/TRATARAMSN.h"
#include "catalogo/CATALOGO.h"
#include "util/TRAZAS.h"

namespace apoyo {

// 56 lower-case hexadecimal digits, as aMSN names its cached pictures.
std::string nombrehex(int n);

// A picture known by a number alone, for tests of the index by itself, and the
// numbers of a contact's pictures back.
IMAGEN imagen(int numero);
std::vector<int> numeros(const std::vector<IMAGEN>& imagenes);

// What an index holds, node by node: each node itself, its address, pictures
// and link, in chain order. Two equal views are the same nodes, in the same
// order, holding the same.
struct FOTOINDICE {
    struct FILA {
        const CNodo* nodo;
        std::string contacto;
        std::vector<IMAGEN> imagenes;
        int nimagenes;
        const CNodo* sig;
        bool operator==(const FILA&) const = default;
    };
    const CNodo* primero = nullptr;
    int ultimo = 0;
    std::vector<FILA> filas;

    explicit FOTOINDICE(const CLista& lista);
    bool operator==(const FOTOINDICE&) const = default;
};
void PrintTo(const FOTOINDICE& foto, std::ostream* os);

// One cached picture: its metadata file says `direccion` on its second line.
struct IMAGENCACHE {
    std::string direccion;
    std::string contenido = "\x89PNG\r\n\x1a\n";
    bool condat = true;
    bool conpng = true;
    std::string datos; // whole .dat text; empty means "<time>\n<direccion>\n"
};

// A home folder in /tmp, removed with everything in it at the end of the test.
// HOME points at it while it lives.
class CASAPRUEBA {
public:
    CASAPRUEBA();
    ~CASAPRUEBA();
    CASAPRUEBA(const CASAPRUEBA&) = delete;
    CASAPRUEBA& operator=(const CASAPRUEBA&) = delete;

    std::string ruta;

    // ~/.amsn/<carpeta>/displaypic/cache (or below the aMSN folder `amsn` of
    // the home) holding the pictures, named by their index in `imagenes` (so
    // listing order is table order). Returns the cache path.
    std::string cuenta(const std::string& carpeta, const std::vector<IMAGENCACHE>& imagenes,
                       const std::string& amsn = ".amsn");
    void archivo(const std::string& relativa, const std::string& contenido);
    void carpeta(const std::string& relativa);
    std::string lee(const std::string& relativa) const;
    bool existe(const std::string& relativa) const;
    // Names in a folder below the home, sorted, without "." and "..".
    std::vector<std::string> lista(const std::string& relativa) const;
};

std::string leearchivo(const std::string& ruta);

// The index of account k of ~/.amsn (HOME's), loaded by the front ends' road:
// the profile found, the account's cache listed, its index read, what went
// wrong told to `avisos`, even when the road would refuse the account. Null
// when there is no such account.
std::unique_ptr<TRATARAMSN> cargacuenta(AVISOS& avisos, int k = 0);
// The program's settings for an export into HOME's save root.
AJUSTES ajustes();

// What a step of the model tells its front end, kept in order: as told, and
// as the catalog words it.
class ANOTADOS final : public AVISOS {
public:
    std::vector<SUCESO> sucesos;
    std::vector<std::string> lineas;
    void aviso(const SUCESO& suceso) override
    {
        sucesos.push_back(suceso);
        lineas.push_back(CATALOGO::linea(suceso));
    }
};

// The traces a step gives its front end, a line each: what, and its data.
class RASTRO final : public TRAZAS {
public:
    std::string lineas;
    void archivos(int entradas) override { lineas += "archivos " + std::to_string(entradas) + "\n"; }
    void encontrados(int entradas, int imagenes) override
    {
        lineas += "encontrados " + std::to_string(entradas) + " " + std::to_string(imagenes) + "\n";
    }
    void cargado(int k, const std::string& contacto) override
    {
        lineas += "cargado " + std::to_string(k) + " " + contacto + "\n";
    }
    void noes(const std::string& pasado, const std::string& buscado) override
    {
        lineas += "noes " + pasado + " " + buscado + "\n";
    }
};

// What a copy tells, as the catalog words it, line after line.
std::string lineas(const std::vector<SUCESO>& sucesos);

// Every report of an export, as text, in the order it came; "still copying"
// where the report before it was not one already. A copy's file is given
// without `raiz` in front when it starts with it.
class GRABADORA final : public AVISOSEXPORTACION {
public:
    explicit GRABADORA(std::string raiz = "") : raiz(std::move(raiz)) {}
    std::vector<std::string> avisos;

    void espera(const SUCESO& suceso) override;
    void aviso(const SUCESO& suceso) override;
    void cifras(int imagenes, int total) override;
    void empieza() override;
    void imagen(int porcentaje, const std::string& archivo) override;
    void copiando() override;
    void hecha(const COPIAHECHA& copia) override;
    void sincontactos() override;
    void propias() override;
    void termina() override;

    // The reports without the "still copying" ones, which come as the copies' speed makes them.
    std::vector<std::string> sincopiando() const;

private:
    std::string raiz;
};

// What breaks "one folder per person" in the save root `raiz`, given every
// contact's pictures (their bytes) by address; empty when nothing does. Each
// contact folder's record names one of them and it holds only that person's
// pictures; each person's pictures are all there, in one folder, none twice.
// The owner's folders and the album pages are left out.
std::string unapersonaporcarpeta(const std::string& raiz,
                                 const std::map<std::string, std::vector<std::string>>& fotos);

// A picture whose copy waits on a named pipe: `ruta` becomes the pipe.
// `abretuberia` gives its writing end once a reader has it open (waiting for
// one up to `segundos`; -1 when none came): the reader then waits for its
// bytes. `escribe` hands them over and closes it, so the copy ends.
void haztuberia(const std::string& ruta);
int abretuberia(const std::string& tuberia, int segundos = 10);
bool escribe(const std::string& tuberia, const std::string& bytes, int segundos = 10);
// Polls `condicion` every 10 ms up to `segundos`; its last answer.
bool esperaque(const std::function<bool()>& condicion, int segundos = 10);

// Permission tests: root reads anything, so the code under test runs in a child
// that gives root up. `abrecasa` first opens the whole home to every user when
// running as root; `comonadie`, in the child, drops to nobody (ending the child
// with status 90 when it cannot).
void abrecasa(const CASAPRUEBA& casa);
void comonadie();

// The calling thread on the first processor it may use, and no other, as
// taskset -c puts it, for as long as this lives; threads and programs it
// starts meanwhile inherit it.
class UNPROCESADOR {
public:
    UNPROCESADOR();
    ~UNPROCESADOR();
    UNPROCESADOR(const UNPROCESADOR&) = delete;
    UNPROCESADOR& operator=(const UNPROCESADOR&) = delete;

private:
    cpu_set_t permitidos;
};

struct FINAL {
    bool salio = false; // ended through exit or a return, not a signal
    int estado = -1;
    std::string salida;  // standard output
    std::string errores; // standard error
    int senal = 0;       // the signal that ended it

    bool operator==(const FINAL&) const = default;
};
void PrintTo(const FINAL& final, std::ostream* os);

// Runs `tarea` in a child process with its standard streams captured; a tarea
// that returns ends the child with status 0. Gives up after `segundos`.
FINAL enhijo(const std::function<void()>& tarea, int segundos = 30);

// The language of messages that the environment's locale variables give, for
// as long as this lives, to this process and to the programs it starts: the
// variables named take their values, the others of LANG, LC_ALL, LC_MESSAGES
// and LANGUAGE are unset; LC_MESSAGES is read again, the build tree's catalogs
// opened and gettext's cache dropped. It fails the test when the system lacks
// the locale (tools/setup.sh generates en_US.UTF-8 and es_ES.UTF-8). At its
// end, everything is as it was.
class IDIOMA {
public:
    explicit IDIOMA(const std::map<std::string, std::string>& variables);
    ~IDIOMA();
    IDIOMA(const IDIOMA&) = delete;
    IDIOMA& operator=(const IDIOMA&) = delete;

    // English by its usual locale, and Spanish as under C, the program's own texts.
    static std::map<std::string, std::string> ingles() { return {{"LANG", "en_US.UTF-8"}}; }
    static std::map<std::string, std::string> c() { return {{"LANG", "C"}}; }

private:
    std::map<std::string, std::optional<std::string>> antes;
    std::string mensajes; // LC_MESSAGES before
};

// The languages whose catalogs the build compiled ("en", ...), sorted.
std::vector<std::string> idiomas();

// Captures the standard streams of code that returns, in this process.
class CAPTURA {
public:
    CAPTURA();
    ~CAPTURA();
    CAPTURA(const CAPTURA&) = delete;
    CAPTURA& operator=(const CAPTURA&) = delete;
    // Stops capturing (once) and gives what was written.
    std::string salida();
    std::string errores();

private:
    void termina();
    int copiasalida, copiaerrores;
    std::string rutasalida, rutaerrores;
    bool activa = true;
};

} // namespace apoyo
