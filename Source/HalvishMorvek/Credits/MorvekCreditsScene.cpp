/*
 * Builds the credits walk from a text file and runs it until the pawn walks out at the far end.
 * BuildScene sets the origin and the pixel cell size first, since AddBlock needs both; the number
 * of blocks then gives the length by which the stage, audience and far objects are laid out. Tick
 * advances one clock that times the drops, updates the words, lowers rows above cut ones using the
 * heights AddBlock stored, and hands the player the scene's settings. Past EndX, Leave opens the
 * next scene.
 */
#include "Credits/MorvekCreditsScene.h"

#include "Credits/MorvekCreditWord.h"
#include "Credits/MorvekCreditsHyper.h"

#include "Audio/MorvekAudio.h"
#include "Effects/MorvekVfxConfig.h"
#include "Effects/MorvekVfxTuning.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Meshes/MorvekVisuals.h"
#include "Overlays/MorvekDreamShift.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/CutSeam.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropActor.h"
#include "UI/MorvekUIDirector.h"
#include "UIKit/MorvekUIKit.h"

#include "Assets/StaticMesh.h"
#include "Core/FileHelper.h"
#include "Core/Math/RandomStream.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Framework/Components/DirectionalLight.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/GameplayStatics.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekCredits);

namespace
{
const FLinearColor LineColor(0.86f, 0.87f, 0.96f, 1.0f);
const FLinearColor HeadingColor(0.85f, 0.62f, 0.22f, 1.0f);
}

MORVEK_IMPLEMENT_CLASS(AMorvekCreditsScene, CLASS_None)
{
    MORVEK_PROPERTY(BlockSpacing);
    MORVEK_PROPERTY(FirstBlockDistance);
    MORVEK_PROPERTY(BottomLineGap);
    MORVEK_PROPERTY(LinePixels);
    MORVEK_PROPERTY(HeadingPixels);
    MORVEK_PROPERTY(TitlePixels);
    MORVEK_PROPERTY(NearClipMargin);
    MORVEK_PROPERTY(bSmoothFollow);
    MORVEK_PROPERTY(ExposureBias);
    MORVEK_PROPERTY(FirstBlockSeconds);
    MORVEK_PROPERTY(BlockGapSeconds);
    MORVEK_PROPERTY(DropSeconds);
    MORVEK_PROPERTY(DropHeight);
    MORVEK_PROPERTY(FallbackNextScene);
    MORVEK_PROPERTY(Words);
    MORVEK_PROPERTY(Seam);
    MORVEK_PROPERTY(Hyper);
}

AMorvekCreditsScene::AMorvekCreditsScene()
{
    PrimaryActorTick.bCanEverTick = true;
}

const std::vector<FString>& AMorvekCreditsScene::GetBuiltInLines()
{
    static const std::vector<FString> Lines = {
        "Models and pictures made by the game's own generators",
        "Music composed for the game",
        "Made in C++20 on our own engine over SDL2 and OpenGL",
    };
    return Lines;
}

FMorvekCreditsText AMorvekCreditsScene::ParseCredits(const std::vector<FString>& FileLines)
{
    FMorvekCreditsText Out;
    for (size_t I = 0; I < FileLines.size(); ++I)
    {
        FString Line = FileLines[I];
        // The three bytes of a UTF-8 byte order mark would otherwise sit before the first
        // character and hide a '#' or "Team:" at the start of the file.
        if (I == 0 && Str::StartsWith(Line, "\xEF\xBB\xBF"))
            Line = Line.substr(3);
        Line = Str::Trim(Line);
        if (Line.empty() || Line[0] == '#')
            continue;
        if (Str::StartsWith(Line, "Team:", true))
        {
            // A later Team line replaces the names of an earlier one instead of adding to them.
            // Empty entries are dropped: "Team: red, , blue" gives RED and BLUE.
            Out.TeamNames.clear();
            for (const FString& Piece : Str::Split(Line.substr(5), ",", true))
            {
                const FString Name = Str::Trim(Piece);
                if (!Name.empty())
                    Out.TeamNames.push_back(Str::ToUpper(Name));
            }
            continue;
        }
        Out.Lines.push_back(Line);
    }
    return Out;
}

