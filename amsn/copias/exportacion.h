// Where each cached picture goes and how it is copied there; no drawing here.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "amsn/copias/CARPETAPREVIA.h"
#include "amsn/copias/COLOCADOR.h"
#include "amsn/copias/MEDIDAS.h"
#include "amsn/copias/PLANEXPORTACION.h"
#include "amsn/copias/temporales.h"
#include "util/SUCESO.h"

// Integer percentage of contador over total: the quotient is taken first, in
// extended precision, and truncated (53 of 100 gives 52).
int porcentaje(int contador, int total);

// How one picture's copy ended: copied, or found already in the contact's
// folder (both count as copied), or one of the failures: no source, a source
// that is not the profile's own picture or is too large, a pipe that gave
// nothing for too long, no temporary file, a failed read or write, not tried
// once the disk took no more, not tried because its folder is not a folder of
// its own, could not be listed (what it held is not known) or its record could
// not be written.
enum class COPIA {
    hecha,
    yaestaba,
    sinorigen,
    noesnormal,
    demasiado,
    sindatos,
    sindestino,
    errorlectura,
    errorescritura,
    detenida,
    noescarpeta,
    carpetailegible,
    sinregistro
};

struct COPIAHECHA {
    COPIA copia = COPIA::hecha;
    // The file that holds the picture afterwards: the copy, or the earlier file
    // with its bytes; empty when it failed.
    std::string titular;
    // What it tells: why it failed, or, for a copy made, the temporary name
    // that could not be removed; empty when there is nothing to tell.
    std::vector<SUCESO> avisos;
    // The date that file carries: the day aMSN received the picture.
    time_t fecha = 0;
    // The system's error of a copy that could not be written (errno), else 0.
    int error = 0;
    // The picture's own size, by its header.
    MEDIDAS medidas{};

    bool operator==(const COPIAHECHA&) const = default;
};

// A copy that failed as `copia` says, with what it tells; `error` is the system's.
COPIAHECHA copiafallida(COPIA copia, const PASOCOPIA& paso, int error);

// Copies a picture into the folder `previa` tells of, never replacing a file:
// when a file the folder held before has the picture's bytes, nothing is
// copied; else the picture goes to the name the plan gives it when that is
// free, and to the next free number of the folder's numbering when it is not.
// The copy is written to a temporary file that is put in place only when
// complete. It keeps the source's access and modification times, or the day
// aMSN noted it received the picture. Only the profile's own files are read
// (ORIGENCACHE); a file already there is found by its size, then compared a
// block at a time, so no file is ever held whole. Every failure tells why; one
// that could not be written also names the file and the system's reason. `colocador` puts the copy in place. The kernel copies the
// bytes where it can; `nucleo` false keeps to reading and writing them, which
// is what it falls back to. `adelanta`: the disk starts writing the copy as
// soon as it is complete, beside the copies that follow, instead of all at once
// when the export writes everything out at its end; that work is done on the
// copying thread's processor, so with one processor it is left to the system.
// `sinnucleo` becomes true when the kernel cannot copy between the two file
// systems at all, so that the copies after this one need not ask. `cache`, the
// open cache folder, is where a picture's path inside it is opened from.
// `cede`: the picture is a file of the program's own that goes when it ends
// (an archive's, unpacked): where the file system links, the copy is that
// file under a second name, and no byte is written.
COPIAHECHA copiaimagen(const PASOCOPIA& paso, const CARPETAPREVIA& previa, COLOCADOR& colocador, bool nucleo = true,
                       bool adelanta = true, bool* sinnucleo = nullptr, int cache = -1, bool cede = false);
