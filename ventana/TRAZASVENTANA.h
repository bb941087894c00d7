// The window's traces on standard output, as the program has always written
// them: the index as it loads, its table of names, the contacts passed over.
#pragma once

#include <string>

#include "util/TRAZAS.h"

class TRAZASVENTANA final : public TRAZAS {
public:
    void archivos(int entradas) override;
    void encontrados(int entradas, int imagenes) override;
    void cargado(int k, const std::string& contacto) override;
    void noes(const std::string& pasado, const std::string& buscado) override;
};
