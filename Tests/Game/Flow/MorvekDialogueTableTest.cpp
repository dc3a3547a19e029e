#include "Dialogue/MorvekDialogueTable.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"

#include <gtest/gtest.h>

#include <set>

TEST(MorvekDialogueTable, ParsesFieldsAndSkipsWhatIsMalformed)
{
    FMorvekDialogueTable Table;
    ASSERT_TRUE(Table.Parse(R"({"lines": [
        7, "text",
        {"Speaker": "Nobody", "Options": ["no id"]},
        {"Id": "", "Options": ["empty id"]},
        {"Id": "Boss.Hurt", "Speaker": "Morvek", "Options": ["Ah.", "Hm."], "Seconds": 0,
         "OptionSeconds": [0, 4], "Cue": [1.25],
         "Reveal": [[[0.5, 2], [1.5, "hello"], "bad", [3]], 5]},
        {"Id": "Twice", "Speaker": "First", "Options": ["one"], "Seconds": 9},
        {"Id": "twice", "Options": ["two"]},
        {"Id": "Silent", "Speaker": "X"}
    ]})"));
    EXPECT_EQ(Table.Num(), 3);

    FMorvekDialogueEntry* Hurt = Table.Find("boss.hurt");
    ASSERT_NE(Hurt, nullptr);
    EXPECT_EQ(Hurt->Speaker, "Morvek");
    EXPECT_FLOAT_EQ(Hurt->Seconds, 2.6f);   // 0 keeps the default
    ASSERT_EQ(Hurt->Reveal.size(), 2u);     // a non-array element still adds an empty schedule
    ASSERT_EQ(Hurt->Reveal[0].size(), 2u);
    EXPECT_DOUBLE_EQ(Hurt->Reveal[0][1].X, 1.5);
    EXPECT_DOUBLE_EQ(Hurt->Reveal[0][1].Y, 5.0);
    EXPECT_TRUE(Hurt->Reveal[1].empty());

    const FMorvekDialogueLine First = FMorvekDialogueTable::MakeLine("Boss.Hurt", *Hurt, 0);
    EXPECT_EQ(First.Text, "Ah.");
    EXPECT_FLOAT_EQ(First.Seconds, 2.6f);   // OptionSeconds 0: the line's seconds
    EXPECT_FLOAT_EQ(First.Cue, 1.25f);
    EXPECT_EQ(First.Reveal.size(), 2u);
    const FMorvekDialogueLine Second = FMorvekDialogueTable::MakeLine("Boss.Hurt", *Hurt, 1);
    EXPECT_FLOAT_EQ(Second.Seconds, 4.f);
    EXPECT_FLOAT_EQ(Second.Cue, 0.f);
    EXPECT_TRUE(Second.Reveal.empty());
    EXPECT_EQ(Second.Take, 1);

    // A repeated id replaces the whole earlier entry.
    FMorvekDialogueEntry* Twice = Table.Find("Twice");
    ASSERT_NE(Twice, nullptr);
    EXPECT_EQ(Twice->Options, std::vector<FString>{"two"});
    EXPECT_TRUE(Twice->Speaker.empty());
    EXPECT_FLOAT_EQ(Twice->Seconds, 2.6f);

    EXPECT_FALSE(Table.Parse("not json"));
    EXPECT_EQ(Table.Num(), 0);
}

TEST(MorvekDialogueTable, PickNeverRepeatsAndFavoursTheOptionAfterTheLast)
{
    FMorvekDialogueEntry One;
    One.Options = {"only"};
    for (int32 R : {0, 0, 0})
        EXPECT_EQ(FMorvekDialogueTable::PickOption(One, R), 0);

    FMorvekDialogueEntry Two;
    Two.Options = {"A", "B"};
    int32 Last = FMorvekDialogueTable::PickOption(Two, 1);
    for (int32 R : {0, 1, 1, 0, 0, 1})
    {
        const int32 Pick = FMorvekDialogueTable::PickOption(Two, R);
        EXPECT_NE(Pick, Last);
        Last = Pick;
    }

    FMorvekDialogueEntry Three;
    Three.Options = {"A", "B", "C"};
    Three.LastPick = 2;
    EXPECT_EQ(FMorvekDialogueTable::PickOption(Three, 2), 0);   // a repeat moves on, wrapping
    EXPECT_EQ(FMorvekDialogueTable::PickOption(Three, 1), 1);
    EXPECT_EQ(FMorvekDialogueTable::PickOption(Three, 1), 2);
}

