/*
 * Builds throw-away homes in /tmp, runs code against them and turns what it did into values that a
 * test can compare. CASAPRUEBA points HOME at its folder, and cargacuenta and ajustes work on
 * whatever HOME says when they are called. Output is gathered through temporary files, either from
 * a forked child or around code in this process, and the reports of an export become lines of
 * text. HOME, the locale and descriptors 1 and 2 belong to the whole process, so the objects that
 * change them affect every thread while they live.
 */
#include "apoyo.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "amsn/CAMINO.h"
#include "config.h"
#include "util/DIRECTORIOS.h"

namespace fs = std::filesystem;

namespace apoyo {

std::unique_ptr<TRATARAMSN> cargacuenta(AVISOS& avisos, int k)
{
    const CAMINO camino(std::nullopt, avisos);
    // Accounts count from 0: with two of them, k = 1 is the last that passes.
    if (k >= camino.ncuentas())
        return nullptr;
    return camino.carga(k, *camino.lista(k), avisos);
}

AJUSTES ajustes()
{
    return {carpetapersonal(), dirsaves, CATALOGO::album()};
}

std::string lineas(const std::vector<SUCESO>& sucesos)
{
    std::string todas;
    for (const SUCESO& suceso : sucesos)
        todas += CATALOGO::linea(suceso);
    return todas;
}

std::string nombrehex(int n)
{
    // The 56 digits and the final null fit in 64 bytes. The zero padding makes names sort as their
    // numbers do: 10 ends in 0a, after the 09 of 9.
    char texto[64];
    snprintf(texto, sizeof texto, "%056x", n);
    return texto;
}

CASAPRUEBA::CASAPRUEBA()
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char plantilla[] = "/tmp/retratero-casa-XXXXXX";
    if (!mkdtemp(plantilla))
        throw std::runtime_error("mkdtemp");
    ruta = plantilla;
    setenv("HOME", ruta.c_str(), 1);
}

CASAPRUEBA::~CASAPRUEBA()
{
    // Errors go into this code instead of being thrown out of the destructor. Each folder gets its
    // owner bits back before the increment steps into it, which is when the iterator has to open
    // it.
    std::error_code ignorado;
    // A test may leave a folder without write access; give it back first.
    for (auto it = fs::recursive_directory_iterator(ruta, ignorado); it != fs::recursive_directory_iterator();
         it.increment(ignorado))
        if (it->is_directory(ignorado))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignorado);
    fs::remove_all(ruta, ignorado);
}

void CASAPRUEBA::carpeta(const std::string& relativa)
{
    fs::create_directories(ruta + "/" + relativa);
}

