/*
 * Tests the dream scene's ground bands in two ways: their drawing is compared with stored
 * reference pictures, and their scrolling is observed while the player is driven through short
 * runs. Tick is a state machine on Step: 0 compares the pictures, 1 places the player, 2 lets the
 * camera settle and takes a baseline, 3 moves and takes shots, then returns to 1 until the runs
 * are used up, and 4 waits and finishes. Checks and notes gather in Lines. WriteResults saves them
 * once and ends the run, whether it is reached from Tick or from the timeout handler.
 */
#include "SelfTests/MorvekDreamBandsTest.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamGroundBands.h"
#include "Dream/MorvekDreamScene.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekDreamBands);

MORVEK_IMPLEMENT_CLASS(AMorvekDreamBandsTest, CLASS_None)
{
}

namespace
{
// The reference renders must have exactly this size. Half of it, 240 by 135, is taken from a
// camera position to get the picture's top left corner.
constexpr int32 PictureW = 480;
constexpr int32 PictureH = 270;

// The larger of the two axis distances: (3, 4) to (10, 2) gives max(7, 2) = 7. A run thus counts
// as moved whether the camera went sideways or upwards.
int32 Chebyshev(FIntPoint A, FIntPoint B)
{
    return std::max(std::abs(A.X - B.X), std::abs(A.Y - B.Y));
}
}

