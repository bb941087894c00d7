#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "amsn/album/ALBUM.h"
#include "amsn/indice/CACHEAMSN.h"
#include "amsn/copias/CARPETAPREVIA.h"
#include "amsn/copias/COPIADOR.h"
#include "amsn/copias/TEMPORAL.h"
#include "ventana/decisiones/MARCOPROGRESO.h"
#include "amsn/copias/PLANEXPORTACION.h"
#include "amsn/copias/RECUENTO.h"
#include "amsn/copias/REGISTROCARPETA.h"
#include "amsn/indice/TRATARAMSN.h"
#include "amsn/copias/exportacion.h"
#include "apoyosdl.h"
#include "terminal/LINEAPROGRESO.h"
#include "util/ENPARALELO.h"
#include "util/interrupcion.h"
#include "ventana/PANTALLAPROGRESO.h"
#include "ventana/dibujo.h"
#include "ventana/PANTALLACUENTAS.h"
#include "montaje.h"
#include "util/DESCRIPTOR.h"
#include "util/DIRECTORIOS.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The export's syncfs, watched: each call's descriptor tells what it writes
// out, `alsincronizar` looks at the tree at that moment, and `fallasyncfs`
// has it fail.
std::vector<std::string> sincronizadas;
// Called inside the replaced syncfs, after the path is recorded and before any failure or the real
// call. The callable set by a test captures that test's locals by reference, so it has to be set
// back to nullptr before the test returns; a later syncfs would otherwise run it on dead
// variables. An empty function is skipped.
std::function<void()> alsincronizar;
bool fallasyncfs = false;

} // namespace

// Having the library function's name and C linkage, this definition in the program is the one the
// linker binds calls to. The order inside matters: the descriptor is recorded first, then the
// callback looks at the tree, and the failure or the real call comes last, so a sync made to fail
// is recorded too.
extern "C" int syncfs(int fd)
{
    std::error_code error;
    // A descriptor's path is the target of its link under /proc/self/fd. With the error_code
    // overload a failed lookup throws nothing and yields an empty path, so the call still adds one
    // entry and a count of the entries stays right.
    sincronizadas.push_back(fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string());
    if (alsincronizar)
        alsincronizar();
    if (fallasyncfs) {
        // The caller turns errno into what it reports, so the made-up failure has to set it as the
        // system would. The real function is not reached, and nothing is written out by this call.
        errno = EIO;
        return -1;
    }
    using SYNCFS = int (*)(int);
    // RTLD_NEXT looks for the symbol after this program in the search order and so finds the
    // library's own function; a plain lookup could give back this very definition, which would
    // call itself without end. The static is filled on the first call, and its initialization is
    // thread-safe in C++, which matters when several workers arrive at once.
    static const SYNCFS real = reinterpret_cast<SYNCFS>(dlsym(RTLD_NEXT, "syncfs"));
    return real ? real(fd) : -1;
}

namespace {

// A file system such as FAT or exFAT: renameat2 without RENAME_NOREPLACE and
// link are refused while `sinreemplazo` holds; the calls are counted. While
// `sinponercarpetas` holds, no folder can be renamed (a disk that fails).
// While `soloenlace` holds, RENAME_NOREPLACE is refused and link is not; while
// `sinborrartemporales` holds, no temporary file can be removed. While
// `ilegible` names a folder, it cannot be listed.
bool sinreemplazo = false, sinponercarpetas = false, soloenlace = false, sinborrartemporales = false;
// Both counters go up before any refusal is considered, so a refused call counts like one that
// succeeds. They run on for the whole process, so a test that reads them puts them at 0 just
// before its export.
int renombrados = 0, enlazados = 0;
// Compared as text with the target of a /proc/self/fd link, so it has to be the folder's absolute
// path with no slash at the end. Empty means that no folder is refused.
std::string ilegible;

} // namespace

// Fails the removal of names that begin with the temporary prefix and passes the rest on. The test
// looks at the name as given, relative to the folder descriptor: a full path ending in such a name
// would not match and would be removed as usual.
extern "C" int unlinkat(int carpeta, const char* nombre, int banderas)
{
    if (sinborrartemporales && std::string_view(nombre).starts_with(".retratero-")) {
        errno = EIO;
        return -1;
    }
    using UNLINKAT = int (*)(int, const char*, int);
    static const UNLINKAT real = reinterpret_cast<UNLINKAT>(dlsym(RTLD_NEXT, "unlinkat"));
    return real(carpeta, nombre, banderas);
}

// readdir returns null both at the end of a folder and on an error, and errno alone tells the two
// apart. That is why EIO is set before returning null here; without it the caller would take the
// folder for an empty one.
extern "C" struct dirent* readdir(DIR* listado)
{
    std::error_code error;
    // The emptiness test comes first, so the extra link lookup for each entry read is made just
    // while some test has a folder marked. dirfd gives the descriptor behind the stream, from
    // which its path is found.
    if (!ilegible.empty() && fs::read_symlink("/proc/self/fd/" + std::to_string(dirfd(listado)), error) == ilegible) {
        errno = EIO;
        return nullptr;
    }
    using READDIR = struct dirent* (*)(DIR*);
    static const READDIR real = reinterpret_cast<READDIR>(dlsym(RTLD_NEXT, "readdir"));
    return real(listado);
}

