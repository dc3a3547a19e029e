// The credits scene: the credits file's cases, the layout's numbers, the words' letter cards (and
// text letters without them), their drop and cut, the audience's crabs and the road out to the Ending.

#include "Credits/MorvekCreditWord.h"
#include "Credits/MorvekCreditsScene.h"

#include "Support/MorvekSceneRun.h"
#include "Support/PlayerTestTypes.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Meshes/MorvekVisuals.h"
#include "Props/MorvekPropActor.h"
#include "UIKit/MorvekUIKit.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
#include <cmath>

// The table pairs file lines with the names and the number of lines they should give. In the first
// row the byte order mark before the # must be skipped, or the comment would count as a credit
// line. "team: a, b ,,c" is then matched whatever its case, its names are trimmed and put in
// capitals, and the empty entry between the two commas is dropped, which leaves A, B and C. In the
// second row the empty "Team:" leaves no name from the "Team: x" above it.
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
    // The table checks how many lines come back, not their text, so the trimming of a plain line
    // is checked here.
    EXPECT_EQ(AMorvekCreditsScene::ParseCredits({"  Second  "}).Lines[0], "Second");
    // The built-in lines come from the scene itself and need no file, so they are counted apart
    // from the parsed cases.
    EXPECT_EQ(AMorvekCreditsScene::GetBuiltInLines().size(), 3u);
}

TEST(CreditsSceneText, LinesWrapAtTwentyFourAndALongWordStandsAlone)
{
    // Two words of ten with the space between them take 21 characters. A third would make 32, over
    // the limit of 24, so the row ends there. The last two words take 10 + 1 + 7 = 18 and form the
    // second row.
    const std::vector<FString> Wrapped = AMorvekCreditsScene::WrapLine("abcdefghij abcdefghij abcdefghij abcdefg", 24);
    ASSERT_EQ(Wrapped.size(), 2u);
    EXPECT_EQ(Wrapped[0], "abcdefghij abcdefghij");
    // This word has 27 characters and no space to break at. It must stay whole on a row wider than
    // the limit, not be split or dropped.
    EXPECT_EQ(AMorvekCreditsScene::WrapLine("abcdefghijklmnopqrstuvwxyz0", 24).size(), 1u);
}

namespace
{
// Fixture for the tests that need the running game with its flow, player and kit. The two plain
// text tests above call static functions and do without it.
class CreditsScene : public FMorvekSceneRun
{
protected:
    // Opens the game at the credits through the scene option, steps once, then looks the scene up.
    // The result can be null, so the tests assert it before they read from it.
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
    // Blocks stand 1050 cm apart, with 1000 cm and 1100 cm of further length. With four blocks L
    // is 3 * 1050 + 2100 = 5250, which puts EndX at 5000. The max keeps a scene with no blocks
    // from giving a negative span.
    const float L = float(std::max(Credits->BlockCount - 1, 0)) * 1050.0f + 1000.0f + 1100.0f;
    EXPECT_FLOAT_EQ(Credits->EndX, L - 250.0f);
    EXPECT_NEAR(Credits->CellCm, 4.96f, 0.01f);
    EXPECT_NE(Credits->Seam.Get(), nullptr);
    // Below, the ordinary line is looked for in the block with index 3, so there must be at least
    // four blocks for it to be found.
    EXPECT_GE(Credits->BlockCount, 4);
    // Title heading, title lines and ordinary lines: 16, 8 and 4 cm texels. A font card is 11
    // texels tall (a text letter 8); the heading letters are 19 texels of a texel redone so they
    // stand as tall as a glyph (16 cm -> 8 cm).
    const AMorvekCreditWord *Title = nullptr, *TitleLine = nullptr, *Line = nullptr;
    for (const AMorvekCreditWord* Word : Credits->Words)
    {
        if (Word->Text == "MORVEK")
            Title = Word;
        if (Word->Text == "DIRECTOR'S")
            TitleLine = Word;
        // One word of this block is enough for the size check, so the first one met is kept.
        if (Word->BlockIndex == 3 && !Line)
            Line = Word;
    }
    // All three pointers are read straight after this, so a word that was not found has to end the
    // test here.
    ASSERT_TRUE(Title && TitleLine && Line);
    const float Glyph = Line->bCards ? 11.0f : 8.0f;
    EXPECT_FLOAT_EQ(Title->Height, Title->bHeadingLetters ? 19.0f * 8.0f : Glyph * 16.0f);
    EXPECT_FLOAT_EQ(TitleLine->Height, Glyph * 8.0f);
    EXPECT_FLOAT_EQ(Line->Height, Glyph * 4.0f);
}

TEST_F(CreditsScene, WordsAreCardsOfTheKitsBitmapFont)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    const std::shared_ptr<FMorvekUIKit> Kit = Flow->GetUIKit();
    // Without the kit a word falls back to text letters and has no cards or materials, so nothing
    // further down could be checked.
    ASSERT_TRUE(Kit && Kit->IsKitPresent()) << "the build makes the kit's fonts";
    const FMorvekBitmapFont& Font = Kit->GetFont(EMorvekUIFont::SerifWhite);
    // The index from FindChar is used without a check, so the lambda is meant for characters the
    // font has, here A and B.
    const auto GlyphWidth = [&](char32_t C) { return float(Font.GlyphWidth[size_t(Font.FindChar(C))]); };

