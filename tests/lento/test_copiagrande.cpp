// A large backup, read once from start to end in little memory: hundreds of MB
// outside the profiles, a file of the profile near the largest allowed, and
// the progress it tells on the way. Slow (its archive is written to the disk
// first): its own label, lento.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "amsn/perfil/COPIAPERFIL.h"
#include "apoyo.h"
#include "empaqueta.h"

namespace fs = std::filesystem;

namespace {

using empaqueta::ENTRADA;

long picokb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

// An archive read in a process of its own: what it gave, what it told, and
// by how much the peak of its memory grew meanwhile.
struct LECTURA {
    long long clase = -1, entera = -1, perdidas = -1, sucesos = -1, log = -1;
    long long ultimo = -1, total = -1, atras = -1, llamadas = -1;
    long crecio = -1;
};

LECTURA lee(const std::string& archivo, const std::string& tipo)
{
    const apoyo::FINAL final = apoyo::enhijo(
        [&] {
            apoyo::ANOTADOS avisos;
            long long ultimo = -1, total = -1, llamadas = 0, atras = 0;
            const long antes = picokb();
            const auto empieza = std::chrono::steady_clock::now();
            const COPIAPERFIL copia(archivo, avisos, [&](long long leidos, long long de) {
                atras += leidos < ultimo;
                ultimo = leidos;
                total = de;
                ++llamadas;
            });
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - empieza);
            struct stat log {};
            stat((copia.carpeta() + "/home/ana/.amsn/ana_hotmail_com/registro.log").c_str(), &log);
            const long crecio = picokb() - antes;
            printf("%d %d %d %zu %lld %lld %lld %lld %lld %ld\n", static_cast<int>(copia.clase()), copia.entera(),
                copia.perdidas(), avisos.sucesos.size(), static_cast<long long>(log.st_size), ultimo, total, atras,
                llamadas, crecio);
            fprintf(stderr, "%s: read in %lld ms, peak memory grew by %ld KiB, %lld progress calls\n", tipo.c_str(),
                static_cast<long long>(ms.count()), crecio, llamadas);
        },
        120);
    std::printf("%s", final.errores.c_str());
    LECTURA leida;
    EXPECT_EQ(sscanf(final.salida.c_str(), "%lld %lld %lld %lld %lld %lld %lld %lld %lld %ld", &leida.clase,
                  &leida.entera, &leida.perdidas, &leida.sucesos, &leida.log, &leida.ultimo, &leida.total,
                  &leida.atras, &leida.llamadas, &leida.crecio),
        10)
        << final.salida << final.errores;
    return leida;
}

} // namespace

// Each compressed or not, the archive's bytes are told as they are read, never
// going back and ending at its size; the peak of memory grows by far less than
// the largest file unpacked, let alone the archive.
TEST(CopiaGrande, ALargeArchiveIsReadOnceInLittleMemory)
{
    apoyo::CASAPRUEBA casa;
    setenv("XDG_CACHE_HOME", (casa.ruta + "/cache").c_str(), 1); // this test's process alone
    const std::string cache = "home/ana/.amsn/ana_hotmail_com/displaypic/cache/";
    constexpr long long mega = 1 << 20;
    std::vector<ENTRADA> entradas = {
        {"home/ana/.amsn/profiles", AE_IFREG, "ana@hotmail.com ana_hotmail_com 1\n"},
        {cache + "1.dat", AE_IFREG, "1100000000\npepe@x.com\n"},
        {cache + "1.png", AE_IFREG, "\x89PNG", 1100000000, "", "", 200000, ENTRADA::RELLENO::azar},
        {"home/ana/.amsn/ana_hotmail_com/registro.log", AE_IFREG, "fin", 1100000000, "", "", 60 * mega,
            ENTRADA::RELLENO::azar},
    };
    for (int k = 0; k < 4; ++k)
        entradas.push_back({"home/ana/videos/" + std::to_string(k) + ".avi", AE_IFREG, "", 1100000000, "", "",
            55 * mega, ENTRADA::RELLENO::azar});
    entradas.push_back({cache + "2.png", AE_IFREG, "\x89PNG dos"});
    const std::pair<const char*, const char*> casos[] = {{"tar", ""}, {"tar.zst", "zstd"}};
    for (const auto& [tipo, filtro] : casos) {
        SCOPED_TRACE(tipo);
        const std::string archivo = casa.ruta + "/copia." + tipo;
        empaqueta::escribe(archivo, entradas, "pax", filtro, *filtro ? "zstd:compression-level=1" : "");
        struct stat datos {};
        ASSERT_EQ(stat(archivo.c_str(), &datos), 0);
        ASSERT_GT(datos.st_size, 280 * mega);
        const LECTURA l = lee(archivo, tipo);
        EXPECT_EQ(l.clase, static_cast<int>(COPIAPERFIL::CLASE::copia));
        EXPECT_EQ(l.entera, 1);
        EXPECT_EQ(l.perdidas, 0);
        EXPECT_EQ(l.sucesos, 0);
        EXPECT_EQ(l.log, 60 * mega);
        EXPECT_EQ(l.ultimo, datos.st_size);
        EXPECT_EQ(l.total, datos.st_size);
        EXPECT_EQ(l.atras, 0);
        // Told as it goes: a call at least every few MB read.
        EXPECT_GT(l.llamadas, datos.st_size / (4 * mega));
        EXPECT_LT(l.crecio, 16 * 1024) << "KiB";
        fs::remove(archivo);
    }
}

// A profile of hundreds of MB of pictures, each small enough to be read whole
// and written beside the reading: no more of them is held at once than a few
// MB, however many the archive holds.
TEST(CopiaGrande, ManySmallPicturesAreNeverHeldAllAtOnce)
{
    apoyo::CASAPRUEBA casa;
    setenv("XDG_CACHE_HOME", (casa.ruta + "/cache").c_str(), 1); // this test's process alone
    const std::string cache = "home/ana/.amsn/ana_hotmail_com/displaypic/cache/";
    constexpr long long mega = 1 << 20;
    std::vector<ENTRADA> entradas = {{"home/ana/.amsn/profiles", AE_IFREG, "ana@hotmail.com ana_hotmail_com 1\n"}};
    for (int k = 0; k < 300; ++k)
        entradas.push_back({cache + std::to_string(k) + ".png", AE_IFREG, "\x89PNG", 1100000000, "", "",
            900 * 1024, ENTRADA::RELLENO::azar});
    const std::string archivo = casa.ruta + "/copia.tar";
    empaqueta::escribe(archivo, entradas);
    struct stat datos {};
    ASSERT_EQ(stat(archivo.c_str(), &datos), 0);
    ASSERT_GT(datos.st_size, 250 * mega);
    const LECTURA l = lee(archivo, "tar of small pictures");
    EXPECT_EQ(l.entera, 1);
    EXPECT_EQ(l.perdidas, 0);
    EXPECT_EQ(l.ultimo, datos.st_size);
    EXPECT_LT(l.crecio, 16 * 1024) << "KiB";
    fs::remove(archivo);
}