// Counts the call, then decides in order: the refusals that stand for a file system's limits, the
// failure for folders, and last the real call. The plain rename functions are not replaced here,
// so a file moved into place through them is neither refused nor counted.
extern "C" int renameat2(int desde, const char* viejo, int hacia, const char* nuevo, unsigned int banderas)
{
    ++renombrados;
    // EINVAL is the kernel's answer when a file system does not know the flag. Under sinreemplazo
    // each renameat2 is refused whatever its flags; under soloenlace the refusal needs the
    // RENAME_NOREPLACE bit, and a call without it goes on.
    if (sinreemplazo || (soloenlace && (banderas & RENAME_NOREPLACE))) {
        errno = EINVAL;
        return -1;
    }
    // The flag is tested before the fstatat, so ordinary runs pay for no extra lookup. The source
    // is looked at without following links: a link that leads to a folder is not a folder here and
    // can still be renamed.
    if (struct stat datos {}; sinponercarpetas && fstatat(desde, viejo, &datos, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISDIR(datos.st_mode)) {
        errno = EIO;
        return -1;
    }
    using RENAMEAT2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const RENAMEAT2 real = reinterpret_cast<RENAMEAT2>(dlsym(RTLD_NEXT, "renameat2"));
    return real(desde, viejo, hacia, nuevo, banderas);
}

// EPERM is what linking gives on a file system that has no hard links. The soloenlace flag is not
// consulted here, which is what leaves linking as the way into place once RENAME_NOREPLACE is
// refused.
extern "C" int linkat(int desde, const char* viejo, int hacia, const char* nuevo, int banderas)
{
    ++enlazados;
    if (sinreemplazo) {
        errno = EPERM;
        return -1;
    }
    using LINKAT = int (*)(int, const char*, int, const char*, int);
    static const LINKAT real = reinterpret_cast<LINKAT>(dlsym(RTLD_NEXT, "linkat"));
    return real(desde, viejo, hacia, nuevo, banderas);
}

namespace {

// The window's export of all contacts ends its error output with this line even when each copy
// went well, and a search for one contact that finds nobody prints it as well. The expected
// errores are therefore built as the failure messages followed by this text, and a clean run
// equals it exactly.
constexpr const char* finrecorrido = "Error o no hay contactos :-(\n";

// Gives the permission bits with the set-id and sticky ones, the lowest twelve bits, and drops the
// file type. A path that cannot be looked up gives 0, which then fails against an expected mode
// such as 0644 instead of going unnoticed.
mode_t modo(const std::string& ruta)
{
    struct stat datos {};
    if (stat(ruta.c_str(), &datos) != 0)
        return 0;
    return datos.st_mode & 07777;
}

// A cached picture's bytes that a text-mode or C-string copy would change.
std::string binario(char marca)
{
    // The length is the same for each marca: 8 bytes of signature, a zero, CR LF, 0x1a, another
    // zero, the mark, LF CR and 0xff make 17. So binario('p') and binario('q') differ in the one
    // byte at offset 13 while their sizes agree, and a comparison by size alone would take them
    // for the same picture.
    return "\x89PNG\r\n\x1a\n"s + '\0' + "\r\n" + '\x1a' + '\0' + marca + "\n\r" + '\xff';
}

// Names of what is made, written, moved or removed in a folder while it is watched.
class VIGIA {
public:
    // Watching starts here, so what happened to the folder earlier is not reported; tests finish
    // their preparation first. The folder has to exist already. IN_NONBLOCK makes a read on an
    // empty queue fail at once, which is how nombres() finds the end instead of waiting for
    // another event.
    explicit VIGIA(const std::string& carpeta) : fd(inotify_init1(IN_NONBLOCK))
    {
        // A rename inside the folder is reported by its new name alone, as IN_MOVED_FROM is not
        // asked for. IN_ATTRIB adds changes of dates, permissions and link counts, so a file that
        // is merely dated again shows up too. The watch does not reach into subfolders.
        inotify_add_watch(fd, carpeta.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE | IN_ATTRIB);
    }
    ~VIGIA() { close(fd); }
    // The object owns its descriptor and closes it when it ends. A copy would close the same
    // number a second time, by then perhaps another file's.
    VIGIA(const VIGIA&) = delete;
    VIGIA& operator=(const VIGIA&) = delete;

    // `carpetas`: only what happened to folders in it.
    std::vector<std::string> nombres(bool carpetas = false) const
    {
        std::vector<std::string> vistos;
        // The bytes read are looked at as inotify_event structures, so the buffer needs that
        // type's alignment.
        alignas(inotify_event) char bloque[16384];
        // Reads until the queue is empty, where read gives -1. The events are used up by this: a
        // second call reports just what came after the first. One change to a file can give
        // several events, so a name may appear more than once.
        for (ssize_t leidos; (leidos = read(fd, bloque, sizeof bloque)) > 0;)
            for (char* p = bloque; p < bloque + leidos;) {
                const auto* evento = reinterpret_cast<const inotify_event*>(p);
                if (!carpetas || (evento->mask & IN_ISDIR))
                    vistos.push_back(evento->len ? evento->name : ".");
                // Events vary in size: a fixed head followed by len bytes of padded name. An event
                // about the watched folder itself has len 0 and no name, which is why it is listed
                // as "." above.
                p += sizeof(inotify_event) + evento->len;
            }
        return vistos;
    }

private:
    int fd;
};

// The step an export takes for the picture origen planned as <nombre>_<k>.png
// in carpeta.
PASOCOPIA paso(const std::string& origen, const std::string& carpeta, const std::string& nombre, int k,
               time_t recibida = 0)
{
    // The destination path and the bare file name are both built from the same numbered name, so
    // the two cannot disagree. A recibida of 0 means that no day was noted, and the copy then
    // takes the source's own times.
    const std::string archivo = CARPETAPREVIA::numerado(nombre, k);
    return {origen, carpeta + "/" + archivo, archivo, recibida};
}

// A picture held by `titular` with the date that file carries now.
COPIAHECHA enmanos(COPIA copia, const std::string& titular)
{
    // The date is read at the moment of the call, so the file has to be in its final state by
    // then. A file that is not there leaves the zeroed structure as it is and gives the date 0.
    // The list of messages is left empty, so comparing with this also demands that nothing was
    // reported.
    struct stat datos {};
    stat(titular.c_str(), &datos);
    return {copia, titular, {}, datos.st_mtime};
}

// That picture copied as an export copies it, into carpeta as it stands.
COPIAHECHA copia(const std::string& origen, const std::string& carpeta, const std::string& nombre, int k,
                 bool nucleo = true, time_t recibida = 0)
{
    // Each call makes a new COLOCADOR and lists the folder anew, so nothing found out by one copy
    // carries over to the next. Two calls in a row therefore behave like two separate runs, and
    // the second sees the file that the first one made.
    COLOCADOR colocador;
    return copiaimagen(paso(origen, carpeta, nombre, k, recibida), CARPETAPREVIA::lee(carpeta, nombre), colocador,
                       nucleo);
}

} // namespace

TEST(Porcentaje, QuotientFirstThenTruncated)
{
    struct CASO {
        int contador, total, esperado;
    };
    // The quotient comes first and the product is cut, not rounded: 53 of 100 is held slightly
    // below 0.53, becomes 52.99… and ends as 52, and 59 of 100 likewise gives 58. More counted
    // than the total is let through, so 5 of 4 is 125. A total of 0 gives 0 and no division is
    // made.
    const CASO casos[] = {{1, 4, 25}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {53, 100, 52},
                          {59, 100, 58}, {4, 5, 80}, {5, 4, 125}, {0, 7, 0}, {1, 0, 0}};
    for (const CASO& caso : casos)
        EXPECT_EQ(porcentaje(caso.contador, caso.total), caso.esperado) << caso.contador << " of " << caso.total;
}

TEST(Recuento, FramesCountEveryPictureAndTheResultOnlyTheCopiedOnes)
{
    // The frame shown while copying goes by position alone: four calls over a total of 4 give 25,
    // 50, 75 and 100 whatever becomes of the pictures. Outcomes enter through anota and show in
    // resultado.
    RECUENTO cuatro(4);
    std::vector<int> marcos;
    for (int i = 0; i < 4; ++i)
        marcos.push_back(cuatro.siguiente());
    EXPECT_EQ(marcos, (std::vector<int>{25, 50, 75, 100}));

    const COPIA h = COPIA::hecha;
    struct CASO {
        const char* nombre;
        int total;
        std::vector<COPIA> copias;
        int esperado;
    };
    // The result is the pictures copied against the total given at the start, not against how many
    // were tried: four copies with a total of 5 give 80. One missing source among three leaves 2
    // of 3, 66. When the copies alone would reach 100 and something failed, 99 is given, so 100
    // cannot hide a failure. Two copies against a total of 1 give 200, as there is no upper limit.
    const CASO casos[] = {
        {"all of 4", 4, {h, h, h, h}, 100},
        {"4 against a total of 5", 5, {h, h, h, h}, 80},
        {"one source missing", 3, {h, COPIA::sinorigen, h}, 66},
        {"formula reaches 100 despite a failure", 2, {h, h, COPIA::sindestino}, 99},
        {"read error", 1, {COPIA::errorlectura}, 0},
        {"write error", 2, {h, COPIA::errorescritura}, 50},
        {"more pictures than the total, all copied", 1, {h, h}, 200},
        {"nothing processed", 3, {}, 0},
    };
    for (const CASO& caso : casos) {
        RECUENTO recuento(caso.total);
        for (COPIA copia : caso.copias) {
            // Each picture is counted first and its outcome is noted afterwards, the same two
            // steps for a success and a failure. With no pictures at all neither is called and the
            // result is 0.
            recuento.siguiente();
            recuento.anota(copia);
        }
        EXPECT_EQ(recuento.resultado(), caso.esperado) << caso.nombre;
    }
}

TEST(RutasExportacion, UserPartStaysOneFolderBelowTheRoot)
{
    // Slashes, control characters and the characters that a FAT disk refuses each become one "_",
    // so "../../x" ends as ".._.._x" and can no longer climb. Dots and spaces at the end are
    // replaced one by one: "x. . " has four and gives "x____". The special names "." and ".." come
    // out one longer, "__" and "___", and an empty part gives "_". Leading dots and spaces and the
    // bytes of UTF-8 letters stay as they are.
    const std::pair<std::string, std::string> casos[] = {
        {"ana", "ana"},          {"../../x", ".._.._x"}, {"..", "___"},   {".", "__"},
        {"", "_"},               {"a/b", "a_b"},         {"/", "_"},      {"...", "___"},
        {".hidden", ".hidden"},  {"a..b", "a..b"},       {"a|b", "a_b"},  {"x. . ", "x____"},
        {"a\"*:<>?\\|b", "a________b"}, {"c\x01\x1f\x7f", "c___"}, {"caf\xC3\xA9", "caf\xC3\xA9"},
        {" ana", " ana"},
    };
    for (const auto& [usuario, esperado] : casos)
        EXPECT_EQ(partesegura(usuario), esperado) << usuario;
}

TEST(RutasExportacion, SourceAndFileNames)
{
    CACHEAMSN cache;
    apoyo::ANOTADOS avisos;
    // Called with nothing to visit, for the sake of the folder name that it leaves in the cache
    // object; rutaimagen puts that name in front of its paths. The ending is made by dropping
    // three characters and adding "png", without looking for a dot, so "x.datos" turns into
    // "x.dapng".
    cache.recorre("/c/cache/", {}, {}, avisos);
    EXPECT_EQ(cache.rutaimagen({"", "0123.dat"}), "/c/cache/0123.png");
    EXPECT_EQ(cache.rutaimagen({"", "x.datos"}), "/c/cache/x.dapng") << "the whole path's last three characters";
    EXPECT_EQ(cache.rutaimagen({"ana@hotmail.com", "0123.dat"}), "/c/cache/ana@hotmail.com/0123.png");
    EXPECT_EQ(CARPETAPREVIA::numerado("ana", 0), "ana_0.png");
    EXPECT_EQ(CARPETAPREVIA::numerado("ana", 12), "ana_12.png");
}

TEST(PlanExportacion, NoTwoContactsShareAFile)
{
    struct CASO {
        const char* nombre;
        std::vector<std::pair<std::string, int>> contactos; // address, pictures
        // Every copy's path below the save root, in index order.
        std::vector<std::string> destinos;
    };
    // A contact's folder is the user part of the address while nobody else in the index has the
    // same one; namesakes each get the whole address instead. Clashes are judged after the
    // characters are replaced and without regard to case, so "a/b" and "a_b" are namesakes. If
    // even the whole addresses come out equal, the folder is shared and the numbering runs on:
    // "a/b@x" takes 0 and 1, "a_b@x" then 2 and 3, and no file name is planned twice.
    const CASO casos[] = {
        {"user parts", {{"ana@hotmail.com", 2}, {"bob@x.com", 1}}, {"ana/ana_0.png", "ana/ana_1.png", "bob/bob_0.png"}},
        {"two namesakes",
         {{"ana@hotmail.com", 2}, {"ana@hotmail.es", 1}, {"bob@x.com", 1}},
         {"ana@hotmail.com/ana@hotmail.com_0.png", "ana@hotmail.com/ana@hotmail.com_1.png",
          "ana@hotmail.es/ana@hotmail.es_0.png", "bob/bob_0.png"}},
        {"three namesakes, one without an at-sign",
         {{"ana", 1}, {"ana@a.com", 1}, {"ana@b.com", 1}},
         {"ana/ana_0.png", "ana@a.com/ana@a.com_0.png", "ana@b.com/ana@b.com_0.png"}},
        {"namesakes only after '/' becomes '_'",
         {{"a/b@x.com", 1}, {"a_b@y.com", 1}},
         {"a_b@x.com/a_b@x.com_0.png", "a_b@y.com/a_b@y.com_0.png"}},
        {"one person under two letter cases: one folder, the numbers run on",
         {{"MARTA.GIL@HOTMAIL.COM", 1}, {"marta.gil@hotmail.com", 1}},
         {"MARTA.GIL/MARTA.GIL_0.png", "MARTA.GIL/MARTA.GIL_1.png"}},
        {"user parts that differ only in case are namesakes",
         {{"Ana@x.com", 1}, {"ana@y.com", 1}},
         {"Ana@x.com/Ana@x.com_0.png", "ana@y.com/ana@y.com_0.png"}},
        {"and so are Unicode ones",
         {{"\xC3\x89lise@x.com", 1}, {"\xC3\xA9lise@y.com", 1}, {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1@x", 1},
          {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1@x", 1}},
         {"\xC3\x89lise@x.com/\xC3\x89lise@x.com_0.png", "\xC3\xA9lise@y.com/\xC3\xA9lise@y.com_0.png",
          "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1/\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1_0.png",
          "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1/\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1_1.png"}},
        {"characters a FAT disk refuses",
         {{"a|b@x.com", 1}, {"c:d*e@x", 1}, {"f?\"<g>\\@x", 1}, {"h\ti@x", 1}},
         {"a_b/a_b_0.png", "c_d_e/c_d_e_0.png", "f___g__/f___g___0.png", "h_i/h_i_0.png"}},
        {"names that come out equal share a folder",
         {{"a|b@x.com", 1}, {"a_b@x.com", 1}},
         {"a_b@x.com/a_b@x.com_0.png", "a_b@x.com/a_b@x.com_1.png"}},
        {"even whole addresses meet: the numbers run on",
         {{"a/b@x", 2}, {"a_b@x", 2}},
         {"a_b@x/a_b@x_0.png", "a_b@x/a_b@x_1.png", "a_b@x/a_b@x_2.png", "a_b@x/a_b@x_3.png"}},
        {"empty user parts", {{"@x", 1}, {"@y", 1}, {"", 1}}, {"_/__0.png", "@x/@x_0.png", "@y/@y_0.png"}},
        {"dots and spaces at the end", {{"ana.@x", 1}, {"bob @x", 1}, {".@y", 1}, {"..@z", 1}},
         {"___/____0.png", "__/___0.png", "ana_/ana__0.png", "bob_/bob__0.png"}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        CLista lista;
        // Each picture gets a metadata name of its own, the address followed by its number, so the
        // pictures of one contact stay distinct. The list keeps its nodes by address, whatever the
        // order of insertion, and the expected paths are written in that order.
        for (const auto& [direccion, n] : caso.contactos)
            for (int k = 0; k < n; ++k)
                lista.insertar(new CNodo(direccion, {"", direccion + std::to_string(k) + ".dat"}));
        CACHEAMSN cache;
        apoyo::ANOTADOS avisos;
        cache.recorre("/c/", {}, {}, avisos);
        const PLANEXPORTACION plan(lista, cache, "/h/saves amsn/");
        std::vector<std::string> destinos;
        for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
            for (const PASOCOPIA& paso : plan.pasos(*nodo)) {
                // The folder told for a contact and the folder in each of its steps come from
                // different calls on the plan. They have to agree, since the folder is made from
                // the first and the files are placed by the second.
                EXPECT_EQ(paso.destino, plan.carpeta(*nodo) + "/" + paso.archivo);
                destinos.push_back(paso.destino.substr(strlen("/h/saves amsn/")));
            }
        EXPECT_EQ(destinos, caso.destinos);
    }
}

// Which folder is a contact's, by the records the save tree holds already.
TEST(PlanExportacion, AFolderIsOnePersonsByItsRecord)
{
    using ESTADO = REGISTROCARPETA::ESTADO;
    struct CASO {
        const char* nombre;
        std::vector<std::string> contactos;                            // one picture each
        // The keys double as the list of folders that exist. A folder mapped to an empty {} is
        // there but holds no record, which differs from a folder missing in the map: the first can
        // be taken over, the second has to be made.
        std::map<std::string, REGISTROCARPETA> registros;              // by folder below the root
        // The second of each pair is what plan.dueno gives, the address to be written in the
        // folder's record. It differs from the contact's own address when a folder is shared,
        // where the first contact's address stands for both.
        std::vector<std::pair<std::string, std::string>> esperados;    // folder, its record's address
    };
    // A good record is the address and one newline, nothing more. The cases that build their text
    // by hand leave out the newline or add a second one to get a record that names nobody.
    const auto nombra = [](const std::string& direccion) { return REGISTROCARPETA{ESTADO::leido, direccion + "\n"}; };
    const CASO casos[] = {
        {"no records: as before", {"ana@hotmail.com", "bob@x.com"}, {}, {{"ana", "ana@hotmail.com"}, {"bob", "bob@x.com"}}},
        {"a folder made before records is taken", {"ana@hotmail.com"}, {}, {{"ana", "ana@hotmail.com"}}},
        {"the user part is someone else's", {"ana@hotmail.com"}, {{"ana", nombra("ana@hotmail.es")}},
         {{"ana@hotmail.com", "ana@hotmail.com"}}},
        {"someone else's, and a namesake in the index",
         {"ana@hotmail.com", "ana@live.com"},
         {{"ana", nombra("ana@hotmail.es")}},
         {{"ana@hotmail.com", "ana@hotmail.com"}, {"ana@live.com", "ana@live.com"}}},
        {"the user part names it despite a namesake",
         {"ana@hotmail.com", "ana@hotmail.es"},
         {{"ana", nombra("ana@hotmail.es")}},
         {{"ana@hotmail.com", "ana@hotmail.com"}, {"ana", "ana@hotmail.es"}}},
        {"found in its whole address, it stays there when the user part is free",
         {"ana@hotmail.com"},
         {{"ana@hotmail.com", nombra("ana@hotmail.com")}},
         {{"ana@hotmail.com", "ana@hotmail.com"}}},
        {"the user part's record first", {"ana@hotmail.com"},
         {{"ana", nombra("ana@hotmail.com")}, {"ana@hotmail.com", nombra("ana@hotmail.com")}},
         {{"ana", "ana@hotmail.com"}}},
        {"a record that names nobody well is someone else's",
         {"ana@x", "bob@x", "luz@x", "sol@x"},
         {{"ana", {ESTADO::ilegible, ""}}, {"bob", {ESTADO::leido, "bob@x"}}, {"luz", {ESTADO::leido, "luz@x\n\n"}},
          {"sol", {ESTADO::leido, "SOL@x\n"}}},
         {{"ana@x", "ana@x"}, {"bob@x", "bob@x"}, {"luz@x", "luz@x"}, {"sol", "sol@x"}}},
        {"a record names an address whatever its case, across accounts",
         {"marta.gil@hotmail.com"},
         {{"MARTA.GIL", nombra("MARTA.GIL@HOTMAIL.COM")}},
         {{"MARTA.GIL", "marta.gil@hotmail.com"}}},
        {"a folder differing only in case is the same folder",
         {"ana@y.com"},
         {{"Ana", nombra("Ana@x.com")}},
         {{"ana@y.com", "ana@y.com"}}},
        {"an earlier archive's case twins: the one whose record names it",
         {"ana@y.com"},
         {{"ANA", {}}, {"Ana", nombra("ana@y.com")}, {"ana", nombra("ana@z.com")}},
         {{"Ana", "ana@y.com"}}},
        {"else the one of exactly its name",
         {"ana@y.com"},
         {{"ANA", {}}, {"ana", {}}},
         {{"ana", "ana@y.com"}}},
        {"else the first of them in byte order",
         {"ana@y.com"},
         {{"Ana", {}}, {"aNa", {}}},
         {{"Ana", "ana@y.com"}}},
        {"a whole-address folder naming someone else is not taken",
         {"ana@hotmail.com"},
         {{"ana", nombra("ana@hotmail.es")}, {"ana@hotmail.com", nombra("zed@x.com")}},
         {{"ana@hotmail.com (2)", "ana@hotmail.com"}}},
        {"nor the numbered ones after it",
         {"ana@hotmail.com"},
         {{"ana", nombra("ana@hotmail.es")}, {"ana@hotmail.com", nombra("zed@x.com")},
          {"ana@hotmail.com (2)", nombra("zed@y.com")}, {"ANA@HOTMAIL.COM (3)", {ESTADO::ilegible, ""}}},
         {{"ana@hotmail.com (4)", "ana@hotmail.com"}}},
        {"a numbered folder naming it is its own, before a free user part",
         {"ana@hotmail.com"},
         {{"ana@hotmail.com", nombra("zed@x.com")}, {"ana@hotmail.com (2)", nombra("ana@hotmail.com")}},
         {{"ana@hotmail.com (2)", "ana@hotmail.com"}}},
        {"a folder made under the old safe name goes on",
         {"a|b@x.com", "c.@x.com"},
         {{"a|b", nombra("a|b@x.com")}, {"c.", nombra("c.@x.com")}},
         {{"a|b", "a|b@x.com"}, {"c.", "c.@x.com"}}},
        {"crafted addresses share a folder, recorded for the first",
         {"a/b@x.com", "a_b@x.com"},
         {},
         {{"a_b@x.com", "a/b@x.com"}, {"a_b@x.com", "a/b@x.com"}}},
        {"and keep sharing it once recorded",
         {"a/b@x.com", "a_b@x.com"},
         {{"a_b@x.com", nombra("a/b@x.com")}},
         {{"a_b@x.com", "a/b@x.com"}, {"a_b@x.com", "a/b@x.com"}}},
        {"the record names the address as indexed, by its own folder's name", {"a/b@x.com"},
         {{"a_b", nombra("a_b@x.com")}}, {{"a_b@x.com", "a/b@x.com"}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        CLista lista;
        for (const std::string& direccion : caso.contactos)
            lista.insertar(new CNodo(direccion, {"", direccion + ".dat"}));
        CACHEAMSN cache;
        apoyo::ANOTADOS avisos;
        cache.recorre("/c/", {}, {}, avisos);
        // Folder names reach the plan as a list, while records are fetched one by one through the
        // callable. leidas keeps the folders asked for, so the case can see afterwards how often
        // each record was read.
        std::vector<std::string> leidas, existentes;
        for (const auto& [carpeta, registro] : caso.registros)
            existentes.push_back(carpeta);
        const PLANEXPORTACION plan(lista, cache, "/h/s/", existentes, [&](const std::string& carpeta) {
            leidas.push_back(carpeta);
            // at() throws for a folder outside the map, so a plan that asked for the record of a
            // folder nobody listed would fail the case and not quietly get an empty record.
            return caso.registros.at(carpeta);
        });
        std::vector<std::pair<std::string, std::string>> vistos;
        for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
            vistos.emplace_back(plan.carpeta(*nodo).substr(strlen("/h/s/")), plan.dueno(*nodo));
        EXPECT_EQ(vistos, caso.esperados);
        std::sort(leidas.begin(), leidas.end());
        // After sorting, two reads of the same folder stand side by side and adjacent_find stops
        // at them. Reaching the end means that each folder's record was read at most once.
        EXPECT_EQ(std::adjacent_find(leidas.begin(), leidas.end()), leidas.end()) << "a folder's record read twice";
    }
    // Folders shared by crafted addresses run their numbers on, as without records.
    CLista lista;
    for (const char* direccion : {"a/b@x.com", "a/b@x.com", "a_b@x.com"})
        lista.insertar(new CNodo(direccion, {"", std::string(direccion) + std::to_string(lista.imagenes()) + ".dat"}));
    CACHEAMSN cache;
    apoyo::ANOTADOS avisos;
    cache.recorre("/c/", {}, {}, avisos);
    const PLANEXPORTACION plan(lista, cache, "/h/s/", {}, [](const std::string&) { return REGISTROCARPETA{}; });
    EXPECT_EQ(plan.pasos(*lista.primero->sig).front().archivo, "a_b@x.com_2.png");
    // A numbered folder's pictures keep the address's name.
    CLista sola;
    sola.insertar(new CNodo("ana@x", {"", "1.dat"}));
    const PLANEXPORTACION numerada(sola, cache, "/h/s/", {"ana", "ana@x"}, [](const std::string& carpeta) {
        return REGISTROCARPETA{ESTADO::leido, carpeta == "ana" ? "ana@y\n" : "zed@x\n"};
    });
    EXPECT_EQ(numerada.pasos(*sola.primero).front().destino, "/h/s/ana@x (2)/ana@x_0.png");
}

TEST(PlanExportacion, SourcesLieBesideTheirMetadataInEitherLayout)
{
    CLista lista;
    lista.insertar(new CNodo("bob@x.com", {"", "0a.dat"}));
    lista.insertar(new CNodo("bob@x.com", {"bob@x.com", "5.dat"}));
    // The metadata name ends in ".data", so dropping three characters leaves "x.d" and the picture
    // is looked for as "x.dpng". Inserted last, this contact is still the first in the list, which
    // is ordered by address.
    lista.insertar(new CNodo("ana@y.es", {"otra carpeta", "x.data"}));
    CACHEAMSN cache;
    apoyo::ANOTADOS avisos;
    cache.recorre("/c/cache/", {}, {}, avisos);
    const PLANEXPORTACION plan(lista, cache, "/h/s/");
    // Each opened from the cache folder, by its path inside it.
    const size_t encache = std::string("/c/cache/").size();
    // Besides the paths, a step holds the type of the source, unknown here because no listing
    // supplied one, and the length of the cache folder's part, 9 for "/c/cache/". From that offset
    // on, the source is a path relative to the cache folder.
    EXPECT_EQ(plan.pasos(*lista.primero), (std::vector<PASOCOPIA>{{"/c/cache/otra carpeta/x.dpng", "/h/s/ana/ana_0.png",
                                                                   "ana_0.png", 0, DT_UNKNOWN, encache}}));
    EXPECT_EQ(plan.pasos(*lista.primero->sig),
              (std::vector<PASOCOPIA>{
                  {"/c/cache/0a.png", "/h/s/bob/bob_0.png", "bob_0.png", 0, DT_UNKNOWN, encache},
                  {"/c/cache/bob@x.com/5.png", "/h/s/bob/bob_1.png", "bob_1.png", 0, DT_UNKNOWN, encache}}));
}

TEST(MarcoProgreso, BarAndTextPositions)
{
    struct CASO {
        int porcentaje, ancho;
        size_t largo;
        int barra, xnombre, xporcentaje;
    };
    // The bar may fill the width less 20: 50% of 580 is 290, and 1% is 5.8, cut to 5. The name
    // starts three pixels left of the middle for each of its characters, so nine characters on a
    // width of 600 start at 300 - 27 = 273. The percentage stands at half the bar's length, again
    // cut: 145 / 2 gives 72.
    const CASO casos[] = {
        {50, 600, 9, 290, 273, 145}, {100, 600, 9, 580, 273, 290}, {25, 600, 10, 145, 270, 72},
        {1, 600, 0, 5, 300, 2},      {50, 320, 9, 150, 133, 75},
    };
    for (const CASO& caso : casos) {
        const MARCOPROGRESO m = MARCOPROGRESO::calcula(caso.porcentaje, caso.ancho, caso.largo);
        EXPECT_EQ(m.anchobarra, caso.barra) << caso.porcentaje << "% on " << caso.ancho;
        EXPECT_EQ(m.xnombre, caso.xnombre) << caso.porcentaje << "% on " << caso.ancho;
        EXPECT_EQ(m.xporcentaje, caso.xporcentaje) << caso.porcentaje << "% on " << caso.ancho;
    }
}

TEST(CopiaArchivo, FinishedFileHasThePlainCreateModeAndNoTemporaryStays)
{
    apoyo::CASAPRUEBA casa;
    const std::string contenido = binario('m') + std::string(200000, '\0') + binario('n');
    casa.archivo("origen.png", contenido);
    casa.carpeta("destino");
    // The mask belongs to the whole process, so it is kept here and put back at the end; a strict
    // one left behind would change the modes of the files that later tests make.
    const mode_t previa = umask(0);
    for (const bool nucleo : {true, false}) {
        // A copy has to end with the mode that a plain creation would give, 0666 without the
        // mask's bits: 022 gives 0644, 077 gives 0600 and 0227 gives 0440. In the last case the
        // finished file is not writable even for its owner, so the mode must not get in the way of
        // writing the contents.
        for (mode_t mascara : {mode_t(022), mode_t(077), mode_t(0), mode_t(0227)}) {
            SCOPED_TRACE(nucleo ? "copied by the kernel" : "read and written");
            umask(mascara);
            const std::string destino = casa.ruta + "/destino/d_0.png";
            // Without this removal the next round would find the same bytes in the folder and
            // answer that the picture was already there, and no new file would be made whose mode
            // could be checked.
            fs::remove(destino);
            const COPIAHECHA hecha = copia(casa.ruta + "/origen.png", casa.ruta + "/destino", "d", 0, nucleo);
            EXPECT_EQ(hecha, enmanos(COPIA::hecha, destino));
            EXPECT_EQ(modo(destino), 0666 & ~mascara) << std::oct << mascara;
            EXPECT_EQ(casa.lee("destino/d_0.png"), contenido);
            EXPECT_EQ(casa.lista("destino"), (std::vector<std::string>{"d_0.png"}));
        }
    }
    umask(previa);
}

TEST(CopiaArchivo, TheCopyKeepsTheSourcesTimesOrTheDayAmsnNoted)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("origen.png", "recibida en 2009");
    casa.carpeta("destino");
    const std::string origen = casa.ruta + "/origen.png", carpeta = casa.ruta + "/destino";
    // utimensat takes the access time first and the modification time second. Both have
    // nanoseconds that are not zero, so a copy that kept whole seconds would be noticed.
    const timespec fechas[2] = {{1234567890, 123456789}, {1230000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, origen.c_str(), fechas, 0), 0);
    const time_t anotada = 1136073600; // 2006-01-01, from the metadata file
    for (const bool nucleo : {true, false}) {
        for (const bool anterior : {true, false}) {
            for (const time_t recibida : {time_t(0), anotada}) {
                SCOPED_TRACE(std::string(nucleo ? "copied by the kernel" : "read and written") +
                             (anterior ? ", beside an earlier copy" : ", a fresh copy") +
                             (recibida ? ", with the day aMSN noted" : ""));
                // The folder is emptied for each combination; a copy left by the round before has
                // the same bytes and would be found in place of a new copy being made.
                fs::remove_all(carpeta);
                fs::create_directory(carpeta);
                if (anterior)
                    casa.archivo("destino/d_0.png", "copia anterior");
                // Reading the source may move its access time: the copy gets it as it was before.
                struct stat antes, datos;
                ASSERT_EQ(stat(origen.c_str(), &antes), 0);
                // The earlier file holds other bytes under the planned name d_0.png, so the new
                // copy has to move on to number 1 and leave it alone.
                const std::string destino = carpeta + (anterior ? "/d_1.png" : "/d_0.png");
                const COPIAHECHA hecha = copia(origen, carpeta, "d", 0, nucleo, recibida);
                // The date reported with the result is the modification time in whole seconds, the
                // noted day when there is one and the source's otherwise.
                EXPECT_EQ(hecha, (COPIAHECHA{COPIA::hecha, destino, {}, recibida ? anotada : fechas[1].tv_sec}));
                ASSERT_EQ(stat(destino.c_str(), &datos), 0);
                // A noted day replaces both times and carries no nanoseconds. Without it each time
                // comes from the source, down to the nanosecond, and the access time is compared
                // with the one looked up just before the copy and not with the one set at the
                // start.
                const timespec mtime = recibida ? timespec{anotada, 0} : fechas[1];
                const timespec atime = recibida ? timespec{anotada, 0} : antes.st_atim;
                EXPECT_EQ(datos.st_mtim.tv_sec, mtime.tv_sec);
                EXPECT_EQ(datos.st_mtim.tv_nsec, mtime.tv_nsec);
                EXPECT_EQ(datos.st_atim.tv_sec, atime.tv_sec);
                EXPECT_EQ(datos.st_atim.tv_nsec, atime.tv_nsec);
                EXPECT_EQ(apoyo::leearchivo(destino), "recibida en 2009");
                if (anterior) {
                    EXPECT_EQ(casa.lee("destino/d_0.png"), "copia anterior");
                }
            }
        }
    }
}

TEST(CopiaArchivo, FailuresLeaveTheEarlierCopyAlone)
{
    struct CASO {
        const char* nombre;
        const char* origen; // below the home
        COPIA esperado;
        std::string mensaje; // before the paths are filled in
    };
    const CASO casos[] = {
        {"missing source", "noexiste.png", COPIA::sinorigen, "No se pudo abrir el origen: @origen\n"},
        {"a folder is no picture", "carpeta.png", COPIA::noesnormal, "No es un archivo normal: @origen\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        casa.carpeta("carpeta.png");
        casa.archivo("destino/d_0.png", "anterior");
        const std::string origen = casa.ruta + "/" + caso.origen;
        apoyo::CAPTURA captura;
        const COPIAHECHA hecha = copia(origen, casa.ruta + "/destino", "d", 0);
        std::string mensaje = caso.mensaje;
        // The marker is seven characters long and is replaced by the real path, which is known
        // only once the temporary home exists.
        if (const size_t marca = mensaje.find("@origen"); marca != std::string::npos)
            mensaje.replace(marca, 7, origen);
        EXPECT_EQ(hecha.copia, caso.esperado);
        // With no holder the result names no file, so a caller cannot link to a copy that was not
        // made. The message travels inside the result; the two captured streams have to stay
        // empty.
        EXPECT_EQ(hecha.titular, "");
        EXPECT_EQ(apoyo::lineas(hecha.avisos), mensaje);
        EXPECT_EQ(captura.errores(), "") << "the caller says it";
        EXPECT_EQ(captura.salida(), "");
        EXPECT_EQ(casa.lee("destino/d_0.png"), "anterior");
        EXPECT_EQ(casa.lista("destino"), (std::vector<std::string>{"d_0.png"}));
    }
}

TEST(CopiaArchivo, AWriteErrorIsReportedOnceAndKeepsTheEarlierCopy)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("origen.png", std::string(300000, 'x'));
    casa.archivo("destino/d_0.png", "anterior");
    for (const bool nucleo : {true, false}) {
        SCOPED_TRACE(nucleo ? "copied by the kernel" : "read and written");
        // The limit is set in a child since it binds the whole process, and a lowered hard limit
        // cannot be raised again without privilege. SIGXFSZ has to be ignored first: its default
        // action ends the process, and write would then never get to return the EFBIG that is
        // behind "File too large".
        const apoyo::FINAL final = apoyo::enhijo([&] {
            // A file-size limit makes every write past 1000 bytes fail, like a full disk.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limite = {1000, 1000};
            if (setrlimit(RLIMIT_FSIZE, &limite) != 0)
                _exit(90);
            // The source has 300000 bytes and the limit is 1000, so the copy fails after its
            // temporary file has been made. The two checks on the folder after the child ends show
            // that this file went and that the earlier copy is whole.
            const COPIAHECHA hecha = copia(casa.ruta + "/origen.png", casa.ruta + "/destino", "d", 0, nucleo);
            fputs(apoyo::lineas(hecha.avisos).c_str(), stderr);
            // stderr is not buffered, so the messages are out before _exit, which flushes nothing.
            // The status separates the outcomes: 0 for the expected write error, 1 for any other
            // result, 90 for a limit that could not be set.
            _exit(hecha.copia == COPIA::errorescritura ? 0 : 1);
        });
        EXPECT_EQ(final.estado, 0);
        EXPECT_EQ(final.errores, "Error al escribir el destino.\nNo se pudo escribir " + casa.ruta +
                                     "/destino/d_0.png: File too large\n")
            << "the file it was to be, and why";
        EXPECT_EQ(casa.lee("destino/d_0.png"), "anterior");
        EXPECT_EQ(casa.lista("destino"), (std::vector<std::string>{"d_0.png"}));
    }
}

TEST(Copiador, CopiesAFoldersPicturesOneAfterAnotherAsCopiaimagenDoes)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("a.png", binario('a'));
    casa.archivo("c.png", binario('c'));
    casa.archivo("destino/d_1.png", "anterior");
    casa.archivo("destino/d_2.png", binario('c'));
    const std::string carpeta = casa.ruta + "/destino";
    apoyo::CAPTURA captura;
    ENCARGO encargo;
    // Four steps into one folder that already holds d_1 with other bytes and d_2 with c's bytes.
    // The first a becomes d_0, b has no source, c is found as d_2 although d_1 was planned for it,
    // and the second a becomes d_3.
    for (const auto& [nombre, k] : {std::pair{"a.png", 0}, {"b.png", 2}, {"c.png", 1}, {"a.png", 3}})
        encargo.anade(paso(casa.ruta + "/" + nombre, carpeta, "d", k), carpeta, "destino", "d", "d");
    std::vector<COPIAHECHA> resultados;
    {
        // Locals end in reverse order, so the COPIADOR goes before the COLOCADOR and the root's
        // descriptor that it was given. Declared the other way round, it could still be at work
        // with things already gone. The block also makes sure that it has ended before the files
        // are looked at.
        const DESCRIPTOR raiz(open(casa.ruta.c_str(), O_RDONLY | O_DIRECTORY));
        COLOCADOR colocador;
        COPIADOR copiador(encargo, raiz.get(), colocador);
        // Results are asked for by the index of the task, in the order in which the tasks were
        // added, and each is collected once, whichever worker made it.
        for (size_t i = 0; i < encargo.tareas.size(); ++i)
            resultados.push_back(copiador.espera(i));
    }
    // The folder as it was before: the second "a" is not taken for the first's copy.
    EXPECT_EQ(resultados,
              (std::vector<COPIAHECHA>{enmanos(COPIA::hecha, carpeta + "/d_0.png"),
                                       {COPIA::sinorigen, "", {{SUCESO::QUE::sinorigen, casa.ruta + "/b.png"}}},
                                       enmanos(COPIA::yaestaba, carpeta + "/d_2.png"),
                                       enmanos(COPIA::hecha, carpeta + "/d_3.png")}));
    EXPECT_EQ(captura.errores(), "");
    EXPECT_EQ(casa.lee("destino/d_0.png"), binario('a'));
    EXPECT_EQ(casa.lee("destino/d_1.png"), "anterior");
    EXPECT_EQ(casa.lee("destino/d_3.png"), binario('a'));
    EXPECT_EQ(casa.lista("destino").size(), 4u);
}

// The caller is the writer of a picture that comes through a pipe: a copy made
// in the caller would never get there. With more than one worker, the next
// folder's pictures are copied while that one waits.
TEST(Copiador, TheCallerAndOtherFoldersGoOnWhileAPictureIsCopied)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("b.png", binario('b'));
    const std::string tuberia = casa.ruta + "/lento.png";
    ASSERT_EQ(mkfifo(tuberia.c_str(), 0600), 0);
    ENCARGO encargo;
    encargo.anade(paso(tuberia, casa.ruta + "/ana", "ana", 0), casa.ruta + "/ana", "ana", "ana", "ana");
    encargo.anade(paso(casa.ruta + "/b.png", casa.ruta + "/bob", "bob", 0), casa.ruta + "/bob", "bob", "bob", "bob");
    // The tasks are grouped by destination folder, and a folder is what a worker takes on; with
    // two groups the second can go on while the first is held up.
    ASSERT_EQ(encargo.carpetas.size(), 2u);
    const DESCRIPTOR raiz(open(casa.ruta.c_str(), O_RDONLY | O_DIRECTORY));
    COLOCADOR colocador;
    COPIADOR copiador(encargo, raiz.get(), colocador);
    // Opening a pipe for writing returns only when someone has opened it for reading. Getting past
    // this line therefore proves that a worker has begun on the first picture while the caller was
    // still here.
    const int fd = open(tuberia.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // With a single worker the second folder has to wait for the first, which in turn waits for
    // the bytes written further down, so this expectation would just run out its time.
    if (trabajadores() > 1) {
        EXPECT_TRUE(apoyo::esperaque([&] { return casa.existe("bob/bob_0.png"); }))
            << "the second folder waits for the first";
    }
    const std::string bytes = binario('l');
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Closing the writing end is what gives the worker the end of the file. Left open, the copy
    // would go on waiting for more bytes and espera(0) below would not come back.
    close(fd);
    int entretanto = 0;
    EXPECT_EQ(copiador.espera(0, [&] { ++entretanto; }).copia, COPIA::hecha);
    EXPECT_EQ(copiador.espera(1).copia, COPIA::hecha);
    EXPECT_EQ(casa.lee("ana/ana_0.png"), bytes);
    EXPECT_EQ(casa.lee("bob/bob_0.png"), binario('b'));
}

TEST(CarpetaPrevia, NumbersAndTemporaryFilesAreKnownByTheirWholeName)
{
    // No folder is opened, since recognizing a name needs just the base. With the base "ana_1" the
    // name "ana_1_0.png" is number 0, while "ana_1.png" has no number at all, although it would be
    // number 1 for the base "ana".
    const CARPETAPREVIA previa(DESCRIPTOR(), "/x", "ana_1");
    // A number counts only in the exact form in which it would be written: leading zeros, signs,
    // spaces and another case of the extension give -1. The highest is 2147483647; one more does
    // not fit in an int and is refused instead of wrapping round.
    const std::pair<const char*, int> numeros[] = {
        {"ana_1_0.png", 0}, {"ana_1_12.png", 12}, {"ana_1_2147483647.png", 2147483647}, {"ana_1_012.png", -1},
        {"ana_1_00.png", -1}, {"ana_1_.png", -1}, {"ana_1_2147483648.png", -1}, {"ana_1_-1.png", -1},
        {"ana_1_3.PNG", -1}, {"ana_1_3.png.tmp", -1}, {"ana_1.png", -1}, {"ana_1_1_2.png", -1}, {"ana_2.png", -1},
        {"xana_1_3.png", -1}, {"ana_1_ 3.png", -1}};
    for (const auto& [nombre, k] : numeros)
        EXPECT_EQ(previa.numero(nombre), k) << nombre;
    // The process number has to be greater than 0, fit in a pid_t and be followed by a counter and
    // ".tmp". A name that fails any of these gives -1, so a user's file that merely looks similar
    // is not taken for a temporary one.
    const std::pair<const char*, pid_t> temporales[] = {
        {".retratero-123-0.tmp", 123}, {".retratero-7-15.tmp", 7}, {".retratero-123-.tmp", -1},
        {".retratero--0.tmp", -1}, {".retratero-0-0.tmp", -1}, {".retratero-12a-0.tmp", -1},
        {".retratero-12-0.png", -1}, {"retratero-12-0.tmp", -1}, {".retratero-99999999999-0.tmp", -1}};
    for (const auto& [nombre, pid] : temporales)
        EXPECT_EQ(duenotemporal(nombre), pid) << nombre;
}

TEST(CarpetaPrevia, RegularFilesInTheOrderAHolderIsChosenAndEveryLeftoverTemporaryGoes)
{
    apoyo::CASAPRUEBA casa;
    // A process that has ended, for a temporary file a cut-short run left.
    const pid_t muerto = fork();
    if (muerto == 0)
        _exit(0);
    ASSERT_GT(muerto, 0);
    // Waiting for the child leaves no process under its number, so the temporary file named after
    // it belongs to a run that has ended.
    waitpid(muerto, nullptr, 0);
    const std::string vivo = ".retratero-" + std::to_string(getpid()) + "-0.tmp";
    const std::string abandonado = ".retratero-" + std::to_string(muerto) + "-3.tmp";
    // Each file's contents are its own name, so its size has to equal the length of that name; the
    // loop further down checks the sizes that way with no table.
    for (const char* nombre : {"ana_10.png", "ana_2.png", "zeta.png", "abc.png", "ana_02.png"})
        casa.archivo(std::string("c/") + nombre, nombre);
    casa.archivo("c/" + vivo, "en curso");
    casa.archivo("c/" + abandonado, "a medias");
    casa.archivo(".retratero-x.tmp", "no es de nadie");
    fs::rename(casa.ruta + "/.retratero-x.tmp", casa.ruta + "/c/.retratero-x.tmp");
    casa.archivo("fuera.png", "fuera");
    fs::create_symlink(casa.ruta + "/fuera.png", casa.ruta + "/c/ana_1.png");
    casa.carpeta("c/ana_30.png");
    casa.archivo("c/.contacto", "ana_2.png");

    const CARPETAPREVIA previa = CARPETAPREVIA::lee(casa.ruta + "/c", "ana");
    std::vector<std::string> nombres;
    for (const CARPETAPREVIA::ARCHIVO& archivo : previa.archivos) {
        nombres.push_back(archivo.nombre);
        EXPECT_EQ(archivo.tamano, static_cast<off_t>(archivo.nombre.size())) << archivo.nombre;
    }
    // Numbered names come first and by value, so 2 stands before 10, and the others follow in byte
    // order. "ana_02.png" is among the others, as its leading zero makes it no number. The link
    // ana_1.png and the folder ana_30.png are not listed, yet the folder's 30 still pushes the
    // next free number to 31.
    EXPECT_EQ(nombres, (std::vector<std::string>{"ana_2.png", "ana_10.png", "abc.png", "ana_02.png", "zeta.png"}));
    EXPECT_FALSE(casa.existe("c/" + abandonado));
    EXPECT_FALSE(casa.existe("c/" + vivo)) << "under the lock, a live process's number is no running copy";
    EXPECT_TRUE(casa.existe("c/.retratero-x.tmp")) << "not a name this program makes";
    EXPECT_EQ(previa.siguientenumero(), 31) << "links and folders hold numbers too";
    EXPECT_EQ(previa.registro.contenido, "ana_2.png") << "the record is read, and is no picture";
    EXPECT_EQ(CARPETAPREVIA::lee(casa.ruta + "/nada", "ana").archivos.size(), 0u);
    // A folder that is not there has no numbers taken, so numbering starts at 0.
    EXPECT_EQ(CARPETAPREVIA(DESCRIPTOR(), casa.ruta + "/nada", "ana").siguientenumero(), 0);
}

TEST(RegistroCarpeta, NamesAnAddressOnlyAsARegularFileOfThatLine)
{
    using ESTADO = REGISTROCARPETA::ESTADO;
    apoyo::CASAPRUEBA casa;
    struct CASO {
        const char* nombre;
        std::function<void(const std::string& registro)> prepara; // its path below the home
        ESTADO estado;
        bool nombraana;
        bool valido;
    };
    // Being read and being valid are separate: a regular file of a reasonable size is read
    // whatever it holds, and it is valid when it is exactly one line with its newline. A link is
    // refused even when it leads to a good record, and a pipe without a writer has to be
    // recognized without waiting for one.
    const CASO casos[] = {
        {"none", [](const std::string&) {}, ESTADO::falta, false, false},
        {"the address and a newline", [&](const std::string& r) { casa.archivo(r, "ana@x\n"); }, ESTADO::leido,
         true, true},
        {"another address", [&](const std::string& r) { casa.archivo(r, "ana@y\n"); }, ESTADO::leido, false,
         true},
        {"no newline", [&](const std::string& r) { casa.archivo(r, "ana@x"); }, ESTADO::leido, false, false},
        {"two lines", [&](const std::string& r) { casa.archivo(r, "ana@x\nana@x\n"); }, ESTADO::leido, false,
         false},
        {"empty", [&](const std::string& r) { casa.archivo(r, ""); }, ESTADO::leido, false, false},
        {"a folder", [&](const std::string& r) { casa.carpeta(r); }, ESTADO::ilegible, false, false},
        {"a link to a good record",
         [&](const std::string& r) {
             casa.archivo(r + ".fuera", "ana@x\n");
             fs::create_symlink(casa.ruta + "/" + r + ".fuera", casa.ruta + "/" + r);
         },
         ESTADO::ilegible, false, false},
        {"a pipe with no writer", [&](const std::string& r) { apoyo::haztuberia(casa.ruta + "/" + r); }, ESTADO::ilegible, false, false},
        {"too large to be a record", [&](const std::string& r) { casa.archivo(r, std::string(5000, 'a') + "\n"); },
         ESTADO::ilegible, false, false},
    };
    int n = 0;
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case gets a folder of its own, c0, c1 and so on, so what one case prepares cannot
        // be in the way of the next.
        const std::string carpeta = "c" + std::to_string(n++);
        casa.carpeta(carpeta);
        caso.prepara(carpeta + "/.contacto");
        const REGISTROCARPETA registro = REGISTROCARPETA::lee(casa.ruta + "/" + carpeta);
        EXPECT_EQ(registro.estado, caso.estado);
        // hay() is true as well for a record that cannot be read. Something occupies the place,
        // and a folder in that state must not be treated like one that has no record yet.
        EXPECT_EQ(registro.hay(), caso.estado != ESTADO::falta);
        EXPECT_EQ(registro.nombra("ana@x"), caso.nombraana);
        EXPECT_EQ(registro.valido(), caso.valido);
    }
    EXPECT_EQ(REGISTROCARPETA::lee(casa.ruta + "/no hay").estado, ESTADO::falta);

    // Written as a copy is: whole, with the plain create mode, never over what is there.
    const std::string carpeta = casa.ruta + "/nueva";
    mkdir(carpeta.c_str(), 0755);
    const DESCRIPTOR abierta(open(carpeta.c_str(), O_RDONLY | O_DIRECTORY));
    COLOCADOR colocador;
    const mode_t antes = umask(022);
    std::optional<SUCESO> sobrante;
    // The return value is an errno number, 0 for success. sobrante would carry the message about a
    // temporary name that could not be removed; here it has to stay empty.
    EXPECT_EQ(REGISTROCARPETA::escribe(abierta.get(), "a/b@x.com", colocador, sobrante), 0);
    EXPECT_EQ(sobrante, std::nullopt);
    umask(antes);
    EXPECT_EQ(apoyo::leearchivo(carpeta + "/.contacto"), "a/b@x.com\n");
    EXPECT_EQ(modo(carpeta + "/.contacto"), 0644);
    // EEXIST is the answer when a record is already there, and the first address stays. This keeps
    // a folder with the contact who had it first, even if two writers should want it.
    EXPECT_EQ(REGISTROCARPETA::escribe(abierta.get(), "otra@x.com", colocador, sobrante), EEXIST);
    EXPECT_EQ(apoyo::leearchivo(carpeta + "/.contacto"), "a/b@x.com\n");
    EXPECT_EQ(casa.lista("nueva"), std::vector<std::string>{".contacto"}) << "no temporary file stays";
}

TEST(CopiaImagen, NothingIsEverReplacedAndAPictureAlreadyThereIsNotCopiedAgain)
{
    const std::string picture = binario('p');
    enum TIPO { archivo, enlace, carpeta };
    struct ENTRADA {
        std::string nombre;
        TIPO tipo = archivo;
        std::string contenido; // of a file, or of what a link leads to
    };
    struct CASO {
        const char* nombre;
        std::vector<ENTRADA> antes;
        COPIA esperado;
        std::string titular; // in the folder
    };
    // The planned name is used when it is free; otherwise the number goes past the highest one
    // taken, links and folders included. With ana_0 and ana_7 there the copy becomes ana_8, the
    // gap from 1 to 6 is not filled, and "ana_x.png" has no say. Among several holders of the same
    // bytes the lowest number wins, then byte order: ana_2 before ana_5 and before a.png.
    const CASO casos[] = {
        {"a fresh folder", {}, COPIA::hecha, "ana_0.png"},
        {"another file of the same size, under the name", {{"ana_0.png", archivo, binario('q')}}, COPIA::hecha,
         "ana_1.png"},
        {"the user's own file under the name, numbers further on",
         {{"ana_0.png", archivo, "mio"}, {"ana_7.png", archivo, "otro"}, {"ana_x.png", archivo, "x"}}, COPIA::hecha,
         "ana_8.png"},
        {"the same bytes under any name", {{"guardada.png", archivo, picture}}, COPIA::yaestaba, "guardada.png"},
        {"the lowest number holds it",
         {{"ana_5.png", archivo, picture}, {"a.png", archivo, picture}, {"ana_2.png", archivo, picture}},
         COPIA::yaestaba, "ana_2.png"},
        {"else the first in byte order", {{"b.png", archivo, picture}, {"a.png", archivo, picture}},
         COPIA::yaestaba, "a.png"},
        {"a longer file that starts the same", {{"ana_0.png", archivo, picture + "x"}}, COPIA::hecha, "ana_1.png"},
        {"a link to the same bytes is no copy, and its name is taken", {{"ana_0.png", enlace, picture}},
         COPIA::hecha, "ana_1.png"},
        {"a folder under the name", {{"ana_0.png", carpeta, ""}}, COPIA::hecha, "ana_1.png"},
        {"a file named like a temporary one, with the same bytes", {{".retratero-x.tmp", archivo, picture}},
         COPIA::hecha, "ana_0.png"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        casa.archivo("cache/p.png", picture);
        // The source gets an old date while the files prepared in the folder have the present one.
        // So the reported date tells a new copy, which carries the source's, from a file that was
        // already there, which keeps its own.
        const time_t recibida = 1136073600;
        const timespec fechas[2] = {{recibida, 0}, {recibida, 0}};
        utimensat(AT_FDCWD, (casa.ruta + "/cache/p.png").c_str(), fechas, 0);
        casa.carpeta("ana");
        std::map<std::string, std::string> esperado;
        for (const ENTRADA& entrada : caso.antes) {
            const std::string ruta = casa.ruta + "/ana/" + entrada.nombre;
            if (entrada.tipo == archivo) {
                casa.archivo("ana/" + entrada.nombre, entrada.contenido);
                esperado[entrada.nombre] = entrada.contenido;
            } else if (entrada.tipo == enlace) {
                casa.archivo("fuera.png", entrada.contenido);
                fs::create_symlink(casa.ruta + "/fuera.png", ruta);
            } else {
                fs::create_directory(ruta);
            }
        }
        for (const bool nucleo : {true, false}) {
            SCOPED_TRACE(nucleo ? "copied by the kernel" : "read and written");
            std::error_code ignorado;
            // Takes away the result of the round before and then writes the starting files again,
            // so both ways of copying begin from the same folder. Where the expected holder was
            // itself a starting file, the loop after this brings it back.
            fs::remove(casa.ruta + "/ana/" + caso.titular, ignorado);
            for (const auto& [nombre, contenido] : esperado)
                casa.archivo("ana/" + nombre, contenido);
            // Set up after the preparation, so the events it collects come from the copy alone.
            // When the picture is already there even a temporary file made and removed again would
            // show.
            VIGIA vigia(casa.ruta + "/ana");
            apoyo::CAPTURA captura;
            const COPIAHECHA hecha = copia(casa.ruta + "/cache/p.png", casa.ruta + "/ana", "ana", 0, nucleo);
            EXPECT_EQ(hecha, enmanos(caso.esperado, casa.ruta + "/ana/" + caso.titular));
            EXPECT_EQ(hecha.fecha == recibida, caso.esperado == COPIA::hecha) << "the date of what holds it";
            EXPECT_EQ(captura.errores(), "");
            EXPECT_EQ(casa.lee("ana/" + caso.titular), picture);
            for (const auto& [nombre, contenido] : esperado)
                EXPECT_EQ(casa.lee("ana/" + nombre), contenido) << nombre;
            if (caso.esperado == COPIA::yaestaba) {
                EXPECT_EQ(vigia.nombres(), std::vector<std::string>{}) << "nothing written into the folder";
            }
        }
        // The file exists just in the case that uses a link. Had the copy been written to the
        // link's name instead of beside it, the bytes would have gone into this file outside the
        // folder.
        if (fs::exists(casa.ruta + "/fuera.png")) {
            EXPECT_EQ(casa.lee("fuera.png"), picture) << "nothing written through a link";
        }
    }
}

// Whether a large picture is in the folder already is decided without
// holding either file: the memory does not grow with their size.
TEST(CopiaImagen, ALargePictureIsComparedInBoundedMemory)
{
    apoyo::CASAPRUEBA casa;
    // Both earlier files have the source's exact size, so size rules neither out. ana_0 differs in
    // the last byte alone and has to be read to its end, while otra.png differs in the first.
    // Neither holds the picture, so a new copy ana_1 is expected.
    const size_t largo = 60 * 1024 * 1024;
    std::string bytes(largo, 'x');
    casa.archivo("cache/p.png", bytes);
    bytes.back() = 'y';
    casa.archivo("ana/ana_0.png", bytes);
    bytes.back() = 'x';
    casa.archivo("ana/otra.png", "y" + bytes.substr(1)); // same size, differs at its start
    bytes = {};
    // A child measures itself, so the peak that it reports belongs to this one copy and not to
    // earlier tests. ru_maxrss is a highest mark in kilobytes on Linux; the difference before and
    // after, divided by 1024, is the growth in MB.
    const apoyo::FINAL final = apoyo::enhijo([&] {
        rusage antes {}, despues {};
        getrusage(RUSAGE_SELF, &antes);
        const COPIAHECHA hecha = copia(casa.ruta + "/cache/p.png", casa.ruta + "/ana", "ana", 0);
        getrusage(RUSAGE_SELF, &despues);
        printf("%d %s %ld", static_cast<int>(hecha.copia), hecha.titular.substr(hecha.titular.rfind('/') + 1).c_str(),
               (despues.ru_maxrss - antes.ru_maxrss) / 1024);
    });
    std::istringstream salida(final.salida);
    int copiado = -1;
    std::string titular;
    long megas = -1;
    salida >> copiado >> titular >> megas;
    EXPECT_EQ(copiado, static_cast<int>(COPIA::hecha));
    EXPECT_EQ(titular, "ana_1.png");
    EXPECT_GE(megas, 0);
    EXPECT_LT(megas, 8) << "MB more at the peak, for two files of 60 MB";
    // Compared inside EXPECT_TRUE, so a mismatch reports false and does not print 60 MB of bytes.
    EXPECT_TRUE(apoyo::leearchivo(casa.ruta + "/ana/ana_1.png") == apoyo::leearchivo(casa.ruta + "/cache/p.png"));
}

TEST(CopiaImagen, ANameTakenMeanwhileIsNotReplaced)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("cache/p.png", binario('p'));
    casa.carpeta("ana");
    // The folder was empty when the export reached it; then another program
    // wrote the planned name and the next one.
    const CARPETAPREVIA previa = CARPETAPREVIA::lee(casa.ruta + "/ana", "ana");
    casa.archivo("ana/ana_0.png", "de otro");
    casa.archivo("ana/ana_1.png", "de otro más");
    // The listing in previa is out of date by now and still calls number 0 free. The copy tries
    // ana_0 and ana_1, is refused at each because the name exists, and settles on ana_2. A listing
    // is thus a first guess at the name; the step into place is what keeps a file from being
    // replaced.
    COLOCADOR colocador;
    const COPIAHECHA hecha = copiaimagen(paso(casa.ruta + "/cache/p.png", casa.ruta + "/ana", "ana", 0), previa, colocador);
    EXPECT_EQ(hecha, enmanos(COPIA::hecha, casa.ruta + "/ana/ana_2.png"));
    EXPECT_EQ(casa.lee("ana/ana_0.png"), "de otro");
    EXPECT_EQ(casa.lee("ana/ana_1.png"), "de otro más");
    EXPECT_EQ(casa.lee("ana/ana_2.png"), binario('p'));
}

// A picture the program may give away (an archive's, unpacked) becomes its
// copy under a second name, into a folder that stood or a new one: no byte is
// written, and the copy has the date a copy has. One that has another name
// already, or is not given, is copied: no two copies ever share one file.
TEST(CopiaImagen, AGivenPictureBecomesItsCopyWhenNothingElseNamesIt)
{
    struct CASO {
        const char* nombre;
        bool cede, otronombre, nueva;
        bool misma; // the copy is the source's own file
    };
    const CASO casos[] = {
        {"given", true, false, false, true},
        {"given, into a new folder", true, false, true, true},
        {"given, but named elsewhere too", true, true, false, false},
        {"not given", false, false, false, false},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        casa.archivo("cache/p.png", binario('p'));
        casa.carpeta("ana");
        const std::string origen = casa.ruta + "/cache/p.png", otro = casa.ruta + "/otro.png";
        if (caso.otronombre) {
            // A second name given to the source beforehand. If its file were then linked into the
            // save tree, the copy and this other name would share their bytes, and a change
            // through one would show in the other.
            ASSERT_EQ(link(origen.c_str(), otro.c_str()), 0);
        }
        struct stat antes {};
        stat(origen.c_str(), &antes);
        CARPETAPREVIA previa = CARPETAPREVIA::lee(casa.ruta + "/ana", "ana");
        // Marks the folder as a new one that is still private to the export. The picture has to
        // become its own copy there just as in a folder that was already standing.
        previa.privada = caso.nueva;
        COLOCADOR colocador;
        const COPIAHECHA hecha = copiaimagen(paso(origen, casa.ruta + "/ana", "ana", 0, 1262347200), previa,
                                             colocador, true, false, nullptr, -1, caso.cede);
        ASSERT_EQ(hecha.copia, COPIA::hecha);
        EXPECT_EQ(hecha.titular, casa.ruta + "/ana/ana_0.png");
        EXPECT_EQ(casa.lista("ana"), std::vector<std::string>{"ana_0.png"}) << "nothing beside it";
        struct stat copia {}, fuente {};
        stat(hecha.titular.c_str(), &copia);
        stat(origen.c_str(), &fuente);
        // The same inode means that the copy is the source's file under another name. The link
        // count then has to be 2, the cache's name and the copy's; for a real copy it is 1, even
        // in the case where the source itself has two names.
        EXPECT_EQ(copia.st_ino == fuente.st_ino, caso.misma);
        EXPECT_EQ(copia.st_nlink, caso.misma ? 2u : 1u);
        // The noted day is set on the copy in all the cases. When the file is shared the source's
        // date changes with it, as a file has one set of dates for all its names; the check at the
        // end is therefore made for real copies alone.
        EXPECT_EQ(copia.st_mtime, 1262347200);
        EXPECT_EQ(casa.lee("ana/ana_0.png"), binario('p'));
        if (!caso.misma) {
            EXPECT_EQ(fuente.st_mtime, antes.st_mtime) << "the source keeps its own date";
        }
    }
}

TEST(CopiaImagen, ACopyStoppedByASignalLeavesNoTemporaryFile)
{
    for (const int senal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(senal));
        apoyo::CASAPRUEBA casa;
        casa.carpeta("ana");
        const std::string tuberia = casa.ruta + "/lento.png", carpeta = casa.ruta + "/ana";
        ASSERT_EQ(mkfifo(tuberia.c_str(), 0600), 0);
        // The signal has to end the process, so the copy runs in a child and the parent looks at
        // the folder afterwards. The handlers are installed inside the child and do not touch the
        // test program.
        const apoyo::FINAL final = apoyo::enhijo([&] {
            instalainterrupcion();
            ENCARGO encargo;
            encargo.anade(paso(tuberia, carpeta, "ana", 0), carpeta, "ana", "ana", "ana");
            const DESCRIPTOR raiz(open(casa.ruta.c_str(), O_RDONLY | O_DIRECTORY));
            COLOCADOR colocador;
            COPIADOR copiador(encargo, raiz.get(), colocador);
            // Half a picture, and the copy waits for the rest with its temporary file open.
            const int fd = open(tuberia.c_str(), O_WRONLY);
            if (fd < 0 || write(fd, "mitad", 5) != 5)
                _exit(91);
            // The signal is sent only once something is in the folder, that is, once the temporary
            // file exists. Sent earlier, it could end the child before there was anything to
            // remove, and the test would pass for nothing.
            while (casa.lista("ana").empty())
                usleep(1000);
            kill(getpid(), senal);
            // Keeps the child from running on into a normal end, so what the parent sees is the
            // work of the signal. The expected result says that it did not exit by itself and was
            // ended by that very signal, as if the program had not handled it.
            pause();
        });
        EXPECT_EQ(final, (apoyo::FINAL{false, -1, "", "", senal}));
        EXPECT_EQ(casa.lista("ana"), std::vector<std::string>{});
    }
}

// A file written through TEMPORAL is seen under its final name whole or not at
// all: what is not put in place goes with it, nothing is put over a file,
// except the page that is made anew, and a private folder's file keeps its name.
TEST(Temporal, WhatIsNotPutInPlaceGoesAndNothingIsReplaced)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("ana/tomado", "de antes");
    const DESCRIPTOR carpeta(open((casa.ruta + "/ana").c_str(), O_RDONLY | O_DIRECTORY));
    COLOCADOR colocador;
    struct CASO {
        const char* nombre;
        std::function<bool(TEMPORAL&)> termina;
        bool bien;
        std::map<std::string, std::string> queda;
    };
    const std::map<std::string, std::string> antes = {{"tomado", "de antes"}};
    // Each case's function returns true when its step went as it should: for the name already
    // taken that means a refusal with errno EEXIST. In the first case nothing is done with the
    // file, and the end of its scope has to remove it.
    const CASO casos[] = {
        {"given up", [](TEMPORAL&) { return true; }, true, antes},
        {"put in place", [&](TEMPORAL& t) { return t.coloca(colocador, "nuevo"); }, true,
         {{"nuevo", "bytes"}, {"tomado", "de antes"}}},
        {"never over a file", [&](TEMPORAL& t) { return !t.coloca(colocador, "tomado") && errno == EEXIST; }, true,
         antes},
        {"made anew over it", [](TEMPORAL& t) { return t.reemplaza("tomado"); }, true, {{"tomado", "bytes"}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Written again for each case, as the one that replaces it leaves other bytes behind.
        casa.archivo("ana/tomado", "de antes");
        std::string nombre;
        {
            TEMPORAL temporal(carpeta.get());
            ASSERT_TRUE(temporal.abierto());
            nombre = temporal.nombre();
            EXPECT_TRUE(estemporal(nombre)) << nombre;
            // The bytes are written before the file gets its final name, so whoever looks in the
            // folder under that name sees them all or does not see the file.
            ASSERT_TRUE(temporal.escribe("bytes", 5));
            EXPECT_EQ(caso.termina(temporal), caso.bien);
        }
        std::map<std::string, std::string> queda;
        for (const std::string& entrada : casa.lista("ana"))
            queda[entrada] = casa.lee("ana/" + entrada);
        EXPECT_EQ(queda, caso.queda);
        unlink((casa.ruta + "/ana/nuevo").c_str());
    }
    // In a private folder: under its own name, kept; not kept, gone.
    for (const bool conserva : {true, false}) {
        {
            // Given a name, the file is made under it directly. It is still removed at the end of
            // the scope unless conserva() was called, so the folder holds two entries with
            // "tomado" when it is kept and one when it is not.
            TEMPORAL propio(carpeta.get(), "ana_0.png");
            ASSERT_TRUE(propio.abierto());
            ASSERT_TRUE(propio.escribe("b", 1));
            if (conserva) {
                EXPECT_TRUE(propio.conserva());
            }
        }
        EXPECT_EQ(casa.lista("ana").size(), conserva ? 2u : 1u);
        unlink((casa.ruta + "/ana/ana_0.png").c_str());
    }
    // One that cannot be made says why: as nobody, in a folder of someone else's.
    apoyo::abrecasa(casa);
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::comonadie();
        const TEMPORAL nada(carpeta.get());
        // errno is read right after the constructor, before another call could change it; the
        // reason for the failure is passed on in no other way here.
        exit(!nada.abierto() && errno == EACCES ? 0 : 1);
    });
    EXPECT_EQ(final.estado, 0);
}

// An export at its largest, its workers and its own thread, each with a
// temporary file open at the same time: every one has its place, a place comes
// back when its thread ends, and a signal removes every file.
TEST(CopiaImagen, EveryThreadOfAnExportAtOnceHasItsTemporaryFileRemovedByASignal)
{
    apoyo::CASAPRUEBA casa;
    casa.carpeta("ana");
    const std::string carpeta = casa.ruta + "/ana";
    const apoyo::FINAL final = apoyo::enhijo([&] {
        instalainterrupcion();
        const DESCRIPTOR abierta(open(carpeta.c_str(), O_RDONLY | O_DIRECTORY));
        // The second time, the workers' threads are new ones.
        for (const bool ultima : {false, true}) {
            // Has room for the workers and the child's own thread, and nobody gets past it until
            // all have opened their file. So there is a moment with maxtrabajadores + 1 temporary
            // files open at once, the most that an export can have.
            std::barrier juntos(maxtrabajadores + 1);
            std::atomic<int> sinarchivo{0};
            // The export's own thread keeps its file until the signal.
            std::optional<TEMPORAL> suyo;
            const auto usa = [&](bool trabajador, std::optional<TEMPORAL>& temporal) {
                // The workers hold the signals back, which leaves the child's own thread to
                // receive them, as in an export.
                if (trabajador)
                    bloqueainterrupcion();
                temporal.emplace(abierta.get());
                // Adds 1 for a file that could not be opened. The barrier is reached even then, so
                // a failure shows up in the count after it and does not leave the others waiting
                // for ever.
                sinarchivo += !temporal->abierto();
                juntos.arrive_and_wait();
                if (ultima && trabajador)
                    pause(); // its file open until the signal
            };
            std::vector<std::thread> hilos;
            for (int k = 0; k < maxtrabajadores; ++k)
                hilos.emplace_back([&] {
                    std::optional<TEMPORAL> temporal;
                    usa(true, temporal);
                });
            usa(false, suyo);
            if (sinarchivo != 0)
                _exit(92);
            if (ultima) {
                // Checks that all the files are really in the folder before the signal is sent;
                // the empty folder found by the parent would otherwise prove nothing. The statuses
                // 92 and 93 tell which of the two conditions was missing.
                if (casa.lista("ana").size() != static_cast<size_t>(maxtrabajadores + 1))
                    _exit(93);
                kill(getpid(), SIGTERM);
                pause();
            }
            // The first round ends here. The threads that finished have given back their places,
            // and the new threads of the second round must all find one again.
            for (std::thread& hilo : hilos)
                hilo.join();
        }
    });
    EXPECT_EQ(final, (apoyo::FINAL{false, -1, "", "", SIGTERM}));
    EXPECT_EQ(casa.lista("ana"), std::vector<std::string>{});
}

namespace {

// The program on a fixture home with one account holding `imagenes`; its two
// exports run with standard output and error captured.
class Exportacion : public ::testing::Test {
protected:
    apoyo::CASAPRUEBA casa;
    VENTANA* g = nullptr;
    // Set by arranca or by the test itself, without a slash at the end; fuente adds the one before
    // the file name.
    std::string cache;
    std::string salida, errores;
    const std::string album = "yo@hotmail.com.html";

    // The cache has to be complete before the program starts, as its index is loaded then. Files
    // that a test wants in the index have to be written before this call; changes to the bytes of
    // a picture are seen later too, since those are read at the export.
    void arranca(const std::vector<apoyo::IMAGENCACHE>& imagenes)
    {
        cache = casa.cuenta("yo_hotmail_com", imagenes);
        g = apoyo::arrancaprograma();
    }

    // The capture lasts just for the call, so messages from the preparation are not mixed in, and
    // both texts are taken out before it ends.
    int todos()
    {
        apoyo::CAPTURA captura;
        const int resultado = g->exportatodos();
        salida = captura.salida();
        errores = captura.errores();
        return resultado;
    }

    int uno(const char* direccion)
    {
        apoyo::CAPTURA captura;
        const int resultado = g->exportauno(direccion);
        salida = captura.salida();
        errores = captura.errores();
        return resultado;
    }

    std::string guardado(const std::string& relativa) const { return casa.lee("saves amsn/" + relativa); }
    // A folder below the save root; the root itself without the account's page,
    // a contact's folder without its record, which have tests of their own.
    std::vector<std::string> carpeta(const std::string& relativa) const
    {
        std::vector<std::string> nombres = casa.lista("saves amsn" + (relativa.empty() ? "" : "/" + relativa));
        std::erase_if(nombres, [&](const std::string& n) {
            return relativa.empty() ? n.ends_with(".html") : n == REGISTROCARPETA::archivo;
        });
        return nombres;
    }
    // Numbers start at 1 in the order in which the pictures were given to arranca, counting all
    // contacts together: fuente(2) is the second picture of the list, whoever sent it.
    std::string fuente(int n) const { return cache + "/" + apoyo::nombrehex(n) + ".png"; }
    // Every file under the save root, by its path there, with its contents:
    // the pictures, or the folders' records.
    std::map<std::string, std::string> copias(bool registros = false) const
    {
        std::map<std::string, std::string> hechas;
        const std::string raiz = casa.ruta + "/saves amsn/";
        for (const auto& entrada : fs::recursive_directory_iterator(raiz)) {
            const std::string relativa = entrada.path().string().substr(raiz.size());
            // Only a page directly in the save root is left out; an .html file inside a contact's
            // folder would be reported like any other stray file.
            const bool pagina = relativa.find('/') == std::string::npos && relativa.ends_with(".html");
            const bool registro = entrada.path().filename() == REGISTROCARPETA::archivo;
            if (entrada.is_regular_file() && !pagina && registro == registros)
                hechas[relativa] = apoyo::leearchivo(entrada.path());
        }
        return hechas;
    }
    std::map<std::string, std::string> registros() const { return copias(true); }
    // What every entry under the save root is now, the album page aside (made
    // anew by every export): its inode and its times.
    std::map<std::string, std::vector<long long>> huellas() const
    {
        // The inode tells a file that was replaced by an equal one from the same file left alone.
        // The change time, which a program cannot set back, gives away even a new permission or
        // link, so equal maps mean that nothing under the root was touched.
        std::map<std::string, std::vector<long long>> vistas;
        for (const auto& entrada : fs::recursive_directory_iterator(casa.ruta + "/saves amsn")) {
            if (entrada.path().filename() == album)
                continue;
            struct stat datos;
            lstat(entrada.path().c_str(), &datos);
            vistas[entrada.path().string()] = {static_cast<long long>(datos.st_ino), datos.st_mtim.tv_sec,
                                                datos.st_mtim.tv_nsec, datos.st_ctim.tv_sec, datos.st_ctim.tv_nsec};
        }
        return vistas;
    }
};

} // namespace

TEST_F(Exportacion, EveryContactIsCopiedByteForByte)
{
    const std::string grande = [] {
        std::string bytes(150000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 % 256);
        return bytes;
    }();
    // A mask that keeps a group's write bit apart from the usual one.
    umask(002);
    // One contact's pictures are numbered in the order they have in the cache, so ana's three
    // become 0, 1 and 2 although bob's stands between them. The middle one, with 150000 bytes
    // running through all the byte values, would show a copy cut short or changed in passing.
    arranca({montaje::imagen("ana@hotmail.com", binario('0')), montaje::imagen("bob@x.com", binario('b')),
             montaje::imagen("ana@hotmail.com", grande), montaje::imagen("ana@hotmail.com", binario('2'))});
    ASSERT_EQ(montaje::actual(*g), "bob@x.com") << "start-up leaves the last contact current";
    ASSERT_EQ(g->actual.posicion, 1);

    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(salida, "");
    EXPECT_EQ(carpeta(""), (std::vector<std::string>{"ana", "bob"}));
    EXPECT_EQ(g->exportada.album, casa.ruta + "/saves amsn/" + album);
    EXPECT_TRUE(casa.existe("saves amsn/" + album));
    EXPECT_EQ(carpeta("ana"), (std::vector<std::string>{"ana_0.png", "ana_1.png", "ana_2.png"}));
    EXPECT_EQ(guardado("ana/ana_0.png"), binario('0'));
    EXPECT_EQ(guardado("ana/ana_1.png"), grande);
    EXPECT_EQ(guardado("ana/ana_2.png"), binario('2'));
    EXPECT_EQ(carpeta("bob"), (std::vector<std::string>{"bob_0.png"}));
    EXPECT_EQ(guardado("bob/bob_0.png"), binario('b'));

    // The mask 002 leaves the group's write bit: 0666 becomes 0664 for files and 0777 becomes 0775
    // for folders. Under the more usual 022 a mode fixed in the program could have looked right by
    // chance.
    EXPECT_EQ(modo(casa.ruta + "/saves amsn/ana/ana_1.png"), 0664);
    EXPECT_EQ(modo(casa.ruta + "/saves amsn/ana"), 0775);
    EXPECT_EQ(modo(casa.ruta + "/saves amsn"), 0775);

    EXPECT_EQ(montaje::actual(*g), "bob@x.com");
    EXPECT_EQ(g->actual.posicion, 1);
}

TEST_F(Exportacion, ContactsAreCopiedInByteOrder)
{
    arranca({montaje::imagen("carla@x"), montaje::imagen("ana@x"), montaje::imagen("_x@x"), montaje::imagen("Bob@x"),
             montaje::imagen("ana@x"), montaje::imagen("abe@x")});
    // Ordered by byte value: "B" is 0x42, "_" is 0x5f and the small letters start at 0x61, so
    // capitals come first and "abe" before "ana".
    const std::vector<std::string> orden{"Bob", "_x", "abe", "ana", "carla"};
    // Several workers start the folders in that order and the reports keep it,
    // as the album's sections show.
    EXPECT_EQ(todos(), 100);
    const std::string pagina = guardado(album);
    std::vector<std::string> secciones;
    // Takes the text between a heading's tag and the next "@", that is, the user part; the 4 is
    // the length of "<h2>".
    for (size_t i = pagina.find("<h2>"); i != std::string::npos; i = pagina.find("<h2>", i + 1))
        secciones.push_back(pagina.substr(i + 4, pagina.find('@', i) - i - 4));
    EXPECT_EQ(secciones, orden);
    EXPECT_EQ(carpeta("ana"), (std::vector<std::string>{"ana_0.png", "ana_1.png"}));

    // One worker makes them one after another, each filled under a private
    // name and then put in place. The root is there already, so each folder's
    // making can be watched.
    fs::remove_all(casa.ruta + "/saves amsn");
    casa.carpeta("saves amsn");
    const VIGIA vigia(casa.ruta + "/saves amsn");
    {
        const apoyo::UNPROCESADOR uno;
        EXPECT_EQ(todos(), 100);
    }
    std::vector<std::string> puestas;
    bool privada = false;
    // Folders appear under a temporary name when they are made and under their real name when they
    // are renamed. Filtered to folder events, the remaining names give the order in which the
    // folders were put in place; a real name before any temporary one would mean a folder made
    // where others could see it half full.
    for (const std::string& nombre : vigia.nombres(true)) {
        if (estemporal(nombre)) {
            privada = true;
        } else {
            EXPECT_TRUE(privada) << nombre << " was made in place";
            puestas.push_back(nombre);
        }
    }
    EXPECT_EQ(puestas, orden);
}

TEST_F(Exportacion, CurrentContactAndPositionComeBack)
{
    arranca({montaje::imagen("a@x"), montaje::imagen("b@x"), montaje::imagen("c@x"), montaje::imagen("d@x")});
    struct CASO {
        const char* desde;
        const char* direccion; // null: every contact
    };
    // The export of all contacts and that of one are both tried from different places. An address
    // that nobody has and one that lies before the current contact have to leave the window where
    // it was as well.
    const CASO casos[] = {{"b@x", nullptr}, {"d@x", nullptr}, {"a@x", "c@x"}, {"b@x", "b@x"},
                          {"b@x", "nadie@x"}, {"c@x", "a@x"}};
    for (const CASO& caso : casos) {
        montaje::elige(*g, caso.desde);
        const int posicion = g->actual.posicion;
        if (caso.direccion)
            uno(caso.direccion);
        else
            todos();
        EXPECT_EQ(montaje::actual(*g), caso.desde) << (caso.direccion ? caso.direccion : "every contact");
        EXPECT_EQ(g->actual.posicion, posicion) << (caso.direccion ? caso.direccion : "every contact");
    }
}

// The index stays as it was loaded, node for node, whatever the window does:
// its carousel and list move only the window's place, the exports read it.
TEST_F(Exportacion, BrowsingAndExportsLeaveTheIndexAsLoaded)
{
    arranca({montaje::imagen("c@x"), montaje::imagen("a@x"), montaje::imagen("c@x"), montaje::imagen("b@x"),
             montaje::imagen("d@x"), montaje::imagen("a@x"), montaje::imagen("c@x")});
    // A picture of the list taken after loading and compared after each step, so the first step
    // that changes the index is the one named by the trace.
    const apoyo::FOTOINDICE cargado(g->trata->lista);
    ASSERT_EQ(cargado.filas.size(), 4u);
    enum ACCION { avanza, elige, todo, uno };
    struct PASO {
        ACCION accion;
        const char* direccion = nullptr;
    };
    const PASO pasos[] = {{avanza},       {elige, "b@x"}, {todo},         {uno, "c@x"}, {avanza},
                          {uno, "a@x"},   {elige, "d@x"}, {uno, "d@x"},   {avanza},     {elige, "nadie@x"},
                          {uno, "nadie@x"}, {avanza},     {todo},         {avanza}};
    for (size_t i = 0; i < std::size(pasos); ++i) {
        const PASO& paso = pasos[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const CNodo* const antes = g->actual.contactoac;
        const int posicion = g->actual.posicion;
        apoyo::CAPTURA captura;
        switch (paso.accion) {
        case avanza:
            g->siguientecontacto();
            break;
        case elige:
            montaje::elige(*g, paso.direccion);
            break;
        case todo:
            g->exportatodos();
            break;
        case uno:
            g->exportauno(paso.direccion);
            break;
        }
        captura.salida();
        EXPECT_EQ(apoyo::FOTOINDICE(g->trata->lista), cargado);
        // Browsing is meant to move the window's place, so the comparison with the place before is
        // made just after the two kinds of export.
        if (paso.accion == todo || paso.accion == uno) {
            EXPECT_EQ(g->actual.contactoac, antes) << "an export leaves the window's place";
            EXPECT_EQ(g->actual.posicion, posicion) << "an export leaves the window's place";
        }
    }
}

TEST_F(Exportacion, MissingPictureLeavesAGapAndTheNote)
{
    arranca({montaje::imagen("ana@x", binario('0')), montaje::imagen("ana@x", binario('1'), false),
             montaje::imagen("ana@x", binario('2'))});
    // Two picture files counted, both copied: only the failure keeps it below 100.
    EXPECT_EQ(todos(), 99);
    EXPECT_EQ(errores, "No se pudo abrir el origen: " + fuente(2) + "\n" + finrecorrido);
    // Numbers are planned from the index before anything is copied, so the missing picture's 1 is
    // not given to the next one and ana_2 keeps its name.
    EXPECT_EQ(carpeta("ana"), (std::vector<std::string>{"ana_0.png", "ana_2.png"}));
    EXPECT_EQ(guardado("ana/ana_0.png"), binario('0'));
    EXPECT_EQ(guardado("ana/ana_2.png"), binario('2'));
}

TEST_F(Exportacion, ReadOnlyContactFolderKeepsTheEarlierCopy)
{
    arranca({montaje::imagen("ana@x", "nueva"), montaje::imagen("bob@x", "de bob")});
    casa.archivo("saves amsn/ana/ana_0.png", "anterior");
    chmod((casa.ruta + "/saves amsn/ana").c_str(), 0555);
    // The child gives up root, so the folder's permissions bind; everything else
    // in the home stays open to it.
    chmod(casa.ruta.c_str(), 0777);
    chmod((casa.ruta + "/saves amsn").c_str(), 0777);
    for (const auto& entrada : fs::recursive_directory_iterator(casa.ruta + "/.amsn"))
        fs::permissions(entrada.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);

    const apoyo::FINAL final = apoyo::enhijo([&] {
        // The order is fixed: once the user is no longer root, changing the group or the list of
        // groups is refused. As root the mode 0555 would bind nobody and the failure would not
        // happen.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        prctl(PR_SET_DUMPABLE, 1); // the leak checker traces the child at its exit
        printf("%d", g->exportatodos());
    });
    ASSERT_TRUE(final.salio);
    EXPECT_EQ(final.estado, 0);
    EXPECT_EQ(final.errores, "No se pudo escribir " + casa.ruta + "/saves amsn/ana/.contacto: Permission denied\n" +
                                 finrecorrido)
        << "a folder without a record gets one before any picture";
    // Ana's one picture is not even tried, because the record comes first and cannot be written,
    // while bob's is copied: 1 of 2 is 50.
    EXPECT_EQ(final.salida, "50") << "one of two copied: below 100, the menu shows its note";
    EXPECT_EQ(guardado("ana/ana_0.png"), "anterior");
    EXPECT_EQ(carpeta("ana"), (std::vector<std::string>{"ana_0.png"}));
    EXPECT_EQ(guardado("bob/bob_0.png"), "de bob");
    EXPECT_EQ(carpeta("bob"), (std::vector<std::string>{"bob_0.png"}));
}

TEST_F(Exportacion, AnExportRepeatedKeepsEveryCopyAndWritesNothing)
{
    arranca({montaje::imagen("ana@x", "primera"), montaje::imagen("ana@x", "segunda"),
             montaje::imagen("bob@x", "de bob")});
    EXPECT_EQ(todos(), 100);
    const auto antes = huellas();
    {
        // Watches both folders through two exports in a row, all contacts and ana alone. No event
        // at all means that not even a temporary file was made and removed to find out that the
        // pictures were there.
        const VIGIA ana(casa.ruta + "/saves amsn/ana"), bob(casa.ruta + "/saves amsn/bob");
        EXPECT_EQ(todos(), 100);
        EXPECT_EQ(errores, finrecorrido) << "pictures already there give no message";
        montaje::elige(*g, "ana@x");
        EXPECT_EQ(uno("ana@x"), 100);
        EXPECT_EQ(errores, "");
        EXPECT_EQ(ana.nombres(), std::vector<std::string>{});
        EXPECT_EQ(bob.nombres(), std::vector<std::string>{});
    }
    EXPECT_EQ(huellas(), antes) << "no picture's bytes, dates or inode change";

    // aMSN went on: the pictures are numbered anew, the earlier ones stay.
    const std::string base = ".amsn/yo_hotmail_com/displaypic/cache/" + apoyo::nombrehex(1);
    // The first picture now has other bytes. No file in the folder holds them and number 0 is
    // taken, so they become ana_2, while the old ana_0 stays as the copy of what the cache once
    // had.
    casa.archivo(base + ".png", "cambiada");
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "primera"},
                                                            {"ana/ana_1.png", "segunda"},
                                                            {"ana/ana_2.png", "cambiada"},
                                                            {"bob/bob_0.png", "de bob"}}));
}

