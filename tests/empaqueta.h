// Backups made by the tests: archives written entry by entry with libarchive's
// writer, which can make what no archiver of a disk would (a link to
// /etc/passwd, a path through "..", a device), and the files' trees compared.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace empaqueta {

struct ENTRADA {
    std::string ruta;
    mode_t tipo = AE_IFREG;
    std::string datos; // a file's last bytes (a sparse one's only data)
    time_t fecha = 1100000000;
    std::string destino; // a symbolic link's target
    std::string duro; // a hard link's target
    long long tamano = -1; // a file's size, when more than its datos: the rest as `relleno` says
    enum class RELLENO { ceros, azar, hueco } relleno = RELLENO::ceros;
    bool declarado = true; // its size in its header
};

// Bytes that no compressor shrinks, the same for the same `semilla`.
inline void azar(char* destino, size_t largo, uint64_t& semilla)
{
    for (size_t i = 0; i < largo; ++i) {
        semilla ^= semilla << 13;
        semilla ^= semilla >> 7;
        semilla ^= semilla << 17;
        destino[i] = static_cast<char>(semilla >> 24);
    }
}

// The archive `archivo` in `formato` ("pax", "zip", "7zip", "ustar"…), through
// `filtro` ("gzip", "zstd"…; empty for none), with libarchive's `opciones`.
inline void escribe(const std::string& archivo, const std::vector<ENTRADA>& entradas,
    const std::string& formato = "pax", const std::string& filtro = "", const std::string& opciones = "",
    const std::string& clave = "")
{
    archive* a = archive_write_new();
    const auto comprueba = [a](int r, const char* que) {
        if (r < ARCHIVE_WARN)
            throw std::runtime_error(
                std::string(que) + ": " + (archive_error_string(a) ? archive_error_string(a) : ""));
    };
    comprueba(archive_write_set_format_by_name(a, formato.c_str()), "formato");
    if (!filtro.empty())
        comprueba(archive_write_add_filter_by_name(a, filtro.c_str()), "filtro");
    if (!opciones.empty())
        comprueba(archive_write_set_options(a, opciones.c_str()), "opciones");
    if (!clave.empty())
        comprueba(archive_write_set_passphrase(a, clave.c_str()), "clave");
    comprueba(archive_write_open_filename(a, archivo.c_str()), archivo.c_str());
    uint64_t semilla = 88172645463325252ULL;
    std::vector<char> trozo(1 << 20);
    for (const ENTRADA& entrada : entradas) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, entrada.ruta.c_str());
        archive_entry_set_filetype(e, entrada.tipo);
        archive_entry_set_perm(e, entrada.tipo == AE_IFDIR ? 0755 : 0644);
        archive_entry_set_mtime(e, entrada.fecha, 0);
        if (!entrada.destino.empty())
            archive_entry_set_symlink(e, entrada.destino.c_str());
        if (!entrada.duro.empty())
            archive_entry_set_hardlink(e, entrada.duro.c_str());
        const long long tamano = entrada.tipo == AE_IFREG
                                     ? std::max<long long>(entrada.tamano, static_cast<long long>(entrada.datos.size()))
                                     : 0;
        if (entrada.declarado)
            archive_entry_set_size(e, tamano);
        const bool hueco =
            entrada.relleno == ENTRADA::RELLENO::hueco && tamano > static_cast<long long>(entrada.datos.size());
        if (hueco) // only the last bytes hold data
            archive_entry_sparse_add_entry(
                e, tamano - static_cast<long long>(entrada.datos.size()), static_cast<long long>(entrada.datos.size()));
        comprueba(archive_write_header(a, e), entrada.ruta.c_str());
        // The writer takes a sparse file's holes too, and leaves them out.
        for (long long resto = tamano - static_cast<long long>(entrada.datos.size()); resto > 0;) {
            const size_t ahora = static_cast<size_t>(std::min<long long>(resto, static_cast<long long>(trozo.size())));
            if (entrada.relleno == ENTRADA::RELLENO::azar)
                azar(trozo.data(), ahora, semilla);
            else
                std::fill(trozo.begin(), trozo.begin() + static_cast<long>(ahora), '\0');
            if (archive_write_data(a, trozo.data(), ahora) != static_cast<la_ssize_t>(ahora))
                comprueba(ARCHIVE_FATAL, "datos");
            resto -= static_cast<long long>(ahora);
        }
        if (!entrada.datos.empty() && archive_write_data(a, entrada.datos.data(), entrada.datos.size()) !=
                                          static_cast<la_ssize_t>(entrada.datos.size()))
            comprueba(ARCHIVE_FATAL, "datos");
        archive_entry_free(e);
    }
    comprueba(archive_write_close(a), "cierre");
    archive_write_free(a);
}

} // namespace empaqueta
