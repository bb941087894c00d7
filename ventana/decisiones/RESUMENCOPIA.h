// What the completion screen tells besides its title: where the copies went and,
// after failed copies, how many. Started from the desktop menu, the user has no
// terminal to read it on.
#pragma once

#include <functional>
#include <string>

struct RESUMENCOPIA {
    std::string carpeta; // "Copias en: " and the save root, shortened at its start to fit
    std::string fallos;  // "No se copiaron N de M imágenes (ver la terminal)"; empty when none failed
    std::string album;   // "Álbum: " and the page written, shortened the same way; empty without one

    // `mide` gives a text's width in pixels; the folder and album lines keep the
    // longest end of their path that, after "...", fits in `anchomaximo`.
    static RESUMENCOPIA calcula(const std::string& raiz, int fallidas, int intentadas, int anchomaximo,
                                const std::function<int(const std::string&)>& mide, const std::string& album = "");
};
