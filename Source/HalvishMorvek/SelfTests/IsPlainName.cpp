/*
 * Admits ASCII characters by plain range tests, independent of locale; the empty name is refused
 * separately because all_of would accept it.
 */
#include "SelfTests/IsPlainName.h"

#include <algorithm>

bool IsPlainName(const FString& Name)
{
    if (Name.empty() || Name == "." || Name.find("..") != FString::npos)
        return false;
    return std::all_of(Name.begin(), Name.end(), [](char C) {
        return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '.' || C == '-';
    });
}
