#pragma once
// Travel options of a map URL: "M_Graybox?Scene=Boss?Graybox" is the map "M_Graybox" with the
// options "?Scene=Boss?Graybox". An option is "Key=Value" or a bare "Key"; keys compare without
// regard to case and the first matching option wins.

#include "Core/CoreTypes.h"

#include <string_view>

class FTravelOptions
{
public:
    // Splits a URL at its first '?': OutMap gets what comes before, OutOptions the rest with its
    // leading '?' ("?Scene=Void" gives an empty map).
    static void Split(std::string_view Url, FString& OutMap, FString& OutOptions);

    // The value of Key ("Scene"), empty when the option is absent or bare.
    [[nodiscard]] static FString ParseOption(std::string_view Options, std::string_view Key);
    // True when Key is present, bare ("?Graybox") or with a value.
    [[nodiscard]] static bool HasOption(std::string_view Options, std::string_view Key);
};