TEST_F(Exportacion, TheTerminalsExportLeavesTheWindowsFiles)
{
    arranca({montaje::imagen("ana@hotmail.com", binario('0')), montaje::imagen("ana@hotmail.es", "es"),
             montaje::imagen("ana@hotmail.com", ""), montaje::imagen("bob@x", "b", false), montaje::imagen("bob@x", "b1")});
    // Bytes and date for each picture, so the two ways of exporting have to agree on the dates as
    // well as on the names.
    const auto arbol = [&] {
        std::map<std::string, std::pair<std::string, long long>> vistas;
        for (const auto& [ruta, bytes] : copias()) {
            struct stat datos;
            stat((casa.ruta + "/saves amsn/" + ruta).c_str(), &datos);
            vistas[ruta] = {bytes, datos.st_mtim.tv_sec};
        }
        return vistas;
    };
    // Four of the five pictures have a file and all four are copied, the empty one included. The
    // fifth has metadata alone and fails, which brings the full 100 down to 99.
    EXPECT_EQ(todos(), 99);
    const auto ventana = arbol();
    const std::string mensajes = errores;
    // The terminal's export has to start from nothing too; over the window's tree it would find
    // each picture there and prove little about the names it gives.
    fs::remove_all(casa.ruta + "/saves amsn");

    LINEAPROGRESO linea("yo@hotmail.com", false, 80);
    apoyo::CAPTURA captura;
    const std::unique_ptr<TRATARAMSN> terminal = apoyo::cargacuenta(linea);
    EXPECT_EQ(exporta(*terminal, apoyo::ajustes(), linea).resultado, 99);
    EXPECT_EQ(captura.errores() + finrecorrido, mensajes) << "the same lines but the window's closing one";
    EXPECT_EQ(arbol(), ventana);
    EXPECT_EQ(ventana.size(), 4u);
}

