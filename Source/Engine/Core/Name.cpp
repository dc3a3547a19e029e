#include "Core/Name.h"

#include "Core/Strings.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace
{
struct FNameTable
{
    std::mutex Lock;
    std::deque<FString> Spellings{FString()}; // deque: references stay valid as it grows
    std::unordered_map<FString, uint32> ByFolded{{FString(), 0u}};
};

FNameTable& Table()
{
    static FNameTable Instance;
    return Instance;
}
}

FName::FName(std::string_view Text)
{
    if (Text.empty())
        return;
    FNameTable& T = Table();
    FString Folded = Str::ToLower(Text);
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto It = T.ByFolded.find(Folded);
    if (It != T.ByFolded.end())
    {
        Index = It->second;
        return;
    }
    Index = uint32(T.Spellings.size());
    T.Spellings.emplace_back(Text);
    T.ByFolded.emplace(std::move(Folded), Index);
}

FName FName::Find(std::string_view Text)
{
    FName Out;
    if (Text.empty())
        return Out;
    FNameTable& T = Table();
    const FString Folded = Str::ToLower(Text);
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto It = T.ByFolded.find(Folded);
    if (It != T.ByFolded.end())
        Out.Index = It->second;
    return Out;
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
