/*
 * Measures how evenly a credit word, the player and the camera move from frame to frame while the
 * player walks through the credits, first in the side view, then in 3D. A core ticker drives
 * TickProbe, which advances the clocks and calls RunStep, a state machine over Step. RecordRow
 * gathers each frame's positions, FinishPhase turns them into a verdict and clears them for the
 * next phase, and RunFarObjects comes last. Rows and Lines collect the results until WriteFiles
 * saves them, concludes the run and requests the exit.
 */
#include "SelfTests/MorvekCreditsProbe.h"

#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

#include "Credits/MorvekCreditWord.h"
#include "Credits/MorvekCreditsHyper.h"
#include "Credits/MorvekCreditsScene.h"
#include "Game/MorvekGameMode.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Controller.h"
#include "Framework/GameInstance.h"
#include "Framework/World.h"
#include "Object/DelegateWeakCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FProbeContext
{
    UWorld* World = nullptr;
    AMorvekCreditsScene* Scene = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
};

// Looks everything up afresh on each call, so no raw pointer is kept between frames. A missing
// link leaves the pointers that depend on it null: without a credits scene as the active one,
// Scene is null while Player may still be found.
FProbeContext FindContext(const UGameInstance* Instance)
{
    FProbeContext C;
    C.World = Instance ? Instance->GetWorld() : nullptr;
    const AMorvekGameMode* Mode = C.World ? Cast<AMorvekGameMode>(C.World->GetAuthGameMode()) : nullptr;
    C.Scene = Mode ? Cast<AMorvekCreditsScene>(Mode->GetActiveScene()) : nullptr;
    C.Player = C.World ? AMorvekPlayerCharacter::Get(C.World) : nullptr;
    return C;
}

// Of the landed (and, with bUncut, not cut) words ahead of the player by more than MinAhead, the nearest.
AMorvekCreditWord* NearestAhead(const AMorvekCreditsScene& Scene, double PlayerX, double MinAhead, bool bUncut)
{
    AMorvekCreditWord* Best = nullptr;
    for (AMorvekCreditWord* Word : Scene.Words)
    {
        if (!Word || !Word->bDown || (bUncut && Word->bCut))
            continue;
        const double Ahead = Word->GetActorLocation().X - PlayerX;
        // Distance counts along X only. With MinAhead 150 and words 100, 400 and 900 ahead, the
        // one at 400 is chosen; the one at 100 is too near to stay ahead during the walk.
        if (Ahead > MinAhead && (!Best || Ahead < Best->GetActorLocation().X - PlayerX))
            Best = Word;
    }
    return Best;
}
}

MORVEK_IMPLEMENT_CLASS(UMorvekCreditsProbe, CLASS_None) {}

bool UMorvekCreditsProbe::ShouldCreateSubsystem(UObject* Outer) const
{
    (void)Outer;
    return FParse::Param(FCommandLine::Get(), "MorvekCreditsProbe");
}

FString UMorvekCreditsProbe::GetFolder()
{
    return FMorvekSelfTestRun::SavedPath("CreditsProbe");
}

void UMorvekCreditsProbe::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Files of an earlier run are removed first, so the folder ends up holding only this run's
    // pictures.
    IFileManager::Get().DeleteDirectory(GetFolder(), false, true);
    Rows.push_back(Header);
    // The handle is kept because Deinitialize needs it to take the ticker off again.
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UMorvekCreditsProbe::TickProbe));
}

void UMorvekCreditsProbe::Deinitialize()
{
    if (TickerHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
        TickerHandle.Reset();
    }
    Super::Deinitialize();
}

void UMorvekCreditsProbe::TakePicture(const FString& Name) const
{
    FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetFolder(), Name), false);
}

void UMorvekCreditsProbe::NextStep()
{
    ++Step;
    // The conditions in RunStep count from the start of their own step, so the clock must restart
    // with each change.
    StepClock = 0.0f;
}

