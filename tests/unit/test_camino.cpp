// The road from the profile to an export as every front end takes it, with no
// window: which step each account stops at, the outcome's fields, and what
// the front end is told on the way, in order.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "amsn/AVISOSEXPORTACION.h"
#include "amsn/CAMINO.h"
#include "apoyo.h"

namespace {

using apoyo::GRABADORA;

// The outcome and the reports as one text, field by field.
std::string describe(const RECORRIDO& r, size_t restos, const std::vector<std::string>& avisos)
{
    const DESENLACE& d = r.desenlace;
    char campos[512];
    // The numbers go through the fixed buffer and the reports do not: a report can hold the path
    // of the temporary folder, whose length is not known here.
    snprintf(campos, sizeof campos,
             "paso %d, intentadas %d, fallidas %d, de contactos %d/%d, contactos %d, contadas %d, resultado %d, "
             "album %d, completa %d, restos %zu\n",
             static_cast<int>(r.paso), d.intentadas, d.fallidas, d.copiadascontactos, d.intentadascontactos,
             d.contactos, d.contadas, d.resultado, static_cast<int>(d.paginaalbum), d.completa, restos);
    std::string texto = campos;
    // The bar closes the report so that trailing blanks and line feeds show in a failed
    // comparison: "termina" becomes "termina|", and a report ending in a line feed leaves the bar
    // on a line of its own.
    for (const std::string& aviso : avisos)
        texto += aviso + "|\n";
    return texto;
}

} // namespace

