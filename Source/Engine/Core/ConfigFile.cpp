/*
 * Parses ini text into a list of sections, each a list of key and value pairs, and turns it back
 * into text. Vectors keep the file order, at the price of a linear search that ignores case.
 * Parsing stores its values through SetString, so a repeated key overwrites the earlier one in
 * place. The dirty flag tells the owner whether a Write is needed.
 */
#include "Core/ConfigFile.h"

#include "Core/FileHelper.h"
#include "Core/Strings.h"

namespace
{
// NameOf picks the text to compare, so one search serves sections and pairs. The result points
// into the vector, so adding an item may invalidate it; it is null when nothing matches.
template <class TList>
auto* FindIgnoreCase(TList& List, std::string_view Name, auto NameOf)
{
    for (auto& Item : List)
        if (Str::EqualsIgnoreCase(NameOf(Item), Name))
            return &Item;
    // The cast gives null the same pointer type as &Item, const or not, which the deduced return
    // type requires.
    return static_cast<decltype(&List.front())>(nullptr);
}
}

bool FConfigFile::Read(const FString& Path)
{
    // Cleared before loading, so a failed read leaves no values from an earlier file.
    Sections.clear();
    bDirty = false;
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
        return false;
    ParseString(Text);
    // ParseString marks the contents as changed, but text fresh from the disk has nothing to write
    // back.
    bDirty = false;
    return true;
}

bool FConfigFile::Write(const FString& Path)
{
    if (!FFileHelper::SaveStringToFile(ToString(), Path))
        return false;
    bDirty = false;
    return true;
}

// Adds to what is already there instead of replacing it. Keys before the first header go into a
// section with an empty name, which ToString writes as [] and which is read back the same way.
void FConfigFile::ParseString(std::string_view Text)
{
    FString Current;
    for (const FString& RawLine : Str::Split(Text, "\n"))
    {
        const FString Line = Str::Trim(RawLine);
        if (Line.empty() || Line[0] == ';' || Line[0] == '#')
            continue;
        if (Line.front() == '[' && Line.back() == ']')
        {
            Current = Str::Trim(std::string_view(Line).substr(1, Line.size() - 2));
            // A header seen again, in whatever case, continues the first section of that name.
            if (!FindIgnoreCase(Sections, Current, [](const FSection& S) -> const FString& { return S.Name; }))
                Sections.push_back(FSection{Current, {}});
            continue;
        }
        // Only the first '=' separates: A=B=C gives key A and value B=C. Lines without '=' or with
        // nothing before it are dropped.
        const size_t Equals = Line.find('=');
        if (Equals == FString::npos || Equals == 0)
            continue;
        FString Value = Str::Trim(std::string_view(Line).substr(Equals + 1));
        // Quotes come off after trimming, so spaces inside them survive. The size test keeps a
        // value that is a single quote character from counting as a pair.
        if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
            Value = Value.substr(1, Value.size() - 2);
        SetString(Current, Str::Trim(std::string_view(Line).substr(0, Equals)), Value);
    }
    bDirty = true;
}

FString FConfigFile::ToString() const
{
    FString Out;
    for (const FSection& S : Sections)
    {
        if (!Out.empty())
            Out += '\n';
        Out += '[' + S.Name + "]\n";
        for (const auto& [Key, Value] : S.Values)
            Out += Key + '=' + Value + '\n';
    }
    return Out;
}

// The pointer is good only until the contents next change; the getters copy or convert the value
// at once.
const FString* FConfigFile::Find(std::string_view Section, std::string_view Key) const
{
    const FSection* S = FindIgnoreCase(Sections, Section, [](const FSection& X) -> const FString& { return X.Name; });
    if (!S)
        return nullptr;
    const auto* Pair = FindIgnoreCase(S->Values, Key, [](const auto& P) -> const FString& { return P.first; });
    return Pair ? &Pair->second : nullptr;
}

bool FConfigFile::GetString(std::string_view Section, std::string_view Key, FString& Out) const
{
    const FString* Value = Find(Section, Key);
    if (!Value)
        return false;
    Out = *Value;
    return true;
}

bool FConfigFile::GetInt(std::string_view Section, std::string_view Key, int32& Out) const
{
    const FString* Value = Find(Section, Key);
    if (!Value)
        return false;
    Out = Str::ToInt(*Value);
    return true;
}

bool FConfigFile::GetBool(std::string_view Section, std::string_view Key, bool& Out) const
{
    const FString* Value = Find(Section, Key);
    if (!Value)
        return false;
    // The words are tried first; other text counts by its number, so "2" is true and "0" is false.
    Out = Str::EqualsIgnoreCase(*Value, "True") || Str::EqualsIgnoreCase(*Value, "Yes") || Str::EqualsIgnoreCase(*Value, "On") ||
          Str::ToInt(*Value) != 0;
    return true;
}

void FConfigFile::SetString(std::string_view Section, std::string_view Key, std::string_view Value)
{
    FSection* S = FindIgnoreCase(Sections, Section, [](const FSection& X) -> const FString& { return X.Name; });
    if (!S)
    {
        Sections.push_back(FSection{FString(Section), {}});
        // Taken after push_back, which may move the sections.
        S = &Sections.back();
    }
    auto* Pair = FindIgnoreCase(S->Values, Key, [](const auto& P) -> const FString& { return P.first; });
    // Storing an equal value leaves the file clean, so Flush has nothing to write. The comparison
    // is exact: changing "on" to "On" counts as a change.
    if (Pair && Pair->second == Value)
        return;
    if (Pair)
        Pair->second = FString(Value);
    else
        S->Values.emplace_back(FString(Key), FString(Value));
    bDirty = true;
}

void FConfigFile::SetInt(std::string_view Section, std::string_view Key, int32 Value)
{
    SetString(Section, Key, Printf("%d", Value));
}
