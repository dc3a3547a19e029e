/*
 * Runs a scripted check of the view as a chain of timed stages driven by Tick. A stage waits for
 * its time, judges what moved since it began, takes new start values with Reset and then sends the
 * next input, whose effect a later tick measures. Reset therefore ties the stages together:
 * angles, side input and stage time all count from it. Results gather in Lines until Finish adds
 * the totals, writes the file, hands the outcome to the shared self-test run and parks the stage
 * at 100.
 */
#include "SelfTests/MorvekLookCheck.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Framework/GameInstance.h"
#include "Framework/GameplayStatics.h"
#include "Framework/SaveGame.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekLookCheck);

MORVEK_IMPLEMENT_CLASS(UMorvekLookCheck, CLASS_None)
{
}

bool UMorvekLookCheck::ShouldCreateSubsystem(UObject* Outer) const
{
    // The switch is tested first, so an ordinary run gets no instance and no tick from this class.
    return FParse::Param(FCommandLine::Get(), "MorvekLookCheck") && Super::ShouldCreateSubsystem(Outer);
}

float UMorvekLookCheck::WrapDegrees(double Degrees)
{
    // Shifting by 180 before the remainder and back after it centres the range on zero: 350 gives
    // 530, then 170, then -10. fmod keeps the sign of its input, so -190 leaves -10, which needs
    // the extra turn to become 350 and then 170. Exactly 180 comes out as -180.
    double D = std::fmod(Degrees + 180.0, 360.0);
    if (D < 0.0)
        D += 360.0;
    return float(D - 180.0);
}

void UMorvekLookCheck::ReportCheck(bool bPass, const FString& Text)
{
    // One line goes in per check and nothing else may be added before Finish, because Finish takes
    // the number of passes from the size of Lines.
    Lines.push_back(Printf("%s: %s", bPass ? "PASS" : "FAIL", Text.c_str()));
    if (!bPass)
        ++Failed;
}

