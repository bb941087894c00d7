// How a save root's file system takes a finished copy without a file being
// replaced: renamed with RENAME_NOREPLACE; where that is refused, linked and
// the temporary file removed; where that is refused too (FAT, exFAT), renamed
// once the name is seen free, which the save root's lock keeps safe from every
// other export. The first copy that needs a fallback decides it for the whole
// export.
#pragma once

#include <atomic>
#include <string>

class COLOCADOR {
public:
    enum class FORMA { sinreemplazar, enlace, comprobado };

    // Puts temporal in place as destino, both names in the open folder
    // `carpeta`; false with errno, EEXIST when destino is taken. When it is
    // in place but the temporary name linked to it could not be removed,
    // `sinquitar` gets the system's reason (else 0): the next export removes it.
    bool coloca(int carpeta, const std::string& temporal, const std::string& destino, int* sinquitar = nullptr);
    FORMA forma() const { return actual.load(std::memory_order_relaxed); }

private:
    std::atomic<FORMA> actual{FORMA::sinreemplazar};
    void pasaa(FORMA siguiente);
};
