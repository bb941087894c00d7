// Fixed-capacity text record: at most 999 characters; a longer text is cut.
#pragma once

class CCadena {
public:
    char texto[1000];
    unsigned longitud;

    explicit CCadena(const char* origen = nullptr);
    CCadena(const CCadena&) = default;
    // Traces each step on standard output; the carousel's label goes through it.
    CCadena& operator=(const CCadena& otra);
};