    // "A" and "B" with a character the font lacks between them: two cards, a space-wide gap, one
    // texel of letter spacing after each glyph but the last.
    AMorvekCreditWord* Word = World()->SpawnActor<AMorvekCreditWord>(FVector(0.0, 0.0, 100.0), FRotator(0.0, 0.0, 0.0));
    const FLinearColor Blue(0.2f, 0.4f, 1.0f, 1.0f);
    Word->BuildLetters("A\u00E9B", 4.0f, Blue, false);
    ASSERT_TRUE(Word->bCards);
    EXPECT_FALSE(Word->bHeadingLetters);
    // The engine's plane lies flat, and the 90 degree roll stands it upright as a card.
    EXPECT_EQ(Word->LetterRotation, FRotator(0.0, 0.0, 90.0));
    EXPECT_FLOAT_EQ(Word->Height, 44.0f);
    ASSERT_EQ(Word->Pieces.size(), 2u);
    // There is one material for each card, because the glyph's rectangle is a parameter of the
    // material and differs from letter to letter.
    ASSERT_EQ(Word->LetterMaterials.size(), 2u);
    const float A = GlyphWidth(U'A'), B = GlyphWidth(U'B');
    // The missing character adds the width of a space but no card. If A and B were 6 texels wide
    // and a space 3, the width would be 4 * (6 + 1 + 3 + 6) = 64 cm.
    EXPECT_FLOAT_EQ(Word->Width, 4.0f * (A + 1.0f + float(Font.SpaceWidth) + B));
    // An offset is the middle of a card measured from the middle of the word. With the same widths
    // the word starts at -32 and the first card is 24 cm wide, so its middle lies at -20.
    EXPECT_FLOAT_EQ(Word->Pieces[0].Offset, -Word->Width / 2.0f + 2.0f * A);

