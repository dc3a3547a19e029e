#pragma once
// FURL: a map and its travel options, as in "/Game/MorvekDemo/Maps/M_Graybox?Scene=Boss?Graybox".
// Options keep their order; keys compare without regard to case and the first match wins.

#include "Core/CoreTypes.h"

#include <string_view>

struct FURL
{
    FString Map;       // as given: a path or a short name; empty for "?Scene=Void"
    FString Options;   // "?Scene=Boss?Graybox", empty when there are none

    FURL() = default;
    // Splits Url at its first '?'.
    explicit FURL(std::string_view Url);
    // Map plus options; Options may be given with or without its leading '?'.
    FURL(std::string_view InMap, std::string_view InOptions);

    [[nodiscard]] bool HasOption(std::string_view Key) const;
    // The option's value; Default when absent or bare.
    [[nodiscard]] FString GetOption(std::string_view Key, std::string_view Default = {}) const;
    // "M_Graybox" for "/Game/MorvekDemo/Maps/M_Graybox" or "/Game/.../M_Graybox.M_Graybox".
    [[nodiscard]] FString GetShortMapName() const;
    [[nodiscard]] FString ToString() const { return Map + Options; }

    // Options text in the stored form: "" or "?A=B?C".
    [[nodiscard]] static FString NormalizeOptions(std::string_view InOptions);
};