TEST_F(Exportacion, TwoAccountsSharingAContactKeepEveryPicture)
{
    arranca({montaje::imagen("pepe@hotmail.com", "pepe en yo 0"), montaje::imagen("pepe@hotmail.com", "pepe en yo 1"),
             montaje::imagen("ana@x", "ana")});
    EXPECT_EQ(todos(), 100);
    // The second account sorts first, so the picker takes it at once.
    casa.cuenta("otra_hotmail_com", {montaje::imagen("pepe@hotmail.com", "pepe en otra"),
                                     montaje::imagen("pepe@hotmail.com", "pepe en yo 1")});
    // The key press is queued before the picker is opened, so it is there when the picker asks for
    // input and the first account is taken without waiting.
    apoyo::pulsa({SDLK_RETURN});
    apoyo::encola(1);
    const std::unique_ptr<TRATARAMSN> otra =
        PANTALLACUENTAS(g->screen, &g->color, g->fuente, PAUSAS::ninguna()).abre(std::nullopt, g->trazas);
    apoyo::suelta();
    EXPECT_EQ(otra->cuenta.direccion, "otra@hotmail.com");
    apoyo::CAPTURA captura;
    PANTALLAPROGRESO progreso(g->screen, &g->color, g->fuente, g->ancho);
    const DESENLACE desenlace = exporta(*otra, g->ajustes, progreso);
    // "pepe en yo 1" is already in the folder as pepe_1, copied from the first account, and counts
    // as a success. "pepe en otra" was planned as pepe_0, finds that name taken by other bytes and
    // becomes pepe_2. So both were tried, none failed, and one file was added.
    EXPECT_EQ(desenlace.resultado, 100);
    EXPECT_EQ(desenlace.intentadas, 2);
    EXPECT_EQ(desenlace.fallidas, 0);
    EXPECT_EQ(captura.errores(), finrecorrido);
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "ana"},
                                                            {"pepe/pepe_0.png", "pepe en yo 0"},
                                                            {"pepe/pepe_1.png", "pepe en yo 1"},
                                                            {"pepe/pepe_2.png", "pepe en otra"}}));
}

