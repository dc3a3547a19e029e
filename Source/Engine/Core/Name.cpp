#include "Core/Name.h"

#include "Core/Strings.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace
{
struct FFoldedHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Text) const { return std::hash<std::string_view>{}(Text); }
};

struct FNameTable
{
    std::mutex Lock;
    std::deque<FString> Spellings{FString()}; // deque: references stay valid as it grows
    std::unordered_map<FString, uint32, FFoldedHash, std::equal_to<>> ByFolded{{FString(), 0u}};
};

FNameTable& Table()
{
    static FNameTable Instance;
    return Instance;
}

// Names are made from literals every frame: short ones fold on the stack, so a lookup allocates
// nothing.
class FFolded
{
public:
    explicit FFolded(std::string_view Text)
    {
        if (Text.size() > sizeof(Buffer))
        {
            Heap = Str::ToLower(Text);
            View = Heap;
            return;
        }
        for (size_t I = 0; I < Text.size(); ++I)
        {
            const char C = Text[I];
            Buffer[I] = (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C;
        }
        View = std::string_view(Buffer, Text.size());
    }
    [[nodiscard]] std::string_view Get() const { return View; }

private:
    char Buffer[96];
    FString Heap;
    std::string_view View;
};
}

FName::FName(std::string_view Text)
{
    if (Text.empty())
        return;
    FNameTable& T = Table();
    const FFolded Folded(Text);
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto It = T.ByFolded.find(Folded.Get());
    if (It != T.ByFolded.end())
    {
        Index = It->second;
        return;
    }
    Index = uint32(T.Spellings.size());
    T.Spellings.emplace_back(Text);
    T.ByFolded.emplace(FString(Folded.Get()), Index);
}

FName FName::Find(std::string_view Text)
{
    FName Out;
    if (Text.empty())
        return Out;
    FNameTable& T = Table();
    const FFolded Folded(Text);
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto It = T.ByFolded.find(Folded.Get());
    if (It != T.ByFolded.end())
        Out.Index = It->second;
    return Out;
}

size_t FName::GetTableSize()
{
    FNameTable& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return T.Spellings.size();
}

const FString& FName::ToString() const
{
    FNameTable& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return T.Spellings[Index];
}

bool FName::LexicalLess(const FName& Other) const
{
    return Str::CompareIgnoreCase(ToString(), Other.ToString()) < 0;
}