    UStaticMeshComponent* Card = Cast<UStaticMeshComponent>(Word->Pieces[0].Component.Get());
    ASSERT_NE(Card, nullptr);
    ASSERT_NE(Card->GetStaticMesh(), nullptr);
    EXPECT_EQ(Card->GetStaticMesh()->GetPathName(), "/Engine/BasicShapes/Plane.Plane");
    EXPECT_EQ(Card->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_EQ(Card->GetAttachParent(), Word->Root.Get());
    // The plane is 100 cm square at scale 1, so each scale is the wanted size in centimetres over
    // 100: 4 * A across, and 44 / 100 = 0.44 for the height.
    EXPECT_TRUE(Card->GetRelativeScale3D().Equals(FVector(4.0 * A / 100.0, 0.44, 1.0), 1e-4));
    UMaterialInstanceDynamic* Material = Word->LetterMaterials[0];
    EXPECT_EQ(Card->GetMaterial(0), Material);
    FLinearColor Tint, Rect;
    float Brightness = 0.0f;
    ASSERT_TRUE(Material->GetVectorParameterValue(FName("Tint"), Tint));
    ASSERT_TRUE(Material->GetVectorParameterValue(FName("UVRect"), Rect));
    ASSERT_TRUE(Material->GetScalarParameterValue(FName("Brightness"), Brightness));
    EXPECT_EQ(Tint, Blue);
    EXPECT_FLOAT_EQ(Brightness, 1.6f);
    // The glyph's own rectangle of the sheet: its cell's row, its first column, its width.
    const FMorvekKitTexture* Sheet = Kit->GetTexture(FName(Font.Name));
    ASSERT_NE(Sheet, nullptr);
    const int32 Index = Font.FindChar(U'A');
    const float SheetW = float(Sheet->Width), SheetH = float(Sheet->Height);
    // R and G are the left and top edge of the glyph and B and A its width and height, as
    // fractions of the sheet. Index modulo columns gives the cell's column and index over columns
    // its row, so index 33 on a sheet of 16 columns would be column 1, row 2. GlyphX then skips
    // the empty texels at the left of the cell.
    EXPECT_FLOAT_EQ(Rect.R, float((Index % Font.Columns) * Font.CellWidth + Font.GlyphX[size_t(Index)]) / SheetW);
    EXPECT_FLOAT_EQ(Rect.G, float((Index / Font.Columns) * Font.CellHeight) / SheetH);
    EXPECT_FLOAT_EQ(Rect.B, A / SheetW);
    EXPECT_FLOAT_EQ(Rect.A, float(Font.CellHeight) / SheetH);

    // Headings take the heading letters only when every letter has one (the table has no F).
    struct FHeadingCase
    {
        const char* Text;
        bool bHeading;
        bool bHeadingLetters;
        float Height;
    };
    // MORVEK as a heading gets the heading letters, 152 cm tall. FOG asks for them but lacks an F,
    // so the whole word falls back to the font at 11 * 16 = 176 cm, not just that letter. The
    // third case has the letters but is not a heading.
    for (const FHeadingCase& C : {FHeadingCase{"MORVEK", true, true, 19.0f * 8.0f}, FHeadingCase{"FOG", true, false, 11.0f * 16.0f},
                                  FHeadingCase{"MORVEK", false, false, 11.0f * 16.0f}})
    {
        SCOPED_TRACE(C.Text);
        AMorvekCreditWord* Heading = World()->SpawnActor<AMorvekCreditWord>(FVector(0.0, 0.0, 100.0), FRotator(0.0, 0.0, 0.0));
        Heading->BuildLetters(C.Text, 16.0f, Blue, C.bHeading);
        EXPECT_EQ(Heading->bHeadingLetters, C.bHeadingLetters);
        EXPECT_FLOAT_EQ(Heading->Height, C.Height);
        ASSERT_FALSE(Heading->LetterMaterials.empty());
        Heading->LetterMaterials[0]->GetVectorParameterValue(FName("Tint"), Tint);
        // Heading letters keep a white tint, so the colour passed to BuildLetters shows only on
        // cards of the font.
        EXPECT_EQ(Tint, C.bHeadingLetters ? FLinearColor(1.0f, 1.0f, 1.0f, 1.0f) : Blue);
    }
}

TEST(CreditWordLetters, WithoutTheKitTheyAreTextLetters)
{
    // This world is set up without the credits scene and its kit, which is what forces the
    // fallback.
    FPlayerTestWorld W;
    AMorvekCreditWord* Word = W->SpawnActor<AMorvekCreditWord>(FVector(0.0, 0.0, 100.0), FRotator(0.0, 0.0, 0.0));
    // The word is asked for as a heading on purpose: without the kit, that wish must not bring in
    // heading letters either.
    Word->BuildLetters("AB", 4.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), true);
    EXPECT_FALSE(Word->bCards);
    EXPECT_FALSE(Word->bHeadingLetters);
    EXPECT_TRUE(Word->LetterMaterials.empty());
    EXPECT_EQ(Word->LetterRotation, FRotator(0.0, 90.0, 0.0));
    EXPECT_FLOAT_EQ(Word->Height, 32.0f);
    ASSERT_EQ(Word->Pieces.size(), 2u);
    // Only a lower bound of 0.3 * 32 = 9.6 cm is set, so the exact width of text letters is left
    // open.
    EXPECT_GE(Word->Width, 0.3f * Word->Height);
}