TEST_F(Exportacion, APictureCachedTwiceGetsTwoCopiesOnAFreshTree)
{
    // Two cached pictures with the same bytes. Each is compared with the folder as it was before
    // the export, so the first copy is not taken for the second's and both are made. On the second
    // export the bytes are found for both, and the folder stays at two.
    arranca({montaje::imagen("ana@x", "igual"), montaje::imagen("ana@x", "igual")});
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "igual"}, {"ana/ana_1.png", "igual"}}));
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(carpeta("ana"), (std::vector<std::string>{"ana_0.png", "ana_1.png"}));
}

TEST_F(Exportacion, APictureIsDatedTheDayItsMetadataSaysElseByItsFile)
{
    // A profile copied without its dates: every picture file is of the day of that copy.
    struct CASO {
        const char* primeralinea;
        bool anotada;
    };
    // The first line counts as a date when it is a whole number within the accepted range, with or
    // without a carriage return after it. A written date, an empty line, the low 946684799 and the
    // huge 99999999999 are left aside, and the copy keeps the file's own date.
    const CASO casos[] = {{"1136073600", true}, {"1136073600\r", true}, {"03/15/06", false},
                          {"946684799", false}, {"", false}, {"99999999999", false}};
    std::vector<apoyo::IMAGENCACHE> imagenes;
    for (const CASO& caso : casos) {
        apoyo::IMAGENCACHE imagen = montaje::imagen("ana@x", caso.primeralinea);
        imagen.datos = std::string(caso.primeralinea) + "\nana@x" + (caso.anotada ? "\r\n" : "\n");
        imagenes.push_back(imagen);
    }
    arranca(imagenes);
    const timespec copiada[2] = {{1700000000, 0}, {1700000000, 0}};
    for (size_t i = 0; i < imagenes.size(); ++i)
        ASSERT_EQ(utimensat(AT_FDCWD, fuente(static_cast<int>(i) + 1).c_str(), copiada, 0), 0);
    EXPECT_EQ(todos(), 100);
    for (size_t i = 0; i < imagenes.size(); ++i) {
        struct stat datos;
        ASSERT_EQ(stat((casa.ruta + "/saves amsn/ana/ana_" + std::to_string(i) + ".png").c_str(), &datos), 0);
        EXPECT_EQ(datos.st_mtim.tv_sec, casos[i].anotada ? 1136073600 : 1700000000) << casos[i].primeralinea;
        // Each picture's bytes are the first line of its metadata, which ties ana_0, ana_1 and so
        // on to the cases by position.
        EXPECT_EQ(guardado("ana/ana_" + std::to_string(i) + ".png"), casos[i].primeralinea);
    }
}