bool UMorvekCreditsProbe::TickProbe(float DeltaSeconds)
{
    // Returning true keeps the ticker registered; after the files are written it just idles until
    // the exit.
    if (bDone)
        return true;
    // A long hitch counts as at most 0.1 s, so one slow frame cannot use up a step's waiting time
    // or the stuck limit.
    const float Dt = std::clamp(DeltaSeconds, 0.0f, 0.1f);
    StepClock += Dt;
    TotalClock += Dt;
    FMorvekSelfTestRun::Get().SetWaiting(Printf("probe step %d", Step));
    if (TotalClock > StuckSeconds)
    {
        // Counted as a failure, so the run does not pass on what it never measured.
        Lines.push_back(Printf("FAIL: probe stuck at step %d", Step));
        WriteFiles();
        return true;
    }
    RunStep(Dt);
    // Step 6 is the last with work to do. The extra half second lies between the last picture
    // request and the request for the exit.
    if (Step > 6 && StepClock > 0.5f)
        WriteFiles();
    return true;
}

void UMorvekCreditsProbe::RunStep(float Dt)
{
    const FProbeContext C = FindContext(GetGameInstance());
    // Nothing advances without the scene and the player, but the clocks in TickProbe keep running,
    // so a scene that never appears ends in the stuck failure.
    if (!C.Scene || !C.Player)
        return;
    AMorvekPlayerCharacter& Player = *C.Player;
    const double PlayerX = Player.GetActorLocation().X;
    switch (Step)
    {
    case 0:
        // Both are needed: more than 5 s and at least four words down, so that there is something
        // to walk towards.
        if (StepClock > 5.0f && C.Scene->WordsDown >= 4)
            NextStep();
        break;
    case 1:
        Player.SetMoveInput(FVector2D(1.0, 0.0));
        // The player walks for 0.8 s before the target is chosen and recording starts, which
        // leaves the set-off out of the measured frames.
        if (StepClock > 0.8f)
        {
            if (AMorvekCreditWord* Word = NearestAhead(*C.Scene, PlayerX, 150.0, false))
                TargetWord = Word;
            NextStep();
        }
        break;
    case 2:
        Player.SetMoveInput(FVector2D(1.0, 0.0));
        RecordRow("side");
        // Keeps the highest value seen in the side view. RunFarObjects later fails the run if it
        // ever rose above zero.
        SideShownMax = std::max(SideShownMax, C.Scene->Hyper ? C.Scene->Hyper->Reveal : 0.0f);
        // PhaseFrame only grows when RecordRow writes a row. Without a target word the step
        // therefore does not end by itself, and the stuck limit closes the run.
        if (PhaseFrame >= WalkFrames)
        {
            FinishPhase("side view, walking right");
            Player.SetMoveInput(FVector2D(0.0, 0.0));
            if (Player.Reality)
                Player.Reality->RequestShift(ERealityMode::FirstPerson3D);
            NextStep();
        }
        break;
    case 3:
    {
        const URealityComponent* Reality = Player.Reality;
        const bool bShifting = Reality && Reality->bShifting;
        // Up to twelve pictures are taken at a rate of ten a second while the view is turning:
        // number 3 is due once StepClock reaches 0.3 s. At most one is taken a frame.
        if (bShifting && std::floor(StepClock * 10.0f) >= float(CutShot) && CutShot < 12)
        {
            Lines.push_back(Printf("  turn into 3D, frame %02d: blend %.2f, far things shown %.2f", CutShot, Reality->GetShiftBlend(),
                                   C.Scene->Hyper ? C.Scene->Hyper->Reveal : 0.0f));
            TakePicture(Printf("cut_%02d.png", CutShot));
            ++CutShot;
        }
        // The mode and the shift flag are both checked, so the walk does not begin in the middle
        // of the turn.
        if (Reality && Reality->Mode == ERealityMode::FirstPerson3D && !bShifting && StepClock > 1.5f)
        {
            // A zero rotation looks along +X, the axis NearestAhead measures on, so the forward
            // input of the next steps leads towards the chosen word.
            if (AController* Controller = Player.GetController())
                Controller->SetControlRotation(FRotator::ZeroRotator);
            NextStep();
        }
        break;
    }
    case 4:
        Player.SetMoveInput(FVector2D(0.0, 1.0));
        if (StepClock > 0.8f)
        {
            // Only uncut words at least 500 away qualify here. If there is none, the target of the
            // side view stays in use.
            if (AMorvekCreditWord* Word = NearestAhead(*C.Scene, PlayerX, 500.0, true))
                TargetWord = Word;
            NextStep();
        }
        break;
    case 5:
        Player.SetMoveInput(FVector2D(0.0, 1.0));
        RecordRow("3d");
        if (PhaseFrame >= WalkFrames)
        {
            FinishPhase("3D, walking along the stage");
            Player.SetMoveInput(FVector2D(0.0, 0.0));
            NextStep();
        }
        break;
    case 6: RunFarObjects(Dt); break;
    default: break;
    }
}