TEST_F(CreditsScene, TheAudienceHasRowsOfCrabsOnlyWithTheCrabMesh)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(Credits);
    ASSERT_NE(Visuals, nullptr);
    const double N = Credits->NearClipMargin;
    struct FCase
    {
        const char* Table;
        float Length;
        size_t Crabs;
    };
    // A 100 cm cube as the crab; a 2000 cm floor holds rows of 3, 3 and 2 crabs 310 cm apart,
    // a 1100 cm floor none.
    const char* Cube = R"({"slots": [{"Slot": "Arena.Crab", "Asset": "/Engine/BasicShapes/Cube.Cube"}]})";
    for (const FCase& C : {FCase{Cube, 2000.0f, 8u}, FCase{Cube, 1100.0f, 0u}, FCase{R"({"slots": []})", 2000.0f, 0u}})
    {
        SCOPED_TRACE(C.Length);
        // The table must be in place before the audience is built, since that is when the crab's
        // slot is needed.
        Visuals->ParseTable(C.Table);
        AMorvekPropActor* Stage = World()->SpawnActor<AMorvekPropActor>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
        Credits->BuildAudience(Stage, C.Length);
        // The counts 8, 0 and 0 also show that a new build replaces the crabs of the one before
        // and does not add to them.
        ASSERT_EQ(Credits->AudienceCrabs.size(), C.Crabs);
        for (const UStaticMeshComponent* Crab : Credits->AudienceCrabs)
        {
            ASSERT_NE(Crab, nullptr);
            EXPECT_EQ(Crab->GetAttachParent(), Stage->GetRootComponent());
            EXPECT_EQ(Crab->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
            // The cube is 100 cm wide, so its scale is also its footprint in metres: 0.85 means 85
            // cm.
            const double K = Crab->GetRelativeScale3D().X;
            EXPECT_TRUE(K >= 0.85 && K <= 1.4) << "a footprint of 85 to 140 cm";
            const FVector At = Crab->GetRelativeLocation();
            // The cube's origin is at its centre, so it must be raised by half its scaled height.
            // At scale 1.2 that is 60 cm.
            EXPECT_NEAR(At.Z, 50.0 * K, 1e-6) << "standing on the floor";
            EXPECT_TRUE(At.Y >= N + 110.0 && At.Y <= N + 150.0 + 340.0 + 40.0) << "on the camera's side of the words";
            // A yaw of 180 faces the words. Taking it off and normalizing makes 200 and -160 both
            // come out as 20, so one limit serves for turns to either side.
            const double Yaw = FRotator::NormalizeAxis(Crab->GetRelativeRotation().Yaw - 180.0);
            EXPECT_LE(std::fabs(Yaw), 25.0 + 1e-6) << "facing back toward the words";
        }
    }
}

