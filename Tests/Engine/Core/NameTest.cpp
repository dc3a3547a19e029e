#include "Core/Name.h"
#include "Core/Strings.h"

#include "../Support/GlibcHeap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using MorvekTest::bGlibcHeap;
using MorvekTest::FreeHeapBlocks;
using MorvekTest::HeapInUse;

FName MakeNumbered(const char* Stem, int32 Number)
{
    char Text[96];
    std::snprintf(Text, sizeof(Text), "%s_%d", Stem, Number);
    return FName(std::string_view(Text));
}
}

TEST(Name, ComparesWithoutCaseAndKeepsFirstSpelling)
{
    const FName A("BossArena");
    const FName B("BOSSARENA");
    EXPECT_EQ(A, B);
    EXPECT_EQ(std::hash<FName>()(A), std::hash<FName>()(B));
    EXPECT_EQ(B.ToString(), "BossArena");
    EXPECT_NE(A, FName("BossArena2"));
    EXPECT_TRUE(FName("").IsNone());
    EXPECT_EQ(FName(""), NAME_None);
    EXPECT_TRUE(FName::Find("never-made-name-xyz").IsNone());
    EXPECT_EQ(FName::Find("bossarena"), A);

    const size_t Size = FName::GetTableSize();
    const FName Fresh("NameTableCountsThis");
    EXPECT_EQ(FName::GetTableSize(), Size + 1);
    EXPECT_EQ(FName("NAMETABLECOUNTSTHIS"), Fresh);
    EXPECT_EQ(FName::GetTableSize(), Size + 1) << "another case of a name is the same entry";
}

TEST(Name, ManyNamesStayFoundAndKeepTheirTextsAsTheTableGrows)
{
    // Past several index growths and entry and text blocks, with texts from one letter to one
    // longer than a text block.
    constexpr int32 Count = 5000;
    std::vector<FName> Names;
    const FString& FirstText = MakeNumbered("GrowthProbe", 0).ToString();
    for (int32 I = 0; I < Count; ++I)
        Names.push_back(MakeNumbered("GrowthProbe", I));
    const FString Long(100000, 'q');
    const FName LongName(Long);
    const FName Short("q");
    EXPECT_EQ(&MakeNumbered("GrowthProbe", 0).ToString(), &FirstText) << "a text asked for stays where it was";
    EXPECT_EQ(FirstText, "GrowthProbe_0");
    for (int32 I = 0; I < Count; ++I)
    {
        const FName Upper = FName::Find(Str::ToUpper(Printf("GrowthProbe_%d", I)));
        ASSERT_EQ(Upper, Names[size_t(I)]) << I;
        ASSERT_EQ(Names[size_t(I)].ToString(), Printf("GrowthProbe_%d", I)) << I;
    }
    EXPECT_EQ(LongName.ToString(), Long);
    EXPECT_EQ(FName::Find(Str::ToUpper(Long)), LongName);
    EXPECT_EQ(Short.ToString(), "q");
    EXPECT_NE(Short, LongName);
    EXPECT_TRUE(Names[10].LexicalLess(Names[2])) << "GrowthProbe_10 sorts before GrowthProbe_2";
    EXPECT_FALSE(Names[2].LexicalLess(FName("GROWTHPROBE_2")));
}

TEST(Name, ANameNeverPrintedCostsLittleMoreThanItsText)
{
    // Most names are only compared (an unnamed object's "Class_N"); a name lives for the run, so
    // what each costs the table adds up over every scene a run visits.
    if (!bGlibcHeap)
        GTEST_SKIP() << "reads glibc's heap figures";
    // The lookup index doubles as the table fills; names are counted where it has room for them.
    const auto Room = [] {
        size_t Slots = 1024;
        while (FName::GetTableSize() * 2 > Slots)
            Slots *= 2;
        return Slots / 2 - 1 - FName::GetTableSize();
    };
    constexpr size_t Count = 4096;   // four blocks of entries
    for (int32 Filler = 0; Room() < Count + 1;)
        for (size_t I = Room() + 1; I > 0; --I)
            (void)MakeNumbered("EntryRoomFiller", Filler++);
    const int64_t Before = HeapInUse();
    for (size_t I = 0; I < Count; ++I)
        (void)MakeNumbered("e", int32(I));   // "e_0" .. "e_4095"
    const int64_t PerName = (HeapInUse() - Before) / int64_t(Count);
    // Up to 6 bytes of text, and up to 16 more for a fresh text block shared with later names.
    EXPECT_LE(PerName, 48) << "each name took " << PerName << " bytes";
    EXPECT_EQ(MakeNumbered("e", 4095).ToString(), "e_4095");
}

TEST(Name, NamesMadeAsASceneLoadsTakeNoneOfTheHolesItsFreedBlocksLeft)
{
    // Names live for the run. Made in the holes between a scene's blocks, they would keep those
    // pages resident once the scene is freed: the table's room is its own.
    if (!bGlibcHeap)
        GTEST_SKIP() << "reads glibc's heap figures";
    for (int32 I = 0; I < 2000; ++I)
        (void)MakeNumbered("HoleWarmUp", I);   // the table's first blocks
    constexpr int32 Holes = 3000;
    std::vector<void*> Kept, Freed;
    for (int32 I = 0; I < Holes; ++I)
    {
        Freed.push_back(std::malloc(40));
        Kept.push_back(std::malloc(40));   // keeps the holes apart
    }
    for (void* Block : Freed)
        std::free(Block);
    const size_t Before = FreeHeapBlocks();
    for (int32 I = 0; I < 2000; ++I)
        (void)MakeNumbered("MaterialInstanceDynamicProbe", I);
    const size_t After = FreeHeapBlocks();
    for (void* Block : Kept)
        std::free(Block);
    EXPECT_GE(After * 10, Before * 9) << "2000 new names filled " << (Before - std::min(Before, After))
                                      << " of the " << Before << " free blocks";
}

TEST(Strings, CaseAndCodePoints)
{
    struct FCase { const char* A; const char* B; bool bEqual; };
    const FCase Cases[] = {{"Scene", "scene", true}, {"Scene", "Scenes", false}, {"", "", true}, {"Void", "Vo1d", false}};
    for (const FCase& C : Cases)
        EXPECT_EQ(Str::EqualsIgnoreCase(C.A, C.B), C.bEqual) << C.A << " vs " << C.B;

    EXPECT_EQ(Str::CodePointCount("MORVEK"), 6);
    EXPECT_EQ(Str::CodePointCount("Ärger"), 5);
    EXPECT_EQ(Str::EncodeUtf8(Str::DecodeUtf8("Ärger ✓")), "Ärger ✓");
    EXPECT_EQ(Printf("%s=%d", "Take", 3), "Take=3");
    EXPECT_EQ(Str::Split("a,,b", ","), (std::vector<FString>{"a", "", "b"}));
    EXPECT_EQ(Str::Split("a,,b", ",", true), (std::vector<FString>{"a", "b"}));
    int32 V = 0;
    EXPECT_TRUE(Str::TryParseInt(" 42 ", V));
    EXPECT_EQ(V, 42);
    EXPECT_FALSE(Str::TryParseInt("42x", V));
}
