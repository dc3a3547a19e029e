// The credits scene: the credits file's cases, the layout's numbers, the words' drop and cut,
// and the road out to the Ending.

#include "Credits/MorvekCreditWord.h"
#include "Credits/MorvekCreditsScene.h"

#include "Support/MorvekSceneRun.h"

#include "Framework/Components/BoxComponent.h"

#include <algorithm>
#include <cmath>

TEST(CreditsSceneText, TheFileGivesTeamNamesAndLinesAndCommentsOnlyGiveNone)
{
    struct FCase
    {
        std::vector<FString> File;
        std::vector<FString> Team;
        size_t Lines;
    };
    const FCase Cases[] = {
        {{"\xEF\xBB\xBF# only a comment", "   ", "team: a, b ,,c"}, {"A", "B", "C"}, 0},
        {{"Team: x", "Team:", "One line\r"}, {}, 1},
        {{"Made with care", "# no", "  Second  "}, {}, 2},
        {{}, {}, 0},
    };
    for (const FCase& Case : Cases)
    {
        const FMorvekCreditsText Text = AMorvekCreditsScene::ParseCredits(Case.File);
        EXPECT_EQ(Text.TeamNames, Case.Team);
        EXPECT_EQ(Text.Lines.size(), Case.Lines);
    }
    EXPECT_EQ(AMorvekCreditsScene::ParseCredits({"  Second  "}).Lines[0], "Second");
    EXPECT_EQ(AMorvekCreditsScene::GetBuiltInLines().size(), 3u);
}

TEST(CreditsSceneText, LinesWrapAtTwentyFourAndALongWordStandsAlone)
{
    const std::vector<FString> Wrapped = AMorvekCreditsScene::WrapLine("abcdefghij abcdefghij abcdefghij abcdefg", 24);
    ASSERT_EQ(Wrapped.size(), 2u);
    EXPECT_EQ(Wrapped[0], "abcdefghij abcdefghij");
    EXPECT_EQ(AMorvekCreditsScene::WrapLine("abcdefghijklmnopqrstuvwxyz0", 24).size(), 1u);
}

namespace
{
class CreditsScene : public FMorvekSceneRun
{
protected:
    AMorvekCreditsScene* OpenCredits()
    {
        Open("?Scene=Credits");
        Step();
        return Scene<AMorvekCreditsScene>();
    }
};
}

TEST_F(CreditsScene, TheLayoutFollowsTheBlocksAndTheCellSize)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    const float L = float(std::max(Credits->BlockCount - 1, 0)) * 1050.0f + 1000.0f + 1100.0f;
    EXPECT_FLOAT_EQ(Credits->EndX, L - 250.0f);
    EXPECT_NEAR(Credits->CellCm, 4.96f, 0.01f);
    EXPECT_NE(Credits->Seam.Get(), nullptr);
    EXPECT_GE(Credits->BlockCount, 4);
    // Title heading, title lines and ordinary lines: 16, 8 and 4 cm texels (8 texels a letter).
    float Title = 0.0f, TitleLine = 0.0f, Line = 0.0f;
    for (const AMorvekCreditWord* Word : Credits->Words)
    {
        if (Word->Text == "MORVEK")
            Title = Word->Height;
        if (Word->Text == "DIRECTOR'S")
            TitleLine = Word->Height;
        if (Word->BlockIndex == 3 && Line == 0.0f)
            Line = Word->Height;
    }
    EXPECT_FLOAT_EQ(Title, 8.0f * 16.0f);
    EXPECT_FLOAT_EQ(TitleLine, 8.0f * 8.0f);
    EXPECT_FLOAT_EQ(Line, 8.0f * 4.0f);
}

TEST_F(CreditsScene, AWordCutsOnlyOnceReadAndBreaksTheSameWayEveryTime)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    AMorvekCreditWord* Word = Credits->Words.front();
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    Step(int32((Word->DropStart + Word->DropSeconds) * 60.0f) + 2);
    ASSERT_TRUE(Word->bDown);
    Word->OnSwordHit(Pawn, 1.0f);
    EXPECT_FALSE(Word->bCut) << "not before it has been read";
    Step(int32(Word->ReadSeconds * 60.0f) + 1);
    ASSERT_TRUE(Word->IsCuttable());

    const float Before = Pawn->CustomTimeDilation = 0.5f;
    Word->OnSwordHit(Pawn, 1.0f);
    ASSERT_TRUE(Word->bCut);
    EXPECT_FLOAT_EQ(Pawn->CustomTimeDilation, 0.05f);
    const FVector FirstThrow = Word->Pieces[0].Velocity;
    Step(10);
    EXPECT_FLOAT_EQ(Pawn->CustomTimeDilation, Before) << "the hit stop gives back what the striker had";

    // The same word at the same place breaks up the same way.
    AMorvekCreditWord* Twin = World()->SpawnActor<AMorvekCreditWord>(Word->RestLocation, FRotator(0.0, 0.0, 0.0));
    Twin->BuildLetters(Word->Text, 16.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), false);
    Twin->RestLocation = Word->RestLocation;
    Twin->bDown = true;
    Twin->DownSeconds = 10.0f;
    Twin->OnSwordHit(Pawn, 1.0f);
    EXPECT_EQ(Twin->Pieces[0].Velocity, FirstThrow);
}