TEST_F(CreditsScene, EveryAudienceMemberBesideTheCrabsIsAShippedMesh)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(Credits);
    ASSERT_NE(Visuals, nullptr);
    std::vector<const UStaticMesh*> Shown;
    // Hidden meshes are passed over, so a piece that was spawned but cannot be seen does not count
    // as part of the audience.
    for (AMorvekPropActor* Prop : TActorRange<AMorvekPropActor>(World()))
        for (const UStaticMeshComponent* Mesh : Prop->GetComponentsByClass<UStaticMeshComponent>())
            if (Mesh->IsVisible())
                Shown.push_back(Mesh->GetStaticMesh());
    // The film camera, the table with its chair and teapot, and the candles.
    for (const char* Slot : {"Tutorial.TripodCamera", "Void.DinnerTable", "Void.Chair", "Void.Teapot", "Void.CandleTriple"})
    {
        const auto* Mesh = Cast<UStaticMesh>(Visuals->ResolveSlot(FName(Slot)));
        // A slot that resolves to nothing must stop the test, or its null could match a component
        // that has no mesh.
        ASSERT_NE(Mesh, nullptr) << Slot;
        EXPECT_NE(std::find(Shown.begin(), Shown.end(), Mesh), Shown.end()) << Slot << " stands in the audience";
    }
}

// The audience stands on the floor the crabs and the words stand on (Z 0), the film camera too:
// its mesh's feet are its origin, so it is placed at floor height, not a metre above it.
TEST_F(CreditsScene, TheAudienceStandsOnTheFloor)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(Credits);
    ASSERT_NE(Visuals, nullptr);
    for (const char* Slot : {"Tutorial.TripodCamera", "Void.DinnerTable", "Void.Chair", "Void.CandleTriple"})
    {
        SCOPED_TRACE(Slot);
        const auto* Asset = Cast<UStaticMesh>(Visuals->ResolveSlot(FName(Slot)));
        ASSERT_NE(Asset, nullptr);
        // The height check sits inside a filter and would pass without running if the mesh were
        // nowhere in the scene. The count makes that case fail.
        int32 Found = 0;
        for (AMorvekPropActor* Prop : TActorRange<AMorvekPropActor>(World()))
            for (UStaticMeshComponent* Mesh : Prop->GetComponentsByClass<UStaticMeshComponent>())
                if (Mesh->IsVisible() && Mesh->GetStaticMesh() == Asset)
                {
                    ++Found;
                    const FBoxSphereBounds Bounds = Mesh->GetBounds();
                    // The tripod's round legs reach a few centimetres into the floor.
                    EXPECT_NEAR(Bounds.Origin.Z - Bounds.BoxExtent.Z, 0.0, 3.0);
                }
        EXPECT_GT(Found, 0);
    }
}

TEST_F(CreditsScene, AWordCutsOnlyOnceReadAndBreaksTheSameWayEveryTime)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    AMorvekCreditWord* Word = Credits->Words.front();
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    // Seconds are turned into frames at 60 a second. The cast rounds down, so two more frames make
    // sure that the drop has ended.
    Step(int32((Word->DropStart + Word->DropSeconds) * 60.0f) + 2);
    ASSERT_TRUE(Word->bDown);
    Word->OnSwordHit(Pawn, 1.0f);
    EXPECT_FALSE(Word->bCut) << "not before it has been read";
    Step(int32(Word->ReadSeconds * 60.0f) + 1);
    ASSERT_TRUE(Word->IsCuttable());

    // The striker starts at half speed, not at 1, so that giving back the earlier value can be
    // told from a plain reset to normal speed.
    const float Before = Pawn->CustomTimeDilation = 0.5f;
    Word->OnSwordHit(Pawn, 1.0f);
    ASSERT_TRUE(Word->bCut);
    EXPECT_FLOAT_EQ(Pawn->CustomTimeDilation, 0.05f);
    // The velocity is copied before the next steps, as flight and landings change it.
    const FVector FirstThrow = Word->Pieces[0].Velocity;
    Step(10);
    EXPECT_FLOAT_EQ(Pawn->CustomTimeDilation, Before) << "the hit stop gives back what the striker had";

    // The same word at the same place breaks up the same way.
    AMorvekCreditWord* Twin = World()->SpawnActor<AMorvekCreditWord>(Word->RestLocation, FRotator(0.0, 0.0, 0.0));
    Twin->BuildLetters(Word->Text, 16.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), false);
    Twin->RestLocation = Word->RestLocation;
    // Setting these two by hand stands in for the drop and the reading time, so the twin can be
    // cut at once.
    Twin->bDown = true;
    Twin->DownSeconds = 10.0f;
    Twin->OnSwordHit(Pawn, 1.0f);
    // The compare is exact, so the throw must follow from the word itself and not from a fresh
    // random number.
    EXPECT_EQ(Twin->Pieces[0].Velocity, FirstThrow);
}

