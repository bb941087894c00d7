// A run cut short by a signal leaves no half-written copy behind.
#pragma once

#include <string>

// Handlers for SIGINT, SIGTERM, SIGHUP and SIGPIPE that remove the temporary
// file of every copy in flight, then end the program as the signal would have.
// Installed before SDL starts, so SDL leaves these signals alone.
void instalainterrupcion();

// The temporary file this thread is about to create, `ruta` in the open folder
// `carpeta` (AT_FDCWD for a path), told to the handlers before it exists: they
// remove it there even if the folder's path has been made to lead elsewhere.
// False when the program is ending (or the name is too long to be kept), and
// then it must not be created. Each thread has one at a time: `creadotemporal`
// says it was made, `olvidatemporal` that it was not, or that the copy is done
// with it.
bool anunciatemporal(int carpeta, const std::string& ruta);
void creadotemporal();
void olvidatemporal();

// A folder of this thread's own, `nombre` in the open folder `raiz`, about to
// be made and filled before it is put in place: told to the handlers before it
// exists, who then remove it with everything in it. `abiertaprivada` gives
// them its descriptor once it is open (kept open until `olvidaprivada`, once
// it is in place or removed). False as for anunciatemporal.
bool anunciaprivada(int raiz, const std::string& nombre);
void abiertaprivada(int fd);
void olvidaprivada();

// Threads that create temporary files beside the one that takes the signals
// keep these signals blocked, so a handler never runs among them.
void bloqueainterrupcion();
