// The traces the window writes on standard output as the index loads and as
// its exports run, as data: the window's front end writes them; a front end
// that gives none has none.
#pragma once

#include <string>

class TRAZAS {
public:
    // The cache's entries, before its pictures are read.
    virtual void archivos(int entradas) = 0;
    // The cache's entries and the pictures among them, once walked.
    virtual void encontrados(int entradas, int imagenes) = 0;
    // The index's k-th contact, as the window's table of names takes it.
    virtual void cargado(int k, const std::string& contacto) = 0;
    // A contact passed over while looking for the one to export alone.
    virtual void noes(const std::string& pasado, const std::string& buscado) = 0;

protected:
    ~TRAZAS() = default;
};