void UMorvekCreditsProbe::RunFarObjects(float Dt)
{
    const FProbeContext C = FindContext(GetGameInstance());
    const AMorvekCreditsHyper* Hyper = C.Scene ? C.Scene->Hyper.Get() : nullptr;
    const int32 N = Hyper ? int32(Hyper->Entries.size()) : 0;
    // Without any objects the step fails at once and moves on, so the results of the two walks are
    // still written.
    if (N == 0)
    {
        Lines.push_back("FAIL: the far things of four dimensions were not built");
        NextStep();
        return;
    }
    if (AController* Controller = C.Player->GetController())
    {
        // Indices below N look at the objects in turn. The two after them look to the sides
        // instead, N to yaw -90 and N + 1 to yaw 90, both tilted up by 14 degrees.
        if (HyperIndex < N)
        {
            const FRotator Look = (Hyper->Entries[size_t(HyperIndex)].Location - C.Player->GetActorLocation()).Rotation();
            Controller->SetControlRotation(FRotator(Look.Pitch, Look.Yaw, 0.0));
        }
        else
            Controller->SetControlRotation(FRotator(14.0, HyperIndex == N ? -90.0 : 90.0, 0.0));
    }
    RebuildMaxSeconds = std::max(RebuildMaxSeconds, double(Hyper->UpdateSeconds));
    RebuildSumSeconds += Hyper->UpdateSeconds;
    ++RebuildFrames;
    HyperClock += Dt;
    // The view rests for 0.5 s, then pictures follow at six a second. The small 0.01 keeps
    // rounding from delaying one by a frame: picture 1 is due at about 0.665 s and picture 12 at
    // about 2.5 s.
    if (HyperClock >= 0.5f && std::floor((HyperClock - 0.5f) * 6.0f + 0.01f) >= float(HyperShot))
    {
        TakePicture(HyperIndex < N ? Printf("hyper%d_%02d.png", HyperIndex, HyperShot)
                                   : FString(HyperIndex == N ? "look_left.png" : "look_right.png"));
        ++HyperShot;
        // An object gets 13 pictures and a side look one, after which the picture number and the
        // clock restart for the next view.
        if (HyperShot >= (HyperIndex < N ? 13 : 1))
        {
            ++HyperIndex;
            HyperShot = 0;
            HyperClock = 0.0f;
        }
    }
    if (HyperIndex >= N + 2)
    {
        // The far things must be practically fully shown now, in 3D, and must not have appeared in
        // any recorded frame of the side view.
        const bool bPass = Hyper->Reveal > 0.99f && SideShownMax <= 0.0f;
        Lines.push_back(Printf("%s: far things of four dimensions: %d objects, %d triangles, shown %.2f in 3D and %.2f in the side view, "
                               "rebuilt in %.2f ms a frame (at most %.2f ms)",
                               bPass ? "PASS" : "FAIL", N, Hyper->TriangleCount, Hyper->Reveal, SideShownMax,
                               RebuildSumSeconds * 1000.0 / (RebuildFrames < 2 ? 1 : RebuildFrames), RebuildMaxSeconds * 1000.0));
        NextStep();
    }
}

