// Where each cached picture goes and how it is copied there; no drawing here.
#pragma once

#include <string>

// Integer percentage of contador over total: the quotient is taken first, in
// extended precision, and truncated (53 of 100 gives 52).
int porcentaje(int contador, int total);

// A user part that stays one folder below the save root: '/' becomes '_', and an
// empty, "." or ".." part gets a leading '_'.
std::string partesegura(std::string usuario);

// The save root: the home folder and "/saves amsn/".
std::string raizguardado();

// <user part>_<k>.png
std::string nombrearchivo(const std::string& usuario, int k);

enum class COPIA { hecha, sinorigen, sindestino, errorlectura, errorescritura };

// Copies origen to destino through a temporary file in destino's folder that is
// renamed over destino only when complete, so a failed copy never harms an earlier
// one. The copy keeps the source's access and modification times (the date aMSN
// received the picture). Writes its own message on standard error for every failure.
// The kernel copies the bytes where it can; `nucleo` false keeps to reading and
// writing them, which is what it falls back to.
COPIA copiaarchivo(const std::string& origen, const std::string& destino, bool nucleo = true);
