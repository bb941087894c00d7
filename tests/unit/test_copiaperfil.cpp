// A backup of a profile read as it is: every archiver's formats, what is not
// an archive, the entries refused, names in any charset, damage, a full disk,
// and the private folders in the cache: where, whose, and how they go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "amsn/perfil/COPIAPERFIL.h"
#include "apoyo.h"
#include "empaqueta.h"

namespace fs = std::filesystem;

namespace {

using CLASE = COPIAPERFIL::CLASE;
using empaqueta::ENTRADA;
using QUE = SUCESO::QUE;

// XDG_CACHE_HOME as the test says (nullopt: unset), and as it was afterwards.
class XDG {
public:
    explicit XDG(const std::optional<std::string>& valor)
    {
        if (const char* antes = getenv("XDG_CACHE_HOME"))
            previo = antes;
        if (valor)
            setenv("XDG_CACHE_HOME", valor->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    ~XDG()
    {
        if (previo)
            setenv("XDG_CACHE_HOME", previo->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    XDG(const XDG&) = delete;
    XDG& operator=(const XDG&) = delete;

private:
    std::optional<std::string> previo;
};

// A home with its cache in it, where the tests' backups are made.
struct CASA {
    apoyo::CASAPRUEBA casa;
    const std::string cache = casa.ruta + "/cache";
    const XDG xdg{cache};
    std::string ruta(const std::string& relativa) const { return casa.ruta + "/" + relativa; }
};

struct FICHERO {
    std::string bytes;
    long long fecha;
    bool operator==(const FICHERO&) const = default;
};
void PrintTo(const FICHERO& f, std::ostream* os)
{
    *os << "\"" << f.bytes.substr(0, 40) << "\" (" << f.bytes.size() << " bytes) @" << f.fecha;
}

// A large file's last three bytes.
std::string final(const std::string& ruta)
{
    char bytes[3] = {};
    const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat datos {};
    const bool leidos = fd >= 0 && fstat(fd, &datos) == 0 && pread(fd, bytes, 3, datos.st_size - 3) == 3;
    if (fd >= 0)
        close(fd);
    return leidos ? std::string(bytes, 3) : "";
}

// What a folder holds, never following a link: each file with its bytes (a
// large one, its size and end) and date, each folder ("/" at its end) with its
// date, anything else by its kind.
std::map<std::string, FICHERO> arbol(const std::string& raiz)
{
    std::map<std::string, FICHERO> visto;
    std::error_code ignorado;
    for (auto it = fs::recursive_directory_iterator(raiz, ignorado); it != fs::recursive_directory_iterator();
         it.increment(ignorado)) {
        struct stat datos {};
        lstat(it->path().c_str(), &datos);
        std::string nombre = fs::relative(it->path(), raiz).string();
        std::string bytes;
        if (S_ISDIR(datos.st_mode))
            nombre += "/";
        else if (S_ISREG(datos.st_mode) && datos.st_size <= (1 << 20))
            bytes = apoyo::leearchivo(it->path());
        else if (S_ISREG(datos.st_mode))
            bytes = "(" + std::to_string(datos.st_size) + " bytes, " + final(it->path()) + ")";
        else
            bytes = S_ISLNK(datos.st_mode) ? "(enlace)" : "(especial)";
        visto[nombre] = {bytes, datos.st_mtim.tv_sec};
    }
    return visto;
}

// Only the files, and the folders named.
std::map<std::string, FICHERO> sincarpetas(
    std::map<std::string, FICHERO> todo, const std::vector<std::string>& fechadas = {})
{
    for (auto it = todo.begin(); it != todo.end();)
        if (it->first.ends_with("/") && std::find(fechadas.begin(), fechadas.end(), it->first) == fechadas.end())
            it = todo.erase(it);
        else
            ++it;
    return todo;
}

std::string orden(const std::string& linea) { return std::system(linea.c_str()) == 0 ? "" : "failed: " + linea; }

std::string comillas(const std::string& texto)
{
    std::string dicho = "'";
    for (char c : texto)
        dicho += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return dicho + "'";
}

void fecha(const std::string& ruta, time_t cuando)
{
    const timespec fechas[2] = {{cuando, 0}, {cuando, 0}};
    utimensat(AT_FDCWD, ruta.c_str(), fechas, AT_SYMLINK_NOFOLLOW);
}

// A progress report: every call, in order.
struct AVANCES {
    std::vector<std::pair<long long, long long>> llamadas;
    COPIAPERFIL::AVANCE funcion()
    {
        return [this](long long leidos, long long total) { llamadas.emplace_back(leidos, total); };
    }
    // Empty when it never went back and ended at the archive's size.
    std::string mal(long long tamano) const
    {
        if (llamadas.empty())
            return "no call";
        for (size_t i = 0; i < llamadas.size(); ++i) {
            if (llamadas[i].second != tamano)
                return "call " + std::to_string(i) + " gives a total of " + std::to_string(llamadas[i].second);
            if (i && llamadas[i].first < llamadas[i - 1].first)
                return "call " + std::to_string(i) + " goes back";
        }
        return llamadas.back().first == tamano ? "" : "it ends at " + std::to_string(llamadas.back().first);
    }
};

long long tamanode(const std::string& ruta)
{
    struct stat datos {};
    stat(ruta.c_str(), &datos);
    return datos.st_size;
}

// The same small profile as each system kept it, beside what a backup of a
// disk also holds. Each file and folder with its own date; `dentro` where it
// lies in a profile.
struct NODO {
    std::string ruta; // a folder's ends in '/'
    std::string bytes;
    bool dentro;
};
const std::vector<NODO>& perfiles()
{
    static const std::vector<NODO> nodos = {
        {"home/", "", false},
        {"home/ana/", "", false},
        {"home/ana/notas.txt", "la lista de la compra", false},
        {"home/ana/fotos/", "", false},
        {"home/ana/fotos/playa.png", "\x89PNG no es de amsn", false},
        {"home/ana/.amsn/", "", true},
        {"home/ana/.amsn/profiles", "ana@hotmail.com ana_hotmail_com 1\n", true},
        {"home/ana/.amsn/ana_hotmail_com/", "", true},
        {"home/ana/.amsn/ana_hotmail_com/displaypic/", "", true},
        {"home/ana/.amsn/ana_hotmail_com/displaypic/cache/", "", true},
        {"home/ana/.amsn/ana_hotmail_com/displaypic/cache/" + apoyo::nombrehex(1) + ".dat", "1100000000\npepe@x.com\n",
            true},
        {"home/ana/.amsn/ana_hotmail_com/displaypic/cache/" + apoyo::nombrehex(1) + ".png", "\x89PNG pepe", true},
        {"home/ana/.amsn/ana_hotmail_com/displaypic/cache/luz@x.com/", "", true},
        {"home/ana/.amsn/ana_hotmail_com/displaypic/cache/luz@x.com/" + apoyo::nombrehex(2) + ".dat",
            "1100000500\nluz@x.com\n", true},
        {"home/ana/.amsn/ana_hotmail_com/displaypic/cache/luz@x.com/" + apoyo::nombrehex(2) + ".png",
            std::string("\x89PNG\r\n\x1a\n\0\0luz", 13), true},
        {"Documents and Settings/", "", false},
        {"Documents and Settings/Bob/", "", false},
        {"Documents and Settings/Bob/Mis documentos/", "", false},
        {"Documents and Settings/Bob/Mis documentos/cv.doc", "curriculum", false},
        {"Documents and Settings/Bob/amsn/", "", true},
        {"Documents and Settings/Bob/amsn/bob_hotmail_com/", "", true},
        {"Documents and Settings/Bob/amsn/bob_hotmail_com/displaypic/", "", true},
        {"Documents and Settings/Bob/amsn/bob_hotmail_com/displaypic/cache/", "", true},
        {"Documents and Settings/Bob/amsn/bob_hotmail_com/displaypic/cache/a.dat", "1100000000\r\nana@x.com\r\n", true},
        {"Documents and Settings/Bob/amsn/bob_hotmail_com/displaypic/cache/a.png", "\x89PNG ana", true},
        {"Users/", "", false},
        {"Users/luz/", "", false},
        {"Users/luz/Library/", "", false},
        {"Users/luz/Library/Preferences/", "", false},
        {"Users/luz/Library/Preferences/com.apple.dock.plist", "<plist/>", false},
        {"Users/luz/Library/Application Support/", "", false},
        {"Users/luz/Library/Application Support/amsn/", "", true},
        {"Users/luz/Library/Application Support/amsn/luz_live_com/", "", true},
        {"Users/luz/Library/Application Support/amsn/luz_live_com/displaypic/", "", true},
        {"Users/luz/Library/Application Support/amsn/luz_live_com/displaypic/cache/", "", true},
        {"Users/luz/Library/Application Support/amsn/luz_live_com/displaypic/cache/b.png", "\x89PNG b", true},
        {"Users/José/", "", false},
        {"Users/José/amsn/", "", true},
        {"Users/José/amsn/jose_hotmail_com/displaypic/cache/", "", true},
        {"Users/José/amsn/jose_hotmail_com/displaypic/cache/ñandú@x.com/c.png", "\x89PNG ñandú", true},
        {"etc/", "", false},
        {"etc/hosts", "127.0.0.1 localhost\n", false},
    };
    return nodos;
}

// The tree of `perfiles` laid out below `raiz`, each with its date (a folder's
// once everything in it is made).
void plantaperfiles(const std::string& raiz)
{
    time_t cuando = 1100000000;
    for (const NODO& nodo : perfiles()) {
        const std::string ruta = raiz + "/" + nodo.ruta;
        if (nodo.ruta.ends_with("/"))
            fs::create_directories(ruta);
        else {
            fs::create_directories(fs::path(ruta).parent_path());
            std::ofstream(ruta, std::ios::binary) << nodo.bytes;
        }
    }
    for (auto it = perfiles().rbegin(); it != perfiles().rend(); ++it)
        fecha(raiz + "/" + it->ruta, cuando += 1000);
}

// What unpacking `perfiles` gives: the files of its profiles, and the dates of their folders.
std::map<std::string, FICHERO> esperado(const std::string& raiz, std::vector<std::string>& fechadas)
{
    std::map<std::string, FICHERO> todo = arbol(raiz), dentro;
    for (const NODO& nodo : perfiles())
        if (nodo.dentro) {
            dentro[nodo.ruta] = todo.at(nodo.ruta);
            if (nodo.ruta.ends_with("/"))
                fechadas.push_back(nodo.ruta);
        }
    // A folder made along the way, not one of the archive's own.
    dentro["Users/José/amsn/jose_hotmail_com/displaypic/cache/ñandú@x.com/"].fecha = 0;
    return dentro;
}

} // namespace

// The same profiles packed by each archiver, compressed or not: the files of
// every profile come out byte for byte with their dates, the profiles'
// folders with theirs, nothing else; the private folder is the user's alone,
// in the cache, and goes with the object.
TEST(CopiaPerfil, EveryArchiverGivesTheProfilesAndNothingElse)
{
    CASA casa;
    const std::string origen = casa.ruta("origen");
    plantaperfiles(origen);
    std::vector<std::string> fechadas;
    std::map<std::string, FICHERO> quiero = esperado(origen, fechadas);
    quiero.erase("Users/José/amsn/jose_hotmail_com/displaypic/cache/ñandú@x.com/");
    const std::pair<const char*, const char*> casos[] = {
        {"tar.gz", "bsdtar -czf A -C O ."},
        {"tar.xz", "bsdtar -cJf A -C O ."},
        {"tar.bz2", "bsdtar -cjf A -C O ."},
        {"tar.zst", "bsdtar --zstd -cf A -C O ."},
        {"tar", "tar -cf A -C O home 'Documents and Settings' Users etc"},
        // Blocked for a tape: its end is read without the blocks after it.
        {"tar.cinta", "tar -b 4096 -cf A -C O ."},
        {"pax", "bsdtar --format pax -cf A -C O ."},
        {"zip", "cd O && zip -qry A ."},
        {"7z", "cd O && 7zz a -bd -bso0 -bsp0 A ."},
    };
    for (const auto& [tipo, plantilla] : casos) {
        SCOPED_TRACE(tipo);
        const std::string archivo = casa.ruta(std::string("copia.") + tipo);
        std::string linea = plantilla;
        linea.replace(linea.find('A'), 1, comillas(archivo));
        linea.replace(linea.find(" O"), 2, " " + comillas(origen));
        ASSERT_EQ(orden("LC_ALL=C.UTF-8 " + linea + " >/dev/null"), "");
        apoyo::ANOTADOS avisos;
        AVANCES avances;
        std::string privada;
        {
            const COPIAPERFIL copia(archivo, avisos, avances.funcion());
            EXPECT_EQ(copia.clase(), CLASE::copia);
            EXPECT_TRUE(copia.entera());
            EXPECT_EQ(copia.perdidas(), 0);
            privada = copia.carpeta();
            EXPECT_EQ(fs::path(privada).parent_path(), casa.cache + "/retratero");
            struct stat datos {};
            ASSERT_EQ(lstat(privada.c_str(), &datos), 0);
            EXPECT_EQ(datos.st_mode & 07777, 0700u);
            EXPECT_EQ(sincarpetas(arbol(privada), fechadas), quiero);
            EXPECT_EQ(avances.mal(tamanode(archivo)), "");
        }
        EXPECT_EQ(apoyo::lineas(avisos.sucesos), "");
        EXPECT_FALSE(fs::exists(privada));
        EXPECT_TRUE(fs::is_empty(casa.cache + "/retratero"));
    }
}

// Thousands of entries are written side by side as one at a time writes them:
// the same files with the same dates, the same lines in the archive's order,
// the same pictures lost; a later entry of a name still replaces the earlier
// one, however far apart, and a file still stands in the way of a folder of
// its name that comes after it, and the other way round.
TEST(CopiaPerfil, ManyEntriesWrittenSideBySideGiveWhatOneAtATimeGives)
{
    CASA casa;
    const std::string cache = "home/ana/.amsn/ana_hotmail_com/displaypic/cache/";
    // Where threads would race: the earlier of two entries that meet ends a
    // block of slow files taken by one thread, the later starts a block of
    // quick ones that another may take before it.
    std::vector<ENTRADA> entradas;
    for (int k = 0; k < 60; ++k)
        entradas.push_back({cache + "grandes/" + std::to_string(k) + ".png", AE_IFREG, "\x89PNG", 1100000000, "", "",
                            100000, ENTRADA::RELLENO::azar});
    entradas.push_back({cache + "archivo", AE_IFREG, "un archivo"});
    entradas.push_back({cache + "carpeta/dentro.png", AE_IFREG, "dentro"});
    entradas.push_back({cache + "enlace.png", AE_IFLNK, "", 1100000000, "/etc/passwd"});
    entradas.push_back({cache + "repetido.png", AE_IFREG, "primero", 1200000000});
    entradas.push_back({cache + "repetido.png", AE_IFREG, "segundo", 1300000000});
    entradas.push_back({cache + "archivo/debajo.png", AE_IFREG, "no cabe"});
    entradas.push_back({cache + "carpeta", AE_IFREG, "tampoco"});
    for (int c = 0; c < 120; ++c) {
        const std::string carpeta = cache + std::to_string(c) + "/";
        for (int f = 0; f < 12; ++f) {
            const std::string base = carpeta + std::to_string(f);
            const time_t cuando = 1100000000 + c * 100 + f;
            entradas.push_back({base + ".dat", AE_IFREG, std::to_string(cuando) + "\nana" + std::to_string(c) + "@x.com\n", cuando});
            entradas.push_back({base + ".png", AE_IFREG, "\x89PNG" + base, cuando, "", "", 1000 + 97 * f, ENTRADA::RELLENO::azar});
        }
        if (c == 60)
            entradas.push_back({cache + "grande.png", AE_IFREG, "fin", 1300000000, "", "", 3 << 20, ENTRADA::RELLENO::azar});
    }
    entradas.push_back({cache + "otro.png", AE_IFLNK, "", 1100000000, "/etc/passwd"});
    const std::string archivo = casa.ruta("copia.tar.gz");
    empaqueta::escribe(archivo, entradas, "pax", "gzip");
    // What an unpacking gives (the files, the folders being dated when made),
    // with the private folder's path taken out.
    const auto desempaqueta = [&] {
        apoyo::ANOTADOS avisos;
        const COPIAPERFIL copia(archivo, avisos);
        std::string dicho;
        for (const auto& [nombre, fichero] : sincarpetas(arbol(copia.carpeta())))
            dicho += nombre + " " + std::to_string(fichero.fecha) + " " + std::to_string(fichero.bytes.size()) + " " +
                     std::to_string(std::hash<std::string>{}(fichero.bytes)) + "\n";
        for (std::string linea : avisos.lineas) {
            if (const size_t donde = linea.find(copia.carpeta()); donde != std::string::npos)
                linea.replace(donde, copia.carpeta().size(), "PRIVADA");
            dicho += linea;
        }
        for (const std::string& perdida : copia.cualesperdidas())
            dicho += "perdida " + perdida + "\n";
        return dicho;
    };
    const apoyo::FINAL solo = apoyo::enhijo([&] {
        cpu_set_t uno;
        CPU_ZERO(&uno);
        CPU_SET(sched_getcpu(), &uno);
        if (sched_setaffinity(0, sizeof uno, &uno) != 0)
            _exit(3);
        printf("%s", desempaqueta().c_str());
    });
    ASSERT_EQ(solo.estado, 0) << solo.errores;
    const std::string juntos = desempaqueta();
    EXPECT_EQ(juntos, solo.salida);

    apoyo::ANOTADOS avisos;
    const COPIAPERFIL copia(archivo, avisos);
    const std::map<std::string, FICHERO> hay = arbol(copia.carpeta());
    EXPECT_EQ(hay.at(cache + "repetido.png"), (FICHERO{"segundo", 1300000000}));
    EXPECT_EQ(hay.at(cache + "archivo").bytes, "un archivo");
    EXPECT_EQ(hay.at(cache + "carpeta/dentro.png").bytes, "dentro");
    EXPECT_EQ(hay.at(cache + "grande.png").bytes, "(" + std::to_string(3 << 20) + " bytes, fin)");
    EXPECT_EQ(hay.at(cache + "119/11.png").fecha, 1100011911);
    EXPECT_EQ(sincarpetas(hay).size(), 60u + 120 * 24 + 4);
    const std::string privada = copia.carpeta() + "/" + cache;
    EXPECT_EQ(apoyo::lineas(avisos.sucesos),
              "No se copia de " + archivo + ": " + cache + "enlace.png: es un enlace\n"
              "No se pudo escribir " + privada + "archivo/debajo.png: Not a directory\n"
              "No se pudo escribir " + privada + "carpeta: File exists\n"
              "No se copia de " + archivo + ": " + cache + "otro.png: es un enlace\n");
    EXPECT_EQ(copia.cualesperdidas(), (std::vector<std::string>{cache + "enlace.png", cache + "archivo/debajo.png",
                                                                cache + "otro.png"}));
}

// What is not an archive says what it is, and makes nothing in the cache:
// the caller reads a folder as one, and says why another file is neither.
TEST(CopiaPerfil, WhatIsNoArchiveSaysWhatItIs)
{
    CASA casa;
    casa.casa.archivo("texto.txt", "home/ana/.amsn/profiles\n");
    casa.casa.archivo("vacio", "");
    casa.casa.archivo("imagen.png", "\x89PNG\r\n\x1a\n");
    casa.casa.carpeta("home/ana/.amsn");
    mkfifo(casa.ruta("tuberia").c_str(), 0600);
    symlink((casa.ruta("home")).c_str(), casa.ruta("enlace").c_str());
    struct CASO {
        const char* nombre;
        CLASE clase;
        int error;
    };
    const CASO casos[] = {
        {"home", CLASE::carpeta, 0},
        {"enlace", CLASE::carpeta, 0},
        {"texto.txt", CLASE::desconocida, 0},
        {"vacio", CLASE::desconocida, 0},
        {"imagen.png", CLASE::desconocida, 0},
        {"tuberia", CLASE::desconocida, 0},
        {"no-esta.tar", CLASE::ilegible, ENOENT},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::ANOTADOS avisos;
        const COPIAPERFIL copia(casa.ruta(caso.nombre), avisos);
        EXPECT_EQ(copia.clase(), caso.clase);
        EXPECT_EQ(copia.escopia(), false);
        EXPECT_EQ(copia.error(), caso.error);
        EXPECT_EQ(copia.carpeta(), "");
        EXPECT_EQ(apoyo::lineas(avisos.sucesos), "");
        EXPECT_FALSE(fs::exists(casa.cache));
    }
    // A file it may not read, whoever runs the tests.
    casa.casa.archivo("cerrado.tar", "");
    chmod(casa.ruta("cerrado.tar").c_str(), 0);
    apoyo::abrecasa(casa.casa);
    chmod(casa.ruta("cerrado.tar").c_str(), 0);
    const apoyo::FINAL cerrado = apoyo::enhijo([&] {
        apoyo::comonadie();
        apoyo::ANOTADOS avisos;
        const COPIAPERFIL copia(casa.ruta("cerrado.tar"), avisos);
        printf("%d %d %zu\n", static_cast<int>(copia.clase()), copia.error(), avisos.sucesos.size());
    });
    EXPECT_EQ(cerrado.salida, std::to_string(static_cast<int>(CLASE::ilegible)) + " " + std::to_string(EACCES) + " 0\n")
        << cerrado.errores;
}

// An archive is outside input: in a profile, a link, a device or a pipe, a
// path that leaves it, one too long or a file larger than any picture is
// refused and said, and counts as a picture lost when it stood for one; what
// lies outside every profile is skipped unsaid. Nothing is written outside
// the private folder, and nothing is ever written through a link.
TEST(CopiaPerfil, WhatAnArchiveMayNotHoldIsRefusedAndSaid)
{
    CASA casa;
    const std::string cache = "home/ana/.amsn/ana_hotmail_com/displaypic/cache/";
    casa.casa.archivo("fuera/intacto.txt", "nadie me toca");
    const std::string fuera = casa.ruta("fuera");
    const std::string tmp = "/tmp/retratero-fuera-" + std::to_string(getpid());
    const std::string profundo = [] {
        std::string ruta = "home/ana/.amsn";
        for (size_t i = 0; i < COPIAPERFIL::partesmaximas; ++i)
            ruta += "/d";
        return ruta + "/x.png";
    }();
    std::string largo = "home/ana/.amsn";
    while (largo.size() <= COPIAPERFIL::largomaximo)
        largo += "/" + std::string(250, 'l');
    largo += "/x.txt";
    const ENTRADA bueno{cache + "1.png", AE_IFREG, "\x89PNG bueno"};
    const std::pair<std::string, std::string> sale{bueno.ruta, bueno.datos};
    struct CASO {
        const char* nombre;
        std::vector<ENTRADA> entradas;
        std::vector<std::string> lineas; // after "No se copia de <archive>: "
        int perdidas;
        std::map<std::string, std::string> queda; // each file unpacked, with its bytes
        std::string formato = "pax", opciones = "", clave = "";
    };
    const long long mayor = COPIAPERFIL::mayor;
    const CASO casos[] = {
        {"a symbolic link to /etc/passwd", {{cache + "2.png", AE_IFLNK, "", 1100000000, "/etc/passwd"}, bueno},
            {cache + "2.png: es un enlace"}, 1, {sale}},
        {"a link, then a file through it",
            {{"home/ana/.amsn/puerta", AE_IFLNK, "", 1100000000, fuera},
                {"home/ana/.amsn/puerta/intacto.txt", AE_IFREG, "escrito"}, bueno},
            {"home/ana/.amsn/puerta: es un enlace"}, 0, {sale, {"home/ana/.amsn/puerta/intacto.txt", "escrito"}}},
        {"a link, then a file of its name",
            {{cache + "3.dat", AE_IFLNK, "", 1100000000, fuera + "/intacto.txt"}, {cache + "3.dat", AE_IFREG, "dat"},
                bueno},
            {cache + "3.dat: es un enlace"}, 1, {sale, {cache + "3.dat", "dat"}}},
        {"a hard link out of the archive", {{cache + "4.dat", AE_IFREG, "", 1100000000, "", "/etc/passwd"}, bueno},
            {cache + "4.dat: es un enlace"}, 1, {sale}},
        {"a hard link to a file of the archive", {bueno, {cache + "5.png", AE_IFREG, "", 1100000000, "", bueno.ruta}},
            {cache + "5.png: es un enlace"}, 1, {sale}},
        {"a pipe and devices",
            {{cache + "6.png", AE_IFIFO}, {"home/ana/.amsn/cero", AE_IFCHR}, {"home/ana/.amsn/disco", AE_IFBLK}, bueno},
            {cache + "6.png: no es un archivo ni una carpeta", "home/ana/.amsn/cero: no es un archivo ni una carpeta",
                "home/ana/.amsn/disco: no es un archivo ni una carpeta"},
            1, {sale}},
        {"paths through ..",
            {{"home/ana/.amsn/../../../../../../../.." + tmp + ".png", AE_IFREG, "fuera"},
                {"../home/ana/.amsn/x.dat", AE_IFREG, "fuera"},
                {"home/ana/.amsn/ana_hotmail_com/../../../../etc/cron.d/x", AE_IFREG, "fuera"},
                {"../../../../../../../../.." + tmp + "-2", AE_IFREG, "fuera"}, bueno},
            {"home/ana/.amsn/../../../../../../../.." + tmp + ".png: sale de su perfil",
                "../home/ana/.amsn/x.dat: sale de su perfil",
                "home/ana/.amsn/ana_hotmail_com/../../../../etc/cron.d/x: sale de su perfil"},
            2, {sale}},
        {"absolute paths",
            {{"/" + cache + "7.png", AE_IFREG, "fuera"}, {casa.ruta("fuera/escrito.png"), AE_IFREG, "fuera"},
                {tmp + "-3", AE_IFREG, "fuera"}, bueno},
            {"/" + cache + "7.png: sale de su perfil"}, 1, {sale}},
        {"a path too deep, and one too long", {{profundo, AE_IFREG, "hondo"}, {largo, AE_IFREG, "largo"}, bueno},
            {profundo + ": ruta demasiado larga", largo + ": ruta demasiado larga"}, 1, {sale}},
        {"a picture larger than any aMSN kept, and one as large as may be",
            {{cache + "8.png", AE_IFREG, "fin", 1100000000, "", "", mayor + 1, ENTRADA::RELLENO::hueco},
                {cache + "9.png", AE_IFREG, "fin", 1100000000, "", "", mayor, ENTRADA::RELLENO::hueco}, bueno},
            {cache + "8.png: demasiado grande"}, 1,
            {sale, {cache + "9.png", "(" + std::to_string(mayor) + " bytes, fin)"}}},
        {"entries under a passphrase",
            {{cache + "10.png", AE_IFREG, "secreto"}, {"home/ana/.amsn/profiles", AE_IFREG, "secreto"}},
            {cache + "10.png: Passphrase required for this entry",
                "home/ana/.amsn/profiles: Passphrase required for this entry"},
            1, {}, "zip", "zip:encryption=zipcrypt", "clave"},
        {"what lies outside every profile",
            {{"home/ana/enlace", AE_IFLNK, "", 1100000000, "/etc/passwd"}, {"home/ana/tuberia", AE_IFIFO},
                {"home/ana/grande.png", AE_IFREG, "fin", 1100000000, "", "", mayor + 1, ENTRADA::RELLENO::hueco},
                {"home/ana/fotos/duro.png", AE_IFREG, "", 1100000000, "", "/etc/shadow"},
                {"home/ana/amsn/x.png", AE_IFREG, "no es un perfil"}, bueno},
            {}, 0, {sale}},
        {"a file the archive gives twice", {{bueno.ruta, AE_IFREG, "primero"}, bueno}, {}, 0, {sale}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const std::string archivo = casa.ruta("copia");
        empaqueta::escribe(archivo, caso.entradas, caso.formato, "", caso.opciones, caso.clave);
        const std::map<std::string, FICHERO> antes = arbol(casa.casa.ruta);
        apoyo::ANOTADOS avisos;
        {
            const COPIAPERFIL copia(archivo, avisos);
            ASSERT_EQ(copia.clase(), CLASE::copia);
            EXPECT_TRUE(copia.entera());
            EXPECT_EQ(copia.perdidas(), caso.perdidas);
            std::map<std::string, std::string> hay;
            for (const auto& [nombre, fichero] : sincarpetas(arbol(copia.carpeta())))
                if (!nombre.ends_with("/"))
                    hay[nombre] = fichero.bytes;
            EXPECT_EQ(hay, caso.queda);
            // Nothing but the private folder is new, and nothing else changed.
            std::map<std::string, FICHERO> despues = arbol(casa.casa.ruta);
            const std::string propia = fs::relative(copia.carpeta(), casa.casa.ruta).string();
            std::erase_if(despues, [&](const auto& par) { return par.first.starts_with(propia); });
            std::map<std::string, FICHERO> previo = antes;
            // The cache's own folders are the run's: made, and dated anew as
            // private folders come and go in them.
            for (const char* hecha : {"cache/", "cache/retratero/"})
                if (despues.contains(hecha))
                    previo[hecha] = despues[hecha];
            EXPECT_EQ(despues, previo);
        }
        std::vector<std::string> lineas;
        for (const std::string& linea : caso.lineas)
            lineas.push_back("No se copia de " + archivo + ": " + linea + "\n");
        EXPECT_EQ(avisos.lineas, lineas);
        for (const std::string& ruta : {tmp + ".png", tmp + "-2", tmp + "-3"})
            EXPECT_FALSE(fs::exists(fs::symlink_status(ruta))) << ruta;
        EXPECT_FALSE(fs::exists(casa.ruta("fuera/escrito.png")));
        EXPECT_EQ(apoyo::leearchivo(fuera + "/intacto.txt"), "nadie me toca");
    }
}

// A name in the characters the archive declares (pax and zip's UTF-8, 7z's
// UTF-16) is written in UTF-8 whatever the program's locale; one in bytes
// that declare nothing (an old tar's or zip's Latin-1) is written as those
// bytes, and is found by the same places.
TEST(CopiaPerfil, NamesKeepTheCharactersTheArchiveGivesThem)
{
    CASA casa;
    const std::string utf8 = "Users/José/amsn/ñandú@x.com.png", latin1 = "Users/Jos\xe9/amsn/\xf1"
                                                                         "and\xfa@x.com.png";
    for (const std::string& nombre : {utf8, latin1}) {
        casa.casa.archivo("origen/" + nombre, nombre);
        chmod(casa.ruta("origen/" + nombre).c_str(), 0644);
    }
    struct CASO {
        const char* nombre;
        std::string archivo;
        std::string archivador; // with A for the archive, O for the folder, N for the name
        std::string da;
    };
    const CASO casos[] = {
        {"pax, in UTF-8", "utf8.pax", "LC_ALL=C.UTF-8 bsdtar --format pax -cf A -C O N", utf8},
        {"ustar, in UTF-8", "utf8.ustar", "LC_ALL=C.UTF-8 bsdtar --format ustar -cf A -C O N", utf8},
        {"GNU tar, in UTF-8", "utf8.tar", "LC_ALL=C.UTF-8 tar -cf A -C O N", utf8},
        {"zip, in UTF-8", "utf8.zip", "cd O && LC_ALL=C.UTF-8 zip -q A N", utf8},
        {"7z, in UTF-16", "utf16.7z", "cd O && LC_ALL=C.UTF-8 7zz a -bd -bso0 -bsp0 A N", utf8},
        {"pax, in bytes", "latin1.pax", "LC_ALL=C bsdtar --format pax -cf A -C O N", latin1},
        {"ustar, in bytes", "latin1.ustar", "LC_ALL=C bsdtar --format ustar -cf A -C O N", latin1},
        {"zip, in bytes", "latin1.zip", "cd O && LC_ALL=C zip -q A N", latin1},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const std::string archivo = casa.ruta(caso.archivo);
        std::string linea = caso.archivador;
        linea.replace(linea.find(" A"), 2, " " + comillas(archivo));
        linea.replace(linea.find(" O"), 2, " " + comillas(casa.ruta("origen")));
        linea.replace(linea.find(" N"), 2, " " + comillas(caso.da));
        // bsdtar says it keeps the bytes of a name it cannot convert.
        ASSERT_EQ(orden(linea + " 2>/dev/null"), "");
        apoyo::ANOTADOS avisos;
        const COPIAPERFIL copia(archivo, avisos);
        ASSERT_EQ(copia.clase(), CLASE::copia);
        EXPECT_EQ(apoyo::lineas(avisos.sucesos), "");
        EXPECT_EQ(apoyo::leearchivo(copia.carpeta() + "/" + caso.da), caso.da);
        EXPECT_EQ(sincarpetas(arbol(copia.carpeta())).size(), 1u);
    }
}

// A damaged archive, or one cut short, says why as libarchive words it, in
// any language; what came before the damage stays, whole, and a picture the
// damage cut is taken away and counted.
TEST(CopiaPerfil, ADamagedArchiveSaysWhyAndKeepsWhatCameBefore)
{
    CASA casa;
    const std::string cache = "home/ana/.amsn/ana_hotmail_com/displaypic/cache/";
    const std::vector<ENTRADA> entradas = {
        {"home/ana/.amsn/profiles", AE_IFREG, "ana@hotmail.com ana_hotmail_com 1\n"},
        {cache + "1.png", AE_IFREG, "\x89PNG uno"},
        {"home/ana/video.avi", AE_IFREG, "", 1100000000, "", "", 200000, ENTRADA::RELLENO::azar},
        {cache + "2.png", AE_IFREG, "\x89PNG", 1100000000, "", "", 200000, ENTRADA::RELLENO::azar},
        {cache + "3.png", AE_IFREG, "\x89PNG tres"},
    };
    struct CASO {
        const char* nombre;
        std::string filtro;
        double corte; // of the archive's length, what is left
        int perdidas;
        std::vector<std::string> quedan;
    };
    const CASO casos[] = {
        {"a tar.gz cut in what lies outside the profiles", "gzip", 0.3, 0,
            {cache + "1.png", "home/ana/.amsn/profiles"}},
        {"a tar.gz cut in a picture", "gzip", 0.8, 1, {cache + "1.png", "home/ana/.amsn/profiles"}},
        {"a tar cut in what lies outside the profiles", "", 0.3, 0, {cache + "1.png", "home/ana/.amsn/profiles"}},
        {"a tar.xz cut in a picture", "xz", 0.8, 1, {cache + "1.png", "home/ana/.amsn/profiles"}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const std::string archivo = casa.ruta("copia");
        empaqueta::escribe(archivo, entradas, "pax", caso.filtro);
        ASSERT_EQ(
            truncate(archivo.c_str(), static_cast<off_t>(static_cast<double>(tamanode(archivo)) * caso.corte)), 0);
        apoyo::ANOTADOS avisos;
        AVANCES avances;
        const COPIAPERFIL copia(archivo, avisos, avances.funcion());
        ASSERT_EQ(copia.clase(), CLASE::copia);
        EXPECT_FALSE(copia.entera());
        EXPECT_EQ(copia.perdidas(), caso.perdidas);
        std::vector<std::string> hay;
        for (const auto& [nombre, fichero] : sincarpetas(arbol(copia.carpeta()))) {
            hay.push_back(nombre);
            const auto dada = std::find_if(
                entradas.begin(), entradas.end(), [&](const ENTRADA& entrada) { return entrada.ruta == nombre; });
            ASSERT_NE(dada, entradas.end()) << nombre;
            EXPECT_EQ(fichero.bytes, dada->datos) << nombre;
        }
        EXPECT_EQ(hay, caso.quedan);
        ASSERT_EQ(avisos.sucesos.size(), 1u) << apoyo::lineas(avisos.sucesos);
        const SUCESO& dicho = avisos.sucesos[0];
        EXPECT_EQ(dicho.que, QUE::copiailegible);
        EXPECT_FALSE(dicho.detalle.empty());
        EXPECT_EQ(avisos.lineas[0], "No se pudo leer la copia " + archivo + ": " + dicho.detalle + "\n");
        {
            const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
            EXPECT_EQ(CATALOGO::linea(dicho), "Could not read the backup " + archivo + ": " + dicho.detalle + "\n");
        }
        // Never going back, nor past what there is.
        ASSERT_FALSE(avances.llamadas.empty());
        EXPECT_TRUE(std::is_sorted(avances.llamadas.begin(), avances.llamadas.end()));
        EXPECT_LE(avances.llamadas.back().first, tamanode(archivo));
    }
}

// A disk that fills up while a backup is unpacked is said once, with the file
// and the reason, and nothing more is written: every picture not written is
// counted, and each one that was is whole.
TEST(CopiaPerfil, AFullDiskIsSaidOnceAndNothingMoreIsWritten)
{
    CASA casa;
    fs::create_directories(casa.cache);
    if (geteuid() != 0 || mount("tmpfs", casa.cache.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string cache = "home/ana/.amsn/ana_hotmail_com/displaypic/cache/";
    std::vector<ENTRADA> entradas;
    for (int k = 0; k < 8; ++k) {
        entradas.push_back({cache + std::to_string(k) + ".dat", AE_IFREG, "1100000000\nana@x.com\n"});
        entradas.push_back({cache + std::to_string(k) + ".png", AE_IFREG, "\x89PNG", 1100000000, "", "", 150000,
            ENTRADA::RELLENO::azar});
    }
    const std::string archivo = casa.ruta("copia.tar.gz");
    empaqueta::escribe(archivo, entradas, "pax", "gzip");
    {
        apoyo::ANOTADOS avisos;
        const COPIAPERFIL copia(archivo, avisos);
        ASSERT_EQ(copia.clase(), CLASE::copia);
        EXPECT_TRUE(copia.entera());
        ASSERT_EQ(avisos.sucesos.size(), 1u) << apoyo::lineas(avisos.sucesos);
        EXPECT_EQ(avisos.sucesos[0].que, QUE::noseescribe);
        EXPECT_TRUE(avisos.lineas[0].starts_with("No se pudo escribir " + copia.carpeta() + "/" + cache))
            << avisos.lineas[0];
        EXPECT_TRUE(avisos.lineas[0].ends_with(": No space left on device\n")) << avisos.lineas[0];
        const std::map<std::string, FICHERO> hay = sincarpetas(arbol(copia.carpeta()));
        EXPECT_GE(hay.size(), 2u);
        EXPECT_EQ(copia.perdidas(), static_cast<int>(entradas.size() - hay.size()));
        // Whole, and each before the first that was not written.
        for (size_t i = 0; i < hay.size(); ++i) {
            ASSERT_TRUE(hay.contains(entradas[i].ruta)) << entradas[i].ruta;
            EXPECT_EQ(
                hay.at(entradas[i].ruta).bytes.size(), std::max<size_t>(entradas[i].datos.size(), 150000u * (i % 2)));
        }
    }
    EXPECT_TRUE(fs::is_empty(casa.cache + "/retratero"));
    umount2(casa.cache.c_str(), MNT_DETACH);
}

// The private folders are in the user's cache: $XDG_CACHE_HOME when it is an
// absolute path (a relative one is meant to be ignored, as desktops do), else
// ~/.cache; each folder made there is the user's alone.
TEST(CopiaPerfil, ThePrivateFolderIsInTheUsersCache)
{
    apoyo::CASAPRUEBA casa;
    const std::pair<std::optional<std::string>, std::string> casos[] = {
        {casa.ruta + "/otra/cache", casa.ruta + "/otra/cache/retratero"},
        {"relativa/cache", casa.ruta + "/.cache/retratero"},
        {"", casa.ruta + "/.cache/retratero"},
        {std::nullopt, casa.ruta + "/.cache/retratero"},
    };
    empaqueta::escribe(casa.ruta + "/copia.tar", {{"home/ana/.amsn/profiles", AE_IFREG, "p"}});
    for (const auto& [xdg, donde] : casos) {
        SCOPED_TRACE(xdg.value_or("(unset)"));
        const XDG variable(xdg);
        EXPECT_EQ(COPIAPERFIL::cache(), donde);
        apoyo::ANOTADOS avisos;
        const COPIAPERFIL copia(casa.ruta + "/copia.tar", avisos);
        EXPECT_EQ(fs::path(copia.carpeta()).parent_path(), donde);
        EXPECT_EQ(apoyo::leearchivo(copia.carpeta() + "/home/ana/.amsn/profiles"), "p");
        for (fs::path carpeta = copia.carpeta(); carpeta != fs::path(casa.ruta).parent_path();
             carpeta = carpeta.parent_path())
            if (carpeta.string().size() > casa.ruta.size()) {
                struct stat datos {};
                lstat(carpeta.c_str(), &datos);
                EXPECT_EQ(datos.st_mode & 07777, 0700u) << carpeta;
            }
        EXPECT_FALSE(fs::exists(casa.ruta + "/relativa"));
    }
    // Without a cache to make, the archive is still one, unread, and that is said.
    unsetenv("XDG_CACHE_HOME");
    fs::remove_all(casa.ruta + "/.cache");
    casa.archivo(".cache", "no es una carpeta");
    apoyo::ANOTADOS avisos;
    const COPIAPERFIL copia(casa.ruta + "/copia.tar", avisos);
    EXPECT_EQ(copia.clase(), CLASE::copia);
    EXPECT_EQ(copia.carpeta(), "");
    EXPECT_FALSE(copia.entera());
    EXPECT_EQ(apoyo::lineas(avisos.sucesos),
        "No se pudo crear el destino: " + casa.ruta + "/.cache/retratero: Not a directory\n");
}

// Each object has a folder of its own, locked for as long as it lives and
// removed with everything in it when it goes; on its way in, it removes every
// folder there whose lock is free (a run killed before it could), never
// following a link in one, and leaves alone those whose lock is held and
// whatever else is there.
TEST(CopiaPerfil, EachRunKeepsItsOwnFolderAndClearsThoseLeftBehind)
{
    CASA casa;
    const std::string archivo = casa.ruta("copia.tar.gz");
    empaqueta::escribe(archivo, {{"home/ana/.amsn/profiles", AE_IFREG, "perfiles"}}, "pax", "gzip");
    casa.casa.archivo("fuera/intacto.txt", "nadie me toca");
    const std::string base = casa.cache + "/retratero";

    // A run killed outright leaves its folder behind.
    const apoyo::FINAL muerto = apoyo::enhijo([&] {
        apoyo::ANOTADOS avisos;
        const COPIAPERFIL copia(archivo, avisos);
        printf("%s", copia.carpeta().c_str());
        fflush(stdout);
        _exit(0);
    });
    ASSERT_TRUE(fs::exists(muerto.salida + "/home/ana/.amsn/profiles")) << muerto.salida << muerto.errores;
    // One left by hand, with links out of it.
    casa.casa.archivo("cache/retratero/123-abcdefghijkl/home/ana/.amsn/profiles", "viejo");
    symlink(casa.ruta("fuera").c_str(), (base + "/123-abcdefghijkl/home/ana/.amsn/enlace").c_str());
    symlink(casa.ruta("fuera/intacto.txt").c_str(), (base + "/123-abcdefghijkl/enlace.txt").c_str());
    // One whose run lives on, and what is not RETRATERO's.
    casa.casa.archivo("cache/retratero/456-mnopqrstuvwx/home/ana/.amsn/profiles", "vivo");
    const int vivo = open((base + "/456-mnopqrstuvwx").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(vivo, LOCK_EX | LOCK_NB), 0);
    casa.casa.archivo("cache/retratero/notas", "mías");
    casa.casa.carpeta("cache/retratero/789-ABCDEFGHIJKL");
    casa.casa.carpeta("cache/retratero/guardado");

    apoyo::ANOTADOS avisos;
    std::optional<COPIAPERFIL> una(std::in_place, archivo, avisos);
    std::optional<COPIAPERFIL> otra(std::in_place, archivo, avisos);
    EXPECT_EQ(apoyo::lineas(avisos.sucesos), "");
    EXPECT_NE(una->carpeta(), otra->carpeta());
    const std::vector<std::string> quedan = {fs::path(una->carpeta()).filename(), fs::path(otra->carpeta()).filename(),
        "456-mnopqrstuvwx", "789-ABCDEFGHIJKL", "guardado", "notas"};
    std::vector<std::string> esperadas = quedan;
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(casa.casa.lista("cache/retratero"), esperadas);
    EXPECT_EQ(apoyo::leearchivo(casa.ruta("fuera/intacto.txt")), "nadie me toca");
    EXPECT_EQ(apoyo::leearchivo(base + "/456-mnopqrstuvwx/home/ana/.amsn/profiles"), "vivo");

    // Each goes with its own object, the other staying whole.
    const std::string suya = una->carpeta();
    una.reset();
    EXPECT_FALSE(fs::exists(suya));
    EXPECT_EQ(apoyo::leearchivo(otra->carpeta() + "/home/ana/.amsn/profiles"), "perfiles");
    otra.reset();
    // The folder of a run that ended is removed by the next.
    close(vivo);
    {
        const COPIAPERFIL siguiente(archivo, avisos);
        EXPECT_FALSE(fs::exists(base + "/456-mnopqrstuvwx"));
    }
    EXPECT_EQ(casa.casa.lista("cache/retratero"), (std::vector<std::string>{"789-ABCDEFGHIJKL", "guardado", "notas"}));
    EXPECT_EQ(apoyo::leearchivo(casa.ruta("fuera/intacto.txt")), "nadie me toca");
}
