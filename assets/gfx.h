// The two pictures compiled into the program, generated from assets/ at build time.
#pragma once

#include <cstddef>

extern const unsigned char gfxtux[];
extern const size_t gfxtux_len;
extern const unsigned char gfxfondo[];
extern const size_t gfxfondo_len;