void UMorvekCreditsProbe::RecordRow(const FString& Phase)
{
    const FProbeContext C = FindContext(GetGameInstance());
    const AMorvekCreditWord* Word = TargetWord.Get();
    if (!C.World || !C.Player || !C.Player->Camera || !Word)
        return;
    const AMorvekPlayerCharacter& Player = *C.Player;
    const UCameraComponent& Camera = *Player.Camera;
    const FIntPoint Viewport = FMorvekGameViewport::GetSize();
    // A viewport without a size falls back to 1920 by 1080, so the projection still gives usable
    // numbers.
    const FVector2D Size = Viewport.X > 0 && Viewport.Y > 0 ? FVector2D(Viewport.X, Viewport.Y) : FVector2D(1920.0, 1080.0);
    const UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
    // The sprite's position is measured only while its sheet is loaded and it is more than half
    // faded in; otherwise the actor's own location stands for the player.
    const bool bSpriteShown = Sprite && Sprite->IsSheetLoaded() && Sprite->Fade > 0.5f;
    const FVector PlayerPoint = bSpriteShown ? Sprite->GetComponentLocation() : Player.GetActorLocation();
    const double WordX = ProjectToScreen(Camera, Size, Word->GetActorLocation()).X;
    const double PlayerScreen = ProjectToScreen(Camera, Size, PlayerPoint).X;
    // The step is the change since the previous recorded frame, so it must be worked out before
    // the new value is appended. The first frame of a phase has none and gets 0.
    const double WordStep = WordScreenX.empty() ? 0.0 : WordX - WordScreenX.back();
    const double PlayerStep = PlayerScreenX.empty() ? 0.0 : PlayerScreen - PlayerScreenX.back();
    const FVector CamLocation = Camera.GetComponentLocation();
    WordScreenX.push_back(WordX);
    PlayerScreenX.push_back(PlayerScreen);
    CameraX.push_back(CamLocation.X);
    const FRotator CamRotation = Camera.GetComponentRotation();
    const URealityComponent* Reality = Player.Reality;
    const UMorvekPixelLook* PixelLook = UMorvekPixelLook::Get(C.World);
    // The twenty values must stay in the order of the columns in Header, which is the first row of
    // the file.
    Rows.push_back(Printf("%s,%d,%.5f,%.5f,%d,%.3f,%.2f,%.2f,%.2f,%.2f,%.2f,%.3f,%d,%.3f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f", Phase.c_str(), PhaseFrame,
                          FApp::GetDeltaTime(), double(C.World->GetDeltaSeconds()),
                          Reality && Reality->Mode == ERealityMode::FirstPerson3D ? 1 : 0, Reality ? Reality->GetShiftBlend() : 0.0f,
                          CamLocation.X, CamLocation.Y, CamLocation.Z, CamRotation.Yaw, CamRotation.Pitch, Camera.FieldOfView,
                          Reality ? Reality->ArtPixelRatio : 0, PixelLook ? PixelLook->PixelSize : 0.0f, Player.GetActorLocation().X,
                          Sprite ? Sprite->GetComponentLocation().X : 0.0, WordX, WordStep, PlayerScreen, PlayerStep));
    TakePicture(Printf("%s_%02d.png", Phase.c_str(), PhaseFrame));
    ++PhaseFrame;
}

void UMorvekCreditsProbe::FinishPhase(const FString& Description)
{
    double MinStep = 1e9;
    double MaxStep = 0.0;
    // Starts at 2 to leave out the very first step. Camera positions 0, 9, 12 and 15.2 give the
    // steps 3 and 3.2, a difference of 0.2, which passes; the 9 is not counted.
    for (size_t I = 2; I < CameraX.size(); ++I)
    {
        const double S = std::abs(CameraX[I] - CameraX[I - 1]);
        MinStep = std::min(MinStep, S);
        MaxStep = std::max(MaxStep, S);
    }
    // Fewer than three positions leave no step to compare, and the phase fails. Only the camera
    // decides the verdict; the word and player figures are for reading.
    const bool bPass = CameraX.size() >= 3 && MaxStep - MinStep < 0.5;
    Lines.push_back(Printf("%s: %s, %d frames (camera steps %.2f to %.2f cm a frame)", bPass ? "PASS" : "FAIL", Description.c_str(),
                           int32(WordScreenX.size()), MinStep, MaxStep));
    Lines.push_back("  " + FormatStepStats(WordScreenX, "word on screen"));
    Lines.push_back("  " + FormatStepStats(PlayerScreenX, "player on screen"));
    Lines.push_back("  " + FormatStepStats(CameraX, "camera along the lane (cm)"));
    // The lists and the frame number are shared by both walks, so they must be empty before the
    // next one starts.
    WordScreenX.clear();
    PlayerScreenX.clear();
    CameraX.clear();
    PhaseFrame = 0;
}