void CASAPRUEBA::archivo(const std::string& relativa, const std::string& contenido)
{
    const fs::path destino = ruta + "/" + relativa;
    fs::create_directories(destino.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the method returns. A file already there is truncated.
    std::ofstream(destino, std::ios::binary) << contenido;
}

std::string CASAPRUEBA::cuenta(const std::string& carpeta, const std::vector<IMAGENCACHE>& imagenes,
                               const std::string& amsn)
{
    const std::string cache = amsn + "/" + carpeta + "/displaypic/cache";
    // The parameter hides the method of the same name, hence this->. The cache is made even when
    // there are no pictures to put in it.
    this->carpeta(cache);
    for (size_t i = 0; i < imagenes.size(); ++i) {
        const IMAGENCACHE& imagen = imagenes[i];
        // Names start at 1, so imagenes[0] ends in 01. The .dat and the .png share this base;
        // clearing condat or conpng leaves a picture with only its other half.
        const std::string base = cache + "/" + nombrehex(static_cast<int>(i) + 1);
        if (imagen.condat)
            archivo(base + ".dat",
                    imagen.datos.empty() ? "1200000000\n" + imagen.direccion + "\n" : imagen.datos);
        if (imagen.conpng)
            archivo(base + ".png", imagen.contenido);
    }
    return ruta + "/" + cache;
}

IMAGEN imagen(int numero)
{
    return {"", std::to_string(numero)};
}

std::vector<int> numeros(const std::vector<IMAGEN>& imagenes)
{
    std::vector<int> lista;
    // This reads back only pictures named as imagen() names them: stoi throws on a name that does
    // not start with a number.
    for (const IMAGEN& imagen : imagenes)
        lista.push_back(std::stoi(imagen.nombre));
    return lista;
}

FOTOINDICE::FOTOINDICE(const CLista& lista) : primero(lista.primero), ultimo(lista.ultimo)
{
    // Contacts and pictures are copied, but nodes are kept as bare addresses, so comparing two
    // views shows changed contents as well as a node replaced by an equal one. The addresses are
    // compared and printed, never followed, so a view may outlive its list.
    for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
        filas.push_back({nodo, nodo->contacto, nodo->imagenes, nodo->nimagenes, nodo->sig});
}

// GoogleTest finds this overload through the namespace of its argument and uses it to print the
// views when a comparison fails.
void PrintTo(const FOTOINDICE& foto, std::ostream* os)
{
    *os << "ultimo " << foto.ultimo << ", first " << foto.primero;
    for (const FOTOINDICE::FILA& fila : foto.filas) {
        *os << "\n  " << fila.nodo << " " << fila.contacto << " (" << fila.nimagenes << ":";
        for (const IMAGEN& imagen : fila.imagenes)
            *os << " " << imagen.carpeta << "/" << imagen.nombre;
        *os << ") -> " << fila.sig;
    }
}

void abrecasa(const CASAPRUEBA& casa)
{
    if (geteuid() != 0)
        return;
    // Every mode below the home is overwritten here, so a test that takes permissions away must do
    // it after this call.
    for (const auto& entrada : fs::recursive_directory_iterator(casa.ruta))
        chmod(entrada.path().c_str(), entrada.is_directory() ? 0755 : 0644);
    // The iterator does not visit the home itself, which mkdtemp made 0700: without this, no other
    // user could enter it.
    chmod(casa.ruta.c_str(), 0755);
}

UNPROCESADOR::UNPROCESADOR()
{
    CPU_ZERO(&permitidos);
    // Process 0 means the calling thread. The full set is kept for the destructor to put back.
    sched_getaffinity(0, sizeof permitidos, &permitidos);
    cpu_set_t uno;
    CPU_ZERO(&uno);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &permitidos)) {
            // Only the first allowed processor is taken: if 2 and 3 are allowed, uno holds 2
            // alone. Processor 0 may be forbidden, so it cannot be assumed.
            CPU_SET(cpu, &uno);
            break;
        }
    sched_setaffinity(0, sizeof uno, &uno);
}

// This again acts on the calling thread, so the object must be destroyed on the thread that made
// it.
UNPROCESADOR::~UNPROCESADOR() { sched_setaffinity(0, sizeof permitidos, &permitidos); }

void comonadie()
{
    if (geteuid() != 0)
        return;
    // The user goes last: once root's is given up, changing the groups would be refused. _exit
    // leaves at once, without running exit handlers.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        _exit(90);
    // Changing the user clears this flag, and a process without it cannot be traced by an ordinary
    // one.
    prctl(PR_SET_DUMPABLE, 1); // leak checking traces the child at its exit
}

std::string leearchivo(const std::string& ruta)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file;
    // CASAPRUEBA::existe tells the two apart.
    std::ifstream entrada(ruta, std::ios::binary);
    std::ostringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}

