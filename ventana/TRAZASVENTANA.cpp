#include "ventana/TRAZASVENTANA.h"

#include <cstdio>

void TRAZASVENTANA::archivos(int entradas)
{
    printf("Hay %d archivos en los que buscar :-s\n", entradas);
    fflush(stdout);
}

void TRAZASVENTANA::encontrados(int entradas, int imagenes)
{
    printf("Encontrados %d archivos de los que son imagenes %d\n", entradas, imagenes);
    fflush(stdout);
}

void TRAZASVENTANA::cargado(int k, const std::string& contacto)
{
    printf("Se ha cargado : %d %s\n", k, contacto.c_str());
    fflush(stdout);
}

void TRAZASVENTANA::noes(const std::string& pasado, const std::string& buscado)
{
    printf("%s No es : %s\n", pasado.c_str(), buscado.c_str());
}