// Under the save root's lock no other export writes there: a temporary file
// named after a live process is a leftover too (its number was taken again).
TEST_F(Exportacion, TemporaryFilesOfRunsCutShortGoBeforeTheFolderIsWritten)
{
    arranca({montaje::imagen("ana@x", "nueva")});
    const pid_t muerto = fork();
    if (muerto == 0)
        _exit(0);
    ASSERT_GT(muerto, 0);
    waitpid(muerto, nullptr, 0);
    const std::string abandonado = ".retratero-" + std::to_string(muerto) + "-0.tmp";
    const std::string vivo = ".retratero-" + std::to_string(getppid()) + "-0.tmp";
    // The leftovers hold exactly the bytes of the picture to be copied. If one were compared as an
    // earlier copy, the picture would count as already there and ana_0.png would never be made.
    casa.archivo("saves amsn/ana/" + abandonado, "nueva");
    casa.archivo("saves amsn/ana/" + vivo, "nueva");
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(carpeta("ana"), (std::vector<std::string>{"ana_0.png"}))
        << "a temporary file is no earlier copy, and one named after a live process goes too";
    EXPECT_EQ(guardado("ana/ana_0.png"), "nueva");
}

TEST_F(Exportacion, TotalIsEveryCachedPicture)
{
    // A picture file without metadata counts in the total but is never copied.
    arranca({montaje::imagen("ana@x"), montaje::imagen("ana@x"), montaje::huerfana(), montaje::imagen("ana@x"),
             montaje::imagen("ana@x")});
    // Four copies against five picture files give 80 without a failure and without a message: the
    // file that has no metadata belongs to no contact.
    EXPECT_EQ(todos(), 80);
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(carpeta("ana"), (std::vector<std::string>{"ana_0.png", "ana_1.png", "ana_2.png", "ana_3.png"}));
}

TEST_F(Exportacion, EmptyIndexCopiesNothing)
{
    arranca({montaje::huerfana()});
    // The single picture file makes the total 1 while nothing can be copied, so the result is 0.
    // The save root exists all the same, as the listing of its folders shows it empty.
    EXPECT_EQ(todos(), 0);
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(carpeta(""), std::vector<std::string>{});
}

TEST_F(Exportacion, CraftedAddressesStayInsideTheSaveRoot)
{
    // Looked up beforehand, as a file of that name may be on the machine for other reasons; what
    // matters is that the export does not change whether it exists.
    const bool habiax = fs::exists("/tmp/x");
    arranca({montaje::imagen("../../x@y", "1"), montaje::imagen("../x@y", "2"), montaje::imagen("..@y", "3"),
             montaje::imagen(".@y", "4"), montaje::imagen("@y", "5"), montaje::imagen("a/b@y", "6")});
    // Each of the addresses ends in one folder directly below the root: the slashes in "../../x"
    // turn into "_", "." and ".." become "__" and "___", and the empty user part "_". The listing
    // of the home afterwards shows that nothing was made next to the save root.
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(casa.lista(""), (std::vector<std::string>{".amsn", "saves amsn"}));
    EXPECT_EQ(fs::exists("/tmp/x"), habiax);
    EXPECT_EQ(carpeta(""), (std::vector<std::string>{".._.._x", ".._x", "_", "__", "___", "a_b"}));
    EXPECT_EQ(guardado(".._.._x/.._.._x_0.png"), "1");
    EXPECT_EQ(guardado(".._x/.._x_0.png"), "2");
    EXPECT_EQ(guardado("___/____0.png"), "3");
    EXPECT_EQ(guardado("__/___0.png"), "4");
    EXPECT_EQ(guardado("_/__0.png"), "5");
    EXPECT_EQ(guardado("a_b/a_b_0.png"), "6");
}

TEST_F(Exportacion, NamesakesNeverOverwriteEachOther)
{
    arranca({montaje::imagen("ana@hotmail.com", "a0"), montaje::imagen("ana@hotmail.es", "e0"),
             montaje::imagen("ana@live.com", "l0"), montaje::imagen("ana@hotmail.com", "a1"),
             montaje::imagen("bob@x.com", "b0"), montaje::imagen("a/b@x.com", "s0"), montaje::imagen("a_b@y.com", "u0")});
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"a_b@x.com/a_b@x.com_0.png", "s0"},
                                                            {"a_b@y.com/a_b@y.com_0.png", "u0"},
                                                            {"ana@hotmail.com/ana@hotmail.com_0.png", "a0"},
                                                            {"ana@hotmail.com/ana@hotmail.com_1.png", "a1"},
                                                            {"ana@hotmail.es/ana@hotmail.es_0.png", "e0"},
                                                            {"ana@live.com/ana@live.com_0.png", "l0"},
                                                            {"bob/bob_0.png", "b0"}}));

    // One namesake alone goes where the whole copy put it.
    fs::remove_all(casa.ruta + "/saves amsn");
    // The namesake is exported alone, and yet the plan comes from the whole index. Planned from
    // this contact by itself, "ana" would look free and the pictures would land in another folder
    // than the full export uses.
    montaje::elige(*g, "ana@hotmail.com");
    EXPECT_EQ(uno("ana@hotmail.es"), 100);
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana@hotmail.es/ana@hotmail.es_0.png", "e0"}}));
}

TEST_F(Exportacion, ContactFoldersAndFlatPicturesAreCopiedTogether)
{
    const std::string bob = "bob.b@live.com";
    const std::string base = ".amsn/yo_hotmail_com/displaypic/cache/";
    casa.archivo(base + bob + "/1.dat", "1\n" + bob + "\n");
    casa.archivo(base + bob + "/1.png", "carpeta uno");
    // The second line of this metadata is empty, so the picture takes its contact from the name of
    // the folder it lies in.
    casa.archivo(base + bob + "/2.dat", "1\n\n");
    casa.archivo(base + bob + "/2.png", "carpeta dos");
    arranca({montaje::imagen(bob, "plana"), montaje::imagen("ana@x.es", "ana")});
    ASSERT_EQ(g->trata->nimagenes, 4);
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(errores, finrecorrido);
    // The flat pictures' names sort before the contact folder's.
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "ana"},
                                                            {"bob.b/bob.b_0.png", "plana"},
                                                            {"bob.b/bob.b_1.png", "carpeta uno"},
                                                            {"bob.b/bob.b_2.png", "carpeta dos"}}));
}

// Two accounts whose contacts share a user part, in the window: every
// contact, and one contact alone, after a cache has grown.
TEST_F(Exportacion, AFolderIsOnePersonsAcrossAccountsAndRuns)
{
    casa.cuenta("dos_hotmail_com", {montaje::imagen("ana@hotmail.es", "es 0"), montaje::imagen("ana@hotmail.es", "es 1")});
    const std::string uno = casa.cuenta("uno_hotmail_com", {montaje::imagen("ana@hotmail.com", "com 0")});
    g = apoyo::arrancaprograma(); // the picker takes dos, the first
    const std::string raiz = casa.ruta + "/saves amsn";
    // Uno's export as the window runs it, every contact or only `solo`.
    const auto exportauno = [&](const char* solo) {
        PANTALLAPROGRESO progreso(g->screen, &g->color, g->fuente, g->ancho);
        apoyo::CAPTURA captura;
        // The accounts are in order of name, so number 1 is the second of the two; the check that
        // follows makes sure that it is this one and not the account the window has open.
        const std::unique_ptr<TRATARAMSN> trata = apoyo::cargacuenta(progreso, 1);
        EXPECT_EQ(trata->cuenta.cache, uno + "/");
        // The index is loaded anew for each call, so pictures added to the cache between two calls
        // are seen. For one contact the place in the list is looked up first and goes to the
        // export together with the address.
        if (!solo)
            return exporta(*trata, g->ajustes, progreso).resultado;
        CONTACTOACTUAL actual;
        actual.elige(trata->lista, CCadena(solo));
        return exporta(*trata, g->ajustes, progreso, UNCONTACTO{actual.contactoac, solo}).resultado;
    };
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(exportauno(nullptr), 100);
    EXPECT_EQ(apoyo::unapersonaporcarpeta(raiz, {{"ana@hotmail.com", {"com 0"}}, {"ana@hotmail.es", {"es 0", "es 1"}}}),
              "");
    EXPECT_EQ(registros(), (std::map<std::string, std::string>{{"ana/.contacto", "ana@hotmail.es\n"},
                                                               {"ana@hotmail.com/.contacto", "ana@hotmail.com\n"}}));

    // The second account now knows the other person as well, with one picture that is already in
    // the tree and one that is new. The export finds the folder "ana" by its record, recognizes
    // "es 1" there and adds "es 2" as number 2.
    casa.cuenta("uno_hotmail_com", {montaje::imagen("ana@hotmail.com", "com 0"), montaje::imagen("ana@hotmail.es", "es 1"),
                                    montaje::imagen("ana@hotmail.es", "es 2")});
    EXPECT_EQ(exportauno("ana@hotmail.es"), 100);
    EXPECT_EQ(apoyo::unapersonaporcarpeta(
                  raiz, {{"ana@hotmail.com", {"com 0"}}, {"ana@hotmail.es", {"es 0", "es 1", "es 2"}}}),
              "");
    EXPECT_EQ(guardado("ana/ana_2.png"), "es 2");
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(exportauno(nullptr), 100);
    EXPECT_EQ(copias().size(), 4u) << "nothing copied twice";
}

// An archive with folders of other people's, of its own by their records,
// and one made before records.
TEST_F(Exportacion, AFolderIsChosenByTheRecordsTheArchiveHolds)
{
    casa.archivo("saves amsn/ana/.contacto", "ana@otra.com\n");
    casa.archivo("saves amsn/ana/ana_0.png", "de la otra");
    casa.archivo("saves amsn/luz@x.com/.contacto", "luz@x.com\n");
    casa.archivo("saves amsn/luz@x.com/luz@x.com_0.png", "luz vieja");
    casa.archivo("saves amsn/bob/bob_0.png", "b"); // made before records, already holding bob's one picture
    arranca({montaje::imagen("ana@hotmail.com", "a"), montaje::imagen("ana@live.com", "l"), montaje::imagen("luz@x.com", "z"),
             montaje::imagen("bob@x.com", "b"), montaje::imagen("sol@x.com", "s")});
    // Bob's folder has no record and nobody else claims it, so it is taken over, its equal picture
    // is recognized and a record is written. Luz's is found under her whole address by its record,
    // and the new picture takes number 1 beside the old one. Both anas leave "ana" alone, as it
    // belongs to an address outside this index.
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "de la otra"},
                                                            {"ana@hotmail.com/ana@hotmail.com_0.png", "a"},
                                                            {"ana@live.com/ana@live.com_0.png", "l"},
                                                            {"bob/bob_0.png", "b"},
                                                            {"luz@x.com/luz@x.com_0.png", "luz vieja"},
                                                            {"luz@x.com/luz@x.com_1.png", "z"},
                                                            {"sol/sol_0.png", "s"}}));
    EXPECT_EQ(registros(), (std::map<std::string, std::string>{{"ana/.contacto", "ana@otra.com\n"},
                                                               {"ana@hotmail.com/.contacto", "ana@hotmail.com\n"},
                                                               {"ana@live.com/.contacto", "ana@live.com\n"},
                                                               {"bob/.contacto", "bob@x.com\n"},
                                                               {"luz@x.com/.contacto", "luz@x.com\n"},
                                                               {"sol/.contacto", "sol@x.com\n"}}));
    // The album links each picture to the file that holds it.
    const std::string pagina = guardado(album);
    for (const auto& [carpeta, archivo] : {std::pair{"bob", "bob_0.png"}, std::pair{"luz@x.com", "luz@x.com_1.png"},
                                           std::pair{"ana@live.com", "ana@live.com_0.png"}})
        EXPECT_NE(pagina.find("href=\"" + ALBUM::codifica(carpeta) + "/" + ALBUM::codifica(archivo) + "\""),
                  std::string::npos)
            << archivo;
    EXPECT_EQ(pagina.find(".contacto"), std::string::npos);
    EXPECT_EQ(pagina.find("href=\"ana/"), std::string::npos) << "another person's picture is not this account's";

    // Again, and one contact alone: nothing written.
    const auto antes = huellas();
    EXPECT_EQ(todos(), 100);
    montaje::elige(*g, "bob@x.com");
    EXPECT_EQ(uno("bob@x.com"), 100);
    EXPECT_EQ(huellas(), antes);
}

// A mixed archive of an earlier version stays as it is; the export puts
// each namesake in a folder of their own, and once it has, nothing more.
TEST_F(Exportacion, AnExportRepeatedOverAMixedArchiveWritesNothing)
{
    casa.archivo("saves amsn/ana/ana_0.png", "es 0");
    casa.archivo("saves amsn/ana/ana_1.png", "es 1");
    casa.archivo("saves amsn/ana/ana_2.png", "com 0");
    arranca({montaje::imagen("ana@hotmail.es", "es 0"), montaje::imagen("ana@hotmail.es", "es 1"),
             montaje::imagen("ana@hotmail.com", "com 0")});
    // Two contacts share the user part and the folder "ana" has no record for either, so both go
    // to their whole addresses. All three pictures are copied there although the old folder holds
    // the same bytes, because a contact's pictures are compared with their own folder alone.
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "es 0"},
                                                            {"ana/ana_1.png", "es 1"},
                                                            {"ana/ana_2.png", "com 0"},
                                                            {"ana@hotmail.com/ana@hotmail.com_0.png", "com 0"},
                                                            {"ana@hotmail.es/ana@hotmail.es_0.png", "es 0"},
                                                            {"ana@hotmail.es/ana@hotmail.es_1.png", "es 1"}}));
    EXPECT_FALSE(casa.existe("saves amsn/ana/.contacto")) << "nobody's: no contact of this index went there";
    const VIGIA raiz(casa.ruta + "/saves amsn"), ana(casa.ruta + "/saves amsn/ana"),
        com(casa.ruta + "/saves amsn/ana@hotmail.com"), es(casa.ruta + "/saves amsn/ana@hotmail.es");
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(ana.nombres(), std::vector<std::string>{});
    EXPECT_EQ(com.nombres(), std::vector<std::string>{});
    EXPECT_EQ(es.nombres(), std::vector<std::string>{});
    // The page goes through a temporary file each time, so the root shows that name and the page's
    // own. Anything else would be a folder or file that the second export made again.
    for (const std::string& nombre : raiz.nombres())
        EXPECT_TRUE(nombre.ends_with(".html") || estemporal(nombre)) << "only the album page is written anew: " << nombre;
}

