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
                fprintf(stderr, "%s: read in %lld ms, peak memory grew by %ld KiB, %lld progress calls\n", tipo,
                    static_cast<long long>(ms.count()), crecio, llamadas);
            },
            120);
        std::printf("%s", final.errores.c_str());
        long long clase, entera, perdidas, sucesos, log, ultimo, total, atras, llamadas;
        long crecio;
        ASSERT_EQ(sscanf(final.salida.c_str(), "%lld %lld %lld %lld %lld %lld %lld %lld %lld %ld", &clase, &entera,
                      &perdidas, &sucesos, &log, &ultimo, &total, &atras, &llamadas, &crecio),
            10)
            << final.salida << final.errores;
        EXPECT_EQ(clase, static_cast<int>(COPIAPERFIL::CLASE::copia));
        EXPECT_EQ(entera, 1);
        EXPECT_EQ(perdidas, 0);
        EXPECT_EQ(sucesos, 0);
        EXPECT_EQ(log, 60 * mega);
        EXPECT_EQ(ultimo, datos.st_size);
        EXPECT_EQ(total, datos.st_size);
        EXPECT_EQ(atras, 0);
        // Told as it goes: a call at least every few MB read.
        EXPECT_GT(llamadas, datos.st_size / (4 * mega));
        EXPECT_LT(crecio, 16 * 1024) << "KiB";
        fs::remove(archivo);
    }
}
