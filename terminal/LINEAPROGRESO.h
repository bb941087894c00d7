// The progress of one account's export from a terminal: one line on standard
// error, rewritten in place.
#pragma once

#include <chrono>
#include <string>

#include "amsn/AVISOSEXPORTACION.h"

class LINEAPROGRESO final : public AVISOSEXPORTACION {
public:
    // No more than this often, and once when every picture is done.
    static constexpr std::chrono::milliseconds pausa{100};

    // Without a terminal (`enterminal` false) only the lines about what went
    // wrong are written.
    LINEAPROGRESO(std::string direccion, bool enterminal, int columnas);

    void espera(const SUCESO& suceso) override { aviso(suceso); }
    // The line on standard error, with the progress line out of its way.
    void aviso(const SUCESO& suceso) override;
    // The line counts the pictures of the account's index.
    void cifras(int imagenes, int) override { total = imagenes; }
    void empieza() override;
    void imagen(int, const std::string&) override {}
    void copiando() override {}
    void hecha(const COPIAHECHA& copia) override;
    void sincontactos() override {}
    // The owner's pictures that follow are not in the line's count.
    void propias() override { contando = false; }
    void termina() override;

    // The line for `hechas` of `total` pictures, at most columnas - 1
    // characters wide, so the terminal never wraps it: the address (cut at
    // its start when it must be), a bar, the percentage, done/total.
    static std::string linea(const std::string& direccion, int hechas, int total, int columnas);
    // The width of the terminal on descriptor fd; 80 when it does not say.
    static int columnasde(int fd);

private:
    void dibuja();
    void borra();

    std::string direccion;
    int total = 0;
    bool enterminal;
    int columnas;
    int hechas = 0;
    bool contando = true;
    int dibujadas = -1; // the count the line on the terminal shows; -1 before the first
    std::chrono::steady_clock::time_point ultima;
};