std::string unapersonaporcarpeta(const std::string& raiz,
                                 const std::map<std::string, std::vector<std::string>>& fotos)
{
    // Pictures are recognised by their bytes alone. The caller must give each person different
    // ones, since for equal bytes duenode keeps only the last address.
    std::map<std::string, std::string> carpetade, duenode; // by picture's bytes
    for (const auto& [direccion, suyas] : fotos)
        for (const std::string& bytes : suyas)
            duenode[bytes] = direccion;
    std::map<std::string, std::string> carpetadepersona;
    for (const fs::directory_entry& carpeta : fs::directory_iterator(raiz)) {
        const std::string nombre = carpeta.path().filename();
        if (!carpeta.is_directory() || nombre.ends_with(" (mis imágenes)"))
            continue;
        const std::string registro = leearchivo(carpeta.path() / ".contacto");
        // The record must be the address and a newline: "x\n" gives "x", while "x" or a missing
        // file gives an empty address.
        const std::string direccion = registro.ends_with("\n") ? registro.substr(0, registro.size() - 1) : "";
        // The newline is tested again because an empty address could itself be a key of fotos.
        if (!registro.ends_with("\n") || !fotos.count(direccion))
            return nombre + "/ has the record \"" + registro + "\"";
        // emplace leaves an existing entry alone and returns it, so otra names the folder seen
        // earlier for this address.
        if (const auto [otra, nueva] = carpetadepersona.emplace(direccion, nombre); !nueva)
            return direccion + " is in " + otra->second + "/ and in " + nombre + "/";
        for (const fs::directory_entry& archivo : fs::directory_iterator(carpeta.path())) {
            const std::string archivonombre = archivo.path().filename();
            if (archivonombre == ".contacto")
                continue;
            const std::string bytes = leearchivo(archivo.path());
            const auto dueno = duenode.find(bytes);
            if (dueno == duenode.end() || dueno->second != direccion)
                return nombre + "/" + archivonombre + " is not a picture of " + direccion;
            if (const auto [otra, nueva] = carpetade.emplace(bytes, nombre + "/" + archivonombre); !nueva)
                return nombre + "/" + archivonombre + " is also " + otra->second;
        }
    }
    // The folders were checked for what they hold; this pass finds what none of them held. A
    // person with pictures but no folder shows up here, while one whose list is empty needs no
    // folder.
    for (const auto& [bytes, direccion] : duenode)
        if (!carpetade.count(bytes))
            return "a picture of " + direccion + " is missing";
    return "";
}

void haztuberia(const std::string& ruta)
{
    // mkfifo fails when the name exists, so an ordinary picture there is removed first. A failed
    // unlink does not matter if nothing was there.
    unlink(ruta.c_str());
    if (mkfifo(ruta.c_str(), 0666) != 0)
        throw std::runtime_error("mkfifo " + ruta);
}

