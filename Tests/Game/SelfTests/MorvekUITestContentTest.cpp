// The shipped content the UI self-test's script names: the lines it compares whole, the speakers it
// expects, and the credit groups of credits.txt. A renamed line or a changed text fails here, not
// only in the long run of the self-test.

#include "Dialogue/MorvekDialogueTable.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UIKit/MorvekUIKit.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MorvekUITestContent, TheLinesTheScriptComparesAreShippedWordForWord)
{
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FPaths::Combine(FPaths::ProjectContentDir(), "Data", "dialogue.json")));
    FMorvekDialogueTable Table;
    ASSERT_TRUE(Table.Parse(Text));
    struct FCase { const char* Id; const char* Speaker; const char* Line; };
    const FCase Cases[] = {
        {"Contract.DeathFirst1", "Contract", "Again? You always did stop too early."},
        {"Contract.DeathFirst2", "Contract", "Come. Let us review our contract."},
        {"Contract.DeathRepeat", "Contract", "The contract, then."},
        {"Contract.Signed", "Contract", "Signed again. The term holds."},
        {"Contract.Vantor", "Contract", "Check settings, bro."},
        {"Contract.Abandon", "Contract", "You abandoned our project."},
        {"Contract.Refuse", "Contract", "You broke our contract. You're gone."},
        {"Child.Mirror", "Child", nullptr},
        {"Boss.PlayerDeath", nullptr, nullptr},
    };
    for (const FCase& C : Cases)
    {
        const FMorvekDialogueEntry* Entry = Table.Find(FName(C.Id));
        ASSERT_NE(Entry, nullptr) << C.Id;
        ASSERT_FALSE(Entry->Options.empty()) << C.Id;
        if (C.Speaker)
        {
            EXPECT_EQ(Entry->Speaker, C.Speaker) << C.Id;
        }
        if (C.Line)
        {
            EXPECT_EQ(Entry->Options.size(), 1u) << C.Id;   // compared whole: one wording only
            EXPECT_EQ(Entry->Options.front(), C.Line) << C.Id;
        }
    }
}

TEST(MorvekUITestContent, CreditsListMoreThanFiveGroups)
{
    std::vector<FString> Lines;
    ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, FPaths::Combine(FMorvekUIKit::GetUIDir(), "credits.txt")));
    EXPECT_GT(FMorvekUITestRun::CountCreditGroups(Lines), 5);
}
