#include "amsn/metadatos.h"

std::string leedireccion(FILE* archivo)
{
    int c;
    do
        c = fgetc(archivo);
    while (c != EOF && c != '\n');

    std::string direccion;
    if (c == EOF)
        return direccion;
    while ((c = fgetc(archivo)) != EOF && c != '\n' && c != '\0')
        if (direccion.size() < largodireccion)
            direccion.push_back(static_cast<char>(c));
    return direccion;
}
