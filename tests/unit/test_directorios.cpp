/*
 * Exercises, on a real file system, the listing and removal of folders, the choice of home and
 * starting folder, and the reading of small files. A DIRECTORIOS object is used in two steps:
 * fijaruta sets the path, then listar fills entradas and nentradas, with -1 for a failed listing.
 * listacarpeta does the same work as a plain function and is held against scandir. The small-file
 * tests run tables of cases through abrepequeno, leepequeno and ORIGENCACHE, whose answers have to
 * agree on what counts as readable. HOME, errno and the working folder belong to the whole
 * process, so errno is cleared just before a call that is judged by it, and tests that change
 * folder or could block do so in a child started by apoyo::enhijo.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "apoyo.h"
#include "catalogo/ERRORESTANDAR.h"
#include "amsn/copias/exportacion.h"
#include "amsn/perfil/ORIGENCACHE.h"
#include "util/DESCRIPTOR.h"
#include "util/DIRECTORIOS.h"

namespace {

// Lists `ruta` through DIRECTORIOS and returns the names. It also checks that nentradas agrees
// with the size of entradas, so each test using it covers that rule; a failed listing would break
// it, having -1 against an empty list.
std::vector<std::string> listado(const std::string& ruta)
{
    DIRECTORIOS d;
    EXPECT_TRUE(d.fijaruta(ruta.c_str()));
    d.listar();
    EXPECT_EQ(d.nentradas, static_cast<int>(d.entradas.size()));
    return d.entradas;
}

} // namespace

TEST(Directorios, EmptyFolderListsDotAndDotDot)
{
    apoyo::CASAPRUEBA casa;
    EXPECT_EQ(listado(casa.ruta), (std::vector<std::string>{".", ".."}));
}

// The count of -1 is what tells a failure from an empty folder, which still counts 2 for "." and
// "..". The same object goes through failure, success and failure again, so leftovers from a good
// listing would show.
TEST(Directorios, MissingFolderFails)
{
    apoyo::CASAPRUEBA casa;
    DIRECTORIOS d;
    d.fijaruta((casa.ruta + "/nothing").c_str());
    d.listar();
    EXPECT_EQ(d.nentradas, -1);
    EXPECT_TRUE(d.entradas.empty());
    // A listing that worked before is not kept after a failed one.
    d.fijaruta(casa.ruta.c_str());
    d.listar();
    EXPECT_EQ(d.nentradas, 2);
    d.fijaruta((casa.ruta + "/nothing").c_str());
    d.listar();
    EXPECT_EQ(d.nentradas, -1);
    EXPECT_TRUE(d.entradas.empty());
}

TEST(Directorios, SortsByteByByte)
{
    apoyo::CASAPRUEBA casa;
    for (const char* nombre : {"b", "B", "#hash", " space", ".amsn", "a.png", "-dash"})
        casa.archivo(nombre, "");
    // The order is that of the byte values: space is 0x20, "#" 0x23, "-" 0x2d, "." 0x2e, "B" 0x42
    // and "a" 0x61. So "." and ".." do not come first, and code that wants to skip them cannot
    // just drop the first two entries.
    EXPECT_EQ(listado(casa.ruta), (std::vector<std::string>{" space", "#hash", "-dash", ".", "..", ".amsn", "B",
                                                             "a.png", "b"}));
    // Only the two exact names count; a test on the leading dot alone would also drop ".amsn" and
    // "...", which are ordinary names.
    EXPECT_TRUE(espuntoopuntos("."));
    EXPECT_TRUE(espuntoopuntos(".."));
    EXPECT_FALSE(espuntoopuntos(".amsn"));
    EXPECT_FALSE(espuntoopuntos("..."));
}

// Names and types as scandir with alphasort gives them, "." and ".." included.
std::pair<std::vector<std::string>, std::vector<unsigned char>> conscandir(const std::string& ruta)
{
    std::pair<std::vector<std::string>, std::vector<unsigned char>> listado;
    dirent** lista = nullptr;
    // On failure scandir returns -1, so the loop does not run and free gets the null pointer set
    // above, which is allowed. On success each entry and then the array itself were allocated by
    // scandir and have to be freed here.
    const int n = scandir(ruta.c_str(), &lista, nullptr, alphasort);
    for (int i = 0; i < n; ++i) {
        listado.first.emplace_back(lista[i]->d_name);
        // The type is kept raw. A file system that doesn't report types gives DT_UNKNOWN, and the
        // comparison still holds as long as the function under test passes on the same value.
        listado.second.push_back(lista[i]->d_type);
        free(lista[i]);
    }
    free(lista);
    return listado;
}

// The order and types of scandir with alphasort, by the path and by an open
// folder, for names that share beginnings, bytes past ASCII, the longest name
// a folder takes, and more names than a first buffer holds.
TEST(Directorios, AListingIsScandirsWhateverTheNames)
{
    struct CASO {
        const char* nombre;
        std::vector<std::string> nombres; // files; those ending in '/' folders
    };
    std::vector<std::string> muchos;
    // 5003 is prime and doesn't divide 7919, so the 5000 numbers are all different and come out of
    // order: i = 0, 1, 2 give 0, 2916 and 829. Creating the files unsorted keeps the creation
    // order from passing for a sorted listing.
    for (int i = 0; i < 5000; ++i)
        muchos.push_back(apoyo::nombrehex((i * 7919) % 5003) + (i % 3 ? ".dat" : ".png"));
    // In "bytes past ASCII" the literal is split before "a/" because a hex escape takes every hex
    // digit after it, and "\xa9a" would be read as one value too big for a char. The 255-byte
    // names are the longest that usual Linux file systems accept.
    const CASO casos[] = {
        {"empty", {}},
        {"prefixes", {"a", "a.dat", "a.da", "a.dat.old", "ab", "a.", "a..", "aa/"}},
        {"before and after the dot", {"!", "#1.dat", "-", "...", ".a", ".Z", "~", "\x7f"}},
        {"bytes past ASCII", {"\xc3\xa9.dat", "e.dat", "\xff", "\x80", "z", "\xc3\xa9", "\xc3\xa9" "a/"}},
        {"letter case", {"B", "b", "BOB@hotmail.com/", "bob@hotmail.com/", "Bob@hotmail.com"}},
        {"spaces", {" ", "  a", "a b", "a  b", "a\tb"}},
        {"the longest names", {std::string(255, 'x'), std::string(254, 'x'), std::string(255, 'y') , std::string(200, 'x') + "/"}},
        {"many", muchos},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        for (const std::string& nombre : caso.nombres) {
            // The slash is only a mark in the table and is cut off before the folder is made:
            // "aa/" creates a folder "aa". back() needs a name that is not empty, so the table
            // can't hold "".
            if (nombre.back() == '/')
                casa.carpeta(nombre.substr(0, nombre.size() - 1));
            else
                casa.archivo(nombre, "");
        }
        // The target is relative and exists only in the case that has a file "a"; elsewhere the
        // link dangles. The listing has to report the link itself either way, without looking at
        // its target.
        ASSERT_EQ(symlink("a", (casa.ruta + "/\x01enlace").c_str()), 0);
        const auto esperado = conscandir(casa.ruta);
        // The three extra entries are ".", ".." and the link. This also proves that every name of
        // the case was really created as a separate entry; otherwise both listings could agree on
        // too few.
        ASSERT_EQ(esperado.first.size(), caso.nombres.size() + 3);
        // Both vectors start with something in them, because listacarpeta has to replace what its
        // caller passes and not append to it.
        std::vector<std::string> nombres = {"antes"};
        std::vector<unsigned char> tipos = {DT_FIFO};
        EXPECT_EQ(listacarpeta(casa.ruta.c_str(), nombres, tipos), static_cast<int>(esperado.first.size()));
        EXPECT_TRUE(nombres == esperado.first);
        EXPECT_EQ(tipos, esperado.second);
        const int fd = open(casa.ruta.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        // Only the names are cleared; `tipos` still holds the first listing, so a version that
        // appended types would give twice as many.
        nombres.clear();
        EXPECT_EQ(listacarpeta(fd, nombres, tipos), static_cast<int>(esperado.first.size()));
        EXPECT_TRUE(nombres == esperado.first);
        EXPECT_EQ(tipos, esperado.second);
        // The folder given is left as it was: a second listing gives the same.
        EXPECT_EQ(listacarpeta(fd, nombres, tipos), static_cast<int>(esperado.first.size()));
        EXPECT_TRUE(nombres == esperado.first);
        close(fd);
    }
}

// One that cannot be listed: -1, the system's reason in errno, nothing kept.
TEST(Directorios, AListingThatFailsSaysWhyAndKeepsNothing)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("archivo", "x");
    struct CASO {
        std::string ruta;
        int error;
    };
    // The three ways to fail by path: nothing there, something there that is not a folder, and the
    // empty path, which the system answers with ENOENT as well.
    const CASO casos[] = {
        {casa.ruta + "/falta", ENOENT},
        {casa.ruta + "/archivo", ENOTDIR},
        {"", ENOENT},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.ruta);
        std::vector<std::string> nombres = {"antes"};
        std::vector<unsigned char> tipos = {DT_REG};
        errno = 0;
        EXPECT_EQ(listacarpeta(caso.ruta.c_str(), nombres, tipos), -1);
        EXPECT_EQ(errno, caso.error);
        EXPECT_TRUE(nombres.empty());
        EXPECT_TRUE(tipos.empty());
    }

    std::vector<std::string> nombres = {"antes"};
    std::vector<unsigned char> tipos = {DT_REG};
    errno = 0;
    // The form that takes a descriptor has no path to blame, so an invalid one has to come back as
    // EBADF with the names emptied too.
    EXPECT_EQ(listacarpeta(-1, nombres, tipos), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_TRUE(nombres.empty());
}

TEST(Directorios, ListarConBarraAppendsOneSlashAlways)
{
    apoyo::CASAPRUEBA casa;
    struct CASO {
        std::string ruta;
        std::string esperada;
        int nentradas;
    };
    // The slash is added without looking at what is there. A path already ending in one gets two,
    // which the system treats as one, so the listing still finds 2 entries; a missing folder gets
    // its slash even though the listing fails.
    const CASO casos[] = {
        {casa.ruta, casa.ruta + "/", 2},
        {casa.ruta + "/", casa.ruta + "//", 2},
        {casa.ruta + "/missing", casa.ruta + "/missing/", -1},
    };
    for (const CASO& caso : casos) {
        DIRECTORIOS d;
        d.fijaruta(caso.ruta.c_str());
        d.listarconbarra();
        EXPECT_EQ(d.ruta, caso.esperada);
        EXPECT_EQ(d.nentradas, caso.nentradas) << caso.ruta;
    }
}

TEST(Directorios, OverlongPathsAreRefusedNotCut)
{
    // With the leading "/" the path has 5001 characters. Cutting it to fit could name some other
    // existing folder, so fijaruta returns false, leaves `ruta` empty and keeps the whole text in
    // `larga`.
    const std::string larga(5000, 'a');
    DIRECTORIOS d;
    EXPECT_FALSE(d.fijaruta(("/" + larga).c_str()));
    EXPECT_STREQ(d.ruta, "");
    EXPECT_EQ(d.nentradas, -1);
    EXPECT_EQ(d.larga, "/" + larga) << "kept for its caller to say";
    EXPECT_TRUE(d.fijaruta("/"));
    EXPECT_EQ(d.larga, "") << "a path taken clears it";
}

TEST(Directorios, HomeFromTheEnvironmentOrThePasswordDatabase)
{
    apoyo::CASAPRUEBA casa; // sets HOME
    casa.archivo("x", "");
    DIRECTORIOS d;
    // The old text in the buffer shows that HOME really writes it; the overload with no arguments,
    // further down, sets the path of the object and lists it as well.
    char destino[1000] = "junk";
    apoyo::ANOTADOS avisos;
    d.HOME(destino, avisos);
    EXPECT_EQ(destino, casa.ruta);
    EXPECT_STREQ(d.ruta, "") << "the copying form lists nothing";

    d.HOME();
    EXPECT_EQ(d.ruta, casa.ruta);
    EXPECT_EQ(d.entradas, (std::vector<std::string>{".", "..", "x"}));

    // Unset or empty, HOME names no folder: the copies would go to "/saves amsn/".
    const passwd* usuario = getpwuid(getuid());
    ASSERT_NE(usuario, nullptr);
    ASSERT_STRNE(usuario->pw_dir, "");
    // Copied into a string because getpwuid returns a pointer to static storage that a later call
    // may overwrite, and the calls in the loop may look up the user again.
    const std::string personal = usuario->pw_dir;
    // An empty HOME has to behave just like an unset one. Taken literally it would give "" as the
    // home and "/saves amsn/" as the root of the copies, instead of the user's folder followed by
    // "/saves amsn/".
    for (const bool vacio : {false, true}) {
        SCOPED_TRACE(vacio ? "HOME empty" : "HOME unset");
        if (vacio)
            setenv("HOME", "", 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(carpetapersonal(), personal);
        EXPECT_EQ(apoyo::ajustes().raiz(), personal + "/saves amsn/");
        d.HOME(destino, avisos);
        EXPECT_EQ(destino, personal);
    }
    EXPECT_EQ(avisos.lineas, std::vector<std::string>{});
    // The loop leaves HOME empty, and the environment is shared by the whole process, so the value
    // of the test home is put back.
    setenv("HOME", casa.ruta.c_str(), 1);
}

TEST(Directorios, HomeTooLongForItsBufferIsRefused)
{
    // 1201 characters against a buffer of 1000. The refusal has to leave `destino` empty, neither
    // the old "junk" nor a cut path that could name another folder, and to give one notice
    // carrying the full path.
    const std::string larga = "/" + std::string(1200, 'h');
    setenv("HOME", larga.c_str(), 1);
    DIRECTORIOS d;
    char destino[1000] = "junk";
    apoyo::ANOTADOS avisos;
    d.HOME(destino, avisos);
    EXPECT_STREQ(destino, "");
    EXPECT_EQ(avisos.lineas, std::vector<std::string>{"La carpeta personal es demasiado larga: " + larga + "\n"});
}

TEST(Directorios, StartUpListsTheWorkingFolderAndRecordsHome)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("comic.ttf", "");
    // The child keeps the chdir from changing the working folder of the other tests. Its exit
    // status tells the failures apart: 3 when the folder could not be set up, 4 when the result
    // was wrong.
    const apoyo::FINAL final = apoyo::enhijo([&] {
        if (chdir(casa.ruta.c_str()) != 0)
            exit(3);
        DIRECTORIOS trabajo;
        ERRORESTANDAR avisos;
        preparadirectorio(trabajo, avisos);
        const bool bien = trabajo.ruta == casa.ruta && trabajo.home == casa.ruta &&
                          trabajo.entradas == std::vector<std::string>{".", "..", "comic.ttf"};
        exit(bien ? 0 : 4);
    });
    EXPECT_EQ(final.estado, 0);
    EXPECT_EQ(final.errores, "");
}

TEST(Directorios, StartUpWithAnUnreadableWorkingFolderTakesRoot)
{
    apoyo::CASAPRUEBA casa;
    casa.carpeta("gone");
    const apoyo::FINAL final = apoyo::enhijo([&] {
        // A process may remove the folder it stands in; on Linux, asking for the working folder
        // then fails. This brings about the failure without depending on permissions, which root
        // would pass over.
        if (chdir((casa.ruta + "/gone").c_str()) != 0 || rmdir((casa.ruta + "/gone").c_str()) != 0)
            exit(3);
        DIRECTORIOS trabajo;
        ERRORESTANDAR avisos;
        preparadirectorio(trabajo, avisos);
        // More than two entries means that "/" was really listed after being chosen, not only
        // written into `ruta`.
        exit(std::string(trabajo.ruta) == "/" && trabajo.nentradas > 2 ? 0 : 4);
    });
    EXPECT_EQ(final.estado, 0);
    EXPECT_EQ(final.errores, "No se puedo obtener el directorio principal tomaremos \"/\"");
}

namespace {

// What a case puts at its path: a link to `destino`, or a file of the home
// `casa` holding `bytes`.
std::function<void(const std::string&)> enlacea(const std::string& destino)
{
    // The target is captured by copy, since the returned function is kept in the case table and
    // called after the argument is gone.
    return [destino](const std::string& ruta) { symlink(destino.c_str(), ruta.c_str()); };
}

std::function<void(const std::string&)> archivocon(apoyo::CASAPRUEBA& casa, const std::string& bytes)
{
    // archivo takes names relative to the home, so the home's path and the slash after it are cut:
    // with a home "/h", "/h/caso0" becomes "caso0". `casa` is held by reference and has to outlive
    // the function; the path must lie inside it.
    return [&casa, bytes](const std::string& ruta) { casa.archivo(ruta.substr(casa.ruta.size() + 1), bytes); };
}

} // namespace

// Only a regular file within its bound is read; nothing else is waited on or
// read, whatever it leads to. Each read runs in a child that is given up on
// after 5 seconds, so a wait fails the case instead of the whole run.
TEST(LeePequeno, OnlyARegularFileWithinItsBoundIsRead)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("otro", "de otro");
    struct CASO {
        const char* nombre;
        std::function<void(const std::string& ruta)> prepara;
        int error;
        std::string bytes;
        bool comonadie = false;
        const char* ruta = nullptr; // one of the system's; null: one of the home's
    };
    const auto enlace = enlacea;
    const auto contenido = [&](const std::string& bytes) { return archivocon(casa, bytes); };
    // The bound used below is 4 bytes: "hola" has exactly 4 and is read, "hola!" has 5 and gives
    // EFBIG. A link is refused even when it leads to a regular file, so the check is on the path's
    // own entry and not on its target.
    const CASO casos[] = {
        {"within the bound", contenido("hola"), 0, "hola"},
        {"empty", contenido(""), 0, ""},
        {"one byte past it", contenido("hola!"), EFBIG, ""},
        {"missing", [](const std::string&) {}, ENOENT, ""},
        {"a folder", [](const std::string& ruta) { mkdir(ruta.c_str(), 0755); }, EISDIR, ""},
        {"a named pipe", [](const std::string& ruta) { apoyo::haztuberia(ruta); }, noesregular, ""},
        {"a link to a regular file", enlace(casa.ruta + "/otro"), noesregular, ""},
        {"a link to /dev/zero", enlace("/dev/zero"), noesregular, ""},
        {"a link to a pipe", [&](const std::string& ruta) {
             apoyo::haztuberia(casa.ruta + "/tuberia");
             symlink((casa.ruta + "/tuberia").c_str(), ruta.c_str());
         }, noesregular, ""},
        {"a device", [](const std::string&) {}, noesregular, "", false, "/dev/zero"},
        {"unreadable", [&](const std::string& ruta) {
             contenido("hola")(ruta);
             apoyo::abrecasa(casa);
             chmod(ruta.c_str(), 0);
         }, EACCES, "", true},
    };
    int n = 0;
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The number goes up only for cases in the home, so each of them gets a path of its own
        // and finds nothing left by an earlier one. The system's device is used where it is.
        const std::string ruta = caso.ruta ? caso.ruta : casa.ruta + "/caso" + std::to_string(n++);
        caso.prepara(ruta);
        const apoyo::FINAL final = apoyo::enhijo(
            [&] {
                // Root can open a file whose mode is 0, so the EACCES case can't rely on chmod
                // alone. The switch is made inside the child and so leaves the parent, which still
                // has other cases to prepare, as it was.
                if (caso.comonadie)
                    apoyo::comonadie();
                std::string bytes = "antes";
                const int error = leepequeno(ruta, 4, bytes);
                // Despite its name, `abierto` receives the error of abrepequeno, 0 when it opened
                // the file; the descriptor is the value returned.
                int abierto = 0;
                const int fd = abrepequeno(ruta, 4, abierto);
                if (fd >= 0)
                    close(fd);
                // Both say the same, and the descriptor comes with no error only.
                printf("%d %s", error, bytes.c_str());
                // The text printed above may still be in the stdio buffer, and exit flushes it on
                // the way out; _exit would lose it.
                exit(abierto == error && (fd >= 0) == (abierto == 0) ? 0 : 1);
            },
            5);
        // The first case expects "0 hola". A failing one expects its error number and a space with
        // nothing after it, so the "antes" put in `bytes` has to be gone even when nothing was
        // read.
        EXPECT_EQ(final, (apoyo::FINAL{true, 0, std::to_string(caso.error) + " " + caso.bytes, ""}));
    }
    // noesregular travels in the same int as the system's errno values, so motivo has to have
    // words for both kinds.
    EXPECT_EQ(CATALOGO::motivo(noesregular), "Not a regular file");
    EXPECT_EQ(CATALOGO::motivo(EFBIG), "File too large");
}

// Where the listing said a regular file, it is opened at once; whatever is
// there by then is taken or refused as a look first would: the same answers,
// none of them waited on. Each opening runs in a child given up on after 5
// seconds.
TEST(LeePequeno, AListingThatSaidRegularFileIsCheckedOnWhatWasOpened)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("otro", "de otro");
    apoyo::haztuberia(casa.ruta + "/tuberia");
    using ESTADO = ORIGENCACHE::ESTADO;
    struct CASO {
        const char* nombre;
        std::function<void(const std::string& ruta)> prepara;
        int error;     // abrepequeno's, with 4 bytes as its bound
        ESTADO estado; // ORIGENCACHE's
        bool comonadie = false;
        const char* ruta = nullptr; // one of the system's; null: one of the home's
    };
    const auto enlace = enlacea;
    const auto contenido = [&](const std::string& bytes) { return archivocon(casa, bytes); };
    // The two columns differ on purpose. Five bytes pass the bound of 4 given to abrepequeno but
    // not the larger one of ORIGENCACHE, and a named pipe is refused by the first while the second
    // reports it as opened.
    const CASO casos[] = {
        {"within the bound", contenido("hola"), 0, ESTADO::abierto},
        {"past the small bound", contenido("hola!"), EFBIG, ESTADO::abierto},
        {"past a picture's bound", [](const std::string& ruta) {
             close(open(ruta.c_str(), O_WRONLY | O_CREAT, 0600));
             // truncate extends the empty file to one byte past the bound without writing its
             // content, so the case stays cheap however large ORIGENCACHE::mayor is.
             truncate(ruta.c_str(), ORIGENCACHE::mayor + 1);
         }, EFBIG, ESTADO::demasiado},
        {"missing", [](const std::string&) {}, ENOENT, ESTADO::sinabrir},
        {"a folder", [](const std::string& ruta) { mkdir(ruta.c_str(), 0755); }, EISDIR, ESTADO::noesnormal},
        {"a named pipe", [](const std::string& ruta) { apoyo::haztuberia(ruta); }, noesregular, ESTADO::abierto},
        {"a link to a regular file", enlace(casa.ruta + "/otro"), noesregular, ESTADO::noesnormal},
        {"a link to a pipe", enlace(casa.ruta + "/tuberia"), noesregular, ESTADO::noesnormal},
        {"a link to /dev/zero", enlace("/dev/zero"), noesregular, ESTADO::noesnormal},
        {"a device", [](const std::string&) {}, noesregular, ESTADO::noesnormal, false, "/dev/zero"},
        {"unreadable", [&](const std::string& ruta) {
             contenido("hola")(ruta);
             apoyo::abrecasa(casa);
             chmod(ruta.c_str(), 0);
         }, EACCES, ESTADO::sinabrir, true},
    };
    int n = 0;
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const std::string ruta = caso.ruta ? caso.ruta : casa.ruta + "/caso" + std::to_string(n++);
        caso.prepara(ruta);
        // DT_REG is a false hint for the folder, the pipe, the links and the device, as if the
        // entry had been replaced after the listing. The expected answers don't depend on the
        // type, so the hint may save a look but never decide the result.
        for (const unsigned char tipo : {DT_REG, DT_UNKNOWN}) {
            SCOPED_TRACE(tipo == DT_REG ? "listed as a regular file" : "no type listed");
            const apoyo::FINAL final = apoyo::enhijo(
                [&] {
                    if (caso.comonadie)
                        apoyo::comonadie();
                    int error = 0;
                    const int fd = abrepequeno(ruta, 4, error, tipo);
                    if (fd >= 0)
                        close(fd);
                    const ORIGENCACHE origen(ruta, tipo);
                    // Why it could not be opened, when it could not.
                    const int porque = origen.estado == ESTADO::sinabrir ? origen.error : 0;
                    printf("%d %d %d", error, static_cast<int>(origen.estado), porque);
                    exit((fd >= 0) == (error == 0) ? 0 : 1);
                },
                5);
            // The reason is compared only when nothing could be opened. The missing file expects
            // ENOENT in both places, while the folder expects EISDIR from abrepequeno and 0 here,
            // its state already saying enough.
            const int errororigen = caso.estado == ESTADO::sinabrir ? caso.error : 0;
            EXPECT_EQ(final, (apoyo::FINAL{true, 0,
                                           std::to_string(caso.error) + " " +
                                               std::to_string(static_cast<int>(caso.estado)) + " " +
                                               std::to_string(errororigen),
                                           ""}));
        }
    }
}

// A small file read in pieces: all its bytes in order, none past the limit, and
// the same reasons as when it is read whole.
TEST(Directorios, ASmallFileInPiecesIsTheWholeOneOrItsReason)
{
    apoyo::CASAPRUEBA casa;
    std::string bytes;
    for (int i = 0; bytes.size() < 200000; ++i)
        bytes += std::to_string(i) + '\n';
    casa.archivo("libreta", bytes);
    casa.archivo("corta", "abc");
    casa.archivo("vacia", "");
    casa.carpeta("carpeta");
    ASSERT_EQ(mkfifo((casa.ruta + "/tuberia").c_str(), 0600), 0);
    ASSERT_EQ(symlink("libreta", (casa.ruta + "/enlace").c_str()), 0);
    struct CASO {
        const char* nombre;
        long long tope;
        int error;
        std::string leido;
    };
    // The bound is inclusive: 200000 bytes pass with a limit of 200000 and fail with 199999, and
    // an empty file passes with a limit of 0. A file over its limit hands over no piece at all,
    // not even the part that would fit.
    const CASO casos[] = {
        {"libreta", 1 << 20, 0, bytes},
        {"libreta", static_cast<long long>(bytes.size()), 0, bytes},
        {"libreta", static_cast<long long>(bytes.size()) - 1, EFBIG, ""},
        {"corta", 3, 0, "abc"},
        {"vacia", 0, 0, ""},
        {"falta", 10, ENOENT, ""},
        {"carpeta", 10, EISDIR, ""},
        {"tuberia", 10, noesregular, ""},
        {"enlace", 1 << 20, noesregular, ""},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::string juntos;
        size_t piezas = 0, mayorpieza = 0;
        const int error = leepequeno(casa.ruta + "/" + caso.nombre, caso.tope, [&](std::string_view trozo) {
            juntos.append(trozo);
            ++piezas;
            mayorpieza = std::max(mayorpieza, trozo.size());
        });
        EXPECT_EQ(error, caso.error);
        EXPECT_TRUE(juntos == caso.leido) << juntos.size() << " bytes";
        // At 65536 bytes at most for each piece, the 200000 bytes need at least 4. The small files
        // are left out, as one piece may hold them.
        if (caso.leido.size() > 65536) {
            EXPECT_GT(piezas, 1u) << "never held whole";
            EXPECT_LE(mayorpieza, 65536u);
        }
        std::string entero = "antes";
        // The form that fills a string has to give the same error and bytes as the one that hands
        // over pieces.
        EXPECT_EQ(leepequeno(casa.ruta + "/" + caso.nombre, caso.tope, entero), caso.error);
        if (caso.error == 0) {
            EXPECT_TRUE(entero == caso.leido);
        }
    }
}

// A folder removed with everything in it, however wide and deep, its files
// taken side by side; a link in it is removed as itself, never followed, and
// what is beside it stays.
TEST(Directorios, AFolderIsRemovedWholeNeverThroughALink)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("fuera/intacto.txt", "nadie me toca");
    casa.archivo("vecina/queda.txt", "yo tampoco");
    // More folders in a level, and files in a folder, than one thread takes at a time.
    for (int c = 0; c < 150; ++c)
        for (int f = 0; f < (c % 3 == 0 ? 40 : 2); ++f)
            casa.archivo("borrar/a/b/" + std::to_string(c) + "/" + std::to_string(f) + ".dat", "x");
    casa.archivo("borrar/solo.txt", "arriba");
    // A folder can be removed only once it is empty, so this chain has to go from the deepest one
    // up, though it holds no files.
    casa.carpeta("borrar/a/vacia/mas/honda");
    const std::string borrar = casa.ruta + "/borrar";
    // Both links lead outside the folder being removed. Had either been followed, intacto.txt
    // would be gone or changed, which the reads after the removal would show.
    ASSERT_EQ(symlink((casa.ruta + "/fuera").c_str(), (borrar + "/a/b/7/carpeta").c_str()), 0);
    ASSERT_EQ(symlink((casa.ruta + "/fuera/intacto.txt").c_str(), (borrar + "/enlace.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((borrar + "/a/tuberia").c_str(), 0600), 0);

    const DESCRIPTOR raiz(open(casa.ruta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The name is taken relative to the open folder and not to the working folder of the process.
    EXPECT_TRUE(borracarpeta(raiz.get(), "borrar"));
    EXPECT_FALSE(casa.existe("borrar"));
    EXPECT_EQ(casa.lee("fuera/intacto.txt"), "nadie me toca");
    EXPECT_EQ(casa.lee("vecina/queda.txt"), "yo tampoco");
    errno = 0;
    // Removing what is no longer there is a failure with ENOENT, not a silent success, so a caller
    // that doesn't mind has to check errno.
    EXPECT_FALSE(borracarpeta(raiz.get(), "borrar"));
    EXPECT_EQ(errno, ENOENT);
}
