// The names an account's owner knew their contacts by: aMSN 0.98 and later keep
// an address book in the account folder (abook.xml), written at every sign-in,
// with each contact's own display name (`nick`) and the name the owner gave
// them (`customnick`). Nothing else of it is read.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "util/SUCESO.h"

class LIBRETA {
public:
    static constexpr const char* archivo = "abook.xml";
    // Nothing aMSN wrote for a person's contact list comes near it.
    static constexpr long long mayor = 64 * 1024 * 1024;
    // Longest name kept, in characters.
    static constexpr size_t largonombre = 100;

    // The book of the account folder `carpetacuenta` (with or without a final
    // '/'). One that is not there
    // holds no names; one that cannot be read or parsed, or is too large,
    // holds none either, and `fallo` says why (the system's error, or the
    // parser's code and line).
    static LIBRETA lee(const std::string& carpetacuenta, std::optional<SUCESO>& fallo);
    // A book's bytes: taken as UTF-8 whatever its declaration says (aMSN's
    // puts standalone before encoding, which parsers refuse), bytes that are
    // not UTF-8 as U+FFFD and the control characters XML forbids removed; why
    // not, in `fallo`, when it is still not XML. They are mended and parsed
    // `alavez` at a time (at most trozo), never copied whole, and lee does the
    // same with the file's bytes as they are read: what is held is a piece, a
    // contact's fields and what the parser waits on.
    static constexpr size_t trozo = 64 * 1024;
    static LIBRETA analiza(const std::string& bytes, std::optional<SUCESO>& fallo, size_t alavez = trozo);

    // The contact's name; empty when it has none.
    const std::string& nombre(const std::string& direccion) const;

    // A contact's name from its fields: its customnick, with $nick, $user_login
    // and $psm as aMSN shows them (its nick, its address, nothing), when that
    // leaves any text once cleaned; else its nick, cleaned; else empty.
    static std::string nombrede(const std::string& nick, const std::string& customnick, const std::string& direccion);
    // Without the characters that show nothing or turn the text's direction
    // (zero-width ones, bidirectional marks, the soft hyphen, C1 controls…),
    // without the formatting codes Messenger users typed ([b], [c=4], [/c]…, in
    // any case) until none is left, white space runs as one space, none at
    // either end, at most largonombre characters.
    static std::string limpia(const std::string& texto);

private:
    std::unordered_map<std::string, std::string> nombres;
};
