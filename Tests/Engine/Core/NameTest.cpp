#include "Core/Name.h"
#include "Core/Strings.h"

#include <gtest/gtest.h>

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