TEST_F(CreditsScene, OverlappingHitStopsEndAtTheLaterEnd)
{
    AMorvekCreditsScene* Credits = OpenCredits();
    ASSERT_NE(Credits, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    // The first stop ends at 0.06 s. The second starts two frames later, at about 0.03 s, and ends
    // at about 0.23 s. The check after six frames, 0.1 s, falls between the two ends and the one
    // after eighteen, 0.3 s, past both.
    AMorvekCreditWord::HoldStriker(Pawn, 0.06f);
    Step(2);
    AMorvekCreditWord::HoldStriker(Pawn, 0.2f);
    Step(4);
    EXPECT_FLOAT_EQ(Pawn->CustomTimeDilation, 0.05f) << "the first stop's end does not cut the second short";
    Step(12);
    // The second stop began while the striker was already slowed, so it must not take 0.05 for the
    // value to give back.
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
    // Without gravity the two speeds reach the floor exactly as set below.
    Word->Gravity = 0.0f;
    // Piece positions are measured from the word, which hangs 100 cm up. Cards come to rest 3 cm
    // above the ground, at -97. Text letters of 32 cm rest at 3.84 cm, which is -96.16.
    const float Floor = (Word->bCards ? 3.0f : 0.12f * Word->Height) - 100.0f;
    Word->Pieces[0].Position.Z = Floor + 1.0;
    Word->Pieces[0].Velocity = FVector(0.0, 0.0, -200.0);
    Word->Pieces[1].Position.Z = Floor + 1.0;
    Word->Pieces[1].Velocity = FVector(0.0, 0.0, -300.0);
    // In 0.01 s the pieces fall 2 and 3 cm from 1 cm above the floor, so both reach it in this one
    // update. The slow one stays down. The fast one bounces with 0.28 of its speed: 300 becomes
    // 84.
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
            // The latest moment at which a word of this block has dropped and been read. Waiting
            // for it makes the whole bottom row cuttable.
            Latest = std::max(Latest, Word->DropStart + Word->DropSeconds + Word->ReadSeconds);
        }
    ASSERT_FALSE(Bottom.empty());
    ASSERT_FALSE(Above.empty());
    Step(int32(Latest * 60.0f) + 5);

    // The whole bottom row is cut, so that no word is left to hold up the rows above.
    for (AMorvekCreditWord* Word : Bottom)
    {
        ASSERT_TRUE(Word->IsCuttable());
        Word->OnSwordHit(Pawn, 1.0f);
    }
    Step(2);
    const float Drop = Heights[1] - Heights[0];
    for (const AMorvekCreditWord* Word : Above)
        if (Word->RowIndex == 1)
        {
            EXPECT_FLOAT_EQ(Word->TargetZ, Heights[0]) << Word->Text;
        }
    Step(60 * 6);
    for (const AMorvekCreditWord* Word : Above)
    {
        // All rows above move down by the same distance, whatever their own spacing. With heights
        // of 100, 250 and 350 the drop is 150, so row 1 ends at 100 and row 2 at 200.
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
    // The start is 300 cm short of the end, so the walk out is tested without crossing the whole
    // scene.
    Pawn->PlaceAt(FVector(Credits->EndX - 300.0f, 0.0, 100.0), 1.0f);
    const int32 Frames = StepUntil(
        [&] {
            // The player is fetched again each frame, because the change of scene can leave none
            // or a different one. The input is also given anew each frame to keep the walk going.
            if (AMorvekPlayerCharacter* Current = Player())
                Current->SetMoveInput(FVector2D(1.0, 0.0));
            return CurrentScene() == FName("Ending");
        },
        60 * 20);
    EXPECT_GT(Frames, 0) << "the flow is at " << CurrentScene().ToString();
}