AMorvekDreamBandsTest::AMorvekDreamBandsTest()
{
    PrimaryActorTick.bCanEverTick = true;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

// Each entry gives a name, a start pixel, a sideways input, whether to jump, and the number and
// spacing of shots; "camp" takes 6 shots at least 0.2 s apart. Tick stops after index 2, so a
// change in the number of runs must be matched there.
const std::vector<FMorvekBandsRun>& AMorvekDreamBandsTest::GetRuns()
{
    static const std::vector<FMorvekBandsRun> Runs = {
        {"camp", FVector2D(206.0, 320.0), 1.0f, false, 6, 0.2f},
        {"greenpath", FVector2D(2540.0, 368.0), 1.0f, false, 8, 0.2f},
        {"jump", FVector2D(2700.0, 368.0), 0.0f, true, 7, 0.1f},
    };
    return Runs;
}

// Camera positions that have a stored render. The name picks the file, and the same positions
// serve as the default list when cams.txt gives none.
const std::vector<FMorvekBandsRefFrame>& AMorvekDreamBandsTest::GetRefFrames()
{
    static const std::vector<FMorvekBandsRefFrame> Frames = {
        {"camp", 316, 303}, {"waterfall", 708, 343}, {"walljump", 2160, 425}, {"rock", 3172, 329}, {"camp_level", 316, 343},
    };
    return Frames;
}

bool AMorvekDreamBandsTest::GetCardFactor(const FString& Name, float& OutFactor, FString& OutLabel)
{
    if (Str::StartsWith(Name, "T_Dream_Cb_", true))
    {
        // A backdrop texture with neither ending counts as the near layer, 0.72. The label drops
        // the 8 characters of "T_Dream_", so "T_Dream_Cb_Hills_Far" becomes "Cb_Hills_Far" with
        // 0.25.
        OutFactor = Str::EndsWith(Name, "_Far", true) ? 0.25f : Str::EndsWith(Name, "_Mid", true) ? 0.5f : 0.72f;
        OutLabel = Name.substr(8);
        return true;
    }
    if (Str::EqualsIgnoreCase(Name, "T_Dream_FrontPieces"))
    {
        // Zero is a marker, not a speed: MeasureParallax takes it to mean a foreground piece and
        // tests that against a range instead of one factor.
        OutFactor = 0.0f;
        OutLabel = "foreground piece";
        return true;
    }
    return false;
}

// Allows an error of about one pixel, expressed as a share of the camera's move, plus a small
// fixed part. A move of 12 px gives 0.0875 + 0.004 = 0.0915, one of 100 px only 0.0145. The move
// must not be 0; MeasureParallax skips those under 12 px.
double AMorvekDreamBandsTest::GetTolerance(double CameraMove)
{
    return 1.05 / std::abs(CameraMove) + 0.004;
}

// Splits at the first space and reads a number from each side. The outputs are written only on
// success, so a rejected line leaves the caller's values alone.
bool AMorvekDreamBandsTest::ParseCamLine(const FString& Line, int32& OutX, int32& OutY)
{
    const size_t Space = Line.find(' ');
    if (Space == FString::npos)
        return false;
    const auto ReadInt = [](const FString& Text, long long& Out) {
        const char* Begin = Text.c_str();
        char* End = nullptr;
        Out = std::strtoll(Begin, &End, 10);
        // Only the start of the text has to be a number: "34abc" reads as 34, while an empty text
        // or "x" fails.
        return End != Begin;
    };
    long long X = 0, Y = 0;
    if (!ReadInt(Line.substr(0, Space), X) || !ReadInt(Line.substr(Space + 1), Y))
        return false;
    // The picture's corners, (X - 240, Y - 135) and (X + 240, Y + 135), must be int32 numbers.
    if (X - PictureW / 2 < INT_MIN || X + PictureW / 2 > INT_MAX || Y - PictureH / 2 < INT_MIN || Y + PictureH / 2 > INT_MAX)
        return false;
    OutX = int32(X);
    OutY = int32(Y);
    return true;
}

// Builds one run's object; the comma goes before every frame but the first, so an empty list still
// gives valid JSON. Names and files are inserted as they stand and must contain no quotes or
// backslashes.
FString AMorvekDreamBandsTest::BuildRunJson(const FString& Name, const std::vector<FMorvekBandsFrame>& InFrames)
{
    FString Json = Printf("{\"name\":\"%s\",\"frames\":[", Name.c_str());
    for (size_t I = 0; I < InFrames.size(); ++I)
        Json += Printf("%s{\"file\":\"%s\",\"camX\":%d,\"camY\":%d}", I ? "," : "", InFrames[I].File.c_str(), InFrames[I].CamX,
                       InFrames[I].CamY);
    return Json + "]}";
}

// Joins objects already built by BuildRunJson; with no finished run the result is an empty "runs"
// array.
FString AMorvekDreamBandsTest::BuildMoveJson(const std::vector<FString>& RunObjects)
{
    FString Json = "{\"runs\":[";
    for (size_t I = 0; I < RunObjects.size(); ++I)
        Json += (I ? "," : "") + RunObjects[I];
    return Json + "]}\n";
}

FString AMorvekDreamBandsTest::GetFolder()
{
    return FMorvekSelfTestRun::SavedPath("DreamBands");
}

FString AMorvekDreamBandsTest::GetRefPicturePath(const FString& Name)
{
    return FPaths::Combine(FPaths::ProjectDir(), Printf("SourceAssets/Dream/GroundBandsRef/ref_%s_all.png", Name.c_str()));
}

void AMorvekDreamBandsTest::BeginPlay()
{
    Super::BeginPlay();
    // The handler is kept by the run object, not by this actor, so it holds a weak pointer and
    // does nothing once the actor is gone or finished. Otherwise it records a failure and still
    // saves what was gathered so far.
    TWeakObjectPtr<AMorvekDreamBandsTest> Weak(this);
    FMorvekSelfTestRun::Get().SetTimeoutHandler([Weak](const FString& Detail) {
        if (AMorvekDreamBandsTest* Test = Weak.Get(); Test && !Test->bFinished)
        {
            Test->RecordCheck(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            Test->WriteResults();
        }
    });
}

void AMorvekDreamBandsTest::EndPlay(const EEndPlayReason::Type Reason)
{
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

void AMorvekDreamBandsTest::RecordCheck(bool bPass, const FString& Sentence, const FString& Detail)
{
    // The detail follows after two spaces, and only if there is one. The counter raised next to it
    // feeds the final RESULT line and the count given to the run.
    Lines.push_back(Printf("%s  %s%s%s", bPass ? "PASS" : "FAIL", Sentence.c_str(), Detail.empty() ? "" : "  ", Detail.c_str()));
    ++(bPass ? PassedCount : FailedCount);
}

void AMorvekDreamBandsTest::AddNote(const FString& Text)
{
    // Six spaces line the note up with the sentences after "PASS  ". Notes change neither counter.
    Lines.push_back("      " + Text);
}

void AMorvekDreamBandsTest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (bFinished || !World)
        return;
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The scene is looked up only while the weak pointer is empty or stale, and the first one
    // found is used.
    if (!DreamScene.IsValid())
        for (AMorvekDreamScene* Scene : TActorRange<AMorvekDreamScene>(World))
        {
            DreamScene = Scene;
            break;
        }
    AMorvekDreamScene* Scene = DreamScene.Get();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Scene || !Player || !Player->HasActorBegunPlay())
    {
        Run.SetWaiting("waiting for the dream scene and the player");
        return;
    }
    Run.SetWaiting(Printf("step %d of run %d", Step, RunIndex));
    const float T = float(World->GetTimeSeconds());
    UMorvekDreamGroundBands* B = Scene->GroundBands;
    const std::vector<FMorvekBandsRun>& Runs = GetRuns();

    if (Step == 0)
    {
        // Nothing is compared until 1.5 s of world time have passed; returning here leaves Step at
        // 0.
        if (T < 1.5f)
            return;
        // The folder has to exist first, because the comparison writes its pictures there.
        IFileManager::Get().MakeDirectory(GetFolder(), true);
        CompareWithWebRenders(Scene);
        RecordCheck(B && B->Quad && B->Quad->IsVisible(), "the bands' card is shown in the side view", "");
        // Ending here protects the later steps, which use B without checking it again.
        if (!B || !B->Quad)
        {
            WriteResults();
            return;
        }
        Step = 1;
        StepSeconds = T;
        return;
    }
    if (Step == 1)
    {
        if (RunIndex > 2)
        {
            Step = 4;
            StepSeconds = T;
            return;
        }
        const FMorvekBandsRun& R = Runs[size_t(RunIndex)];
        // Input left from the run before is dropped before the player is put at the new start, so
        // that it cannot carry over.
        Player->ReleaseJump();
        Player->SetMoveInput(FVector2D::ZeroVector);
        Player->PlaceAt(DreamPixelToWorld(float(R.StartPixel.X), float(R.StartPixel.Y), 0.0f) + FVector(0.0, 0.0, 90.0), 1.0f);
        Step = 2;
        StepSeconds = T;
        return;
    }
    if (Step == 2)
    {
        Player->SetMoveInput(FVector2D::ZeroVector);
        // With no input for 1.8 s the player and the camera can come to rest, so the baseline is
        // not taken in mid-movement.
        if (T - StepSeconds <= 1.8f)
            return;
        Frames.clear();
        RedrawsAtRunStart = B->RedrawCount;
        StartCamera = B->LastCameraPixel;
        SampleCards(Scene, Player, StartSamples);
        // The farthest point begins as the start itself, at distance 0, so any camera move in step
        // 3 replaces it. The jump is pressed only after this baseline is stored.
        FarCamera = StartCamera;
        FarSamples = StartSamples;
        NextShotSeconds = T;
        bShotPending = false;
        if (Runs[size_t(RunIndex)].bJump)
            Player->PressJump();
        Step = 3;
        StepSeconds = T;
        return;
    }
    if (Step == 3)
    {
        const FMorvekBandsRun& R = Runs[size_t(RunIndex)];
        Player->SetMoveInput(FVector2D(R.MoveX, 0.0));
        if (R.bJump && T - StepSeconds > 0.3f)
            Player->ReleaseJump();
        // Keeps the camera's farthest position along with the cards as they stood at that same
        // moment. The end of a run would not do: after a jump the camera may be back where it
        // began.
        if (Chebyshev(B->LastCameraPixel, StartCamera) > Chebyshev(FarCamera, StartCamera))
        {
            FarCamera = B->LastCameraPixel;
            SampleCards(Scene, Player, FarSamples);
        }
        // Fills in the camera for the shot requested on the tick before, whose entry was stored
        // with 0, 0. This must come before the shot count test: the last shot is also completed
        // here, on the tick that then goes on to close the run.
        if (bShotPending && !Frames.empty())
        {
            Frames.back().CamX = B->LastCameraPixel.X;
            Frames.back().CamY = B->LastCameraPixel.Y;
            bShotPending = false;
        }
        if (int32(Frames.size()) < R.ShotCount)
        {
            if (T >= NextShotSeconds)
            {
                const FString File = Printf("move_%s_%d.png", R.Name.c_str(), int32(Frames.size()));
                FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetFolder(), File), false);
                Frames.push_back({File, 0, 0});
                bShotPending = true;
                NextShotSeconds = T + R.ShotInterval;
            }
            return;
        }
        Player->SetMoveInput(FVector2D::ZeroVector);
        Player->ReleaseJump();
        const int32 D = Chebyshev(FarCamera, StartCamera);
        const int32 N = B->RedrawCount - RedrawsAtRunStart;
        // A run needs both a camera move of at least 12 px and at least one new picture. Twelve is
        // also the least move that MeasureParallax will measure.
        RecordCheck(D >= 12 && N > 0, Printf("%s: the bands' picture was drawn again as the camera moved", R.Name.c_str()),
                    Printf("camera moved %d px, %d new pictures", D, N));
        MeasureParallax(R.Name, StartCamera, FarCamera, FarSamples);
        RunsJson.push_back(BuildRunJson(R.Name, Frames));
        // Going back to step 1 with the next index either starts another run or, past the last,
        // leads to step 4.
        ++RunIndex;
        Step = 1;
        return;
    }
    // Leaves a second after the last run before the results are written, since WriteResults also
    // asks the program to exit.
    if (Step == 4 && T - StepSeconds > 1.0f)
        WriteResults();
}