// The accounts share one house and one destination folder, and the road of a case runs in a child
// that has given up its privileges. The child prints its result through describe, and the parent
// compares that text with the one built from the table.
TEST(Camino, EveryKindOfAccountEndsWhereItShouldAndSaysWhy)
{
    using PASO = RECORRIDO::PASO;
    struct CASO {
        const char* nombre;
        std::string direccion;
        // Without a value the whole account is exported; with one, the pictures of that contact.
        std::optional<std::string> solo;
        PASO paso;
        // The row of the unreadable cache expects one attempt, one failure and one counted, though
        // no contact was reached.
        int intentadas, fallidas, intentadascontactos, copiadascontactos, contactos, contadas, resultado;
        ALBUM::PAGINA album;
        bool completa;
        size_t restos;
        std::vector<std::string> avisos;
    };
    apoyo::CASAPRUEBA casa;
    const std::string raiz = casa.ruta + "/saves amsn/";
    const std::string lleno = casa.cuenta("lleno_hotmail_com", {{"pepe@x.com", "p0"}, {"luz@y.es", "l0"},
                                                                {"pepe@x.com", "p1"}});
    casa.cuenta("vacio_hotmail_com", {});
    casa.carpeta(".amsn/sincache_hotmail_com");
    const std::string cerrado = casa.cuenta("cerrado_hotmail_com", {{"ana@x.com", "a0"}});
    casa.cuenta("nadie_hotmail_com", {});
    // A file that is no picture: the cache is not empty, so this account is exported with nothing
    // to copy, where the empty one is rejected.
    casa.archivo(".amsn/nadie_hotmail_com/displaypic/cache/notas.txt", "nada");
    casa.carpeta("saves amsn");
    apoyo::abrecasa(casa);
    // The child exports as an unprivileged user, who could not create the contacts' folders here
    // without this permission.
    chmod((casa.ruta + "/saves amsn").c_str(), 0777);
    // Closed once its picture is inside; closed earlier, a run without privileges could not have
    // filled it.
    chmod(cerrado.c_str(), 0);

    const std::string sinimagenes = " no tiene imágenes guardadas o caché\n";
    // The order of the rows matters, because the second finds in the destination what the first
    // left there: pepe's pictures are reported as "hecha 0" and then as "hecha 1". The number
    // after "imagen" is the share reached, rounded down: of three pictures 33, 66 and 100, of two
    // 50 and 100. In "cifras 3 2" the account has three pictures and two are pepe's.
    const CASO casos[] = {
        {"every contact of a usable account", "lleno@hotmail.com", std::nullopt, PASO::exportada, 3, 0, 3, 3, 2, 3,
         100, ALBUM::PAGINA::escrita, true, 4,
         {"cifras 3 3", "empieza", "imagen 33 luz_0.png", "hecha 0 luz/luz_0.png ", "imagen 66 pepe_0.png",
          "hecha 0 pepe/pepe_0.png ", "imagen 100 pepe_1.png", "hecha 0 pepe/pepe_1.png ", "sincontactos",
          "termina"}},
        {"one contact of a usable account", "lleno@hotmail.com", "pepe@x.com", PASO::exportada, 2, 0, 2, 2, 1, 2,
         100, ALBUM::PAGINA::vacia, true, 2,
         {"cifras 3 2", "empieza", "imagen 50 pepe_0.png", "hecha 1 pepe/pepe_0.png ", "imagen 100 pepe_1.png",
          "hecha 1 pepe/pepe_1.png ", "termina"}},
        {"one contact the account does not have", "lleno@hotmail.com", "nadie@x.com", PASO::exportada, 0, 0, 0, 0,
         0, 0, 0, ALBUM::PAGINA::vacia, true, 2, {"cifras 3 0", "sincontactos", "termina"}},
        {"an empty cache", "vacio@hotmail.com", std::nullopt, PASO::rechazada, 0, 0, 0, 0, 0, 0, 0,
         ALBUM::PAGINA::vacia, true, 1, {"aviso Error!! El contacto vacio@hotmail.com" + sinimagenes}},
        {"no cache", "sincache@hotmail.com", "pepe@x.com", PASO::rechazada, 0, 0, 0, 0, 0, 0, 0,
         ALBUM::PAGINA::vacia, true, 1, {"aviso Error!! El contacto sincache@hotmail.com" + sinimagenes}},
        {"a cache that cannot be read", "cerrado@hotmail.com", std::nullopt, PASO::ilegible, 1, 1, 1, 0, 0, 1, 0,
         ALBUM::PAGINA::vacia, false, 1,
         {"aviso No se pudo leer la carpeta " + cerrado + ": Permission denied\n"}},
        {"a usable cache with no pictures", "nadie@hotmail.com", std::nullopt, PASO::exportada, 0, 0, 0, 0, 0, 0,
         0, ALBUM::PAGINA::vacia, true, 4, {"cifras 0 0", "sincontactos", "empieza", "termina"}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The expected side is a RECORRIDO too, so both texts come out of describe and a
        // difference can only lie in the values.
        RECORRIDO esperado;
        esperado.paso = caso.paso;
        DESENLACE& d = esperado.desenlace;
        d.intentadas = caso.intentadas;
        d.fallidas = caso.fallidas;
        d.intentadascontactos = caso.intentadascontactos;
        d.copiadascontactos = caso.copiadascontactos;
        d.contactos = caso.contactos;
        d.contadas = caso.contadas;
        d.resultado = caso.resultado;
        d.paginaalbum = caso.album;
        d.completa = caso.completa;
        // The privileges are dropped in a child, so that the parent keeps its own for the next
        // case and for the reads at the end.
        const apoyo::FINAL final = apoyo::enhijo([&] {
            apoyo::comonadie();
            GRABADORA grabadora(raiz);
            const CAMINO camino(std::nullopt, grabadora);
            const int k = camino.busca(caso.direccion);
            if (k < 0) {
                // This text matches no expected one, so an account that is not found fails the
                // comparison below and names itself.
                printf("no account %s", caso.direccion.c_str());
                return;
            }
            RESTOS restos;
            const RECORRIDO r = camino.recorre(k, apoyo::ajustes(), grabadora, caso.solo, &restos);
            printf("%s", describe(r, restos.size(), grabadora.sincopiando()).c_str());
        });
        // The whole standard output has to be the one text the child printed and standard error
        // has to be empty, so a stray line written by the road fails the case.
        EXPECT_EQ(final, (apoyo::FINAL{true, 0, describe(esperado, caso.restos, caso.avisos), ""}))
            << "nothing printed by the road itself";
    }
    // "p1" was the third picture of the account and the second of pepe's: the number in the copied
    // name counts within the contact.
    EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_1.png"), "p1");
    EXPECT_EQ(casa.lee("saves amsn/luz/luz_0.png"), "l0");
    EXPECT_FALSE(casa.existe("saves amsn/ana"));
}

// The profile's accounts as the road offers them, found by their address.
TEST(Camino, OffersTheProfilesAccountsByAddress)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("uno_hotmail_com", {{"pepe@x.com"}});
    casa.cuenta("dos_hotmail_com", {});
    apoyo::ANOTADOS avisos;
    const CAMINO camino(std::nullopt, avisos);
    // These two stop the test on failure, since front() below needs a profile to be there.
    ASSERT_TRUE(camino.hay());
    ASSERT_EQ(camino.ncuentas(), 2);
    for (const char* direccion : {"uno@hotmail.com", "dos@hotmail.com"}) {
        const int k = camino.busca(direccion);
        ASSERT_GE(k, 0) << direccion;
        EXPECT_EQ(camino.cuenta(k).direccion, direccion);
        // With a single profile, the position that busca gives is also the position in that
        // profile's own list.
        EXPECT_EQ(camino.cuenta(k).direccion, camino.perfiles.front().cuentas[static_cast<size_t>(k)].direccion);
    }
    EXPECT_EQ(camino.busca("tres@hotmail.com"), -1);
    // A folder that does not exist gives a road without accounts, and no report either, as the
    // next check shows.
    EXPECT_FALSE(CAMINO(casa.ruta + "/nada", avisos).hay());
    EXPECT_EQ(avisos.lineas, std::vector<std::string>{});
}

