// Fixed-capacity text record: at most 999 characters; a longer text is cut.
#pragma once

class CCadena {
public:
    char texto[1000];
    unsigned longitud;

    explicit CCadena(const char* origen = nullptr);
    CCadena(const CCadena&) = default;
    CCadena& operator=(const CCadena&) = default;
};
