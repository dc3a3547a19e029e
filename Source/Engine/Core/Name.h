#pragma once
// FName: an interned name. Equality and hashing ignore ASCII case; the text kept is the
// spelling the name was first made with ("Boss" made first, then "BOSS", both print "Boss").
// Index 0 is NAME_None (the empty name). Creating names is thread-safe; comparing is an
// integer compare. The table keeps its texts in large blocks of its own (names outlive the scene
// that makes them); a name's FString is made at its first ToString().

#include "Core/CoreTypes.h"

#include <functional>
#include <string_view>

class FName
{
public:
    constexpr FName() = default;
    FName(std::string_view Text);
    FName(const char* Text) : FName(std::string_view(Text ? Text : "")) {}
    FName(const FString& Text) : FName(std::string_view(Text)) {}

    [[nodiscard]] const FString& ToString() const;
    [[nodiscard]] bool IsNone() const { return Index == 0; }
    [[nodiscard]] uint32 GetIndex() const { return Index; }

    // Finds an existing name without creating one; NAME_None when it was never made.
    [[nodiscard]] static FName Find(std::string_view Text);
    // How many spellings the table holds, NAME_None included. Entries are never freed, so this
    // only grows: a run that keeps making new names shows here.
    [[nodiscard]] static size_t GetTableSize();

    bool operator==(const FName& Other) const { return Index == Other.Index; }
    bool operator!=(const FName& Other) const { return Index != Other.Index; }
    // Orders by the text without regard to case (stable across runs, unlike the index).
    [[nodiscard]] bool LexicalLess(const FName& Other) const;

private:
    uint32 Index = 0;
};

inline const FName NAME_None{};

template <>
struct std::hash<FName>
{
    size_t operator()(const FName& N) const noexcept { return std::hash<uint32>()(N.GetIndex()); }
};
