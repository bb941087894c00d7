/*
 * Checks how an account's cache becomes the index of contacts and pictures, from the two lines of
 * a metadata file to the walk over the cache, the lines it reports and what the export's plan
 * receives. A loading test puts its files on disk first, as the listing and the reading happen on
 * loading, and then flattens the linked list of contacts into vectors that can be compared and
 * printed. Tests that drop privileges, set a time limit or filter system calls load in a child
 * process and compare what it printed, so the test process itself stays unchanged.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogo/ERRORESTANDAR.h"
#include "amsn/copias/PLANEXPORTACION.h"
#include "amsn/indice/TRATARAMSN.h"
#include "amsn/indice/metadatos.h"
#include "amsn/perfil/ORIGENCACHE.h"
#include "amsn/perfil/PERFILAMSN.h"
#include "apoyosdl.h"
#include "ventana/COLOR.h"
#include "util/DIRECTORIOS.h"

namespace fs = std::filesystem;


// What the profile tells, on standard error as the program writes it.
static ERRORESTANDAR alerror;

namespace {

// The account's folder name inside the profile. Tests that write below the cache build their paths
// from it, so it has to match the account made in llenacache.
constexpr const char* cuentaana = "ana_hotmail_com";

using apoyo::SESION;

// A contact of the index reduced to what the tests compare; the numbers are those that indice
// works out.
struct CONTACTO {
    std::string direccion;
    std::vector<int> imagenes;
};

// The cache folder's listing, "." and ".." included, in byte order.
std::vector<std::string> listado(const std::string& cache)
{
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    // The types are asked for because the call gives both; only the names are used here.
    listacarpeta((cache + "/").c_str(), nombres, tipos);
    return nombres;
}

// The index of the flat cache `cache`, each picture as the 1-based position of
// its metadata entry in the cache listing (0 for one that is not there).
std::vector<CONTACTO> indice(const CLista& lista, const std::string& cache)
{
    const std::vector<std::string> entradas = listado(cache);
    std::vector<CONTACTO> contactos;
    // The contacts are a linked list ended by a null sig; an empty index has a null first node and
    // gives an empty vector.
    for (CNodo* nodo = lista.primero; nodo; nodo = nodo->sig) {
        contactos.push_back({nodo->contacto, {}});
        for (const IMAGEN& imagen : nodo->imagenes) {
            const auto entrada = std::find(entradas.begin(), entradas.end(), imagen.nombre);
            // A picture from a contact folder gets 0 even when the cache holds a file of the same
            // name, so bob's 1.dat is not taken for the cache's own 1.dat.
            const bool enlacache = imagen.carpeta.empty() && entrada != entradas.end();
            // An empty entry was added for the contact just before, so back() is the contact of
            // this node.
            contactos.back().imagenes.push_back(enlacache ? static_cast<int>(entrada - entradas.begin()) + 1 : 0);
        }
    }
    return contactos;
}

// Comparing two vectors of contacts in EXPECT_EQ needs this operator; the order of the pictures
// counts.
bool operator==(const CONTACTO& a, const CONTACTO& b)
{
    return a.direccion == b.direccion && a.imagenes == b.imagenes;
}

void PrintTo(const CONTACTO& c, std::ostream* os)
{
    *os << '"' << c.direccion << "\" {";
    for (int i : c.imagenes)
        *os << ' ' << i;
    *os << " }";
}

// The cache of ana's account holding exactly these files (name, contents).
std::string llenacache(apoyo::CASAPRUEBA& casa, const std::vector<std::pair<std::string, std::string>>& archivos)
{
    // The account is made without pictures so that the cache holds the given files and no others.
    // A name may contain a slash, which puts the file in a contact folder.
    const std::string cache = casa.cuenta(cuentaana, {});
    for (const auto& [nombre, contenido] : archivos)
        casa.archivo(".amsn/" + std::string(cuentaana) + "/displaypic/cache/" + nombre, contenido);
    // The path has no slash at its end; callers add their own.
    return cache;
}

// A usual metadata file: a time within the accepted bounds, then the address.
std::string dat(const std::string& direccion)
{
    return "1234567890\n" + direccion + "\n";
}

// Reads `datos` as the metadata file it would be, read at `ahora`.
METADATOS leedatos(const std::string& datos, time_t ahora)
{
    // A file in memory has no name and no folder, so the reader is tested apart from the opening
    // and nothing is left to delete.
    const int descriptor = memfd_create("dat", 0);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(write(descriptor, datos.data(), datos.size()), static_cast<ssize_t>(datos.size()));
    // Writing leaves the position at the end; without going back the reader would find an empty
    // file.
    lseek(descriptor, 0, SEEK_SET);
    // Starts as true so that the check below proves the reader clears it on success.
    bool fallo = true;
    METADATOS metadatos = leemetadatos(descriptor, ahora, fallo);
    EXPECT_FALSE(fallo);
    close(descriptor);
    return metadatos;
}

} // namespace

// A first line that is refused gives time 0 and costs nothing else: the address is checked in the
// same cases and has to come out whole.
TEST(Leemetadatos, TheFirstLineIsATimeOnlyWhenItIsDigitsWithinTheBounds)
{
    struct CASO {
        const char* nombre;
        std::string primera; // the first line, followed by "\nana@hotmail.com\n"
        time_t recibida;
    };
    // Fixed, so that the cases around a day ahead do not depend on the clock.
    constexpr time_t ahora = 1700000000;
    // Both bounds are inclusive. 946684800 is accepted and 946684799 gives 0; with this clock the
    // upper bound is 1700000000 + 86400 = 1700086400, and 1700086401 gives 0. One carriage return
    // at the end is dropped before the digits are checked, so a second one, or one in the middle,
    // makes the line invalid. The length is no reason to refuse: 2000 zeros before the number
    // leave it as it is.
    const CASO casos[] = {
        {"Unix time", "1234567890", 1234567890},
        {"Unix time with CR", "1234567890\r", 1234567890},
        {"a date in the user's locale", "03/15/06", 0},
        {"a date in the user's locale with CR", "03/15/06\r", 0},
        {"the second before 2000", "946684799", 0},
        {"the first second of 2000", "946684800", 946684800},
        {"exactly a day ahead", std::to_string(ahora + 24 * 60 * 60), ahora + 24 * 60 * 60},
        {"a second more than a day ahead", std::to_string(ahora + 24 * 60 * 60 + 1), 0},
        {"empty", "", 0},
        {"a carriage return alone", "\r", 0},
        {"trailing spaces", "1234567890  ", 0},
        {"a leading space", " 1234567890", 0},
        {"a sign", "+1234567890", 0},
        {"leading zeros are still digits", "0001234567890", 1234567890},
        {"too large for any integer", "99999999999999999999999999", 0},
        // 2^64 + 1234567890: a reader that wraps around would take 1234567890.
        {"wraps around 64 bits onto a valid time", "18446744074944119506", 0},
        {"a carriage return inside", "12345\r67890", 0},
        {"two carriage returns", "1234567890\r\r", 0},
        {"a NUL does not end it", std::string("1234567890\0", 11), 0},
        {"longer than a block", std::string(2000, '0') + "1234567890", 1234567890},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const METADATOS metadatos = leedatos(caso.primera + "\nana@hotmail.com\n", ahora);
        EXPECT_EQ(metadatos.recibida, caso.recibida);
        EXPECT_EQ(metadatos.direccion, "ana@hotmail.com");
    }
}

// The time is checked here as well: "1" is all digits but lies before 2000, so those rows expect
// 0.
TEST(Leemetadatos, TheAddressIsTheSecondLineWithoutItsCarriageReturn)
{
    struct CASO {
        const char* nombre;
        std::string datos;
        std::string direccion;
        time_t recibida;
    };
    // Longer than the 254 characters kept of an address.
    const std::string larga(300, 'a');
    // A carriage return goes only where the line really ends. 254 letters and a final return give
    // the 254 letters, but 253 letters, a return and "bb" are cut after 254 characters and keep
    // the return as the last one. Data with a NUL inside is built with its length given, because a
    // plain literal would stop at the NUL. In the first line a NUL is passed over up to the line
    // feed; in the second it ends the address.
    const CASO casos[] = {
        {"usual", "1234567890\nana@hotmail.com\n", "ana@hotmail.com", 1234567890},
        {"rest of the file not looked at", "1\nana@hotmail.com\nthird line\n", "ana@hotmail.com", 0},
        {"CR LF", "1234567890\r\nana@hotmail.com\r\n", "ana@hotmail.com", 1234567890},
        {"CR before the NUL", std::string("1\nana@hotmail.com\r\0tail\n", 25), "ana@hotmail.com", 0},
        {"CR before the end of the file", "1\nana@hotmail.com\r", "ana@hotmail.com", 0},
        {"CR inside stays", "1\nana\r@hotmail.com\n", "ana\r@hotmail.com", 0},
        {"only one CR goes", "1\nana@hotmail.com\r\r\n", "ana@hotmail.com\r", 0},
        {"a lone CR line is empty", "1\n\r\nana@hotmail.com\n", "", 0},
        {"no line feed at all", "1234567890", "", 1234567890},
        {"CR and no line feed at all", "1234567890\r", "", 1234567890},
        {"empty file", "", "", 0},
        {"ends right after the first line", "1234567890\n", "", 1234567890},
        {"empty second line", "1\n\nana@hotmail.com\n", "", 0},
        {"second line without line feed", "1\nana@hotmail.com", "ana@hotmail.com", 0},
        {"nul ends the line", std::string("1\nana@hotmail.com\0tail\n", 23), "ana@hotmail.com", 0},
        {"nul in the first line is skipped", std::string("1\0x\nana\n", 8), "ana", 0},
        {"longer than the limit", "1\n" + larga + "\n", std::string(largodireccion, 'a'), 0},
        {"exactly the limit", "1\n" + std::string(254, 'b') + "\n", std::string(254, 'b'), 0},
        {"exactly the limit and CR", "1\n" + std::string(254, 'b') + "\r\n", std::string(254, 'b'), 0},
        {"a CR inside the limit stays", "1\n" + std::string(253, 'b') + "\rbb\n", std::string(253, 'b') + "\r", 0},
        {"second line beyond the first block", std::string(2000, '7') + "\nana@hotmail.com\n", "ana@hotmail.com", 0},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The clock is fixed well after 1234567890, so that time is accepted whenever the test
        // runs.
        const METADATOS metadatos = leedatos(caso.datos, 1700000000);
        EXPECT_EQ(metadatos.direccion, caso.direccion);
        EXPECT_EQ(metadatos.recibida, caso.recibida);
    }
}

TEST(Leemetadatos, AFailedReadIsReported)
{
    apoyo::CASAPRUEBA casa;
    // A folder can be opened for reading, but read() on it fails with EISDIR, whoever runs the
    // test. That gives a failed read without touching permissions.
    const int carpeta = open(casa.ruta.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(carpeta, 0);
    // Starts as false here, the opposite of leedatos, so that the check below proves the reader
    // sets it.
    bool fallo = false;
    const METADATOS metadatos = leemetadatos(carpeta, time(nullptr), fallo);
    EXPECT_EQ(metadatos.direccion, "");
    EXPECT_EQ(metadatos.recibida, 0);
    EXPECT_TRUE(fallo);
    close(carpeta);
}

// Loads flat caches and checks the counts, the two lines printed and the position of each
// contact's metadata files in the listing.
TEST(Cargarlista, IndexesEveryMetadataEntryOfTheListing)
{
    struct CASO {
        const char* nombre;
        std::vector<std::pair<std::string, std::string>> archivos;
        std::vector<std::string> listado; // without "." and ".."
        int nimagenes;
        // Contacts in byte order of their address, so "Bob" comes before "amy".
        std::vector<CONTACTO> esperado;
    };
    // Positions count "." and ".." wherever they sort. In the first case they take 1 and 2, so
    // A.dat is 3, B.dat 5, D.dat 8 and E.dat 9. In the second, "#1.dat" and "-2.dat" sort before
    // the dot and take 1 and 2, and b.dat is 5. A name counts as metadata or as a picture by
    // containing .dat or .png, not by ending so: c.png.old adds to the pictures. A metadata file
    // without an address goes to the contact with the empty name.
    const CASO casos[] = {
        {"metadata entry right after another one is read too",
         {{"A.dat", dat("zed@hotmail.com")}, {"A.png", "p"}, {"B.dat", dat("amy@hotmail.com")}, {"B.png", "p"},
          {"C.png", "p"}, {"D.dat", dat("amy@hotmail.com")}, {"E.dat", dat("Bob@hotmail.com")}, {"E.png", "p"}},
         {"A.dat", "A.png", "B.dat", "B.png", "C.png", "D.dat", "E.dat", "E.png"},
         4,
         {{"Bob@hotmail.com", {9}}, {"amy@hotmail.com", {5, 8}}, {"zed@hotmail.com", {3}}}},
        {"entries sorting before the dot",
         {{"#1.dat", dat("ana@hotmail.com")}, {"-2.dat", dat("bob@hotmail.com")}, {"b.dat", dat("ana@hotmail.com")},
          {"b.png", "p"}},
         {"#1.dat", "-2.dat", "b.dat", "b.png"},
         1,
         {{"ana@hotmail.com", {1, 5}}, {"bob@hotmail.com", {2}}}},
        {"a name merely containing .dat",
         {{"x.data", dat("x@hotmail.com")}, {"x.png", "p"}, {"y.dat.old", dat("y@hotmail.com")}},
         {"x.data", "x.png", "y.dat.old"},
         1,
         {{"x@hotmail.com", {3}}, {"y@hotmail.com", {5}}}},
        {"pictures without metadata",
         {{"a.png", "p"}, {"b.png", "p"}, {"c.png.old", "p"}},
         {"a.png", "b.png", "c.png.old"},
         3,
         {}},
        {"odd metadata contents",
         {{"1.dat", "1234567890\r\nana@hotmail.com\r\n"}, {"2.dat", "1234567890"}, {"3.dat", "1\n" + std::string(300, 'z') + "\n"},
          {"4.dat", std::string("1\nbob@hotmail.com\0x\n", 20)}, {"5.dat", "1234567890\n"}, {"6.dat", "1\nbob@hotmail.com"}},
         {"1.dat", "2.dat", "3.dat", "4.dat", "5.dat", "6.dat"},
         0,
         {{"", {4, 7}}, {"ana@hotmail.com", {3}}, {"bob@hotmail.com", {6, 8}}, {std::string(254, 'z'), {5}}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        // The files have to be there before the session opens the account, since the counts come
        // from the listing made then.
        const std::string cache = llenacache(casa, caso.archivos);
        SESION sesion;

        // Set up before the loading, which is when the lines are written.
        apoyo::CAPTURA captura;
        TRATARAMSN& trata = sesion.abre();

        // The dots are added and the whole is sorted again because some names sort before them.
        std::vector<std::string> esperado = {".", ".."};
        esperado.insert(esperado.end(), caso.listado.begin(), caso.listado.end());
        std::sort(esperado.begin(), esperado.end());
        // Stops here if the folder does not hold what the case describes, since the expected
        // positions would mean nothing.
        ASSERT_EQ(listado(cache), esperado);
        const int n = static_cast<int>(esperado.size());
        EXPECT_EQ(trata.nficheros, n);
        EXPECT_EQ(trata.nimagenes, caso.nimagenes);
        EXPECT_EQ(captura.salida(), "Encontrados " + std::to_string(n) + " archivos de los que son imagenes " +
                                        std::to_string(caso.nimagenes) + "\nHay " + std::to_string(n) +
                                        " archivos en los que buscar :-s\n");
        EXPECT_EQ(captura.errores(), "");

        EXPECT_EQ(indice(trata.lista, cache), caso.esperado);
        // The position of the last contact counting from 0. An empty list also gives 0, so this
        // value alone does not tell none from one.
        EXPECT_EQ(trata.lista.ultimo, caso.esperado.empty() ? 0 : static_cast<int>(caso.esperado.size()) - 1);
    }
}

// Loads the index as a user who may not read `cerrado` (made so here) and has
// `muestra` print it; the permissions are put back afterwards.
template <class MUESTRA>
apoyo::FINAL cargasinleer(apoyo::CASAPRUEBA& casa, const std::string& cerrado, MUESTRA muestra)
{
    apoyo::abrecasa(casa);
    // Must come after the files are written; a closed folder takes no more of them from an
    // ordinary user.
    chmod(cerrado.c_str(), 0);
    // The loss of privileges stays in the child, so the parent can still restore the permissions
    // and delete the house.
    const apoyo::FINAL final = apoyo::enhijo([&] {
        SESION sesion;
        apoyo::comonadie();
        // Permissions do not stop a privileged user, so the file would be read and the test would
        // check nothing. The odd exit status makes the comparison with the expected FINAL fail.
        if (access(cerrado.c_str(), R_OK) == 0)
            _exit(91); // still privileged: the case would prove nothing
        muestra(sesion.abre().lista);
    });
    // An ordinary user could not empty a folder left at mode 0 when the house is deleted.
    chmod(cerrado.c_str(), 0755);
    return final;
}

// The second of three metadata files is closed: its contact is missing from the index, while the
// file still counts among the entries.
TEST(Cargarlista, ReportsAnUnreadableMetadataFileAndGoesOn)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = casa.cuenta(cuentaana, {{"ana@hotmail.com"}, {"bob@hotmail.com"}, {"carl@hotmail.es"}});
    const std::string cerrado = cache + "/" + apoyo::nombrehex(2) + ".dat";
    const apoyo::FINAL final = cargasinleer(casa, cerrado, [&](const CLista& lista) {
        // The closed file keeps its place in the listing, so carl's metadata stays at position 7.
        // With at(), a contact without pictures throws instead of reading past the end.
        for (const CONTACTO& contacto : indice(lista, cache))
            printf("%s %d\n", contacto.direccion.c_str(), contacto.imagenes.at(0));
    });
    // Listing: . .. 1.dat 1.png 2.dat 2.png 3.dat 3.png
    EXPECT_EQ(final, (apoyo::FINAL{true, 0,
                                   "Encontrados 8 archivos de los que son imagenes 3\n"
                                   "Hay 8 archivos en los que buscar :-s\n"
                                   "ana@hotmail.com 3\n"
                                   "carl@hotmail.es 7\n",
                                   "Fallo al abrir " + cerrado + "\n"}));
}

// Each contact with its pictures as "<contact folder>/<metadata file>", or the
// metadata file's name alone for one lying in the cache itself.
std::vector<std::pair<std::string, std::vector<std::string>>> donde(const CLista& lista)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> contactos;
    // Follows the list as it stands, so the order of contacts and of their pictures is part of
    // what the tests compare.
    for (CNodo* nodo = lista.primero; nodo; nodo = nodo->sig) {
        contactos.push_back({nodo->contacto, {}});
        for (const IMAGEN& imagen : nodo->imagenes)
            contactos.back().second.push_back(imagen.carpeta.empty() ? imagen.nombre
                                                                      : imagen.carpeta + "/" + imagen.nombre);
    }
    return contactos;
}

// Pictures in contact folders and pictures lying in the cache itself end up in one index, with the
// counts covering both.
TEST(Cargarlista, ReadsContactFoldersWhereTheWalkMeetsThem)
{
    struct CASO {
        const char* nombre;
        std::vector<std::pair<std::string, std::string>> archivos; // paths below the cache
        std::vector<std::string> carpetas;                         // empty folders below the cache
        // The files are the entries of the cache, with "." and "..", plus those of its contact
        // folders, without theirs. In the first case ".", "..", and the two folders make 4, and
        // bob's four files and ana's two make 6.
        int nficheros, nimagenes;
        std::vector<std::pair<std::string, std::vector<std::string>>> esperado;
    };
    const std::string ana = "ana@hotmail.com", bob = "bob.b@live.com";
    // The address inside the file wins over the folder's name: bob's 3.dat names ana and goes to
    // her. The folder's name is used when the address is empty, and for a file in the cache itself
    // the address stays empty. Folders below a contact folder count as entries but are not
    // entered, and one named x.dat is neither read nor reported.
    const CASO casos[] = {
        {"per contact",
         {{bob + "/1.dat", dat(bob)}, {bob + "/1.png", "p"}, {bob + "/2.dat", dat(bob)}, {bob + "/2.png", "p"},
          {ana + "/9.dat", dat(ana)}, {ana + "/9.png", "p"}},
         {},
         4 + 6, 3,
         {{ana, {ana + "/9.dat"}}, {bob, {bob + "/1.dat", bob + "/2.dat"}}}},
        {"mixed: numbered across both layouts in walk order",
         {{"0a.dat", dat(bob)}, {"0a.png", "p"}, {bob + "/5.dat", dat(bob)}, {bob + "/5.png", "p"},
          {"zz.dat", dat(bob)}, {"zz.png", "p"}, {"zz.png.old", "p"}},
         {},
         8 + 2, 4,
         {{bob, {"0a.dat", bob + "/5.dat", "zz.dat"}}}},
        {"an empty address inside a contact folder names the folder's contact",
         {{bob + "/1.dat", "1234567890\n\n"}, {bob + "/2.dat", "1234567890"}, {bob + "/3.dat", dat(ana)},
          {"4.dat", "1234567890\n\n"}},
         {},
         4 + 3, 0,
         {{"", {"4.dat"}}, {ana, {bob + "/3.dat"}}, {bob, {bob + "/1.dat", bob + "/2.dat"}}}},
        {"a folder whose name contains .dat is a contact folder",
         {{"ana.datos@hotmail.com/1.dat", dat("ana.datos@hotmail.com")}, {"ana.datos@hotmail.com/1.png", "p"}},
         {},
         3 + 2, 1,
         {{"ana.datos@hotmail.com", {"ana.datos@hotmail.com/1.dat"}}}},
        {"folders inside a contact folder are not read",
         {{bob + "/1.dat", dat(bob)}, {bob + "/viejo/2.dat", dat(bob)}},
         {bob + "/x.dat"},
         3 + 3, 0,
         {{bob, {bob + "/1.dat"}}}},
        {"an empty contact folder",
         {{"1.dat", dat(ana)}},
         {bob},
         4, 0,
         {{ana, {"1.dat"}}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        const std::string cache = llenacache(casa, caso.archivos);
        // Made apart from the files because a folder with nothing in it has no file path to create
        // it.
        for (const std::string& carpeta : caso.carpetas)
            casa.carpeta(".amsn/" + std::string(cuentaana) + "/displaypic/cache/" + carpeta);
        SESION sesion;
        apoyo::CAPTURA captura;
        TRATARAMSN& trata = sesion.abre();
        EXPECT_EQ(captura.salida(), "Encontrados " + std::to_string(caso.nficheros) +
                                        " archivos de los que son imagenes " + std::to_string(caso.nimagenes) +
                                        "\nHay " + std::to_string(caso.nficheros) +
                                        " archivos en los que buscar :-s\n");
        EXPECT_EQ(captura.errores(), "");
        EXPECT_EQ(trata.nficheros, caso.nficheros);
        EXPECT_EQ(trata.nimagenes, caso.nimagenes);
        EXPECT_EQ(donde(trata.lista), caso.esperado);
        // The account keeps its cache path with a slash at the end, also after contact folders
        // have been read.
        EXPECT_EQ(trata.cuenta.cache, cache + "/");
    }
}

// Mixes line endings, layouts and refused times, and follows the time of each picture from the
// index into the plan.
TEST(Cargarlista, AWindowsProfileMeetsALinuxOneAndEveryPictureKeepsItsTime)
{
    const std::string ana = "ana@hotmail.com", bob = "bob.b@live.com";
    // The loading reads the real clock, so the times near the bound are taken from it. They lie
    // many hours away from the limit of one day, and the seconds the test takes cannot move them
    // across.
    const time_t ahora = time(nullptr);
    const std::string pronto = std::to_string(ahora + 60 * 60), tarde = std::to_string(ahora + 2 * 24 * 60 * 60);
    apoyo::CASAPRUEBA casa;
    // The file with a date in place of a time is still indexed, with time 0. The last file has a
    // time two days ahead and an empty address: it gets 0 and goes to bob by the name of its
    // folder.
    llenacache(casa, {{"1.dat", "1234567890\r\n" + ana + "\r\n"},
                      {"2.dat", "1262304000\n" + ana + "\n"},
                      {ana + "/3.dat", "03/15/06\r\n" + ana + "\r\n"},
                      {bob + "/4.dat", pronto + "\r\n" + bob + "\r\n"},
                      {bob + "/5.dat", tarde + "\r\n\r\n"}});
    SESION sesion;
    TRATARAMSN& trata = sesion.abre();
    EXPECT_EQ(donde(trata.lista), (std::vector<std::pair<std::string, std::vector<std::string>>>{
                                      {ana, {"1.dat", "2.dat", ana + "/3.dat"}},
                                      {bob, {bob + "/4.dat", bob + "/5.dat"}}}));

    // Each picture's time as the index holds it and as the export's plan hands it on.
    const std::vector<time_t> esperadas = {1234567890, 1262304000, 0, ahora + 60 * 60, 0};
    std::vector<time_t> enindice, enplan;
    // Built from the same list, so its steps can be compared picture by picture with the index.
    const PLANEXPORTACION plan(trata.lista, trata.cache, "/h/");
    for (const CNodo* nodo = trata.lista.primero; nodo; nodo = nodo->sig) {
        for (const IMAGEN& imagen : nodo->imagenes)
            enindice.push_back(imagen.recibida);
        // The plan gives one step for each picture of the contact, in the same order, which is why
        // both vectors are compared with the same expected times.
        for (const PASOCOPIA& paso : plan.pasos(*nodo))
            enplan.push_back(paso.recibida);
    }
    EXPECT_EQ(enindice, esperadas);
    EXPECT_EQ(enplan, esperadas);
}

// A link is tried as a file when its name says metadata and is otherwise left alone; in neither
// case is the folder behind it read.
TEST(Cargarlista, LinksInTheCacheAreNotFollowedAsContactFolders)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = llenacache(casa, {{"1.dat", dat("ana@hotmail.com")}, {"1.png", "p"}});
    // Outside the cache, so bob can reach the index only through one of the links.
    casa.archivo("otra/2.dat", dat("bob@hotmail.com"));
    casa.archivo("otra/2.png", "p");
    // Named like a contact folder: it is passed over without a report.
    ASSERT_EQ(symlink((casa.ruta + "/otra").c_str(), (cache + "/bob@hotmail.com").c_str()), 0);
    // Has the name of a metadata file, so the loading tries to open it and reports the failure.
    ASSERT_EQ(symlink((casa.ruta + "/otra").c_str(), (cache + "/enlace.dat").c_str()), 0);
    SESION sesion;
    apoyo::CAPTURA captura;
    TRATARAMSN& trata = sesion.abre();
    // . .. 1.dat 1.png bob@hotmail.com enlace.dat: the links count as entries, nothing below them does.
    EXPECT_EQ(captura.salida(), "Encontrados 6 archivos de los que son imagenes 1\nHay 6 archivos en los que buscar :-s\n");
    EXPECT_EQ(captura.errores(), "Fallo al abrir " + cache + "/enlace.dat\n");
    EXPECT_EQ(donde(trata.lista), (std::vector<std::pair<std::string, std::vector<std::string>>>{
                                      {"ana@hotmail.com", {"1.dat"}}}));
}

// Only a regular metadata file within its bound is read; anything else in its
// place is one that cannot be opened, and the reading never waits on it. Each
// loading runs in a child given up on after 5 seconds.
TEST(Cargarlista, OnlyARegularMetadataFileWithinItsBoundIsRead)
{
    struct CASO {
        const char* nombre;
        // Changes the metadata file in place, once it has been written with its usual two lines.
        std::function<void(const std::string& ruta)> prepara; // of a contact folder's 1.dat
        bool leido;
    };
    // Returns a function that keeps its own copy of the destination, as it runs later from the
    // table.
    const auto enlace = [](const std::string& destino) {
        return [destino](const std::string& ruta) {
            // symlink fails if the name already exists, so the file written by llenacache goes
            // first.
            unlink(ruta.c_str());
            symlink(destino.c_str(), ruta.c_str());
        };
    };
    // Its two lines, then nothing up to its size.
    const auto mide = [](off_t largo) {
        // Growing a file with truncate fills it with NUL bytes. They come after the second line
        // feed, so the address is unchanged and only the size is put to the test.
        return [largo](const std::string& ruta) { truncate(ruta.c_str(), largo); };
    };
    // The bound itself is still accepted: a file of mayormetadatos bytes is read and one a byte
    // longer is refused.
    const CASO casos[] = {
        {"exactly the bound", mide(mayormetadatos), true},
        {"a byte past it", mide(mayormetadatos + 1), false},
        {"a named pipe", [](const std::string& ruta) { apoyo::haztuberia(ruta); }, false},
        {"a link to /dev/zero", enlace("/dev/zero"), false},
        {"a link to a pipe", [&](const std::string& ruta) {
             // Beside it, under a name that is no metadata file's.
             const std::string tuberia = ruta.substr(0, ruta.rfind('/')) + "/tuberia";
             // The pipe is made first and then takes the place of 1.dat through a link, so the
             // reader meets a link whose target would block.
             apoyo::haztuberia(tuberia);
             enlace(tuberia)(ruta);
         }, false},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        // bob's file lies in the cache itself and is sound in all the cases; finding it in the
        // index shows that the loading went on.
        const std::string cache = llenacache(casa, {{"ana@hotmail.com/1.dat", dat("ana@hotmail.com")},
                                                    {"ana@hotmail.com/1.png", "p"},
                                                    {"2.dat", dat("bob@hotmail.com")}, {"2.png", "p"}});
        const std::string ruta = cache + "/ana@hotmail.com/1.dat";
        caso.prepara(ruta);
        // Opening a pipe for reading waits until someone opens it for writing, and here nobody
        // does. The limit turns such a wait into a failed case instead of a hung test.
        const apoyo::FINAL final = apoyo::enhijo(
            [&] {
                SESION sesion;
                for (const auto& [direccion, imagenes] : donde(sesion.abre().lista))
                    printf("%s %s\n", direccion.c_str(), imagenes.at(0).c_str());
            },
            5);
        EXPECT_EQ(final.senal, 0) << "it ended by itself";
        const std::string ana = caso.leido ? "ana@hotmail.com ana@hotmail.com/1.dat\n" : "";
        // The two lines of counts are skipped by looking for the end of the second, since the case
        // with a pipe beside 1.dat has one entry more than the others.
        EXPECT_EQ(final.salida.substr(final.salida.find(":-s\n") + 4), ana + "bob@hotmail.com 2.dat\n");
        EXPECT_EQ(final.errores, caso.leido ? "" : "Fallo al abrir " + ruta + "\n");
    }
}

// Here the closed path is a contact folder instead of a file: the folder counts as an entry of the
// cache, but its two files are in none of the counts.
TEST(Cargarlista, AContactFolderThatCannotBeListedIsReportedAndTheRestRead)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache =
        llenacache(casa, {{"ana@hotmail.com/1.dat", dat("ana@hotmail.com")}, {"ana@hotmail.com/1.png", "p"},
                          {"bob@hotmail.com/2.dat", dat("bob@hotmail.com")}, {"bob@hotmail.com/2.png", "p"},
                          {"3.dat", dat("carl@hotmail.es")}, {"3.png", "p"}});
    const std::string cerrada = cache + "/bob@hotmail.com";
    // Six entries in the cache and ana's two files make the 8 expected below, and the pictures are
    // 3.png and ana's 1.png.
    const apoyo::FINAL final = cargasinleer(casa, cerrada, [](const CLista& lista) {
        for (const auto& [direccion, imagenes] : donde(lista))
            printf("%s %s\n", direccion.c_str(), imagenes.at(0).c_str());
    });
    // . .. 3.dat 3.png ana@hotmail.com bob@hotmail.com, and ana's two files.
    EXPECT_EQ(final, (apoyo::FINAL{true, 0,
                                   "Encontrados 8 archivos de los que son imagenes 2\n"
                                   "Hay 8 archivos en los que buscar :-s\n"
                                   "ana@hotmail.com ana@hotmail.com/1.dat\n"
                                   "carl@hotmail.es 3.dat\n",
                                   "No se pudo leer la carpeta " + cerrada + ": Permission denied\n"}));
}

// Every metadata file and every picture beside one carries its type as its
// folder's listing gave it, into the index and the export's plan.
TEST(Cargarlista, EachPictureCarriesTheTypesOfItsListing)
{
    apoyo::CASAPRUEBA casa;
    const std::string ana = "ana@hotmail.com";
    // The picture beside a metadata file has its name with the last three letters changed to
    // "png": 1.dat goes with 1.png, and x.data with x.dpng.
    const std::string cache = llenacache(casa, {{"1.dat", dat(ana)}, {"1.png", "p"}, {"2.dat", dat(ana)},
                                                {"3.dat", dat(ana)}, {"4.dat", dat(ana)}, {"x.data", dat(ana)},
                                                {"x.dpng", "p"}, {ana + "/5.dat", dat(ana)}, {ana + "/5.png", "p"},
                                                {ana + "/6.dat", dat(ana)}, {"7.dat", dat(ana)}});
    // Pictures 3, 4 and 7 are a pipe, a folder and a link. They are carried along with their own
    // type, not dropped or taken for regular files.
    apoyo::haztuberia(cache + "/3.png");
    casa.carpeta(".amsn/" + std::string(cuentaana) + "/displaypic/cache/4.png");
    ASSERT_EQ(symlink((cache + "/1.png").c_str(), (cache + "/7.png").c_str()), 0);
    // Some file systems leave the type out of their listings. The last entry is taken as a sample:
    // without a type there, the expected values below could not be met. The comma makes the
    // listing happen before its types are looked at.
    if (DIRECTORIOS d; !d.fijaruta(cache.c_str()) || (d.listar(), d.tipos.empty()) || d.tipos.back() == DT_UNKNOWN)
        GTEST_SKIP() << "this file system gives no types in its listings";
    // One picture as the index and the plan see it: the type of the metadata file, that of the
    // picture beside it, and the one in the step of the plan.
    struct VISTO {
        std::string donde;
        unsigned char tipo, tipoimagen, enplan;
        bool operator==(const VISTO&) const = default;
    };
    SESION sesion;
    apoyo::CAPTURA captura;
    TRATARAMSN& trata = sesion.abre();
    EXPECT_EQ(captura.errores(), "");
    // The last argument answers with an empty record for whatever folder is asked about, so the
    // plan does not depend on what lies under /h/.
    const PLANEXPORTACION plan(trata.lista, trata.cache, "/h/", {},
                               [](const std::string&) { return REGISTROCARPETA{}; });
    std::vector<VISTO> vistos;
    for (const CNodo* nodo = trata.lista.primero; nodo; nodo = nodo->sig) {
        const std::vector<PASOCOPIA> pasos = plan.pasos(*nodo);
        // Index and plan are walked together by position; at(i) throws if the plan has fewer steps
        // than the contact has pictures.
        for (size_t i = 0; i < nodo->imagenes.size(); ++i) {
            const IMAGEN& imagen = nodo->imagenes[i];
            vistos.push_back({imagen.carpeta.empty() ? imagen.nombre : imagen.carpeta + "/" + imagen.nombre,
                              imagen.tipo, imagen.tipoimagen, pasos.at(i).tipo});
        }
    }
    EXPECT_EQ(vistos, (std::vector<VISTO>{{"1.dat", DT_REG, DT_REG, DT_REG},
                                          {"2.dat", DT_REG, DT_UNKNOWN, DT_UNKNOWN}, // no picture beside it
                                          {"3.dat", DT_REG, DT_FIFO, DT_FIFO},
                                          {"4.dat", DT_REG, DT_DIR, DT_DIR},
                                          {"7.dat", DT_REG, DT_LNK, DT_LNK},
                                          {ana + "/5.dat", DT_REG, DT_REG, DT_REG},
                                          {ana + "/6.dat", DT_REG, DT_UNKNOWN, DT_UNKNOWN},
                                          {"x.data", DT_REG, DT_REG, DT_REG}}));
}

namespace {

// From here on, in this process and the threads it starts, a look at a name
// that does not follow a link (lstat, and fstatat or statx told not to follow)
// fails with EPERM; a look at an open descriptor still works. False where
// this processor's system calls are not known here.
bool sinmiradas()
{
#if defined(__x86_64__)
    // System call numbers belong to one architecture, so the filter checks this value before it
    // compares any number.
    constexpr __u32 arquitectura = AUDIT_ARCH_X86_64;
    constexpr __u32 lstat = __NR_lstat;
#elif defined(__aarch64__)
    constexpr __u32 arquitectura = AUDIT_ARCH_AARCH64;
    // No system call has this number, so the comparison in instruction 5 fails and the call goes
    // on to be allowed.
    constexpr __u32 lstat = 0xFFFFFFFF; // it has none
#else
    return false;
#endif
#if defined(__x86_64__) || defined(__aarch64__)
    // The arguments are 64 bits wide and the filter loads 32 at a time. On these little-endian
    // targets the low half comes first, and the flags are in it.
    const auto argumento = [](int k) { return static_cast<__u32>(offsetof(seccomp_data, args) + 8 * k); };
    // Jumps count from the instruction after their own, so adding or removing one means counting
    // again. A call of another architecture goes from 1 to 10 and is allowed. fstatat goes from 3
    // to 6, and 7 sends it to 11 (1 + 7 + 3) if the no-follow flag is set and to 10 if not. statx
    // goes from 4 to 8 and is decided the same way in 9. lstat has no flag to check and goes from
    // 5 straight to 11.
    sock_filter filtro[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arquitectura, 0, 8),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_newfstatat, 2, 0),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_statx, 3, 0),
        /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, lstat, 5, 4),
        /* 6 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumento(3)), // fstatat's flags
        /* 7 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_SYMLINK_NOFOLLOW, 3, 2),
        /* 8 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumento(2)), // statx's
        /* 9 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_SYMLINK_NOFOLLOW, 1, 0),
        /* 10 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 11 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    const sock_fprog programa{static_cast<unsigned short>(std::size(filtro)), filtro};
    // The first call has to precede the second: without it the kernel refuses a filter from a
    // process lacking CAP_SYS_ADMIN. The filter cannot be taken off again, so this belongs in a
    // child process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programa) == 0;
#endif
}

} // namespace

// What the cache's listing says is a regular file, a metadata file or a
// picture, is opened with no look at its name first, from the listing through
// the index and the plan to the copy's opening; where the listing gives no
// type the look is made, which is how the looks here are seen to fail.
TEST(Cargarlista, WhatTheListingSaysIsARegularFileIsOpenedWithoutALookFirst)
{
    apoyo::CASAPRUEBA casa;
    const std::string ana = "ana@hotmail.com", bob = "bob@hotmail.com";
    const std::string cache = llenacache(casa, {{"1.dat", dat(ana)}, {"1.png", "p1"},
                                                {bob + "/2.dat", dat(bob)}, {bob + "/2.png", "p2"}});
    // Without types in the listing the loading has to look at the names, and the filter would make
    // it fail.
    if (DIRECTORIOS d; !d.fijaruta(cache.c_str()) || (d.listar(), d.tipos.empty()) || d.tipos.back() == DT_UNKNOWN)
        GTEST_SKIP() << "this file system gives no types in its listings";
    const apoyo::FINAL final = apoyo::enhijo([&] {
        // The profile is found and its account's folder opened before the filter is set, so looks
        // made up to there are not affected.
        const PERFILAMSN perfil(std::nullopt, alerror);
        const DIRECTORIOS listado = perfil.abrecuenta(0);
        // Where the filter could not be set the case would pass without testing anything, so the
        // child ends with a status that fails the comparison.
        if (!sinmiradas())
            _exit(95);
        apoyo::ANOTADOS avisos;
        const TRATARAMSN indice(perfil.cuentas.at(0), listado, avisos);
        // The record of the destination is answered from here too, so that building the plan needs
        // no look at /h/ under the filter.
        const PLANEXPORTACION plan(indice.lista, indice.cache, "/h/", {},
                                   [](const std::string&) { return REGISTROCARPETA{}; });
        for (const CNodo* nodo = indice.lista.primero; nodo; nodo = nodo->sig)
            for (const PASOCOPIA& paso : plan.pasos(*nodo)) {
                // The type comes from the plan's step, which had it from the listing; it is what
                // lets the opening do without a look.
                const ORIGENCACHE origen(paso.origen, paso.tipo);
                // Filled with zeros and read one byte short, so the text always ends in a NUL for
                // printf.
                char bytes[8] = "";
                if (origen.abierto() && read(origen.fd, bytes, sizeof bytes - 1) < 0)
                    bytes[0] = '\0';
                // Cuts the cache path and its slash, which leaves names that do not change with
                // the temporary folder.
                printf("%s %s %s\n", nodo->contacto.c_str(), paso.origen.substr(cache.size() + 1).c_str(), bytes);
            }
        // Reports go to standard error, expected to be empty, so a file that failed to open under
        // the filter fails the test.
        for (const std::string& linea : avisos.lineas)
            fputs(linea.c_str(), stderr);
        int error = 0;
        // The same two files with no type given. Both openings now look at the name first and get
        // EPERM, which proves that the filter was working during the loading above.
        const int fd = abrepequeno(cache + "/1.dat", mayormetadatos, error, DT_UNKNOWN);
        const ORIGENCACHE origen(cache + "/1.png", DT_UNKNOWN);
        printf("sin tipo: %d %d %d\n", fd, error, origen.error);
    });
    EXPECT_EQ(final, (apoyo::FINAL{true, 0,
                                   "ana@hotmail.com 1.png p1\n"
                                   "bob@hotmail.com bob@hotmail.com/2.png p2\n"
                                   "sin tipo: -1 " + std::to_string(EPERM) + " " + std::to_string(EPERM) + "\n",
                                   ""}));
}

// Thousands of metadata files, more than the readers hold at once, read side
// by side: the index, each picture's time and the lines about those that
// cannot be read are what reading them one by one in the walk's order gives,
// on every processor this may use and on one alone.
TEST(Cargarlista, ManyFilesReadSideBySideGiveTheIndexAndLinesOfOneReader)
{
    // 12365 files: three blocks of 4096 and a part of another, so the last round is not a full
    // one.
    constexpr int n = 3 * 4096 + 77;
    struct CASO {
        const char* nombre;
        // One folder for each address, or all the files in the cache itself.
        bool porcontacto;
        bool unprocesador;
    };
    const CASO casos[] = {
        {"flat, every processor", false, false},
        {"one folder a contact, every processor", true, false},
        {"flat, one processor", false, true},
        {"one folder a contact, one processor", true, true},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        const std::string cache = llenacache(casa, {});
        // Where each file lies below the cache, the walk's order being theirs sorted.
        std::vector<std::pair<std::string, std::string>> rutas;
        std::map<std::string, std::vector<std::pair<std::string, time_t>>> esperado;
        for (int i = 0; i < n; ++i) {
            // Addresses scattered over the listing; some differ only in case.
            const int c = (i * 7919) % 613;
            // Values 10 to 14 give "C2" once and "c2" four times: two contacts that differ only in
            // case and must not be joined.
            const std::string direccion = (c % 5 == 0 ? "C" : "c") + std::to_string(c / 5) + "@hotmail.com";
            const std::string carpeta = caso.porcontacto ? direccion : "";
            const std::string nombre = apoyo::nombrehex(i) + ".dat";
            const std::string relativa = carpeta.empty() ? nombre : carpeta + "/" + nombre;
            rutas.push_back({carpeta, nombre});
            // Files 17, 1017 and so on up to 12017 are the ones that fail: 13 in all, spread over
            // the walk.
            if (i % 1000 == 17) {
                // A link is one that cannot be opened.
                fs::create_directories(cache + "/" + carpeta);
                ASSERT_EQ(symlink("/dev/null", (cache + "/" + relativa).c_str()), 0);
                continue;
            }
            // The time differs for each file, so a time handed to the wrong picture shows in the
            // comparison.
            casa.archivo(".amsn/" + std::string(cuentaana) + "/displaypic/cache/" + relativa,
                         std::to_string(1300000000 + i) + "\n" + direccion + "\n");
            // Files are added by rising number, which is also the order of their names, so each
            // contact's list is already in the order of the walk.
            esperado[direccion].push_back({relativa, 1300000000 + i});
        }
        // Sorts by folder and then by name. In the flat layout the folder is empty for all of them
        // and the name alone decides.
        std::sort(rutas.begin(), rutas.end());
        std::vector<std::string> fallos;
        // The number is read back from the hexadecimal digits of the name, because the sorting has
        // lost the order in which the files were made.
        for (const auto& [carpeta, nombre] : rutas)
            if (std::stoi(nombre.substr(0, 56), nullptr, 16) % 1000 == 17)
                fallos.push_back("Fallo al abrir " + cache + "/" + (carpeta.empty() ? "" : carpeta + "/") + nombre + "\n");
        // 12365 / 1000 + 1 = 13; a different count would mean that the test's own list is wrong.
        ASSERT_EQ(fallos.size(), static_cast<size_t>(n / 1000 + 1));

        // Filled only in the cases that ask for one processor, and declared before the loading so
        // that it is still in place while the files are read.
        std::optional<apoyo::UNPROCESADOR> uno;
        if (caso.unprocesador)
            uno.emplace();
        apoyo::ANOTADOS avisos;
        const std::unique_ptr<TRATARAMSN> trata = apoyo::cargacuenta(avisos);
        ASSERT_TRUE(trata);
        // The readers may finish in any order, but the lines have to come out in that of the walk,
        // one for each link.
        EXPECT_EQ(avisos.lineas, fallos);
        EXPECT_EQ(trata->ilegibles, static_cast<int>(fallos.size()));
        std::map<std::string, std::vector<std::pair<std::string, time_t>>> hallado;
        std::vector<std::string> orden;
        for (const CNodo* nodo = trata->lista.primero; nodo; nodo = nodo->sig) {
            orden.push_back(nodo->contacto);
            // The count kept in the contact has to agree with the pictures it really holds.
            EXPECT_EQ(nodo->nimagenes, static_cast<int>(nodo->imagenes.size()));
            for (const IMAGEN& imagen : nodo->imagenes)
                hallado[nodo->contacto].push_back(
                    {imagen.carpeta.empty() ? imagen.nombre : imagen.carpeta + "/" + imagen.nombre, imagen.recibida});
        }
        // Compared as a plain condition, so a failure does not print two maps with 12352 pictures
        // each.
        EXPECT_TRUE(hallado == esperado);
        // The map keeps its addresses in byte order and once each, so this also shows that the
        // list is sorted and that no contact appears twice.
        std::vector<std::string> enorden;
        for (const auto& [direccion, imagenes] : esperado)
            enorden.push_back(direccion);
        EXPECT_EQ(orden, enorden);
    }
}
