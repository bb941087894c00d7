#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "amsn/TRATARAMSN.h"
#include "amsn/metadatos.h"
#include "apoyo.h"
#include "graphics/COLOR.h"
#include "util/DIRECTORIOS.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* cuentaana = "ana_hotmail_com";

using apoyo::SESION;

struct CONTACTO {
    std::string direccion;
    std::vector<int> imagenes;
};

std::vector<CONTACTO> indice(const CLista& lista)
{
    std::vector<CONTACTO> contactos;
    for (CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
        contactos.push_back({nodo->contacto, nodo->imagenes});
    return contactos;
}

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
    const std::string cache = casa.cuenta(cuentaana, {});
    for (const auto& [nombre, contenido] : archivos)
        casa.archivo(".amsn/" + std::string(cuentaana) + "/displaypic/cache/" + nombre, contenido);
    return cache;
}

std::string dat(const std::string& direccion)
{
    return "1234567890\n" + direccion + "\n";
}

} // namespace

TEST(Leedireccion, ReadsTheSecondLineOnly)
{
    struct CASO {
        const char* nombre;
        std::string datos;
        std::string direccion;
    };
    const std::string larga(300, 'a');
    const CASO casos[] = {
        {"usual", "1234567890\nana@hotmail.com\n", "ana@hotmail.com"},
        {"rest of the file not looked at", "1\nana@hotmail.com\nthird line\n", "ana@hotmail.com"},
        {"crlf keeps the carriage return", "1234567890\r\nana@hotmail.com\r\n", "ana@hotmail.com\r"},
        {"no line feed at all", "1234567890", ""},
        {"empty file", "", ""},
        {"ends right after the first line", "1234567890\n", ""},
        {"empty second line", "1\n\nana@hotmail.com\n", ""},
        {"second line without line feed", "1\nana@hotmail.com", "ana@hotmail.com"},
        {"nul ends the line", std::string("1\nana@hotmail.com\0tail\n", 23), "ana@hotmail.com"},
        {"nul in the first line is skipped", std::string("1\0x\nana\n", 8), "ana"},
        {"longer than the buffer", "1\n" + larga + "\n", std::string(largodireccion, 'a')},
        {"exactly the buffer", "1\n" + std::string(254, 'b') + "\n", std::string(254, 'b')},
        {"second line beyond the first block", std::string(2000, '7') + "\nana@hotmail.com\n", "ana@hotmail.com"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const int descriptor = memfd_create("dat", 0);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(write(descriptor, caso.datos.data(), caso.datos.size()), static_cast<ssize_t>(caso.datos.size()));
        lseek(descriptor, 0, SEEK_SET);
        bool fallo = true;
        EXPECT_EQ(leedireccion(descriptor, fallo), caso.direccion);
        EXPECT_FALSE(fallo);
        close(descriptor);
    }
}

TEST(Leedireccion, AFailedReadIsReported)
{
    apoyo::CASAPRUEBA casa;
    const int carpeta = open(casa.ruta.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(carpeta, 0);
    bool fallo = false;
    EXPECT_EQ(leedireccion(carpeta, fallo), "");
    EXPECT_TRUE(fallo);
    close(carpeta);
}

TEST(Cargarlista, IndexesEveryMetadataEntryOfTheListing)
{
    struct CASO {
        const char* nombre;
        std::vector<std::pair<std::string, std::string>> archivos;
        std::vector<std::string> listado; // without "." and ".."
        int nimagenes;
        std::vector<CONTACTO> esperado;
    };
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
         {{"", {4, 7}}, {"ana@hotmail.com\r", {3}}, {"bob@hotmail.com", {6, 8}}, {std::string(254, 'z'), {5}}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        const std::string cache = llenacache(casa, caso.archivos);
        SESION sesion;

        apoyo::CAPTURA capturaarranque;
        TRATARAMSN& trata = sesion.abre();
        const std::string arranque = capturaarranque.salida();

        std::vector<std::string> listado = {".", ".."};
        listado.insert(listado.end(), caso.listado.begin(), caso.listado.end());
        std::sort(listado.begin(), listado.end());
        ASSERT_EQ(dir.entradas, listado);
        ASSERT_EQ(std::string(dir.ruta), cache + "/");
        const int n = static_cast<int>(listado.size());
        EXPECT_EQ(trata.nficheros, n);
        EXPECT_EQ(trata.nimagenes, caso.nimagenes);
        EXPECT_EQ(arranque, "Encontrados " + std::to_string(n) + " archivos de los que son imagenes " +
                                std::to_string(caso.nimagenes) + "\n");

        apoyo::CAPTURA captura;
        trata.cargarlista();
        EXPECT_EQ(captura.salida(), "Hay " + std::to_string(n) + " archivos en los que buscar :-s\n");
        EXPECT_EQ(captura.errores(), "");

        EXPECT_EQ(indice(trata.lista), caso.esperado);
        EXPECT_EQ(trata.lista.ultimo, caso.esperado.empty() ? 0 : static_cast<int>(caso.esperado.size()) - 1);
        // What the export relies on: value − 1 is the metadata entry's position.
        for (CNodo* nodo = trata.lista.primero; nodo; nodo = nodo->sig)
            for (int imagen : nodo->imagenes) {
                ASSERT_GE(imagen, 1);
                ASSERT_LE(imagen, n);
                EXPECT_NE(dir.entradas[static_cast<size_t>(imagen) - 1].find(".dat"), std::string::npos);
            }
        // The loader leaves the listing and the current contact alone.
        EXPECT_EQ(dir.entradas, listado);
        EXPECT_EQ(std::string(dir.ruta), cache + "/");
        EXPECT_EQ(trata.lista.posicion, 0);
        EXPECT_EQ(trata.contactoac, nullptr);
    }
}

TEST(Cargarlista, ReportsAnUnreadableMetadataFileAndGoesOn)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = casa.cuenta(cuentaana, {{"ana@hotmail.com"}, {"bob@hotmail.com"}, {"carl@hotmail.es"}});
    const std::string cerrado = cache + "/" + apoyo::nombrehex(2) + ".dat";
    const bool comoroot = geteuid() == 0;
    if (comoroot) {
        // Root reads any file: the child drops to nobody, who must reach the rest.
        for (const auto& entrada : fs::recursive_directory_iterator(casa.ruta))
            chmod(entrada.path().c_str(), entrada.is_directory() ? 0755 : 0644);
        chmod(casa.ruta.c_str(), 0755);
    }
    chmod(cerrado.c_str(), 0);

    const apoyo::FINAL final = apoyo::enhijo([&] {
        SESION sesion;
        if (comoroot) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(90);
            prctl(PR_SET_DUMPABLE, 1); // leak checking needs to trace this process
        }
        if (access(cerrado.c_str(), R_OK) == 0)
            _exit(91); // still privileged: the case would prove nothing
        TRATARAMSN& trata = sesion.abre();
        trata.cargarlista();
        for (const CONTACTO& contacto : indice(trata.lista))
            printf("%s %d\n", contacto.direccion.c_str(), contacto.imagenes.at(0));
    });
    ASSERT_TRUE(final.salio);
    ASSERT_EQ(final.estado, 0) << final.errores;
    EXPECT_EQ(final.errores, "Fallo al abrir " + cerrado + "\n");
    // Listing: . .. 1.dat 1.png 2.dat 2.png 3.dat 3.png
    EXPECT_EQ(final.salida,
              "Encontrados 8 archivos de los que son imagenes 3\n"
              "Hay 8 archivos en los que buscar :-s\n"
              "ana@hotmail.com 3\n"
              "carl@hotmail.es 7\n");
}

TEST(Cargarlista, AFolderNamedLikeMetadataIsReportedNotIndexed)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = llenacache(casa, {{"a.dat", dat("ana@hotmail.com")}, {"a.png", "p"}});
    casa.carpeta(".amsn/" + std::string(cuentaana) + "/displaypic/cache/b.dat");
    SESION sesion;
    TRATARAMSN& trata = sesion.abre();
    apoyo::CAPTURA captura;
    trata.cargarlista();
    EXPECT_EQ(captura.errores(), "Fallo al abrir " + cache + "/b.dat\n");
    EXPECT_EQ(indice(trata.lista), (std::vector<CONTACTO>{{"ana@hotmail.com", {3}}}));
}
