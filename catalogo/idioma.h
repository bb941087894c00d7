// The front ends' texts in the user's language: gettext over the catalog
// "retratero", whose msgids are the program's own Spanish texts, so that
// with no catalog for the language, and under C or POSIX, they read as ever.
#pragma once

#include <libintl.h>

#include <string>

#define _(texto) gettext(texto)
// Marks a text for the catalog where it is written; _() translates it where it is shown.
#define N_(texto) texto

// The text for n of something: under C, uno when n is 1 and varios otherwise;
// in another language, as that language counts.
__attribute__((format_arg(1), format_arg(2))) inline const char* plural(const char* uno, const char* varios,
                                                                        unsigned long n)
{
    return ngettext(uno, varios, n);
}

// What printf would write, as a string: for translated formats.
std::string compone(const char* formato, ...) __attribute__((format(printf, 1, 2)));

// Reads the language of messages from the environment (LC_ALL, LC_MESSAGES,
// LANG, then LANGUAGE where the locale is not C) and opens the catalog in
// carpetacatalogos(). Only LC_MESSAGES leaves C: sorting, case folding and
// number output rely on the rest being C.
void abrecatalogo();

// The folder of the compiled catalogs: the build tree's, beside a program run
// from there; else the one installed with it, found from where the program is,
// so that a tree staged or moved whole finds its own.
std::string carpetacatalogos();