void UMorvekLookCheck::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    UWorld* World = GetWorld();
    if (!World || Stage >= 100)
        return;
    APlayerController* PC = World->GetFirstPlayerController<APlayerController>();
    AMorvekPlayerCharacter* Player = PC ? PC->GetPawn<AMorvekPlayerCharacter>() : nullptr;
    UMorvekFlowSubsystem* Flow = World->GetGameInstance() ? World->GetGameInstance()->GetSubsystem<UMorvekFlowSubsystem>() : nullptr;
    if (!Player || !Flow)
    {
        FMorvekSelfTestRun::Get().SetWaiting("waiting for the player, its controller and the flow");
        return;
    }
    FMorvekSelfTestRun::Get().SetWaiting(Printf("stage %d", Stage));

    const float Now = float(World->GetTimeSeconds());
    const FRotator Control = PC->GetControlRotation();
    const float Yaw = float(Control.Yaw);
    const float Pitch = WrapDegrees(Control.Pitch);
    // The difference is wrapped so that crossing north stays small: from 350 to 10 degrees reads
    // as 20, not -340. A turn of more than half a circle within one stage would read as a turn the
    // other way.
    const float YawTurn = WrapDegrees(double(Yaw) - StageStartYaw);
    const float PitchChange = Pitch - StageStartPitch;
    // Keeps the largest side input since the last Reset, without its direction, so a step still
    // shows if the input has dropped again by the time of the check.
    MaxSideInput = std::max(MaxSideInput, float(std::abs(Player->MoveInput.X)));
    const float StageSeconds = Now - StageStartSeconds;
    // Uses the time and angles read at the top of this tick, so the whole effect of an input sent
    // in the same tick counts towards the next stage.
    const auto Reset = [&] {
        StageStartSeconds = Now;
        StageStartYaw = Yaw;
        StageStartPitch = Pitch;
        MaxSideInput = 0.0f;
    };
    FInputRouter& Router = FInputRouter::Get();

    switch (Stage)
    {
    case 0:
        if (Now < 2.0f)
            return;
        // Without a Reality component the mode stays as it is, and the check in stage 1 shows
        // whether that was first person.
        if (Player->Reality)
            Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        Flow->SetArrowKeyLook(false);
        Stage = 1;
        Reset();
        return;
    case 1:
        if (StageSeconds < 0.5f)
            return;
        ReportCheck(Player->GetRealityMode() == ERealityMode::FirstPerson3D, "the pawn is in first person");
        Stage = 2;
        Reset();
        Player->Look(FVector2D(40.0, 0.0));
        return;
    case 2:
        if (StageSeconds < 0.3f)
            return;
        ReportCheck(std::abs(YawTurn) > 1.0f, Printf("Look: Mouse cursor: the look input turns the view -- %.1f deg", YawTurn));
        Stage = 3;
        Reset();
        Router.InjectKeyDown(EKeys::Right);
        return;
    case 3:
        if (StageSeconds < 0.4f)
            return;
        // The key is still held here; it is released only after the check, so the view had the
        // whole stage in which to turn.
        ReportCheck(std::abs(YawTurn) < 0.5f && MaxSideInput > 0.5f,
                    Printf("Look: Mouse cursor: the right arrow steps sideways and turns nothing -- side %.2f, %.1f deg", MaxSideInput, YawTurn));
        Router.InjectKeyUp(EKeys::Right);
        Flow->SetArrowKeyLook(true);
        Stage = 4;
        Reset();
        return;
    case 4:
        if (StageSeconds < 0.3f)
            return;
        // This stage checks nothing. It lets the key release and the new setting take effect, and
        // the Reset then clears any side input left from the mouse stages before the peak is
        // judged again.
        Stage = 5;
        Reset();
        Router.InjectKeyDown(EKeys::Right);
        return;
    case 5:
        if (StageSeconds < 0.5f)
            return;
        Router.InjectKeyUp(EKeys::Right);
        // The sign matters here: right must raise the yaw. 30 to 80 degrees in half a second is a
        // rate of about 60 to 160 degrees a second.
        ReportCheck(YawTurn > 30.0f && YawTurn < 80.0f, Printf("Look: Arrow keys: the right arrow turns the view -- %.1f deg in 0.5 s", YawTurn));
        ReportCheck(MaxSideInput < 0.05f, Printf("Look: Arrow keys: the right arrow does not step sideways -- side %.2f", MaxSideInput));
        Stage = 6;
        Reset();
        Router.InjectKeyDown(EKeys::Up);
        return;
    case 6:
        if (StageSeconds < 0.3f)
            return;
        Router.InjectKeyUp(EKeys::Up);
        ReportCheck(PitchChange > 10.0f, Printf("Look: Arrow keys: the up arrow tilts the view up -- %.1f deg", PitchChange));
        Stage = 7;
        Reset();
        // The same look input had to turn the view by more than 1 degree in stage 2; with the
        // arrow keys chosen it must stay under 0.5.
        Player->Look(FVector2D(40.0, 0.0));
        return;
    case 7:
        if (StageSeconds < 0.3f)
            return;
        ReportCheck(std::abs(YawTurn) < 0.5f, Printf("Look: Arrow keys: the mouse turns nothing -- %.1f deg", YawTurn));
        Flow->SetArrowKeyLook(false);
        Stage = 8;
        Reset();
        return;
    case 8:
    {
        // The flow writes a changed profile a moment after the change: the stored file is read
        // once it has (or after 3 s), as the next start would read it.
        if (Flow->IsProfileDirty() && StageSeconds < 3.0f)
            return;
        USaveGame* Loaded = UGameplayStatics::LoadGameFromSlot(Flow->ProfileSlotName(), 0);
        const UMorvekFlowProfileSave* Stored = Cast<UMorvekFlowProfileSave>(Loaded);
        // Without a stored profile this is false, which counts as mouse look; the log line tells
        // that case from a profile that was read.
        const bool bArrowKeys = Stored && Stored->bArrowKeyLook;
        UE_LOG(LogMorvekLookCheck, Display, "LookCheck: the stored profile %s",
               !Stored ? "is not there" : bArrowKeys ? "looks with the arrow keys" : "looks with the mouse");
        if (Loaded)
            Loaded->MarkAsGarbage();
        ReportCheck(!bArrowKeys, "the setting is back on the mouse");
        Finish();
        return;
    }
    default:
        return;
    }
}

void UMorvekLookCheck::Finish()
{
    // The text is built before it is added, so the result line does not count itself: eight lines
    // with one failure give 7 passed, 1 failed.
    Lines.push_back(Printf("RESULT: %d passed, %d failed", int32(Lines.size()) - Failed, Failed));
    const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), "LookCheck");
    IFileManager::Get().MakeDirectory(Folder, true);
    const bool bWritten = FFileHelper::SaveStringArrayToFile(Lines, FPaths::Combine(Folder, "results.txt"));
    if (!bWritten)
        UE_LOG(LogMorvekLookCheck, Error, "LookCheck: cannot write results.txt");
    UE_LOG(LogMorvekLookCheck, Display, "LookCheck: %s", Lines.back().c_str());
    Stage = 100;
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    Run.Conclude(bWritten, Failed);
    Run.RequestExit();
}
