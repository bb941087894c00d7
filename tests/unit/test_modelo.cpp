// The export as the model runs it for any front end, with no window: what it
// tells the front end, in order, and what it leaves in the save tree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "amsn/AVISOSEXPORTACION.h"
#include "amsn/exporta.h"
#include "apoyo.h"

namespace fs = std::filesystem;

namespace {

using apoyo::GRABADORA;

// Puts together the line that GRABADORA is expected to have noted for a finished copy: the number
// of the COPIA value, the target path and the message. Both separating spaces stay when a part is
// empty, so a good copy's line ends in a space and a failed one, with no path, has two spaces
// before its message.
std::string hecha(COPIA copia, const std::string& titular, const std::string& aviso = "")
{
    return "hecha " + std::to_string(static_cast<int>(copia)) + " " + titular + " " + aviso;
}

} // namespace

// Pictures of two contacts are mixed in the cache, one of them has no .png and one is slow, so
// that a single export shows the order, the numbering, the failure and the progress notices
// together.
TEST(ExportacionSinVentana, TellsTheFrontEndEveryPictureInOrder)
{
    apoyo::CASAPRUEBA casa;
    std::vector<apoyo::IMAGENCACHE> imagenes(5);
    const char* direcciones[] = {"bob@x.com", "ana@x.com", "bob@x.com", "ana@x.com", "ana@x.com"};
    for (int i = 0; i < 5; ++i) {
        // Indexes here count from 0 and nombrehex() from 1: imagenes[3], the one that fails, is
        // nombrehex(4) in the expected message, and imagenes[4], the slow one, is nombrehex(5).
        imagenes[static_cast<size_t>(i)].direccion = direcciones[i];
        imagenes[static_cast<size_t>(i)].contenido = "foto " + std::to_string(i);
    }
    imagenes[3].conpng = false; // its copy fails
    const std::string cache = casa.cuenta("yo_hotmail_com", imagenes);
    // ana's last picture comes slowly, through a named pipe.
    const std::string lenta = cache + "/" + apoyo::nombrehex(5) + ".png";
    // mkfifo() fails if the path exists, so the ordinary file that cuenta() left there has to go
    // first.
    ASSERT_EQ(unlink(lenta.c_str()), 0);
    ASSERT_EQ(mkfifo(lenta.c_str(), 0600), 0);
    // Opening a pipe to write blocks until someone opens it to read, so the 50 ms of silence begin
    // only once the picture is being read. The thread has to be running before exporta(), which
    // this thread calls and which needs the other end. Closing the pipe gives the reader its end
    // of file.
    std::thread escritor([&] {
        const int fd = open(lenta.c_str(), O_WRONLY);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fd >= 0 && write(fd, "lenta", 5) == 5)
            close(fd);
    });

    apoyo::CAPTURA captura;
    GRABADORA grabadora;
    const std::unique_ptr<TRATARAMSN> trata = apoyo::cargacuenta(grabadora);
    ASSERT_TRUE(trata);
    const DESENLACE desenlace = exporta(*trata, apoyo::ajustes(), grabadora);
    escritor.join();
    const std::string salida = captura.salida(), errores = captura.errores();

    const std::string raiz = casa.ruta + "/saves amsn/";
    // Contacts come sorted, ana before bob although bob is first in the cache, and each one's
    // pictures keep their cache order. A failed copy still uses up its number: ana_1 is missing
    // and the next is ana_2. The second figure of "cifras" is what the percentages are taken over,
    // here 4, the pictures that have a .png: 1 * 100 / 4 = 25, and the fifth reaches 125. How many
    // "copiando" come depends on timing, so sincopiando() leaves them out.
    EXPECT_EQ(grabadora.sincopiando(),
              (std::vector<std::string>{
                  "cifras 5 4", "empieza", "imagen 25 ana_0.png", hecha(COPIA::hecha, raiz + "ana/ana_0.png"),
                  "imagen 50 ana_1.png", hecha(COPIA::sinorigen, "", "No se pudo abrir el origen: " + cache + "/" +
                                                                          apoyo::nombrehex(4) + ".png\n"),
                  "imagen 75 ana_2.png", hecha(COPIA::hecha, raiz + "ana/ana_2.png"), "imagen 100 bob_0.png",
                  hecha(COPIA::hecha, raiz + "bob/bob_0.png"), "imagen 125 bob_1.png",
                  hecha(COPIA::hecha, raiz + "bob/bob_1.png"), "sincontactos", "termina"}));
    // This search needs the whole list in avisos, since the "copiando" looked for is what
    // sincopiando() drops.
    const auto lentaempieza = std::find(grabadora.avisos.begin(), grabadora.avisos.end(), "imagen 75 ana_2.png");
    ASSERT_NE(lentaempieza, grabadora.avisos.end());
    EXPECT_EQ(*(lentaempieza + 1), "copiando") << "a slow copy is reported while it goes on";
    // The last picture was announced at 125, but with a copy failed the result has to stay below
    // 100.
    EXPECT_EQ(desenlace.resultado, 99);
    EXPECT_EQ(desenlace.intentadas, 5);
    EXPECT_EQ(desenlace.fallidas, 1);
    EXPECT_EQ(desenlace.intentadascontactos, 5);
    EXPECT_EQ(desenlace.copiadascontactos, 4);
    EXPECT_EQ(desenlace.contactos, 2);
    EXPECT_EQ(desenlace.raiz, raiz);
    EXPECT_EQ(desenlace.paginaalbum, ALBUM::PAGINA::escrita);
    EXPECT_EQ(desenlace.album, raiz + "yo@hotmail.com.html");
    EXPECT_FALSE(desenlace.completa);
    EXPECT_EQ(salida, "") << "no trace of the window's";
    EXPECT_EQ(errores, "") << "the front end writes the messages it is told";
    // The folder holds the record with the address and the two good copies; the failed one leaves
    // no file, not even an empty one.
    EXPECT_EQ(casa.lista("saves amsn/ana"), (std::vector<std::string>{".contacto", "ana_0.png", "ana_2.png"}));
    EXPECT_EQ(casa.lee("saves amsn/ana/.contacto"), "ana@x.com\n");
    EXPECT_EQ(casa.lee("saves amsn/ana/ana_2.png"), "lenta");
    EXPECT_EQ(casa.lee("saves amsn/bob/bob_1.png"), "foto 2");
}