// The picker's rows below a folder holding several profiles: every account,
// each shown with its user; with one profile, as it always was.
TEST(Camino, OffersEveryAccountOfEveryProfileBelowAFolder)
{
    apoyo::CASAPRUEBA casa;
    // The user shown comes from the folder holding the profile: "ana" from home/ana/.amsn and
    // "Ana" from Users/Ana/amsn, two profiles with one address in common.
    casa.cuenta("ana_hotmail_com", {}, "disco/home/ana/.amsn");
    casa.cuenta("bob_hotmail_com", {}, "disco/home/ana/.amsn");
    casa.cuenta("ana_hotmail_com", {}, "disco/Users/Ana/amsn");
    casa.cuenta("eva_hotmail_com", {}, "solo/root/.amsn");
    apoyo::ANOTADOS avisos;
    // Rows go by address and then by user in byte order, so "Ana" precedes "ana". The same profile
    // loses the user in brackets when the search starts at disco/home/ana, where it is the only
    // one.
    const std::pair<std::string, std::vector<std::string>> casos[] = {
        {"disco", {"ana@hotmail.com (Ana)", "ana@hotmail.com (ana)", "bob@hotmail.com (ana)"}},
        {"solo", {"eva@hotmail.com"}},
        {"disco/home/ana", {"ana@hotmail.com", "bob@hotmail.com"}},
        {"nada", {}},
    };
    for (const auto& [carpeta, filas] : casos) {
        SCOPED_TRACE(carpeta);
        const CAMINO camino(casa.ruta + "/" + carpeta, avisos);
        std::vector<std::string> mostradas;
        for (int k = 0; k < camino.ncuentas(); ++k)
            mostradas.push_back(camino.cuenta(k).mostrada());
        EXPECT_EQ(mostradas, filas);
        EXPECT_EQ(camino.hay(), !filas.empty());
    }
    const CAMINO disco(casa.ruta + "/disco", avisos);
    // Two rows carry this address; position 0 is the one of Users/Ana, as the rows above are
    // ordered.
    EXPECT_EQ(disco.busca("ana@hotmail.com"), 0) << "the first account of that address";
    // With several profiles carpeta() gives back the folder asked for; with one, as below, the
    // profile found inside it.
    EXPECT_EQ(disco.carpeta(), casa.ruta + "/disco");
    EXPECT_EQ(CAMINO(casa.ruta + "/solo", avisos).carpeta(), casa.ruta + "/solo/root/.amsn");
    EXPECT_EQ(avisos.lineas, std::vector<std::string>{});
}