// Greedy wrap that counts code points, not bytes, so an accented letter stored as one code point
// counts once. At 24, "Music composed for the game" becomes "Music composed for the" (22) and
// "game", as adding the last word would make 27. A single word longer than MaxChars is not split
// but gets a line of its own, and empty text gives no lines.
std::vector<FString> AMorvekCreditsScene::WrapLine(const FString& Text, int32 MaxChars)
{
    std::vector<FString> Out;
    FString Current;
    for (const FString& Word : Str::Split(Text, " ", true))
    {
        if (Current.empty())
            Current = Word;
        else if (Str::CodePointCount(Current) + 1 + Str::CodePointCount(Word) <= MaxChars)
            Current += " " + Word;
        else
        {
            Out.push_back(Current);
            Current = Word;
        }
    }
    if (!Current.empty())
        Out.push_back(Current);
    return Out;
}

FTransform AMorvekCreditsScene::BuildScene()
{
    UWorld* World = GetWorld();
    SpawnScenePostProcess(World, ExposureBias);
    Origin = FVector(0.0, 0.0, 100.0);

    std::vector<FString> FileLines;
    FMorvekCreditsText Credits;
    if (FMorvekUIKit::ReadTextLines(FPaths::Combine(FPaths::ProjectContentDir(), "UI/credits.txt"), FMorvekUIKit::CreditsMostLines,
                                    FMorvekUIKit::CreditsMostLineBytes, FileLines))
        Credits = ParseCredits(FileLines);
    // Covers an unreadable file as well as one that holds only comments or a Team line; names that
    // were read are kept.
    if (Credits.Lines.empty())
        Credits.Lines = GetBuiltInLines();

    const URealityComponent* RealityDefaults = URealityComponent::StaticClass()->GetDefaultObject<URealityComponent>();
    const float SideFOV = RealityDefaults ? RealityDefaults->SideFOV : 20.0f;
    const float SideDistance = RealityDefaults ? RealityDefaults->SideDistance : 6000.0f;
    const float PixelRows = UMorvekVfxConfig::GetTuning(this).PixelRows;
    // Size in cm of one pixel row at the side camera's distance. The tangent times the distance is
    // half the view's width, and 1.125 is 2 * 9 / 16, which makes it the full height of a 16:9
    // view. With 20 degrees, 6000 cm and 270 rows the view is about 1190 cm high and a cell about
    // 4.4 cm. Letter sizes given in pixels are multiplied by this.
    CellCm = float(std::tan(SideFOV * PI / 360.0)) * SideDistance * 1.125f / std::max(PixelRows, 16.0f);

    if (World)
    {
        AddBlock("MORVEK", {"DIRECTOR'S CUT"}, true);
        if (!Credits.TeamNames.empty())
            AddBlock("A GAME BY", Credits.TeamNames, false);
        AddBlock("MADE FOR", {"A SMALL GAME JAM", "OF ONE WINTER"}, false);
        // Each line of the text becomes a block of its own without a heading, so one more line
        // makes the path longer by BlockSpacing.
        for (const FString& Line : Credits.Lines)
            AddBlock("", WrapLine(Line, 24), false);
        AddBlock("THANK YOU", {"FOR PLAYING"}, true);
    }

    // Needs the final BlockCount, so it comes after the last AddBlock. The last block stands 1100
    // before the end of the length and EndX 250 before it, which leaves 850 cm to walk after the
    // last block whatever the number of blocks.
    const float Length = float(std::max(BlockCount - 1, 0)) * BlockSpacing + FirstBlockDistance + 1100.0f;
    EndX = float(Origin.X) + Length - 250.0f;
    BuildStage(Length);

    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    if (World)
    {
        Hyper = World->SpawnActor<AMorvekCreditsHyper>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), Always);
        // The origin is passed with Z 0, not the 100 of Origin, so the objects' heights count from
        // the floor.
        if (AMorvekCreditsHyper* Objects = Hyper)
            Objects->Setup(FVector(Origin.X, Origin.Y, 0.0), Length);
        Seam = World->SpawnActor<ACutSeam>(FVector(Origin.X + 430.0, Origin.Y, Origin.Z + 30.0), FRotator(0.0, 0.0, 0.0), Always);
        if (ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(FVector(0.0, 0.0, 3000.0), FRotator(-38.0, -68.0, 0.0), Always))
            if (UDirectionalLightComponent* Light = Sun->GetComponent())
            {
                Light->SetMobility(EComponentMobility::Movable);
                Light->SetIntensity(2.6f);
                Light->SetLightColor(FLinearColor(0.62f, 0.68f, 1.0f, 1.0f));
            }
    }

    UE_LOG(LogMorvekCredits, Display, "Built scene Credits: blocks=%d words=%d hyper=%d seam=%d", BlockCount, int32(Words.size()),
           Hyper ? int32(Hyper->Entries.size()) : 0,
           Seam ? 1 : 0);
    return FTransform(FQuat::Identity, Origin);
}