// A metadata file that cannot be read (mode 000, read by nobody) is a picture
// that an export of every contact tried and lost, told by the loader alone;
// one contact's export knows nothing of it.
TEST(ExportacionSinVentana, AnUnreadableMetadataFileCountsAsAPictureNotCopied)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache =
        casa.cuenta("yo_hotmail_com", {{"pepe@x.com", "p0"}, {"luz@y.es", "l0"}, {"luz@y.es", "l1"}});
    casa.carpeta("saves amsn");
    apoyo::abrecasa(casa);
    // The child exports as another user, so the save folder must already exist and be open to
    // writing by everyone.
    chmod((casa.ruta + "/saves amsn").c_str(), 0777);
    chmod((cache + "/" + apoyo::nombrehex(3) + ".dat").c_str(), 0);
    // A failed expectation inside the child would not reach this process, so the child prints its
    // figures and notices, parted by "|", and the parent compares the whole text.
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::comonadie();
        // One recorder for each stage, so that the text shows which of them told what: the
        // unreadable file is told while loading and is not repeated by either export.
        GRABADORA carga, todos, uno;
        const std::unique_ptr<TRATARAMSN> trata = apoyo::cargacuenta(carga);
        for (const std::string& aviso : carga.avisos)
            printf("%s|", aviso.c_str());
        const DESENLACE detodos = exporta(*trata, apoyo::ajustes(), todos);
        printf("%d %d %d %d|", detodos.resultado, detodos.intentadas, detodos.fallidas, detodos.completa);
        for (const std::string& aviso : todos.sincopiando())
            printf("%s|", aviso.c_str());
        // It runs on the same trata as the export before it. Of luz's two pictures only the first
        // was loaded, so this one tries 1, loses 0 and ends complete at 100.
        const DESENLACE deuno = exporta(*trata, apoyo::ajustes(), uno, UNCONTACTO{trata->lista.primero, "luz@y.es"});
        printf("%d %d %d %d", deuno.resultado, deuno.intentadas, deuno.fallidas, deuno.completa);
    });
    const std::string raiz = casa.ruta + "/saves amsn/";
    // Two pictures were loaded but the percentages are taken over three: 100 / 3 = 33 and 200 / 3
    // = 66, which is also the result. The tally says 3 tried and 1 failed, counting the one that
    // never loaded.
    EXPECT_EQ(final.salida, "aviso Fallo al abrir " + cache + "/" + apoyo::nombrehex(3) + ".dat\n|66 3 1 0|cifras 2 3|empieza|imagen 33 luz_0.png|" +
                                hecha(COPIA::hecha, raiz + "luz/luz_0.png") + "|imagen 66 pepe_0.png|" +
                                hecha(COPIA::hecha, raiz + "pepe/pepe_0.png") + "|sincontactos|termina|100 1 0 1");
    EXPECT_EQ(final.errores, "") << "the loader's line is told to its front end";
}