// The shipped file parses and holds the ids other parts of the game ask for.
TEST(MorvekDialogueTable, ShippedFileHoldsTheLinesTheGameAsksFor)
{
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FString(MORVEK_SOURCE_DIR) + "/Content/Data/dialogue.json"));
    FMorvekDialogueTable Table;
    ASSERT_TRUE(Table.Parse(Text));
    const char* const Ids[] = {
        "Boss.Hurt", "Boss.Low", "Boss.Parried", "Boss.PlayerLow", "Boss.Fall", "Boss.FalseVictory",
        "Boss.Opening", "Boss.Breakout", "Boss.BreakoutAfter", "Boss.Wave", "Boss.PlayerDeath",
        "Prologue.Speech1", "Prologue.Speech2", "Prologue.Speech3", "Prologue.Speech4", "Prologue.Speech5",
        "Prologue.AnswerEnd", "Prologue.AnswerGo", "Prologue.AnswerQuiet", "Prologue.Stay",
        "Child.Mirror", "Child.Nursery", "Mother.Passing",
    };
    for (const char* Id : Ids)
    {
        const FMorvekDialogueEntry* Entry = Table.Find(Id);
        ASSERT_NE(Entry, nullptr) << Id;
        EXPECT_FALSE(Entry->Options.empty()) << Id;
        EXPECT_FALSE(Entry->Speaker.empty()) << Id;
    }
    EXPECT_EQ(Table.Find("Child.Mirror")->Speaker, "Child");
}

// Every typing schedule of the shipped lines ends on its option's last letter (the subtitle shows
// the whole line by its voice's end), and the prologue's lines say what its scenes act on: she turns
// on "Not you.", and "Let me go." has no cry point, so her cry comes with the held blow and lasts it.
TEST(MorvekDialogueTable, ShippedLinesTypeToTheirLastLetterAndThePrologueSaysWhatItActsOn)
{
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FString(MORVEK_SOURCE_DIR) + "/Content/Data/dialogue.json"));
    FMorvekDialogueTable Table;
    ASSERT_TRUE(Table.Parse(Text));
    const auto Letters = [](const FString& S) {
        int32 N = 0;
        for (unsigned char C : S)
            N += (C & 0xC0) != 0x80 ? 1 : 0;
        return N;
    };
    for (const char* Id : {"Prologue.Speech1", "Prologue.Speech2", "Prologue.Speech3", "Prologue.Speech4", "Prologue.Speech5",
                           "Prologue.AnswerEnd", "Prologue.AnswerGo", "Prologue.AnswerQuiet", "Prologue.Stay"})
    {
        const FMorvekDialogueEntry* Entry = Table.Find(Id);
        ASSERT_NE(Entry, nullptr) << Id;
        for (size_t I = 0; I < Entry->Reveal.size() && I < Entry->Options.size(); ++I)
            if (!Entry->Reveal[I].empty())
                EXPECT_EQ(Entry->Reveal[I].back().Y, double(Letters(Entry->Options[I]))) << Id << " option " << I;
    }
    const FMorvekDialogueEntry* Turn = Table.Find("Prologue.Speech3");
    ASSERT_NE(Turn, nullptr);
    ASSERT_EQ(Turn->Options.size(), 1u);
    EXPECT_EQ(Turn->Options[0], "Not you.");
    const FMorvekDialogueEntry* Go = Table.Find("Prologue.AnswerGo");
    ASSERT_NE(Go, nullptr);
    EXPECT_TRUE(Go->Cue.empty() || Go->Cue[0] <= 0.0f);
    const FMorvekDialogueEntry* Stay = Table.Find("Prologue.Stay");
    ASSERT_NE(Stay, nullptr);
    // The blow lands up to 3 s into the held time (the prologue's WoundBySeconds).
    EXPECT_GE(Stay->Seconds, 3.0f);
}