FString UMorvekCreditsProbe::FormatStepStats(const std::vector<double>& Values, const FString& Label)
{
    // One value has no step, and the mean and the minimum below need at least one.
    if (Values.size() < 2)
        return Printf("%s: no steps", Label.c_str());
    std::vector<double> Steps;
    for (size_t I = 1; I < Values.size(); ++I)
        Steps.push_back(Values[I] - Values[I - 1]);
    double Sum = 0.0;
    for (double S : Steps)
        Sum += S;
    const double Mean = Sum / double(Steps.size());
    // The spread is the standard deviation over all the steps: for the values 0, 2 and 6 the steps
    // are 2 and 4, the mean 3 and the spread 1. Only the printed list is cut off, after 16 steps.
    double Squares = 0.0;
    for (double S : Steps)
        Squares += (S - Mean) * (S - Mean);
    FString List;
    for (size_t I = 0; I < Steps.size() && I < 16; ++I)
        List += Printf("%s%.1f", I == 0 ? "" : " ", Steps[I]);
    return Printf("%s: step mean %.2f px, min %.2f, max %.2f, spread %.2f  [%s]", Label.c_str(), Mean,
                  *std::min_element(Steps.begin(), Steps.end()), *std::max_element(Steps.begin(), Steps.end()),
                  std::sqrt(Squares / double(Steps.size())), List.c_str());
}

void UMorvekCreditsProbe::WriteFiles()
{
    if (bDone)
        return;
    // Set first, so the files are written and the run is concluded once, whether the end comes
    // from the last step or the stuck limit.
    bDone = true;
    const bool bRows = FMorvekTestReport::WriteLines(Rows, "\n", FPaths::Combine(GetFolder(), "frames.csv"));
    const bool bLines = FMorvekTestReport::WriteLines(Lines, "\n", FPaths::Combine(GetFolder(), "summary.txt"));
    // Only lines that begin with FAIL count. The indented detail lines below a verdict start with
    // spaces and are never taken for failures.
    const int32 Failed = int32(std::count_if(Lines.begin(), Lines.end(), [](const FString& L) { return L.rfind("FAIL", 0) == 0; }));
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    Run.Conclude(bRows && bLines, Failed);
    Run.RequestExit();
}

FVector2D UMorvekCreditsProbe::ProjectToScreen(const FVector& Location, const FVector& Forward, const FVector& Right, const FVector& Up,
                                               float FieldOfViewDegrees, FVector2D Size, const FVector& World)
{
    const FVector D = World - Location;
    const double Depth = Forward | D;
    // A point behind the camera or less than 1 in front of it has no usable projection, and the
    // division by Depth would blow up near zero.
    if (Depth < 1.0)
        return FVector2D(-1.0, -1.0);
    // The angle is halved and turned into radians in one go, hence 360. At 1920 wide and 90
    // degrees F is 960, so a point 100 ahead and 50 to the right lands at 960 + 0.5 * 960 = 1440.
    // Up is subtracted because screen Y grows downwards.
    const double F = (Size.X / 2.0) / std::tan(double(FieldOfViewDegrees) * UE_PI / 360.0);
    return FVector2D(Size.X / 2.0 + (Right | D) / Depth * F, Size.Y / 2.0 - (Up | D) / Depth * F);
}

FVector2D UMorvekCreditsProbe::ProjectToScreen(const UCameraComponent& Camera, FVector2D Size, const FVector& World)
{
    return ProjectToScreen(Camera.GetComponentLocation(), Camera.GetForwardVector(), Camera.GetRightVector(), Camera.GetUpVector(),
                           Camera.FieldOfView, Size, World);
}