// A record that cannot be written: a folder that cannot be written. Its
// contact's pictures are not put there, even one already there; the export
// ends as after a failed copy. A folder of the record's name in the way is
// someone else's record: its contact takes a folder of its own.
TEST_F(Exportacion, ARecordThatCannotBeWrittenIsSaidAndTheExportFails)
{
    casa.carpeta("saves amsn/ana/.contacto");
    casa.carpeta("saves amsn/ana@x.com/.contacto");
    casa.archivo("saves amsn/bob/bob_0.png", "b");
    // For ana the user part and the whole address both hold a folder where the record should be.
    // That counts as an unreadable record, so a third folder with "(2)" is made, its files still
    // named after the address. Bob's folder is free to take, but its mode forbids writing the
    // record.
    arranca({montaje::imagen("ana@x.com", "a"), montaje::imagen("bob@x.com", "b")});
    chmod((casa.ruta + "/saves amsn/bob").c_str(), 0555);
    apoyo::abrecasa(casa);
    chmod((casa.ruta + "/saves amsn").c_str(), 0777);
    chmod((casa.ruta + "/saves amsn/ana@x.com").c_str(), 0777);
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::comonadie();
        prctl(PR_SET_DUMPABLE, 1); // the leak checker traces the child at its exit
        const int resultado = g->exportatodos();
        // The three numbers are the result, the pictures tried and those that failed: 1 of 2 gives
        // 50. Bob's picture counts as failed even though the same bytes lie in the folder, since a
        // folder without its record is not used.
        printf("%d %d %d", resultado, g->exportada.intentadas, g->exportada.fallidas);
    });
    chmod((casa.ruta + "/saves amsn/bob").c_str(), 0755);
    ASSERT_TRUE(final.salio);
    EXPECT_EQ(final.salida, "50 2 1") << "bob's picture counts as not copied";
    const std::string raiz = casa.ruta + "/saves amsn/";
    EXPECT_EQ(final.errores, "No se pudo escribir " + raiz + "bob/.contacto: Permission denied\n" + finrecorrido);
    EXPECT_EQ(copias(),
              (std::map<std::string, std::string>{{"ana@x.com (2)/ana@x.com_0.png", "a"}, {"bob/bob_0.png", "b"}}));
    EXPECT_EQ(casa.lee("saves amsn/ana@x.com (2)/.contacto"), "ana@x.com\n");
    EXPECT_FALSE(casa.existe("saves amsn/bob/.contacto"));
    EXPECT_EQ(casa.lista("saves amsn/bob"), std::vector<std::string>{"bob_0.png"}) << "no temporary file stays";
}

// A save root on FAT or exFAT: neither RENAME_NOREPLACE nor link. The first
// copy finds both refused; every other one is renamed into place once its name
// is seen free, and nothing is ever replaced.
TEST_F(Exportacion, ASaveRootWithoutNoReplaceOrLinkTakesEveryPicture)
{
    casa.archivo("saves amsn/ana/ana_0.png", "del usuario");
    arranca({montaje::imagen("ana@x", "a0"), montaje::imagen("ana@x", "a1"), montaje::imagen("bob@x", "b0")});
    // Refuses both ways of placing a file that cannot replace another, so the export has to fall
    // back on looking first and renaming after. The flag is global and is cleared at the end of
    // the test; left on, it would bend the later ones.
    sinreemplazo = true;
    renombrados = enlazados = 0;
    {
        const apoyo::UNPROCESADOR uno; // one worker: the calls come one after another
        EXPECT_EQ(todos(), 100);
    }
    EXPECT_EQ(renombrados, 1) << "decided once for the save root, not once per picture";
    EXPECT_EQ(enlazados, 1);
    // The refusals are part of finding out what the disk can do and are not shown to the user.
    // Ana's file under the planned name stays, and her two pictures take 1 and 2.
    EXPECT_EQ(errores, finrecorrido);
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "del usuario"},
                                                            {"ana/ana_1.png", "a0"},
                                                            {"ana/ana_2.png", "a1"},
                                                            {"bob/bob_0.png", "b0"}}));
    EXPECT_EQ(registros(), (std::map<std::string, std::string>{{"ana/.contacto", "ana@x\n"}, {"bob/.contacto", "bob@x\n"}}));
    EXPECT_NE(guardado(album).find("ana_2.png"), std::string::npos);

    // Again, with several workers: nothing is written, nothing is put in place.
    const VIGIA ana(casa.ruta + "/saves amsn/ana"), bob(casa.ruta + "/saves amsn/bob");
    renombrados = enlazados = 0;
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(ana.nombres(), std::vector<std::string>{});
    EXPECT_EQ(bob.nombres(), std::vector<std::string>{});
    EXPECT_EQ(renombrados + enlazados, 0);
    sinreemplazo = false;
}

// A copy or a record linked into place whose temporary name cannot then be
// removed is in place, and the name left is said; the next export removes it.
TEST_F(Exportacion, ATemporaryNameThatCannotBeRemovedIsSaid)
{
    // Folders that are there: a new one, put in place by a rename once its
    // name is seen free, would have the export do so with every copy. Luz's
    // has no record yet: hers is linked in as a copy is.
    casa.archivo("saves amsn/ana/.contacto", "ana@x\n");
    casa.archivo("saves amsn/bob/.contacto", "bob@x\n");
    casa.carpeta("saves amsn/luz");
    arranca({montaje::imagen("ana@x", "a0"), montaje::imagen("ana@x", "a1"), montaje::imagen("bob@x", "b0"),
             montaje::imagen("luz@x", "l0")});
    const std::string raiz = casa.ruta + "/saves amsn/";
    // With RENAME_NOREPLACE refused and linking allowed, a file gets its final name as a second
    // link and the temporary name is removed afterwards. That removal fails here, so each file is
    // left with two names: the copy is good and the result stays 100, with one message for each
    // name left.
    soloenlace = sinborrartemporales = true;
    EXPECT_EQ(todos(), 100);
    soloenlace = sinborrartemporales = false;
    std::vector<std::string> lineas;
    // getline reads into a string that was just added to the list, so the read that fails at the
    // end leaves one empty entry behind. The filter after the loop drops it together with the
    // window's closing line.
    for (std::istringstream flujo(errores); std::getline(flujo, lineas.emplace_back());)
        ;
    std::erase_if(lineas, [](const std::string& linea) { return linea.empty() || linea + "\n" == finrecorrido; });
    ASSERT_EQ(lineas.size(), 5u) << errores;
    for (const std::string& linea : lineas) {
        EXPECT_TRUE(linea.starts_with("No se pudo borrar " + raiz + "ana/.retratero-") ||
                    linea.starts_with("No se pudo borrar " + raiz + "bob/.retratero-") ||
                    linea.starts_with("No se pudo borrar " + raiz + "luz/.retratero-"))
            << linea;
        EXPECT_TRUE(linea.ends_with(".tmp: Input/output error")) << linea;
    }
    std::map<std::string, std::string> hechas = copias();
    // Takes the leftover names out of the map and counts them: four pictures and one record make
    // 5. What remains has to be the tree of a normal export.
    EXPECT_EQ(std::erase_if(hechas, [](const auto& copia) { return copia.first.find("/.retratero-") != std::string::npos; }),
              5u) << "each picture's, and Luz's record's";
    EXPECT_EQ(hechas, (std::map<std::string, std::string>{
                          {"ana/ana_0.png", "a0"}, {"ana/ana_1.png", "a1"}, {"bob/bob_0.png", "b0"}, {"luz/luz_0.png", "l0"}}));
    EXPECT_EQ(casa.lee("saves amsn/luz/.contacto"), "luz@x\n");
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(casa.lista("saves amsn/ana"), (std::vector<std::string>{".contacto", "ana_0.png", "ana_1.png"}))
        << "the names left are removed by the next export";
    EXPECT_EQ(casa.lista("saves amsn/luz"), (std::vector<std::string>{".contacto", "luz_0.png"}));
}

// A contact folder that cannot be listed holds what nobody knows: said once,
// its pictures tried and not copied (never copied again beside what it may
// hold), the others copied.
TEST_F(Exportacion, AContactFolderThatCannotBeListedIsSaidAndLeftAlone)
{
    casa.archivo("saves amsn/ana/.contacto", "ana@x\n");
    casa.archivo("saves amsn/ana/ana_0.png", "a0");
    casa.archivo("saves amsn/bob/.contacto", "bob@x\n");
    arranca({montaje::imagen("ana@x", "a0"), montaje::imagen("bob@x", "b1"), montaje::imagen("bob@x", "b0")});
    const std::string raiz = casa.ruta + "/saves amsn/";
    // Built without a slash at the end, so that it equals the path under which the open folder is
    // seen.
    ilegible = raiz + "ana";
    const int resultado = todos();
    ilegible.clear();
    // Two of three pictures are copied: 66. Ana's one is in the folder, but with no listing nobody
    // can tell, so it is counted as failed and not copied a second time.
    EXPECT_EQ(resultado, 66);
    EXPECT_EQ(errores, "No se pudo leer la carpeta " + raiz + "ana: Input/output error\n" + finrecorrido);
    EXPECT_EQ(g->exportada.fallidas, 1);
    EXPECT_EQ(casa.lista("saves amsn/ana"), (std::vector<std::string>{".contacto", "ana_0.png"}));
    EXPECT_EQ(copias().size(), 3u);
    EXPECT_EQ(todos(), 100) << "listed again, its picture is found there";
    EXPECT_EQ(casa.lista("saves amsn/ana"), (std::vector<std::string>{".contacto", "ana_0.png"}));
}

// A new folder is filled under a private name and put in place whole; one
// that cannot be put in place takes its pictures with it, told after they
// were: they count as not copied, the album leaves them out, nothing of it stays.
TEST_F(Exportacion, ANewFolderThatCannotBePutInPlaceLosesItsPictures)
{
    casa.archivo("saves amsn/ana/ana_0.png", "del usuario");
    arranca({montaje::imagen("ana@x", "a0"), montaje::imagen("bob@x", "b0"), montaje::imagen("bob@x", "b1")});
    sinponercarpetas = true;
    const int resultado = todos();
    sinponercarpetas = false;
    // Ana's folder was there before and takes its copy directly, while bob's is new and is lost
    // with both its pictures: 1 of 3 is 33. The message names the first of the lost files and
    // follows the closing line, because the loss is known only when the folder is to be put in
    // place.
    EXPECT_EQ(resultado, 33);
    EXPECT_EQ(errores, std::string(finrecorrido) + "Error al escribir el destino.\nNo se pudo escribir " + casa.ruta +
                           "/saves amsn/bob/bob_0.png: Input/output error\n");
    // The private folder is removed with what was in it. The next export starts over and copies
    // both of bob's pictures, now numbered from 0 in a folder that can be placed.
    EXPECT_EQ(carpeta(""), std::vector<std::string>{"ana"}) << "no private folder stays";
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "del usuario"}, {"ana/ana_1.png", "a0"}}));
    EXPECT_EQ(guardado(album).find("bob"), std::string::npos);

    EXPECT_EQ(todos(), 100) << "the next export puts it in place";
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "del usuario"},
                                                            {"ana/ana_1.png", "a0"},
                                                            {"bob/bob_0.png", "b0"},
                                                            {"bob/bob_1.png", "b1"}}));
}

// The album is made while the copies run, each contact's section as its
// copies end: the page still opens on the owner's display pictures and closes
// on their emoticons, names each contact by the book, lists many in order, and
// shows a file two contacts share once, under the first: exported again, both
// find their picture in the one file the first export made of it.
TEST_F(Exportacion, TheAlbumMadeDuringTheCopiesIsTheWholeExportsPage)
{
    std::vector<apoyo::IMAGENCACHE> imagenes;
    std::string libreta = "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>\n<AMSN_AddressBook>\n";
    for (int i = 0; i < 40; ++i) {
        const std::string direccion = "c" + std::to_string(100 + i) + "@x";
        // Two pictures for each of 40 contacts, and a nick with formatting marks around it. The
        // headings expected further down have the plain name without the marks, followed by the
        // address.
        imagenes.push_back(montaje::imagen(direccion, "de " + direccion));
        imagenes.push_back(montaje::imagen(direccion, "otra de " + direccion));
        libreta += "<contact name=\"" + direccion + "\"><nick>[b]Nombre " + std::to_string(i) + "[/b]</nick></contact>\n";
    }
    // One person under two letter cases, first and last in the index.
    imagenes.push_back(montaje::imagen("Zoe@x", "de zoe"));
    imagenes.push_back(montaje::imagen("zoe@x", "de zoe"));
    arranca(imagenes);
    casa.archivo(".amsn/yo_hotmail_com/abook.xml", libreta + "</AMSN_AddressBook>\n");
    casa.archivo(".amsn/yo_hotmail_com/displaypic/yo.png", "yo");
    casa.archivo(".amsn/yo_hotmail_com/smileys/risa.png", "risa");
    // The first export makes two files for the person written in two ways, since neither copy is
    // in the folder when it starts. In the second export both pictures are found in the same file,
    // and that is when the page has to show it once.
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(todos(), 100);
    EXPECT_EQ(errores, finrecorrido);
    const std::string pagina = guardado(album);
    // 80 pictures of the 40 contacts, one file for the person with two spellings, one avatar and
    // one emoticon make 83. The two spellings are one contact, so there are 41.
    EXPECT_NE(pagina.find(": 41 contactos, 83 imágenes</p>\n<nav>"), std::string::npos);
    // Every section in the page's order, as the headings give them.
    std::vector<std::string> encabezados;
    for (size_t h = pagina.find("<h2>"); h != std::string::npos; h = pagina.find("<h2>", h + 1))
        encabezados.push_back(pagina.substr(h + 4, pagina.find("</h2>", h) - h - 4));
    std::vector<std::string> esperados = {"Tus avatares", "Zoe@x"};
    for (int i = 0; i < 40; ++i)
        esperados.push_back("Nombre " + std::to_string(i) + " — c" + std::to_string(100 + i) + "@x");
    esperados.push_back("Tus emoticonos");
    EXPECT_EQ(encabezados, esperados);
    // Sections and the contents list number contacts in the same order.
    for (int i = 0; i <= 40; ++i) {
        // Section c0 is the first contact, so the name for number i is found at 1 + i, after the
        // avatars' heading.
        const std::string id = "#c" + std::to_string(i) + "\">", seccion = "<section id=\"c" + std::to_string(i) + "\">";
        const size_t enlista = pagina.find("<li><a href=\"" + id), suya = pagina.find(seccion);
        ASSERT_NE(enlista, std::string::npos) << id;
        // Skips the section tag and the five characters of a newline and "<h2>" to reach the
        // heading's text; in the line after, 13 is the length of the list item up to the link's
        // target.
        EXPECT_EQ(pagina.substr(suya + seccion.size() + 5, esperados[1 + i].size()), esperados[1 + i]);
        EXPECT_EQ(pagina.compare(enlista + 13 + id.size(), esperados[1 + i].size(), esperados[1 + i]), 0);
    }
    EXPECT_EQ(pagina.find("<section id=\"c41\">"), std::string::npos);
}

// A contact folder of the cache that cannot be listed (as nobody): said, one
// picture not copied, the result below 100.
TEST_F(Exportacion, AContactFolderOfTheCacheThatCannotBeReadIsAFailedCopy)
{
    casa.archivo(".amsn/yo_hotmail_com/displaypic/cache/bob@x.com/1.dat", "1262304000\nbob@x.com\n");
    casa.archivo(".amsn/yo_hotmail_com/displaypic/cache/bob@x.com/1.png", "bob");
    casa.carpeta("saves amsn");
    cache = casa.cuenta("yo_hotmail_com", {montaje::imagen("ana@x.com", "ana")});
    apoyo::abrecasa(casa);
    chmod((casa.ruta + "/saves amsn").c_str(), 0777);
    const std::string cerrada = cache + "/bob@x.com";
    // Taking all permissions away closes the folder to anyone but root, so the export runs in a
    // child as nobody. They are given back afterwards so that the folder can be opened again.
    chmod(cerrada.c_str(), 0);
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::comonadie();
        prctl(PR_SET_DUMPABLE, 1); // the leak checker traces the child at its exit
        // The program is started inside the child, since the cache is listed at start-up and the
        // refusal has to happen then.
        g = apoyo::arrancaprograma();
        const int resultado = g->exportatodos();
        printf("\n%d %d %d", resultado, g->exportada.intentadas, g->exportada.fallidas);
    });
    chmod(cerrada.c_str(), 0755);
    ASSERT_TRUE(final.salio);
    // Ana's picture alone would give 100; the folder that could not be read counts as one more
    // picture tried and failed, which makes it 99 with 2 tried and 1 failed. The newline printed
    // first separates the numbers from whatever the start wrote to the same output.
    EXPECT_TRUE(final.salida.ends_with("\n99 2 1")) << final.salida;
    EXPECT_EQ(final.errores, "No se pudo leer la carpeta " + cerrada + ": Permission denied\n" + finrecorrido);
}