bool esperaque(const std::function<bool()>& condicion, int segundos)
{
    // A steady clock keeps the limit right even if the system's time is changed meanwhile.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (!condicion()) {
        // The condition is asked before the limit is looked at, so it is tried at least once even
        // with 0 seconds, and once more at the end in case it has just come true.
        if (std::chrono::steady_clock::now() > limite)
            return condicion();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int abretuberia(const std::string& tuberia, int segundos)
{
    int fd = -1;
    // Without a reader, a non-blocking open for writing fails with ENXIO.
    if (!esperaque([&] { return (fd = open(tuberia.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, segundos))
        return -1;
    // Clears O_NONBLOCK, needed only for the open: later writes then wait when the pipe is full
    // instead of failing with EAGAIN.
    fcntl(fd, F_SETFL, 0);
    return fd;
}

bool escribe(const std::string& tuberia, const std::string& bytes, int segundos)
{
    const int fd = abretuberia(tuberia, segundos);
    if (fd < 0)
        return false;
    // The descriptor blocks, so more bytes than the pipe can hold wait for the reader to take
    // them. A short count gives false.
    const bool escrito = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return escrito;
}

std::string CASAPRUEBA::lee(const std::string& relativa) const
{
    return leearchivo(ruta + "/" + relativa);
}

bool CASAPRUEBA::existe(const std::string& relativa) const
{
    return fs::exists(ruta + "/" + relativa);
}

std::vector<std::string> CASAPRUEBA::lista(const std::string& relativa) const
{
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(ruta + "/" + relativa))
        nombres.push_back(entrada.path().filename().string());
    // The order in which a folder is listed is unspecified; sorting lets tests compare whole
    // lists.
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

namespace {

std::string temporal(const char* prefijo)
{
    std::string plantilla = std::string("/tmp/retratero-") + prefijo + "-XXXXXX";
    // mkstemp creates the file as well as choosing its name. Only the name is kept, for redirige
    // to open again.
    const int fd = mkstemp(plantilla.data());
    if (fd < 0)
        throw std::runtime_error("mkstemp");
    close(fd);
    return plantilla;
}

void redirige(int fd, const std::string& ruta)
{
    // There is no O_CREAT, so the file must exist already, as those from temporal do. After dup2,
    // fd has the file open by itself and this descriptor can go.
    const int archivo = open(ruta.c_str(), O_WRONLY | O_TRUNC);
    dup2(archivo, fd);
    close(archivo);
}

} // namespace

void PrintTo(const FINAL& final, std::ostream* os)
{
    *os << (final.salio ? "exit status " + std::to_string(final.estado) : "signal " + std::to_string(final.senal))
        << ", stdout \""
        << final.salida << "\", stderr \"" << final.errores << "\"";
}

FINAL enhijo(const std::function<void()>& tarea, int segundos)
{
    const std::string rutasalida = temporal("salida"), rutaerrores = temporal("errores");
    // Text still in the buffers would be copied by fork and could come out twice, once from each
    // process.
    fflush(nullptr);
    const pid_t hijo = fork();
    if (hijo == 0) {
        redirige(1, rutasalida);
        redirige(2, rutaerrores);
        // The program ends through exit() holding everything it made, by design;
        // the leak check at exit (under the sanitizers) would report that and
        // trip over the parent's SDL timer thread, which the child lacks.
        on_exit([](int estado, void*) {
            fflush(nullptr);
            _exit(estado);
        }, nullptr);
        tarea();
        // Without this the child would return into the test and go on running the parent's code.
        exit(0);
    }
    FINAL final;
    int estado = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    // With WNOHANG, 0 means that the child is still running.
    while (waitpid(hijo, &estado, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limite) {
            kill(hijo, SIGKILL);
            // The killed child still has to be collected, and this also fills estado: a task out
            // of time is seen as ended by SIGKILL, with salio false.
            waitpid(hijo, &estado, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // exit(3) gives salio true, estado 3 and senal 0; abort() gives salio false, estado -1 and
    // senal SIGABRT.
    final.salio = WIFEXITED(estado);
    final.estado = final.salio ? WEXITSTATUS(estado) : -1;
    final.senal = WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
    final.salida = leearchivo(rutasalida);
    final.errores = leearchivo(rutaerrores);
    unlink(rutasalida.c_str());
    unlink(rutaerrores.c_str());
    return final;
}

CAPTURA::CAPTURA() : rutasalida(temporal("salida")), rutaerrores(temporal("errores"))
{
    // What was printed before the capture goes to the real streams now, instead of landing in the
    // files later.
    fflush(nullptr);
    copiasalida = dup(1);
    copiaerrores = dup(2);
    redirige(1, rutasalida);
    redirige(2, rutaerrores);
}

CAPTURA::~CAPTURA()
{
    termina();
    unlink(rutasalida.c_str());
    unlink(rutaerrores.c_str());
}

void CAPTURA::termina()
{
    // salida, errores and the destructor all come through here. A second pass would use
    // descriptors already closed, whose numbers may belong to other files by then.
    if (!activa)
        return;
    activa = false;
    // This must come before the streams are put back, or captured text still in the buffers would
    // go to the real ones.
    fflush(nullptr);
    dup2(copiasalida, 1);
    dup2(copiaerrores, 2);
    close(copiasalida);
    close(copiaerrores);
}

std::string CAPTURA::salida()
{
    // This ends the capture of both streams, so nothing written afterwards reaches errores()
    // either.
    termina();
    return leearchivo(rutasalida);
}

std::string CAPTURA::errores()
{
    termina();
    return leearchivo(rutaerrores);
}

void GRABADORA::espera(const SUCESO& suceso)
{
    avisos.push_back("espera " + CATALOGO::linea(suceso));
}

void GRABADORA::aviso(const SUCESO& suceso)
{
    avisos.push_back("aviso " + CATALOGO::linea(suceso));
}

void GRABADORA::cifras(int imagenes, int total)
{
    avisos.push_back("cifras " + std::to_string(imagenes) + " " + std::to_string(total));
}

void GRABADORA::empieza()
{
    avisos.push_back("empieza");
}

void GRABADORA::imagen(int porcentaje, const std::string& archivo)
{
    avisos.push_back("imagen " + std::to_string(porcentaje) + " " + archivo);
}

void GRABADORA::copiando()
{
    // Only consecutive repeats are merged: after any other report, the next one is recorded again.
    if (avisos.empty() || avisos.back() != "copiando")
        avisos.push_back("copiando");
}

void GRABADORA::hecha(const COPIAHECHA& copia)
{
    // With raiz "/tmp/x/", "/tmp/x/a.png" is recorded as "a.png", so expected texts need not
    // contain the random name of the home.
    const std::string titular =
        !raiz.empty() && copia.titular.starts_with(raiz) ? copia.titular.substr(raiz.size()) : copia.titular;
    avisos.push_back("hecha " + std::to_string(static_cast<int>(copia.copia)) + " " + titular + " " + lineas(copia.avisos));
}

void GRABADORA::sincontactos()
{
    avisos.push_back("sincontactos");
}

void GRABADORA::propias()
{
    avisos.push_back("propias");
}

void GRABADORA::termina()
{
    avisos.push_back("termina");
}

namespace {

const char* const variablesidioma[] = {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"};

// LC_MESSAGES as the environment now says, the build tree's catalogs, and a
// new count for gettext, which forgets what it found under the last one.
bool leeidioma()
{
    const bool hay = setlocale(LC_MESSAGES, "") != nullptr;
    bindtextdomain("retratero", RETRATERO_CATALOGOS);
    // Messages come in UTF-8 whatever character set the locale uses, so tests can compare their
    // bytes.
    bind_textdomain_codeset("retratero", "UTF-8");
    textdomain("retratero");
    return hay;
}

} // namespace

// A null locale only asks for the current one. The name is copied into a string because a later
// setlocale may overwrite it.
IDIOMA::IDIOMA(const std::map<std::string, std::string>& variables) : mensajes(setlocale(LC_MESSAGES, nullptr))
{
    for (const char* nombre : variablesidioma) {
        const char* valor = getenv(nombre);
        // The value is copied before the environment changes under the pointer. nullopt means
        // unset, which the destructor must tell from set but empty.
        antes[nombre] = valor ? std::optional<std::string>(valor) : std::nullopt;
        const auto dado = variables.find(nombre);
        if (dado == variables.end())
            unsetenv(nombre);
        else
            setenv(nombre, dado->second.c_str(), 1);
    }
    // antes now holds exactly the names in variablesidioma, so a misspelt variable fails the test
    // instead of being ignored.
    for (const auto& [nombre, valor] : variables)
        if (!antes.contains(nombre))
            ADD_FAILURE() << nombre << " is no variable of the language";
    if (!leeidioma()) {
        std::string dichas;
        for (const auto& [nombre, valor] : variables)
            dichas += " " + nombre + "=" + valor;
        ADD_FAILURE() << "the system has no locale for" << dichas << " (tools/setup.sh generates it)";
    }
}

IDIOMA::~IDIOMA()
{
    for (const auto& [nombre, valor] : antes)
        if (valor)
            setenv(nombre.c_str(), valor->c_str(), 1);
        else
            unsetenv(nombre.c_str());
    // The saved name is used, not the restored environment, since the process may have been
    // running under a locale that the environment did not give.
    setlocale(LC_MESSAGES, mensajes.c_str());
    bindtextdomain("retratero", RETRATERO_CATALOGOS);
    textdomain("retratero");
}

std::vector<std::string> idiomas()
{
    std::vector<std::string> hay;
    for (const fs::directory_entry& entrada : fs::directory_iterator(RETRATERO_CATALOGOS))
        if (fs::is_regular_file(entrada.path() / "LC_MESSAGES/retratero.mo"))
            hay.push_back(entrada.path().filename().string());
    std::sort(hay.begin(), hay.end());
    return hay;
}

std::vector<std::string> GRABADORA::sincopiando() const
{
    std::vector<std::string> quedan;
    for (const std::string& aviso : avisos)
        if (aviso != "copiando")
            quedan.push_back(aviso);
    return quedan;
}

} // namespace apoyo