// The owner's pictures come after the contacts', each a frame at 100 % with
// its own name, and count in the tally.
TEST(ExportacionSinVentana, TheOwnersPicturesFollowTheContactsAtOneHundredPercent)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = casa.cuenta("yo_hotmail_com", {{"ana@x.com", "a0"}, {"ana@x.com", "a1"}});
    casa.archivo(".amsn/yo_hotmail_com/displaypic/yo.png", "yo");
    casa.archivo(".amsn/yo_hotmail_com/smileys/cache/abc.png", "abc");
    GRABADORA grabadora;
    const std::unique_ptr<TRATARAMSN> trata = apoyo::cargacuenta(grabadora);
    ASSERT_TRUE(trata);
    const DESENLACE desenlace = exporta(*trata, apoyo::ajustes(), grabadora);
    EXPECT_EQ(desenlace.resultado, 100);
    const std::string raiz = casa.ruta + "/saves amsn/", propias = raiz + "yo@hotmail.com (mis imágenes)/";
    // The contacts alone take the percentage to 100, over 2 pictures; "propias" then marks where
    // the owner's begin, and these stay at 100 instead of going past it.
    EXPECT_EQ(grabadora.sincopiando(),
              (std::vector<std::string>{"cifras 2 2", "empieza", "imagen 50 ana_0.png", hecha(COPIA::hecha, raiz + "ana/ana_0.png"),
                                        "imagen 100 ana_1.png", hecha(COPIA::hecha, raiz + "ana/ana_1.png"),
                                        "sincontactos", "propias", "imagen 100 yo.png",
                                        hecha(COPIA::hecha, propias + "avatares/yo.png"), "imagen 100 abc.png",
                                        hecha(COPIA::hecha, propias + "emoticonos recibidos/abc.png"), "termina"}));
    // Two of the contacts' and two of the owner's; the figures that end in "contactos" below leave
    // the latter out.
    EXPECT_EQ(desenlace.intentadas, 4);
    EXPECT_EQ(desenlace.fallidas, 0);
    EXPECT_EQ(desenlace.propiascopiadas, 2);
    EXPECT_EQ(desenlace.propias[PROPIAS::avatares], 1);
    EXPECT_EQ(desenlace.propias[PROPIAS::recibidos], 1);
    EXPECT_EQ(desenlace.intentadascontactos, 2) << "the contacts' pictures apart from the owner's";
    EXPECT_EQ(desenlace.copiadascontactos, 2);
}

// An export that leaves what it built to its caller copies, tells and ends as
// one that frees it: into a save root of its own each, or the same one again.
TEST(ExportacionSinVentana, WhatIsLeftToTheCallerChangesNothingOfTheExport)
{
    apoyo::CASAPRUEBA casa;
    std::vector<apoyo::IMAGENCACHE> imagenes(40);
    for (size_t i = 0; i < imagenes.size(); ++i) {
        // Forty pictures shared among c0 to c6. c3 gets numbers 3, 10, 17, 24, 31 and 38, and the
        // one that fails, 3, is among them.
        imagenes[i].direccion = "c" + std::to_string(i % 7) + "@x.com";
        imagenes[i].contenido = "foto " + std::to_string(i);
    }
    imagenes[3].conpng = false; // its copy fails
    casa.cuenta("yo_hotmail_com", imagenes);
    casa.archivo(".amsn/yo_hotmail_com/displaypic/mia.png", "mia");
    // Flattens the outcome into one text, so that two exports compare in a single expectation. The
    // casts give every element the same type, which a braced list in a range for needs.
    const auto resumen = [](const DESENLACE& d) {
        std::string texto;
        for (const int cifra : {d.intentadas, d.fallidas, d.intentadascontactos, d.copiadascontactos, d.contactos,
                                d.propiascopiadas, d.resultado, d.propiastotal(), static_cast<int>(d.paginaalbum),
                                static_cast<int>(d.asegurada), static_cast<int>(d.registrada),
                                static_cast<int>(d.completa)})
            texto += std::to_string(cifra) + " ";
        return texto + d.raiz + " " + d.album;
    };
    struct VISTA {
        std::vector<std::string> avisos;
        std::string desenlace, album;
        std::vector<std::string> carpeta;
    };
    // Loads the account anew for each export, so that no run can lean on what an earlier one did
    // to trata. The restos belong to the caller and outlive the trata they came from.
    const auto exportacon = [&](RESTOS* restos) {
        GRABADORA grabadora;
        const std::unique_ptr<TRATARAMSN> trata = apoyo::cargacuenta(grabadora);
        EXPECT_TRUE(trata);
        const DESENLACE desenlace = exporta(*trata, apoyo::ajustes(), grabadora, std::nullopt, restos);
        return VISTA{grabadora.sincopiando(), resumen(desenlace), casa.lee("saves amsn/yo@hotmail.com.html"),
                     casa.lista("saves amsn/c3")};
    };
    for (const bool otravez : {false, true}) {
        SCOPED_TRACE(otravez ? "the same save root again" : "a save root of its own");
        fs::remove_all(casa.ruta + "/saves amsn");
        // In the second round this first export fills the root, so that both compared exports
        // write over a filled one. Without it libre would start from nothing and dejado would not.
        if (otravez)
            exportacon(nullptr);
        const VISTA libre = exportacon(nullptr);
        if (!otravez)
            fs::remove_all(casa.ruta + "/saves amsn");
        RESTOS restos;
        const VISTA dejado = exportacon(&restos);
        // Shows that something really was left to the caller; otherwise the comparisons below
        // would be between two equal runs.
        EXPECT_FALSE(restos.empty());
        EXPECT_EQ(dejado.avisos, libre.avisos);
        EXPECT_EQ(dejado.desenlace, libre.desenlace);
        EXPECT_EQ(dejado.album, libre.album);
        EXPECT_EQ(dejado.carpeta, libre.carpeta);
        EXPECT_EQ(libre.carpeta.size(), 6u) << "c3's record and the five of its pictures copied";
    }
}