TEST_F(Exportacion, OneContactIsSearchedFromTheCurrentOneOn)
{
    arranca({montaje::imagen("a1@x", "a"), montaje::imagen("b2@x", "b"), montaje::imagen("c3@x", "c"),
             montaje::imagen("d4@x", "d0"), montaje::imagen("e5@x", "e"), montaje::imagen("d4@x", "d1")});
    struct CASO {
        const char* nombre;
        const char* desde;
        const char* direccion;
        std::string salida, errores;
        int resultado;
        std::vector<std::string> carpetas;
    };
    // The search walks from the current contact to the end of the list and does not start again at
    // the front. From a1 to d4 it passes three contacts and prints a line for each; from c3 the
    // address a1 is never met, so the result is 0 with the closing message. Addresses are compared
    // with their case here, unlike the names of folders.
    const CASO casos[] = {
        {"the current contact", "d4@x", "d4@x", "", "", 100, {"d4"}},
        {"the third after the current", "a1@x", "d4@x",
         "a1@x No es : d4@x\nb2@x No es : d4@x\nc3@x No es : d4@x\n", "", 100, {"d4"}},
        {"only an earlier contact has it", "c3@x", "a1@x",
         "c3@x No es : a1@x\nd4@x No es : a1@x\ne5@x No es : a1@x\n", finrecorrido, 0, {}},
        {"case counts", "e5@x", "E5@x", "e5@x No es : E5@x\n", finrecorrido, 0, {}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        fs::remove_all(casa.ruta + "/saves amsn");
        montaje::elige(*g, caso.desde);
        const int posicion = g->actual.posicion;
        EXPECT_EQ(uno(caso.direccion), caso.resultado);
        EXPECT_EQ(salida, caso.salida);
        EXPECT_EQ(errores, caso.errores);
        EXPECT_EQ(carpeta(""), caso.carpetas);
        EXPECT_EQ(montaje::actual(*g), caso.desde);
        EXPECT_EQ(g->actual.posicion, posicion);
    }
    // The last case found nobody, and the tree had been removed before it.
    EXPECT_EQ(carpeta(""), std::vector<std::string>{}) << "the save root is made even when nothing is copied";
    montaje::elige(*g, "d4@x");
    uno("d4@x");
    EXPECT_EQ(carpeta("d4"), (std::vector<std::string>{"d4_0.png", "d4_1.png"}));
    EXPECT_EQ(guardado("d4/d4_0.png"), "d0");
    EXPECT_EQ(guardado("d4/d4_1.png"), "d1");
}

TEST_F(Exportacion, ProgressFrameDrawsTheBarOverTheSavedScreen)
{
    arranca({montaje::imagen("ana@x")});
    // Reads one pixel straight from the surface: the row is found through pitch, which may be
    // wider than the visible pixels, and as many bytes are copied as the format uses. SDL_GetRGB
    // then turns the value into colours, whatever the depth of the screen.
    const auto rojo = [&](int x, int y) {
        Uint8 r = 0, v = 0, a = 0;
        SDL_LockSurface(g->screen);
        const auto* fila = static_cast<const Uint8*>(g->screen->pixels) + y * g->screen->pitch;
        Uint32 valor = 0;
        memcpy(&valor, fila + x * g->screen->format->BytesPerPixel, g->screen->format->BytesPerPixel);
        SDL_UnlockSurface(g->screen);
        SDL_GetRGB(valor, g->screen->format, &r, &v, &a);
        return r == 255 && v == 0 && a == 0;
    };
    // The screen is drawn clean first; what the progress object keeps and later restores should
    // not have a bar in it.
    g->borrarconfondo();
    PANTALLAPROGRESO progreso(g->screen, &g->color, g->fuente, g->ancho);
    // At 50% on a width of 600 the bar is 290 pixels long and starts at x 10, so 299 is its last
    // red column and 300 the first beyond. Row 51 lies in it, while 49 and 60 lie above and below.
    progreso.marco(50, "ana_0.png");
    // The percentage text stands over the bar from x 145 on; look either side of it.
    for (int x : {10, 80, 140, 200, 299})
        EXPECT_TRUE(rojo(x, 51)) << x;
    EXPECT_FALSE(rojo(9, 51));
    EXPECT_FALSE(rojo(300, 51));
    EXPECT_FALSE(rojo(80, 49));
    EXPECT_FALSE(rojo(80, 60));
    EXPECT_EQ(g->color.color.r, 255);
    EXPECT_EQ(g->color.color.g, 255) << "left white after the frame";
    EXPECT_EQ(g->color.color.b, 255) << "left white after the frame";
    progreso.restaura();
    EXPECT_FALSE(rojo(80, 51)) << "no bar stays over to the next frame";
}

namespace {

// Pixels near yellow (the waiting line's colour) in the band where it is drawn.
int amarillos(SDL_Surface* pantalla)
{
    int n = 0;
    for (int y = 236; y < 262; ++y)
        for (int x = 0; x < 600; ++x) {
            // The limits are loose because the edges of drawn letters are blended with the
            // background. Yellow has much red and green and little blue, so white pixels, high in
            // all three, are not counted.
            const SDL_Color c = apoyo::pixel(pantalla, x, y);
            n += c.r > 200 && c.g > 200 && c.b < 90;
        }
    return n;
}

} // namespace

// Another export, from a terminal, holds the save root while its copy waits on a
// pipe: "Modo Normal" says it waits, on the terminal and on the screen, and then
// finds what the other copied already there.
TEST_F(Exportacion, ModoNormalWaitsWhileAnotherExportHoldsTheSaveRoot)
{
    arranca({montaje::imagen("ana@x", "a0"), montaje::imagen("bob@x", "")});
    // The second picture, bob's, is turned into a pipe after the index has been loaded. The other
    // export copies ana's, then opens the pipe and stays there with the save root locked until
    // somebody writes to it.
    const std::string tuberia = fuente(2);
    apoyo::haztuberia(tuberia);
    const pid_t otra = fork();
    if (otra == 0) {
        const int nulo = open("/dev/null", O_WRONLY);
        dup2(nulo, 1);
        dup2(nulo, 2);
        // A real second process is needed, as the two exports have to meet at the lock as separate
        // programs. The final argument is cast because a bare null in a variable argument list
        // need not have a pointer's size.
        execl(RETRATERO_EXE, "retratero", "--exportar", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Ana's picture in place proves that the other export holds the root. Started earlier, the
    // window's export might get the lock first and would have nothing to wait for.
    ASSERT_TRUE(apoyo::esperaque([&] { return casa.existe("saves amsn/ana/ana_0.png"); }));
    const std::string espera = "Esperando a que termine otra copia en " + casa.ruta + "/saves amsn/\n";
    g->borrarconfondo();
    const int antes = amarillos(g->screen);
    int estado = 0;
    bool vista = false;
    // Captured before the watching thread reads it: read where it is a pipe,
    // standard error would wait for what this process writes.
    apoyo::CAPTURA captura;
    // exportatodos does not return while it waits, so a second thread has to watch the output and
    // then let the other export go on.
    std::thread otraacaba([&] {
        // The line comes first, then the screen says it.
        vista = apoyo::esperaque([&] { return apoyo::leearchivo("/proc/self/fd/2") == espera; }) &&
                apoyo::esperaque([&] { return amarillos(g->screen) >= antes + 40; }, 5);
        // The pipe has to be fed twice, once for each export, and in this order. The second write
        // comes after the other process has ended, so the bytes meant for this export cannot be
        // read by that one.
        apoyo::escribe(tuberia, "b0"); // the other export's copy
        waitpid(otra, &estado, 0);     // its end of the pipe closed
        apoyo::escribe(tuberia, "b0"); // this one's
    });
    const int resultado = g->exportatodos();
    otraacaba.join();
    errores = captura.errores();
    EXPECT_EQ(resultado, 100);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    EXPECT_EQ(errores, espera + finrecorrido);
    EXPECT_TRUE(vista) << "the waiting line on the terminal and the screen; " << antes << " yellow pixels before";
    // Ana's picture is recognized from the other export's copy. Bob's bytes come through the pipe
    // a second time, prove equal to the file already there, and no bob_1 appears.
    EXPECT_EQ(copias(), (std::map<std::string, std::string>{{"ana/ana_0.png", "a0"}, {"bob/bob_0.png", "b0"}}));
    EXPECT_EQ(g->exportada.intentadas, 2);
    EXPECT_EQ(g->exportada.fallidas, 0);
}

TEST_F(Exportacion, TheCopiesAreWrittenOutToTheDiskBeforeTheExportEnds)
{
    arranca({montaje::imagen("ana@x", "a0"), montaje::imagen("bob@x", "b0")});
    const std::string raiz = casa.ruta + "/saves amsn";
    std::vector<std::string> vistas;
    // Runs at the moment of the sync and notes which of the three files exist by then. All of them
    // in the list means that the sync came after the last copy and after the page, so it covers
    // both.
    alsincronizar = [&] {
        for (const char* archivo : {"ana/ana_0.png", "bob/bob_0.png", "yo@hotmail.com.html"})
            if (casa.existe("saves amsn/"s + archivo))
                vistas.push_back(archivo);
    };
    sincronizadas.clear();
    EXPECT_EQ(todos(), 100);
    // One entry means a single sync for the whole export and not one for each picture. The path
    // has no slash at the end, being read from the descriptor's link.
    EXPECT_EQ(sincronizadas, std::vector<std::string>{raiz}) << "once, on the save root";
    EXPECT_EQ(vistas, (std::vector<std::string>{"ana/ana_0.png", "bob/bob_0.png", "yo@hotmail.com.html"}))
        << "after the last copy and the album page";
    sincronizadas.clear();
    vistas.clear();
    montaje::elige(*g, "ana@x");
    EXPECT_EQ(uno("ana@x"), 100);
    EXPECT_EQ(sincronizadas, std::vector<std::string>{raiz}) << "one contact's copy too";

    // A failed sync: said once; the result below 100 brings the note, and with no
    // copy failed there is no count line.
    fallasyncfs = true;
    // Both pictures were copied, so the result would be 100; the failed sync lowers it to 99 while
    // the number of failed pictures stays 0. completa is what tells this state from a clean
    // export.
    EXPECT_EQ(todos(), 99);
    fallasyncfs = false;
    alsincronizar = nullptr;
    EXPECT_EQ(errores, finrecorrido + "No se pudieron asegurar las copias en el disco: "s + raiz + "/\n");
    EXPECT_EQ(g->exportada.intentadas, 2);
    EXPECT_EQ(g->exportada.fallidas, 0);
    EXPECT_FALSE(g->exportada.completa);
}

TEST_F(Exportacion, ASaveRootThatCannotBeMadeIsSaidOnceAndNoPictureIsTried)
{
    cache = casa.cuenta("yo_hotmail_com", {montaje::imagen("ana@x", "a0"), montaje::imagen("bob@x", "b0"),
                                           montaje::imagen("ana@x", "a1")});
    const std::string sincasa = casa.ruta + "/nadie";
    // The home given in the settings does not exist. The save folder is made one level deep, so
    // its missing parent gives "No such file or directory", and the parent is not made in passing.
    g = apoyo::arrancaprograma(AJUSTES{sincasa, "/saves amsn/", CATALOGO::album()}, casa.ruta);
    g->borrarconfondo();
    // A copy of the screen before the export, compared byte by byte afterwards: equal pixels mean
    // that not even the first progress frame was drawn. It belongs to the test and is freed below.
    SDL_Surface* antes = copiapantalla(g->screen);
    EXPECT_EQ(todos(), 0);
    EXPECT_EQ(errores, "No se pudo crear el destino: " + sincasa + "/saves amsn/: No such file or directory\n");
    // Nothing is tried when there is nowhere to write, but the planned pictures still count as
    // tried and failed, so the summary gives the whole number. For ana alone that is her two
    // pictures.
    EXPECT_EQ(g->exportada.intentadas, 3);
    EXPECT_EQ(g->exportada.fallidas, 3);
    EXPECT_EQ(g->exportada.album, "");
    SDL_LockSurface(antes);
    SDL_LockSurface(g->screen);
    EXPECT_EQ(memcmp(antes->pixels, g->screen->pixels, static_cast<size_t>(antes->pitch) * antes->h), 0)
        << "no progress frame";
    SDL_UnlockSurface(g->screen);
    SDL_UnlockSurface(antes);
    SDL_FreeSurface(antes);
    montaje::elige(*g, "ana@x");
    EXPECT_EQ(uno("ana@x"), 0);
    EXPECT_EQ(g->exportada.intentadas, 2) << "one contact's export counts that contact's pictures";
    EXPECT_EQ(g->exportada.fallidas, 2);
    EXPECT_FALSE(fs::exists(sincasa));
}

namespace {

// A file of the save tree as an export leaves it.
struct GUARDADO {
    std::string bytes;
    time_t fecha;
    // Compares bytes and date together, so a file with the right contents and the wrong day makes
    // two trees differ.
    bool operator==(const GUARDADO&) const = default;
};

// GoogleTest finds this function through the type's namespace and uses it in failure messages,
// where it would otherwise show the structure as raw bytes.
void PrintTo(const GUARDADO& g, std::ostream* os)
{
    *os << "\"" << g.bytes << "\" of " << g.fecha;
}

std::map<std::string, GUARDADO> arbolde(const std::string& carpeta)
{
    // A folder that is not there gives an empty map, so a tree before the first export can be
    // compared too. Folders are noted with a fixed text and the date 0, since their own date moves
    // with each entry added and says nothing about the pictures.
    std::map<std::string, GUARDADO> arbol;
    if (!fs::exists(carpeta))
        return arbol;
    for (const auto& entrada : fs::recursive_directory_iterator(carpeta)) {
        struct stat datos {};
        lstat(entrada.path().c_str(), &datos);
        arbol[entrada.path().string().substr(carpeta.size())] =
            S_ISDIR(datos.st_mode) ? GUARDADO{"<carpeta>", 0}
                                   : GUARDADO{apoyo::leearchivo(entrada.path()), datos.st_mtime};
    }
    return arbol;
}

} // namespace

// The owner's display pictures and emoticons, from both front ends: each
// source's regular .png files keep their names and are dated as aMSN noted
// them; nothing is replaced; the rest is left alone.
TEST_F(Exportacion, TheOwnersOwnPicturesKeepTheirNamesAndReplaceNothing)
{
    arranca({montaje::imagen("ana@x", "a0")});
    const std::string cuenta = casa.ruta + "/.amsn/yo_hotmail_com/";
    const std::string propias = casa.ruta + "/saves amsn/yo@hotmail.com (mis imágenes)";
    struct FILA {
        const char* nombre;
        const char* origen; // under the account folder
        std::string bytes;
        time_t fecha;       // the file's own
        const char* dat = nullptr;  // a .dat beside it, with its first line
        const char* primera = nullptr;
    };
    // Each row sets up one rule for names or dates. A .dat is looked for under the picture's name
    // with the ending changed and also after the whole file name, and its first line counts when
    // it is a number. For names, "risa" has risa.png and risa_4.png before it and becomes risa_5;
    // "hola" has no numbered file and becomes hola_1.
    const FILA filas[] = {
        {"a display picture dated by its .dat", "displaypic/yo.png", "yo", 1100000000, "displaypic/yo.dat",
         "1230768000"},
        {"one from the server, its .dat named after the whole file", "displaypic/roaming-1.png", "r1", 1100000000,
         "displaypic/roaming-1.png.dat", "1262304000"},
        {"without a .dat: the file's date", "displaypic/webcam1.png", "w1", 1110000000},
        {"a locale date: the file's date", "displaypic/viejo.png", "v", 1120000000, "displaypic/viejo.dat",
         "12/03/2006 10:00"},
        {"a name taken by other bytes, with numbers", "smileys/risa.png", "risa nueva", 1130000000},
        {"a name taken by other bytes, no number yet", "smileys/hola.png", "hola nueva", 1140000000},
        {"bytes already there under another name", "smileys/guino.png", "guiño", 1150000000},
        {"two of the same bytes in one export", "smileys/uno.png", "par", 1160000000},
        {"two of the same bytes in one export, the other", "smileys/zzz.png", "par", 1160000000},
        {"an emoticon beside its .gif", "smileys/risa.gif", "gif", 1170000000},
        {"received", "smileys/cache/abc.png", "abc", 1180000000},
    };
    for (const FILA& fila : filas) {
        casa.archivo(".amsn/yo_hotmail_com/" + std::string(fila.origen), fila.bytes);
        const timespec tiempos[2] = {{fila.fecha, 0}, {fila.fecha, 0}};
        utimensat(AT_FDCWD, (cuenta + fila.origen).c_str(), tiempos, 0);
        if (fila.dat)
            casa.archivo(".amsn/yo_hotmail_com/" + std::string(fila.dat), fila.primera + "\n"s + "x.png\n");
    }
    // Not taken, each said and a picture not copied: a link, a folder named like a picture.
    ASSERT_EQ(symlink((cuenta + "smileys/risa.png").c_str(), (cuenta + "smileys/enlace.png").c_str()), 0);
    casa.carpeta(".amsn/yo_hotmail_com/smileys/cache/carpeta.png");
    const std::string noanormales = "No es un archivo normal: " + cuenta + "smileys/enlace.png\n"
                                    "No es un archivo normal: " + cuenta + "smileys/cache/carpeta.png\n";
    // The user's earlier files, dated alike each time they are made again.
    const auto anteriores = [&] {
        for (const auto& [nombre, bytes] : {std::pair{"risa.png", "risa vieja"}, {"risa_4.png", "otra"},
                                            {"hola.png", "hola vieja"}, {"antiguo.png", "guiño"}}) {
            casa.archivo("saves amsn/yo@hotmail.com (mis imágenes)/emoticonos/"s + nombre, bytes);
            const timespec antiguo[2] = {{1000000000, 0}, {1000000000, 0}};
            utimensat(AT_FDCWD, (propias + "/emoticonos/" + nombre).c_str(), antiguo, 0);
        }
    };
    anteriores();
    const std::map<std::string, GUARDADO> antes = arbolde(propias);

    // Thirteen were tried: ana's picture, the ten .png files in the table and the two that are no
    // regular files. Eleven succeeded, and 1100 / 13 cut to a whole number is 84. The .gif is
    // neither tried nor counted.
    EXPECT_EQ(todos(), 11 * 100 / 13);
    EXPECT_EQ(errores, noanormales + finrecorrido);
    EXPECT_EQ(g->exportada.intentadas, 1 + 10 + 2);
    EXPECT_EQ(g->exportada.fallidas, 2);
    // Starts from the tree as it was before and adds the new files, so an earlier file that was
    // changed or lost makes the comparison fail. "guino.png" adds nothing, as its bytes are
    // already there as "antiguo.png", while "uno" and "zzz" each get a file despite their equal
    // bytes.
    std::map<std::string, GUARDADO> esperado = antes;
    for (const auto& [ruta, guardado] : std::initializer_list<std::pair<std::string, GUARDADO>>{
             {"/avatares", {"<carpeta>", 0}},
             {"/avatares/yo.png", {"yo", 1230768000}},
             {"/avatares/roaming-1.png", {"r1", 1262304000}},
             {"/avatares/webcam1.png", {"w1", 1110000000}},
             {"/avatares/viejo.png", {"v", 1120000000}},
             {"/emoticonos/risa_5.png", {"risa nueva", 1130000000}},
             {"/emoticonos/hola_1.png", {"hola nueva", 1140000000}},
             {"/emoticonos/uno.png", {"par", 1160000000}},
             {"/emoticonos/zzz.png", {"par", 1160000000}},
             {"/emoticonos recibidos", {"<carpeta>", 0}},
             {"/emoticonos recibidos/abc.png", {"abc", 1180000000}}})
        esperado[ruta] = guardado;
    const std::map<std::string, GUARDADO> ventana = arbolde(propias);
    EXPECT_EQ(ventana, esperado);
    const std::string pagina = guardado(album);
    // Five emoticons are shown, although four files were made for them: the one whose bytes were
    // already there is shown through the earlier file. With four avatars, one received and ana's
    // picture that makes the 11 of the page's heading.
    for (const char* seccion : {"<h2>Tus avatares</h2>\n<p>4 imágenes</p>", "<h2>Tus emoticonos</h2>\n<p>5 imágenes</p>",
                                "<h2>Emoticonos recibidos</h2>\n<p>1 imagen</p>", ": 1 contacto, 11 imágenes</p>"})
        EXPECT_NE(pagina.find(seccion), std::string::npos) << seccion;
    EXPECT_NE(pagina.find("emoticonos/antiguo.png"), std::string::npos) << "the earlier file shown for it";

    // The terminal leaves the very same files, and says how many.
    const auto terminal = [&] {
        const std::string salida = casa.ruta + "/salida";
        // Runs the real program as a child, with its standard output sent to a file in the
        // temporary home; reading that file after waitpid gives the whole text. A status of 127
        // would mean that the program could not be started.
        const pid_t hijo = fork();
        if (hijo == 0) {
            const int fd = open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            execl(RETRATERO_EXE, "retratero", "-e", static_cast<char*>(nullptr));
            _exit(127);
        }
        int estado = 0;
        waitpid(hijo, &estado, 0);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 1) << "the two not taken failed";
        return apoyo::leearchivo(salida);
    };
    // Back to the starting point of the window's export: the tree goes and the earlier files are
    // made again. Without them the names risa_5 and hola_1 would not come about.
    fs::remove_all(casa.ruta + "/saves amsn");
    anteriores();
    const std::string lineas = terminal();
    // The two not taken are no avatar nor emoticon: the account's line counts them.
    EXPECT_EQ(lineas, "yo@hotmail.com: 1 de 3 imágenes copiadas (1 contacto)\n"
                      "yo@hotmail.com: 10 de 10 imágenes propias copiadas (4 avatares, 5 emoticonos, 1 emoticono "
                      "recibido)\nÁlbum: " + casa.ruta + "/saves amsn/yo@hotmail.com.html\nCopias en: " +
                          casa.ruta + "/saves amsn/\n");
    EXPECT_EQ(arbolde(propias), ventana);
    // Again: every picture is there, nothing is written.
    EXPECT_EQ(terminal(), lineas);
    EXPECT_EQ(arbolde(propias), ventana);
}