// Checks the loaded data, compares the drawn bands with the reference renders, writes pictures for
// an outside comparison and times the drawing. If the data or the card is absent it stops after
// the first two checks, as nothing else could be drawn.
void AMorvekDreamBandsTest::CompareWithWebRenders(AMorvekDreamScene* Scene)
{
    const UMorvekDreamGroundBands* B = Scene->GroundBands;
    const bool bLoaded = B && B->Quad && B->Bands.bLoaded;
    RecordCheck(bLoaded, "the ground bands' data is loaded and their card is built", "");
    RecordCheck(Scene->bGroundBandsBuilt, "the flat terrain layer is the picture without the bands (they are not drawn twice)", "");
    if (!bLoaded)
        return;
    const FMorvekGroundBandsData& Data = B->Bands;
    // Gives 1.0 for a band that does not exist, so the detail text can be printed even with fewer
    // than three bands.
    const auto FactorOf = [&](size_t I) { return I < Data.Bands.size() ? Data.Bands[I].F : 1.0; };
    const double Want[] = {1.05, 1.12, 1.22};
    // A wrong count also stops the loop from starting, which keeps its indexing inside the array.
    bool bFactors = Data.Bands.size() == 3;
    for (size_t I = 0; I < 3 && bFactors; ++I)
        bFactors = std::abs(Data.Bands[I].F - Want[I]) <= 1e-8;
    RecordCheck(bFactors, "three bands at the web's parallax factors", Printf("%.2f %.2f %.2f", FactorOf(0), FactorOf(1), FactorOf(2)));

    std::vector<uint32> Pixels;
    for (const FMorvekBandsRefFrame& F : GetRefFrames())
    {
        const FString Sentence =
            Printf("the bands with the camera at %s (%d, %d) are the web's own render, pixel for pixel", F.Name.c_str(), F.CamX, F.CamY);
        const FString Path = GetRefPicturePath(F.Name);
        FImage Ref;
        // A file that is absent, unreadable, of another size or short of pixel data fails this
        // frame's check; the other frames are still compared. The length test also covers the
        // four-byte reads below.
        if (!FPaths::FileExists(Path) || !FImageLoader::LoadFromFile(Path, Ref) || !Ref.IsValid() || Ref.Width != PictureW ||
            Ref.Height != PictureH || Ref.Pixels.size() < size_t(PictureW) * PictureH * 4)
        {
            RecordCheck(false, Sentence, Printf("no %d x %d reference render %s", PictureW, PictureH, Path.c_str()));
            continue;
        }
        // The -1 draws all bands together; a number from 0 up draws that band alone. For "camp"
        // the corner is (316 - 240, 303 - 135) = (76, 168).
        DrawGroundBands(Data, F.CamX, F.CamY, F.CamX - PictureW / 2, F.CamY - PictureH / 2, PictureW, PictureH, Pixels, -1);
        int32 BandPixels = 0, Differ = 0;
        for (size_t I = 0; I < size_t(PictureW) * PictureH; ++I)
        {
            uint32 R = 0;
            std::memcpy(&R, &Ref.Pixels[I * 4], 4);
            const uint32 C = I < Pixels.size() ? Pixels[I] : 0u;
            // The top byte is alpha. Pixels clear in both pictures are skipped, whatever colour
            // they hold; if only one is clear, the pair still counts as a difference.
            if ((R >> 24) == 0 && (C >> 24) == 0)
                continue;
            ++BandPixels;
            Differ += R != C ? 1 : 0;
        }
        // The floor of 1000 pixels stops two blank pictures from passing as equal.
        RecordCheck(BandPixels > 1000 && Differ == 0, Sentence, Printf("%d band pixels, %d differ", BandPixels, Differ));
    }

    std::vector<FString> CamLines;
    // The list is optional: if the file gives no non-empty lines, the reference positions are used
    // instead.
    FFileHelper::LoadFileToStringArray(CamLines, FPaths::Combine(GetFolder(), "cams.txt"));
    CamLines.erase(std::remove_if(CamLines.begin(), CamLines.end(), [](const FString& L) { return L.empty(); }), CamLines.end());
    if (CamLines.empty())
        for (const FMorvekBandsRefFrame& F : GetRefFrames())
            CamLines.push_back(Printf("%d %d", F.CamX, F.CamY));
    int32 Written = 0;
    for (size_t L = 0; L < CamLines.size(); ++L)
    {
        int32 X = 0, Y = 0;
        if (!ParseCamLine(CamLines[L], X, Y))
        {
            AddNote(Printf("cams.txt line %d skipped: \"%s\" is not two numbers that fit a picture", int32(L) + 1, CamLines[L].c_str()));
            continue;
        }
        DrawGroundBands(Data, X, Y, X - PictureW / 2, Y - PictureH / 2, PictureW, PictureH, Pixels, -1);
        Written += WritePng(Printf("cpp_%d_%d.png", X, Y), Pixels, PictureW, PictureH) ? 1 : 0;
        // Only the first five entries of the list also get a separate picture for each band.
        if (L >= 5)
            continue;
        for (int32 K = 0; K < int32(Data.Bands.size()); ++K)
        {
            DrawGroundBands(Data, X, Y, X - PictureW / 2, Y - PictureH / 2, PictureW, PictureH, Pixels, K);
            Written += WritePng(Printf("cpp_%d_%d_b%d.png", X, Y, K), Pixels, PictureW, PictureH) ? 1 : 0;
        }
    }
    AddNote(Printf("%d pictures of the bands written to %s for ground_bands.py verify", Written, GetFolder().c_str()));

    // The timing uses the picture with its margin on both sides, and moves the camera for every
    // draw, from (300, 300) to (3810, 380).
    const int32 M = 2 * B->MarginPx;
    const int32 W = PictureW + M, H = PictureH + M;
    const double Start = FPlatformTime::WallSeconds();
    for (int32 J = 0; J < 40; ++J)
    {
        const int32 CX = 300 + 90 * J, CY = 300 + 20 * (J % 5);
        DrawGroundBands(Data, CX, CY, CX - W / 2, CY - H / 2, W, H, Pixels, -1);
    }
    // The factor 25 is 1000 ms shared among 40 draws: a total of 0.08 s makes 2 ms each.
    const double Ms = (FPlatformTime::WallSeconds() - Start) * 25.0;
    RecordCheck(Ms < 4.0, "drawing the bands' picture again is cheap", Printf("%.2f ms for %d x %d px", Ms, W, H));
}

