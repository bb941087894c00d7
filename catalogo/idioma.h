// The texts a person reads go through the C library's gettext: their source
// is the Spanish of the program as it always spoke, shown as it is under the
// C locale.
#pragma once

#include <libintl.h>

#define _(texto) gettext(texto)
