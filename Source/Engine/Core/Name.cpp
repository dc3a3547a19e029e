#include "Core/Name.h"

#include "Core/Strings.h"

#include <memory>
#include <mutex>
#include <vector>

namespace
{
// Names live for the whole run, and most are made while a scene loads (an unnamed object's
// "Class_N", an asset's path). Made one small block at a time they would land in the holes
// between the scene's own blocks and keep those pages resident after the scene is freed, so the
// table keeps its texts, entries and index in large blocks of its own. A name's text becomes an
// FString only when someone asks for it (most names are only compared).
struct FEntry
{
    std::string_view Spelling; // in the table's text blocks
    uint32 Hash = 0;           // Str::HashIgnoreCase(Spelling)
    uint32 Made = 0;           // 1 + its FString among the made texts once ToString() asked; 0 before
};

class FNameTable
{
public:
    FNameTable() { Entries.emplace_back(std::make_unique<FEntry[]>(EntriesPerBlock)); }

    std::mutex Lock;

    [[nodiscard]] uint32 Num() const { return Count; }

    // The entry whose text equals Text without regard to case; 0 when none.
    [[nodiscard]] uint32 Find(std::string_view Text, uint32 Hash) const
    {
        if (Slots.empty())
            return 0;
        const size_t Mask = Slots.size() - 1;
        for (size_t Slot = Hash & Mask;; Slot = (Slot + 1) & Mask)
        {
            const uint32 Index = Slots[Slot];
            if (Index == 0)
                return 0;
            const FEntry& E = At(Index);
            if (E.Hash == Hash && Str::EqualsIgnoreCase(E.Spelling, Text))
                return Index;
        }
    }

    uint32 Add(std::string_view Text, uint32 Hash)
    {
        if ((size_t(Count) + 1) * 2 > Slots.size())
            Grow();
        if (Count % EntriesPerBlock == 0)
            Entries.emplace_back(std::make_unique<FEntry[]>(EntriesPerBlock));
        const uint32 Index = Count++;
        FEntry& E = At(Index);
        E.Spelling = CopyText(Text);
        E.Hash = Hash;
        Place(Index);
        return Index;
    }

    [[nodiscard]] const FString& Text(uint32 Index)
    {
        FEntry& E = At(Index);
        if (Index == 0)
            return NoneText;
        if (E.Made == 0)
        {
            // Most names are only compared: only those asked for pay for an FString, kept in
            // blocks of their own so a text asked for stays where it is.
            if (MadeCount % TextsPerBlock == 0)
                MadeTexts.emplace_back(std::make_unique<FString[]>(TextsPerBlock));
            MadeTexts[MadeCount / TextsPerBlock][MadeCount % TextsPerBlock].assign(E.Spelling);
            E.Made = ++MadeCount;
        }
        return MadeTexts[(E.Made - 1) / TextsPerBlock][(E.Made - 1) % TextsPerBlock];
    }

    [[nodiscard]] std::string_view Spelling(uint32 Index) const { return At(Index).Spelling; }

private:
    static constexpr uint32 EntriesPerBlock = 1024;
    static constexpr size_t TextBlockBytes = 64 * 1024;
    static constexpr uint32 TextsPerBlock = 256;

    std::vector<std::unique_ptr<FEntry[]>> Entries;   // entry I is Entries[I / EntriesPerBlock][I % ...]
    std::vector<uint32> Slots;                        // open addressing over entry indices; 0 is empty
    std::vector<std::unique_ptr<char[]>> TextBlocks;
    std::vector<std::unique_ptr<char[]>> LongTexts;
    size_t TextUsed = 0;                              // in the last text block
    std::vector<std::unique_ptr<FString[]>> MadeTexts;   // made text M is MadeTexts[M / TextsPerBlock][M % ...]
    uint32 MadeCount = 0;
    const FString NoneText;
    uint32 Count = 1;                                 // entry 0 is NAME_None, never in Slots

    [[nodiscard]] FEntry& At(uint32 Index) { return Entries[Index / EntriesPerBlock][Index % EntriesPerBlock]; }
    [[nodiscard]] const FEntry& At(uint32 Index) const { return Entries[Index / EntriesPerBlock][Index % EntriesPerBlock]; }

    std::string_view CopyText(std::string_view Text)
    {
        // A long text gets a block of its own, so the shared blocks keep their room.
        if (Text.size() > TextBlockBytes / 4)
        {
            LongTexts.emplace_back(std::make_unique<char[]>(Text.size()));
            Text.copy(LongTexts.back().get(), Text.size());
            return {LongTexts.back().get(), Text.size()};
        }
        if (TextBlocks.empty() || TextUsed + Text.size() > TextBlockBytes)
        {
            TextBlocks.emplace_back(std::make_unique<char[]>(TextBlockBytes));
            TextUsed = 0;
        }
        char* Out = TextBlocks.back().get() + TextUsed;
        Text.copy(Out, Text.size());
        TextUsed += Text.size();
        return {Out, Text.size()};
    }

    void Place(uint32 Index)
    {
        const size_t Mask = Slots.size() - 1;
        size_t Slot = At(Index).Hash & Mask;
        while (Slots[Slot] != 0)
            Slot = (Slot + 1) & Mask;
        Slots[Slot] = Index;
    }

    void Grow()
    {
        Slots.assign(Slots.empty() ? 1024 : Slots.size() * 2, 0u);
        for (uint32 Index = 1; Index < Count; ++Index)
            Place(Index);
    }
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
    const uint32 Hash = Str::HashIgnoreCase(Text);
    std::lock_guard<std::mutex> Guard(T.Lock);
    Index = T.Find(Text, Hash);
    if (Index == 0)
        Index = T.Add(Text, Hash);
}

FName FName::Find(std::string_view Text)
{
    FName Out;
    if (Text.empty())
        return Out;
    FNameTable& T = Table();
    const uint32 Hash = Str::HashIgnoreCase(Text);
    std::lock_guard<std::mutex> Guard(T.Lock);
    Out.Index = T.Find(Text, Hash);
    return Out;
}

size_t FName::GetTableSize()
{
    FNameTable& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return T.Num();
}

const FString& FName::ToString() const
{
    FNameTable& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return T.Text(Index);
}

bool FName::LexicalLess(const FName& Other) const
{
    FNameTable& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return Str::CompareIgnoreCase(T.Spelling(Index), T.Spelling(Other.Index)) < 0;
}
