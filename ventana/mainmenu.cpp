#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogo/idioma.h"
#include "config.h"
#include "ventana/VENTANA.h"
#include "ventana/dibujo.h"
#include "ventana/decisiones/MENU.h"
#include "ventana/decisiones/RESUMENCOPIA.h"
#include "util/textos.h"

void VENTANA::redibujamenu(const MENU& menu, const char* nombre)
{
    pega(fondo, screen, 0, 0);
    SDL_Flip(screen);
    const std::string& cuenta = trata->cuenta.direccion;
    texto(fuentegrande, cuenta.c_str(), resolX / 2 - 6 * static_cast<int>(cuenta.size()), 1, "ROJO", 0);
    printfSDL(version, 1, resolY - 30, "VERDE", 0);
    const char* const pie = _(creditos);
    printfSDL(pie, resolX - 6 * static_cast<int>(strlen(pie)), resolY - 30, "ROJO", 0);
    const char* const colorentrada[2] = {"BLANCO", "AZUL"};
    for (int entrada = 0; entrada < MENU::nentradas; ++entrada) {
        const bool marcada = entrada == menu.seleccion;
        const int y = resolY / 2 + 10 * (entrada - 2);
        printfSDL(menu.texto(entrada), 3, y, colorentrada[marcada], entrada == MENU::salir ? 1 : 0);
        if (entrada == MENU::unsolo)
            printfSDL(nombre, menu.xnombre(), resolY / 2, "AMARILLO", 0);
    }
}

void VENTANA::pantallafinal()
{
    // Nothing to copy is no note; a page that could not be written is one.
    const bool nota = !exportada.completa || exportada.intentadas - exportada.fallidas < exportada.contadas;
    muestrafinal(exportada.resultado, nota,
                 exportada.paginaalbum == ALBUM::PAGINA::escrita ? exportada.album : std::string());
}

void VENTANA::muestrafinal(int resultado, bool nota, const std::string& album)
{
    const auto mide = [&](const std::string& t) {
        int w = 0, h = 0;
        return TTF_SizeUTF8(fuente, t.c_str(), &w, &h) == 0 ? w : 0;
    };
    const RESUMENCOPIA resumen =
        RESUMENCOPIA::calcula(exportada.raiz, exportada.fallidas, exportada.intentadas, resolX - 10, mide, album);
    printfSDL(resumen.carpeta.c_str(), 10, 270, "BLANCO", 0);
    if (!resumen.album.empty())
        printfSDL(resumen.album.c_str(), 10, 300, "BLANCO", 0);
    const char concluida[] = N_("OPERACION CONCLUIDA CON ÉXITO");
    texto(fuentemedia, _(concluida), enlugarde(fuentemedia, concluida, _(concluida), ancho / 2 - 135), alto / 2,
          "AZUL", 1);
    printf("%i", resultado);
    if (nota) {
        printfSDL(resumen.fallos.c_str(), 10, 285, "AMARILLO", 0);
        printfSDL(_("Nota: Pudieron quedar algunos archivos sin copiar..."), 10, alto / 2 + 10, "AMARILLO", 1);
    }
    delay(pausas.concluida);
    SDL_WM_SetCaption(_("RETRATERO  -> Menú Principal <-"), nullptr);
}

void VENTANA::ejecuta(int entrada, char (&nombre)[255])
{
    switch (entrada) {
    case MENU::normal:
        borrarconfondo();
        exportatodos();
        pantallafinal();
        break;
    case MENU::siguiente:
        deslizacarrusel(nombre);
        break;
    case MENU::unsolo: {
        SDL_WM_SetCaption(_("RETRATERO  -> Copiando... <-"), nullptr);
        borrarconfondo();
        exportauno(nombre);
        borrarconfondo();
        pantallafinal();
        break;
    }
    case MENU::lista:
        listacontactos(nombre);
        break;
    default:
        salir();
    }
}

void VENTANA::mainmenu(int inicial)
{
    borrarconfondo();
    teclas = SDL_GetKeyState(nullptr);
    char nombre[255] = "";
    copiatexto(nombre, actual.nombrecont(nullptr, 0).texto);
    MENU menu(inicial);
    REGISTROTECLAS registro;
    SDL_Event evento;
    for (;;) {
        if (SDL_PollEvent(&evento)) {
            const MENU::JUGADA jugada = menu.pulsa(leeteclas(registro, evento, teclas));
            if (jugada.accion) {
                ejecuta(*jugada.accion, nombre);
                // Keys pressed on the screens the action showed do not act here.
                registro.olvida();
            }
            if (jugada.vertical.arriba)
                printf("UP");
            if (jugada.vertical.abajo)
                printf("DOWN");
            if (jugada.vertical.redibuja)
                redibujamenu(menu, nombre);
        }
        delay(pausas.sondeo);
    }
}