void AMorvekCreditsScene::BuildStage(float L)
{
    AMorvekPropActor* Stage = SpawnPropActor(GetWorld(), FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
    if (!Stage)
        return;
    const double N = NearClipMargin, X = Origin.X;
    // Centre of a floor that reaches from Y -520 to N + 1000, its depth being N + 1520. The
    // blockers use the same two Y values, so these numbers have to change together. Along X the
    // floor runs from X - 600 to X + L + 200, which is 450 cm past EndX.
    const double MidY = (N + 1000.0) / 2.0 - 260.0;
    Stage->AddBox(FVector(X + L / 2.0 - 200.0, MidY, -20.0), FVector(L + 800.0, N + 1520.0, 40.0), FLinearColor(0.03f, 0.026f, 0.055f, 1.0f), true);
    Stage->AddBlocker(FVector(X - 420.0, MidY, 400.0), FVector(40.0, N + 1520.0, 900.0));
    Stage->AddBlocker(FVector(X + L / 2.0 - 200.0, N + 1000.0, 400.0), FVector(L + 800.0, 40.0, 900.0));
    Stage->AddBlocker(FVector(X + L / 2.0 - 200.0, -520.0, 400.0), FVector(L + 800.0, 40.0, 900.0));
    Stage->AddBox(FVector(X + L / 2.0 - 200.0, -260.0, 1.0), FVector(L + 800.0, 6.0, 3.0), HeadingColor, false);
    // Stands 140 cm behind EndX, so a pawn coming along the path triggers Leave before it gets
    // here.
    Stage->AddBox(FVector(EndX + 140.0, 0.0, 210.0), FVector(16.0, 300.0, 420.0), FLinearColor(0.5f, 0.48f, 0.7f, 1.0f), false);
    Stage->AddPointLight(FVector(EndX + 60.0, 120.0, 220.0), 14.0f, 900.0f, FLinearColor(0.8f, 0.82f, 1.0f, 1.0f), false);
    // Uses the same X formula as AddBlock, which puts one light at each block; a change to the
    // spacing rule has to be made in both places.
    for (int32 B = 0; B < BlockCount; ++B)
        Stage->AddPointLight(FVector(X + FirstBlockDistance + B * BlockSpacing, 230.0, 330.0), 26.0f, 1000.0f,
                             FLinearColor(1.0f, 0.88f, 0.7f, 1.0f), false);

    // Turned by 90 degrees, the pivot's local Y runs against world X. The local range from 1500
    // down to -(L + 1500) therefore spreads the stars from 1500 cm before X to 1500 cm past X + L.
    USceneComponent* Sky = Stage->AddPivot(FVector(X, -2600.0, 0.0), nullptr, FRotator(0.0, 90.0, 0.0));
    // The fixed seed gives the same sky on every run. The four draws of a star depend on their
    // order, so adding or moving one rearranges all the stars after it.
    FRandomStream Random{3};
    for (int32 I = 0; I < 90; ++I)
    {
        const float Size = 14.0f + 32.0f * Random.GetFraction();
        const float Intensity = 1.5f + 3.5f * Random.GetFraction();
        const float Z = -250.0f + 1750.0f * Random.GetFraction();
        const float Y = 1500.0f - Random.GetFraction() * (L + 3000.0f);
        Stage->AddGlowCard(FVector(0.0, Y, Z), FVector2D(Size, Size), FLinearColor(0.7f, 0.74f, 1.0f, 1.0f), Intensity, 1.0f, false, true, Sky);
    }
    BuildAudience(Stage, L);
}

void AMorvekCreditsScene::BuildAudience(AMorvekPropActor* Stage, float L)
{
    if (!Stage)
        return;
    // Everything in the audience stands at a Y beyond NearClipMargin, the candles nearest at N +
    // 80. Tick gives the same margin to the player's side view, so the two must stay tied to one
    // value.
    const double N = NearClipMargin, X = Origin.X;
    AudienceCrabs.clear();
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    if (UStaticMesh* Crab = Visuals ? Cast<UStaticMesh>(Visuals->ResolveSlot(FName("Arena.Crab"))) : nullptr)
    {
        // Each crab's footprint is 85..140 cm whatever the mesh's own size, its feet on the floor.
        const FMeshBounds Bounds = Crab->GetBounds();
        // The longer horizontal side of the mesh, at least 1 so that the scale below cannot divide
        // by zero. A mesh 100 cm long whose lowest point is at Z -10 gets a scale of 0.85 for the
        // smallest crab and is lifted by 8.5 cm, which puts its feet on Z 0.
        const double Footprint = std::max(2.0 * std::max(Bounds.BoxExtent.X, Bounds.BoxExtent.Y), 1.0);
        const double Bottom = Bounds.Origin.Z - Bounds.BoxExtent.Z;
        FRandomStream Random{29};
        // Three rows 170 cm apart in depth, each starting 120 cm further along than the one before
        // so that the crabs do not line up. The random shifts are at most 40 cm in depth and 70 cm
        // along the row.
        for (int32 Row = 0; Row < 3; ++Row)
            for (double At = X + 700.0 + 120.0 * Row; At < X + L - 500.0; At += 310.0)
            {
                const double K = (85.0 + 55.0 * Random.GetFraction()) / Footprint;
                const double Yaw = 155.0 + 50.0 * Random.GetFraction();
                const double Y = N + 150.0 + 170.0 * Row + (80.0 * Random.GetFraction() - 40.0);
                const double CrabX = At + (140.0 * Random.GetFraction() - 70.0);
                UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Stage);
                Mesh->SetMobility(EComponentMobility::Movable);
                Mesh->SetupAttachment(Stage->GetRootComponent());
                Mesh->SetStaticMesh(Crab);
                Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
                Mesh->SetRelativeLocationAndRotation(FVector(CrabX, Y, -Bottom * K), FRotator(0.0, Yaw, 0.0));
                Mesh->SetRelativeScale3D(FVector(K, K, K));
                Mesh->RegisterComponent();
                AudienceCrabs.push_back(Mesh);
            }
    }
    for (double At = X + 900.0; At < X + L - 400.0; At += 900.0)
        Stage->AddPointLight(FVector(At, N + 330.0, 260.0), 22.0f, 900.0f, FLinearColor(1.0f, 0.78f, 0.5f, 1.0f), false);
    // Its mesh's feet are its origin: it stands on the floor (Z 0) like the rest of the audience.
    Stage->AddSlotMesh(FName("Tutorial.TripodCamera"), FVector(X + 620.0, N + 620.0, 0.0), FRotator(0.0, -90.0, 0.0));
    Stage->AddPointLight(FVector(X + 620.0, N + 520.0, 240.0), 9.0f, 700.0f, FLinearColor(1.0f, 0.35f, 0.3f, 1.0f), false);
    const double Table = X + 0.55 * L;
    Stage->AddSlotMesh(FName("Void.DinnerTable"), FVector(Table, N + 760.0, 0.0), FRotator(0.0, 0.0, 0.0));
    Stage->AddSlotMesh(FName("Void.Chair"), FVector(Table - 190.0, N + 760.0, 0.0), FRotator(0.0, 0.0, 0.0));
    Stage->AddSlotMesh(FName("Void.Teapot"), FVector(Table, N + 760.0, 78.0), FRotator(0.0, 0.0, 0.0));
    Stage->AddPointLight(FVector(Table, N + 700.0, 260.0), 12.0f, 800.0f, FLinearColor(1.0f, 0.8f, 0.55f, 1.0f), false);
    for (double At = X + 300.0; At < X + L; At += 1150.0)
    {
        Stage->AddSlotMesh(FName("Void.CandleTriple"), FVector(At, N + 80.0, 0.0), FRotator(0.0, 0.0, 0.0));
        Stage->AddPointLight(FVector(At, N + 80.0, 90.0), 3.0f, 520.0f, FLinearColor(1.0f, 0.7f, 0.4f, 1.0f), false);
    }

    USceneComponent* Pivot = Stage->AddPivot(FVector(X + L / 2.0, -900.0, 2300.0), nullptr, FRotator(0.0, 90.0, 0.0));
    // Star places as shares of a picture, measured from its top left corner with V growing
    // downwards. The loop centres them on the pivot and flips both axes: (0.46, 0.0) becomes Y 60,
    // Z 950. The pairs in Links below are indices into this list.
    const FVector2D UV[5] = {{0.46, 0.0}, {0.5, 0.37}, {0.49, 0.54}, {0.27, 0.86}, {0.95, 1.0}};
    FVector Stars[5];
    for (int32 I = 0; I < 5; ++I)
    {
        Stars[I] = FVector(0.0, (0.5 - UV[I].X) * 1500.0, (0.5 - UV[I].Y) * 1900.0);
        Stage->AddGlowCard(Stars[I], FVector2D(230.0, 230.0), FLinearColor(0.75f, 0.8f, 1.0f, 1.0f), 6.0f, 1.0f, false, true, Pivot);
    }
    const int32 Links[4][2] = {{0, 1}, {1, 2}, {2, 3}, {2, 4}};
    for (const auto& Link : Links)
    {
        const FVector A = Stars[Link[0]], B = Stars[Link[1]];
        const FVector Delta = B - A;
        Stage->AddShape(EMorvekPropShape::Cube, (A + B) / 2.0, FRotator(0.0, 0.0, std::atan2(Delta.Z, Delta.Y) * 180.0 / PI),
                        FVector(3.0, Delta.Size(), 3.0), FLinearColor(0.55f, 0.6f, 0.9f, 1.0f), false, Pivot);
    }
}

