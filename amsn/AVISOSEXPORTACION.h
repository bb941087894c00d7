// What an export tells the front end that runs it, as it happens and always on
// the thread that called it: the window's progress frames, or a terminal's
// progress line. Its outcome is what `exporta` returns.
#pragma once

#include <string>

#include "amsn/copias/exportacion.h"
#include "util/AVISOS.h"

class AVISOSEXPORTACION : public AVISOS {
public:
    // The first report of every export: the pictures of the account's index,
    // and what the percentages are counted over.
    virtual void cifras(int imagenes, int total) = 0;
    // The export starts (with the save root held, never when it could not be
    // made).
    virtual void empieza() = 0;
    // The next picture in the export's order, whose copy has not been
    // collected yet (it may be running, or done, beside others): the
    // percentage its frame shows (past 100 when the cache counted fewer
    // pictures than the index holds) and the name it is planned under.
    virtual void imagen(int porcentaje, const std::string& archivo) = 0;
    // Called every `periodocopiando` while that picture's copy is still running.
    virtual void copiando() = 0;
    // The picture ends; its message, if it failed, is for standard error.
    virtual void hecha(const COPIAHECHA& copia) = 0;
    // The walk of the index went past its last contact.
    virtual void sincontactos() = 0;
    // The account's own pictures follow the contacts', each a picture at 100 %.
    virtual void propias() = 0;
    // The export ends, its copies on the disk or said not to be.
    virtual void termina() = 0;

protected:
    ~AVISOSEXPORTACION() = default;
};