// Records where the top left corner of each visible backdrop or foreground card appears in picture
// pixels. Out is emptied first, so it stays empty if there is no camera.
void AMorvekDreamBandsTest::SampleCards(AMorvekDreamScene* Scene, AMorvekPlayerCharacter* Player,
                                        std::map<const UStaticMeshComponent*, FMorvekCardSample>& Out) const
{
    Out.clear();
    if (!Scene || !Player || !Player->Camera)
        return;
    const FVector P = Player->Camera->GetComponentLocation();
    const FVector O = GetDreamOrigin();
    std::vector<UStaticMeshComponent*> Meshes;
    Scene->GetComponents(Meshes);
    for (const UStaticMeshComponent* Mesh : Meshes)
    {
        if (!Mesh || !Mesh->IsVisible())
            continue;
        const auto* Material = Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(0));
        UTexture* Texture = nullptr;
        if (!Material || !Material->GetTextureParameterValue(FName("Tex"), Texture) || !Texture)
            continue;
        FMorvekCardSample Sample;
        if (!GetCardFactor(Texture->GetName(), Sample.Factor, Sample.Label))
            continue;
        const FVector L = Mesh->GetComponentLocation();
        const FVector S = Mesh->GetComponentScale();
        const double U = P.Y - L.Y;
        // Cards level with the camera or behind it are left out; this also keeps the division
        // below away from zero.
        if (U < 1.0)
            continue;
        // Perspective relative to the plane through the dream origin: a card twice as far away as
        // that plane gets 0.5. The 50 is half of a 100-unit card before scaling, and 0.25 turns
        // units into pixels. With a scale of 0.5, a corner 400 to the camera's right lands at 400
        // * 0.5 * 0.25 = 50 px.
        const double Scale = (P.Y - O.Y) / U;
        Sample.ScreenX = ((L.X - 50.0 * S.X) - P.X) * Scale * 0.25;
        Sample.ScreenY = -((L.Z + 50.0 * S.Y) - P.Z) * Scale * 0.25;
        Out[Mesh] = Sample;
    }
}

