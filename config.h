// Build-time settings. Change them here and rebuild; nothing writes them at run time.
#pragma once

#include "catalogo/idioma.h"

inline constexpr int resolX = 600;
inline constexpr int resolY = 480;
// 1 opens a full-screen display, any other value a window.
inline constexpr short fullscreen = 0;
inline constexpr char version[20] = "V 0.5 Alpha";
// Shown translated (_(creditos)).
inline constexpr char creditos[255] = N_("RETRATERO: rescata los avatares de tus contactos de aMSN");
// Under the home folder; receives one folder per contact.
inline constexpr char dirsaves[255] = "/saves amsn/";
