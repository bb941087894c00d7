// Where each system kept aMSN's profile below the root of a disk or of a
// backup: Linux homes, Windows user folders, macOS ones; and each of them one
// folder down (a disk mounted at its parent, a backup folder holding a home).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LUGARES {
public:
    // Each place as components; "*" stands for any one user's folder.
    static const std::vector<std::vector<std::string>>& todos();
    // The places as the line that says where it looked names them.
    static std::string descritos();

    // A profile folder found at a place.
    struct HALLADO {
        std::string carpeta; // relative to where it was looked for, without a final '/'
        std::string usuario; // the user folder's name, or "root"
        bool operator==(const HALLADO&) const = default;
    };
    // The profile folder a relative path (components separated by '/',
    // without a leading one) lies in or is, when it lies at one of the places
    // or one folder down; fixed names are compared ignoring ASCII case, as
    // the disks that held them did, and "." components are none.
    static std::optional<HALLADO> perfilde(std::string_view relativa);
};