// Compares the two sets of samples on each axis and divides each card's shift by the camera's. It
// then adds a note on how far the band textures slid.
void AMorvekDreamBandsTest::MeasureParallax(const FString& RunName, FIntPoint Start, FIntPoint Far,
                                            const std::map<const UStaticMeshComponent*, FMorvekCardSample>& InFar)
{
    for (int32 Axis = 0; Axis < 2; ++Axis)
    {
        const double E = Axis == 0 ? double(Far.X - Start.X) : double(Far.Y - Start.Y);
        // On a short move one pixel of rounding would outweigh the factor being measured, so the
        // axis is left out with no check recorded.
        if (std::abs(E) < 12.0)
            continue;
        const char* Word = Axis == 0 ? "across" : "up and down";
        const double Tol = GetTolerance(E);
        FString Mismatches;
        int32 Backdrops = 0, Pieces = 0;
        bool bPiecesOut = false;
        double Lo = 1e9, Hi = -1e9;
        for (const auto& [Mesh, FarSample] : InFar)
        {
            // Cards are matched by component, and one that was not sampled at the start has no
            // shift to measure.
            const auto It = StartSamples.find(Mesh);
            if (It == StartSamples.end())
                continue;
            // Start minus far, because a card moves across the picture against the camera. If the
            // camera goes 200 px right and a card goes from 150 to 100, the result is 50 / 200 =
            // 0.25.
            const double Moved = Axis == 0 ? It->second.ScreenX - FarSample.ScreenX : It->second.ScreenY - FarSample.ScreenY;
            const double Measured = Moved / E;
            if (FarSample.Factor > 0.0f)
            {
                ++Backdrops;
                if (std::abs(Measured - FarSample.Factor) > Tol)
                    Mismatches += Printf(" %s %.3f", FarSample.Label.c_str(), Measured);
            }
            else
            {
                ++Pieces;
                Lo = std::min(Lo, Measured);
                Hi = std::max(Hi, Measured);
                // One piece outside 1.3 to 1.5, widened by the tolerance at both ends, fails them
                // all; Lo and Hi only feed the detail text.
                bPiecesOut = bPiecesOut || Measured < 1.3 - Tol || Measured > 1.5 + Tol;
            }
        }
        if (Backdrops > 0)
            RecordCheck(Mismatches.empty(),
                        Printf("%s: the backdrop layers scroll %s at the web's factors (far 0.25, mid 0.5, near 0.72) of a camera move of %.0f px",
                               RunName.c_str(), Word, E),
                        "measured" + Mismatches);
        if (Pieces > 0)
            RecordCheck(!bPiecesOut,
                        Printf("%s: the far foreground pieces scroll %s at the web's 1.3 to 1.5 of a camera move of %.0f px", RunName.c_str(), Word, E),
                        Printf("%d pieces, measured %.3f to %.3f", Pieces, Lo, Hi));
    }
    const AMorvekDreamScene* Scene = DreamScene.Get();
    if (!Scene || !Scene->GroundBands)
        return;
    FString Floors, WallsText;
    const std::vector<FMorvekGroundBand>& Bands = Scene->GroundBands->Bands.Bands;
    for (size_t I = 0; I < Bands.size(); ++I)
    {
        const double F = Bands[I].F;
        // Each offset is rounded to a whole pixel before subtracting. With a factor of 1.05 and
        // the camera going from 300 to 700, that is -35 - (-15) = -20.
        const double Floor = std::floor(0.5 - Far.X * (F - 1.0)) - std::floor(0.5 - Start.X * (F - 1.0));
        const double Wall = std::floor(0.5 - Far.Y * (F - 1.0)) - std::floor(0.5 - Start.Y * (F - 1.0));
        Floors += Printf("%s%+.0f", I ? " / " : "", Floor);
        WallsText += Printf("%s%+.0f", I ? " / " : "", Wall);
    }
    AddNote(Printf("%s: camera (%d, %d) to (%d, %d): against the ground the bands' floor textures slid across by %s px and their wall "
                   "textures down by %s px (back / mid / near)",
                   RunName.c_str(), Start.X, Start.Y, Far.X, Far.Y, Floors.c_str(), WallsText.c_str()));
}

