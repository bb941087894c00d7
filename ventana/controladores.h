// Which SDL drivers the program starts with. Left alone, SDL 1.2 falls back from
// X11 to drawing the window as text over the terminal, and starts the sound system,
// which writes noise on standard error on a machine without a sound card, although
// nothing here plays a sound. A driver the user names is used as it is.
#pragma once

// Chooses X11 and silent audio; without a display to open the window on, says so
// on standard error and ends the program before SDL starts.
void eligecontroladores();