void AMorvekCreditsScene::AddBlock(const FString& Heading, const std::vector<FString>& Lines, bool bTitle)
{
    UWorld* World = GetWorld();
    const int32 B = BlockCount++;
    const double BlockX = Origin.X + FirstBlockDistance + B * BlockSpacing;
    const float DropAt = FirstBlockSeconds + B * BlockGapSeconds;
    // One entry per block, added even if no word can be spawned, so that a word's BlockIndex finds
    // its block's heights in Tick.
    RowHeights.emplace_back();

    struct FRow
    {
        FString Text;
        float Size;
        FLinearColor Color;
        bool bHeading;
    };
    // Rows are stored from the bottom up: the last line gets index 0 and the heading, pushed last,
    // ends on top. Tick relies on this when it looks for the lowest row still standing.
    std::vector<FRow> Rows;
    for (auto It = Lines.rbegin(); It != Lines.rend(); ++It)
        Rows.push_back({*It, (bTitle ? HeadingPixels : LinePixels) * CellCm, LineColor, false});
    if (!Heading.empty())
        Rows.push_back({Heading, (bTitle ? TitlePixels : HeadingPixels) * CellCm, HeadingColor, bTitle});

    float G = BottomLineGap;
    int32 K = 0;
    for (size_t RowIndex = 0; RowIndex < Rows.size(); ++RowIndex)
    {
        const FRow& Row = Rows[RowIndex];
        std::vector<AMorvekCreditWord*> RowWords;
        FActorSpawnParameters Always;
        Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        for (const FString& Text : Str::Split(Row.Text, " ", true))
        {
            AMorvekCreditWord* Word =
                World ? World->SpawnActor<AMorvekCreditWord>(FVector(BlockX, 0.0, 5000.0), FRotator(0.0, 0.0, 0.0), Always) : nullptr;
            if (!Word)
                continue;
            // Must come before the layout below, which reads the Width and Height of the built
            // letters.
            Word->BuildLetters(Text, Row.Size, Row.Color, Row.bHeading);
            Word->BlockIndex = B;
            Word->RowIndex = int32(RowIndex);
            RowWords.push_back(Word);
        }
        // A row without words still gets a height, 11 texels, and is stored, so RowIndex and the
        // entries of RowHeights keep matching.
        const float H = RowWords.empty() ? 11.0f * Row.Size : RowWords.back()->Height;
        // Rows stack from BottomLineGap upwards with a quarter of the row's height between them.
        // With a gap of 30 and rows 40 high the centres are at 50 and 100.
        const float Centre = G + H / 2.0f;
        RowHeights.back().push_back(Centre);
        G += 1.25f * H;

        const float Gap = 4.0f * Row.Size;
        float Total = 0.0f;
        for (const AMorvekCreditWord* Word : RowWords)
            Total += Word->Width;
        // The max keeps an empty row from wrapping the unsigned count below zero. Two words of 100
        // and 60 with a gap of 20 make 180, so the row starts at BlockX - 90 and the words are
        // centred at BlockX - 40 and BlockX + 60.
        Total += Gap * float(std::max<size_t>(RowWords.size(), 1) - 1);
        double X = BlockX - Total / 2.0;
        for (AMorvekCreditWord* Word : RowWords)
        {
            Word->RestLocation = FVector(X + Word->Width / 2.0, 0.0, Centre);
            Word->TargetZ = Centre;
            Word->DropHeight = DropHeight;
            Word->DropSeconds = std::max(DropSeconds, 0.1f);
            Word->FloorZ = 0.0f;
            // K counts through the whole block, so words start falling 0.045 s apart, from the
            // bottom row up and from low to high X within a row. The fifth word starts 0.18 s
            // after the block's time.
            Word->DropStart = DropAt + 0.045f * float(K++);
            Word->SetActorLocation(Word->RestLocation + FVector(0.0, 0.0, DropHeight));
            Words.push_back(Word);
            X += Word->Width + Gap;
        }
    }
}