TEST_F(CreditsScene, OverlappingHitStopsEndAtTheLaterEnd)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    AMorvekCreditWord::HoldStriker(Pawn, 0.06f);
    Step(2);
    AMorvekCreditWord::HoldStriker(Pawn, 0.2f);
    Step(4);
    EXPECT_FLOAT_EQ(Pawn->CustomTimeDilation, 0.05f) << "the first stop's end does not cut the second short";
    Step(12);
    EXPECT_FLOAT_EQ(Pawn->CustomTimeDilation, 1.0f);
}

TEST_F(CreditsScene, LetterLandingsSettleOrBounce)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    AMorvekCreditWord* Word = World()->SpawnActor<AMorvekCreditWord>(FVector(0.0, 0.0, 100.0), FRotator(0.0, 0.0, 0.0));
    Word->BuildLetters("AB", 4.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), false);
    Word->RestLocation = FVector(0.0, 0.0, 100.0);
    Word->bCut = true;
    Word->Gravity = 0.0f;
    const float Floor = 0.12f * Word->Height - 100.0f;
    Word->Pieces[0].Position.Z = Floor + 1.0;
    Word->Pieces[0].Velocity = FVector(0.0, 0.0, -200.0);
    Word->Pieces[1].Position.Z = Floor + 1.0;
    Word->Pieces[1].Velocity = FVector(0.0, 0.0, -300.0);
    Word->UpdateWord(0.0f, 0.01f);
    EXPECT_TRUE(Word->Pieces[0].bLanded);
    EXPECT_FALSE(Word->Pieces[1].bLanded);
    EXPECT_NEAR(Word->Pieces[1].Velocity.Z, 84.0, 1e-6);
}

TEST_F(CreditsScene, CuttingABlocksBottomRowLetsTheRowAboveSettleInItsPlace)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    ASSERT_FALSE(Credits->RowHeights.empty());
    const std::vector<float>& Heights = Credits->RowHeights[0];
    ASSERT_GE(Heights.size(), 2u) << "the title block has a row above its first";
    std::vector<AMorvekCreditWord*> Bottom, Above;
    float Latest = 0.0f;
    for (AMorvekCreditWord* Word : Credits->Words)
        if (Word && Word->BlockIndex == 0)
        {
            (Word->RowIndex == 0 ? Bottom : Above).push_back(Word);
            Latest = std::max(Latest, Word->DropStart + Word->DropSeconds + Word->ReadSeconds);
        }
    ASSERT_FALSE(Bottom.empty());
    ASSERT_FALSE(Above.empty());
    Step(int32(Latest * 60.0f) + 5);

    for (AMorvekCreditWord* Word : Bottom)
    {
        ASSERT_TRUE(Word->IsCuttable());
        Word->OnSwordHit(Pawn, 1.0f);
    }
    Step(2);
    const float Drop = Heights[1] - Heights[0];
    for (const AMorvekCreditWord* Word : Above)
        if (Word->RowIndex == 1)
            EXPECT_FLOAT_EQ(Word->TargetZ, Heights[0]) << Word->Text;
    Step(60 * 6);
    for (const AMorvekCreditWord* Word : Above)
    {
        const float Expected = Heights[size_t(Word->RowIndex)] - Drop;
        EXPECT_FLOAT_EQ(float(Word->RestLocation.Z), Expected) << Word->Text << ": settled, snapped to its new row";
        EXPECT_NEAR(Word->GetActorLocation().Z, Expected, 1e-3) << Word->Text;
    }
}

TEST_F(CreditsScene, ExitReachesEnding)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    EXPECT_EQ(CurrentScene(), FName("Credits"));
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    Pawn->PlaceAt(FVector(Credits->EndX - 300.0f, 0.0, 100.0), 1.0f);
    const int32 Frames = StepUntil(
        [&] {
            if (AMorvekPlayerCharacter* Current = Player())
                Current->SetMoveInput(FVector2D(1.0, 0.0));
            return CurrentScene() == FName("Ending");
        },
        60 * 20);
    EXPECT_GT(Frames, 0) << "the flow is at " << CurrentScene().ToString();
}