bool AMorvekDreamBandsTest::WritePng(const FString& FileName, const std::vector<uint32>& Pixels, int32 Width, int32 Height) const
{
    // Refuses an empty size or too few pixels, as the copy below reads four bytes for each pixel
    // of the full size.
    if (Width <= 0 || Height <= 0 || Pixels.size() < size_t(Width) * size_t(Height))
        return false;
    FImage Image(Width, Height);
    std::memcpy(Image.Pixels.data(), Pixels.data(), size_t(Width) * size_t(Height) * 4);
    return FImageLoader::WritePNG(FPaths::Combine(GetFolder(), FileName), Image);
}

void AMorvekDreamBandsTest::WriteResults()
{
    // Both Tick and the timeout handler can get here, so the flag keeps the results from being
    // written and concluded twice.
    if (bFinished)
        return;
    bFinished = true;
    // This has to be the last line added, because the log message below prints Lines.back().
    Lines.push_back(Printf("RESULT: %d passed, %d failed", PassedCount, FailedCount));
    IFileManager::Get().MakeDirectory(GetFolder(), true);
    bool bWritten = FFileHelper::SaveStringArrayToFile(Lines, FPaths::Combine(GetFolder(), "results.txt"));
    // The save stands before the && so that move.json is still attempted after results.txt has
    // failed.
    bWritten = FFileHelper::SaveStringToFile(BuildMoveJson(RunsJson), FPaths::Combine(GetFolder(), "move.json")) && bWritten;
    if (!bWritten)
        UE_LOG(LogMorvekDreamBands, Error, "DreamBands: cannot write the results in %s", GetFolder().c_str());
    UE_LOG(LogMorvekDreamBands, Display, "DreamBands: %s", Lines.back().c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The run is given its outcome before the exit is requested; a failed save is passed on along
    // with the number of failed checks.
    Run.Conclude(bWritten, FailedCount);
    Run.RequestExit();
}