void AMorvekCreditsScene::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // A long frame moves the clock by at most 0.1 s, so a hitch delays the drops instead of
    // skipping them. The words still get the uncapped DeltaSeconds beside it.
    Clock += std::min(DeltaSeconds, 0.1f);
    UMorvekAudio* Audio = UMorvekAudio::Get(this);
    // The flag is set only once the loop has been asked for, so the start is tried again each
    // frame until the audio object exists.
    if (!bMusicStarted && Clock >= 0.4f && Audio)
    {
        Audio->StartLoop(this, FName("music_credits_loop"), 2.5f);
        bMusicStarted = true;
    }

    WordsDown = WordsCut = 0;
    for (AMorvekCreditWord* Word : Words)
        if (Word)
        {
            Word->UpdateWord(Clock, DeltaSeconds);
            WordsDown += Word->bDown ? 1 : 0;
            WordsCut += Word->bCut ? 1 : 0;
        }

    // Cut rows make the rows above glide down to the block's first row.
    for (size_t B = 0; B < RowHeights.size(); ++B)
    {
        // Lowest row that still has an uncut word, or -1 when the whole block is cut. One standing
        // word is enough to hold its row, and the rows above it, in place.
        int32 Lowest = -1;
        for (const AMorvekCreditWord* Word : Words)
            if (Word && Word->BlockIndex == int32(B) && !Word->bCut && (Lowest < 0 || Word->RowIndex < Lowest))
                Lowest = Word->RowIndex;
        if (Lowest < 0)
            continue;
        const std::vector<float>& Heights = RowHeights[B];
        // All uncut rows of the block move down by the same amount, which brings the lowest to the
        // height of row 0. With heights 50, 100 and 150 and row 0 cut, rows 1 and 2 get 50 and
        // 100. Cutting a middle row while row 0 stands moves nothing. The words were updated
        // above, so they meet a new target in the next frame.
        for (AMorvekCreditWord* Word : Words)
            if (Word && Word->BlockIndex == int32(B) && !Word->bCut && size_t(Word->RowIndex) < Heights.size())
                Word->TargetZ = Heights[size_t(Word->RowIndex)] - (Heights[size_t(Lowest)] - Heights[0]);
    }

    // One cue per block, 0.3 of the drop time after its first word starts to fall: 0.36 s for a
    // drop of 1.2 s. At most one block is announced in a frame, and the count advances without
    // audio too, so cues do not pile up.
    if (BlocksAnnounced < BlockCount && Clock >= FirstBlockSeconds + BlocksAnnounced * BlockGapSeconds + 0.3f * DropSeconds)
    {
        ++BlocksAnnounced;
        if (Audio)
            Audio->PlayCue(this, FName("credits_word_appear"));
    }

    // Any pawn past the end leaves; only the game's player character gets the scene's settings.
    const APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
    APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
    if (!Pawn)
        return;
    if (AMorvekPlayerCharacter* Player = Cast<AMorvekPlayerCharacter>(Pawn))
    {
        if (URealityComponent* Reality = Player->Reality)
        {
            // Written every frame, so a player character that takes over the controller later gets
            // the settings as well.
            Reality->SideNearClipMargin = NearClipMargin;
            Reality->bSmoothSideFollow = bSmoothFollow;
            // Reacts to a changed count, so the shift effect plays once for each change seen, not
            // on every frame.
            if (Reality->ShiftCount != LastShiftCount)
            {
                LastShiftCount = Reality->ShiftCount;
                UMorvekDreamShift::PlayShift(this, 0.6f, true, true);
            }
        }
        Player->bManualCutEnabled = true;
        if (AMorvekUIDirector* UI = AMorvekUIDirector::Get(this))
            UI->bHudSuppressed = true;   // the HUD stays hidden through the credits
    }
    if (!bLeaving && Pawn->GetActorLocation().X >= EndX)
        Leave();
}

void AMorvekCreditsScene::Leave()
{
    // Set first, because Tick keeps running while the next level is on its way and would otherwise
    // call this again.
    bLeaving = true;
    if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this))
    {
        // A transition already under way is left alone. The second check tells whether
        // CompleteScene started one; if not, the flow's map is opened with FallbackNextScene so
        // that the credits do not get stuck. Without a flow object the line at the end does the
        // same with a fixed map.
        if (!Flow->IsTransitioning())
            Flow->CompleteScene();
        if (Flow->IsTransitioning())
            return;
        UGameplayStatics::OpenLevel(this, FName(Flow->MapPath), true, "Scene=" + FallbackNextScene.ToString());
        return;
    }
    UGameplayStatics::OpenLevel(this, FName("/Game/MorvekDemo/Maps/M_Graybox"), true, "Scene=" + FallbackNextScene.ToString());
}
