// A run cut short by a signal leaves no half-written copy behind.
#pragma once

#include <string>

// Handlers for SIGINT, SIGTERM, SIGHUP and SIGPIPE that remove the temporary
// file of the copy in flight, then end the program as the signal would have.
// Installed before SDL starts, so SDL leaves these signals alone.
void instalainterrupcion();

// The temporary file a copy is about to create (true when it could be told to
// the handlers), and the end of that copy. One thread at a time calls them.
bool anunciatemporal(const std::string& ruta);
void olvidatemporal();
