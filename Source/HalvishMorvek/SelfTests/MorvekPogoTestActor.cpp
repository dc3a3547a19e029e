/*
 * Plays a scripted drop onto a target and judges it afterwards. Tick is a small state machine: it
 * sets up the fall, watches the down swing and the bounce, then tries a swing on the ground, while
 * flags and heights gather in the members. Finish turns those into PASS and FAIL lines, writes
 * them out and ends the run. It is reached from Tick or from the run's timeout handler, and state
 * 99 keeps it from running twice.
 */
#include "SelfTests/MorvekPogoTestActor.h"

#include "Boss/MorvekBoss.h"
#include "Dream/MorvekDreamSpikedCrab.h"
#include "Game/MorvekGameMode.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekMovementProfile.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekPogoTest);

MORVEK_IMPLEMENT_CLASS(AMorvekPogoTestActor, CLASS_None) {}

AMorvekPogoTestActor::AMorvekPogoTestActor()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AMorvekPogoTestActor::BeginPlay()
{
    Super::BeginPlay();
    // The pogo's numbers are the side view's own (Classic2D: gravity 4352 cm/s² on the way up);
    // under another profile the rise it checks could never come out.
    UMorvekMovementProfile::SelectProfileByName(FName("Classic2D"));
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The handler is set only when the run under way is this test's own. On a timeout it adds a
    // failing line and still writes whatever was seen so far.
    if (Run.IsRunning() && Run.GetFamily().Switch == "MorvekPogoTest")
        Run.SetTimeoutHandler([this](const FString& Detail) {
            ReportCheck(false, Printf("%s (%s)", FMorvekSelfTestRun::TimeoutSentence, Detail.c_str()));
            Finish();
        });
}

void AMorvekPogoTestActor::EndPlay(const EEndPlayReason::Type Reason)
{
    // The handler holds a bare pointer to this actor, so it must be gone before the actor is.
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

void AMorvekPogoTestActor::ReportCheck(bool bPass, const FString& Text)
{
    // Failed feeds both the RESULT line and the run's conclusion.
    if (!bPass)
        ++Failed;
    Lines.push_back(Printf("%s %s", bPass ? "PASS" : "FAIL", Text.c_str()));
}

void AMorvekPogoTestActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (State == 99)
        return;
    // Clock stands still during this wait, so the limits below count only time in which the test
    // can act.
    if (!World || !Player || World->GetTimeSeconds() < 3.0)
    {
        FMorvekSelfTestRun::Get().SetWaiting("the start: the player character and 3 s of play");
        return;
    }
    FMorvekSelfTestRun::Get().SetWaiting(Printf("state %d", State));
    Clock += DeltaSeconds;
    UCombatComponent* Combat = Player->Combat.Get();
    UCharacterMovementComponent* Move = Player->GetCharacterMovement();

    if (State == 0)
    {
        AActor* Target = nullptr;
        for (AMorvekDreamSpikedCrab* Crab : TActorRange<AMorvekDreamSpikedCrab>(World))
        {
            Target = Crab;
            break;
        }
        // The dummy is looked up only when the world holds no spiked crab.
        if (!Target)
            if (const AMorvekGameMode* Mode = World->GetAuthGameMode<AMorvekGameMode>())
                Target = Mode->ParryDummy.Get();
        if (!Target || !Combat || !Move)
        {
            Lines.push_back("FAIL no target (spiked crab or parry dummy) or no combat");
            Finish();
            return;
        }
        const FBox Bounds = Target->GetComponentsBoundingBox(false);
        const float Top = float(Bounds.GetCenter().Z + Bounds.GetExtent().Z);
        const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
        const float Half = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0f;
        const bool bCrab = Cast<AMorvekDreamSpikedCrab>(Target) != nullptr;
        // The capsule's half height is added so that his feet, not his centre, start 140 or 300 cm
        // above the top. With a top at 100 and a half height of 90, a crab gives 100 + 140 + 90 =
        // 330.
        DropZ = Top + (bCrab ? 140.0f : 300.0f) + Half;
        Player->SetActorLocation(FVector(Target->GetActorLocation().X, Player->GetActorLocation().Y, DropZ));
        // He starts from rest and already falling, so no earlier speed or movement state shapes
        // the drop.
        Move->Velocity = FVector::ZeroVector;
        Move->SetMovementMode(MOVE_Falling);
        if (UMorvekMovementProfile* Profile = Player->GetMovementProfile())
            Profile->ResetState();
        // Both counters may already be above zero, so later checks compare against these values.
        PogoCountAtStart = Combat->PogoCount;
        HitCountAtStart = Combat->SwordHitCount;
        TargetName = Target->GetClass()->GetName();
        Lines.push_back(Printf("drop at z %.0f over %s (top %.0f)", DropZ, TargetName.c_str(), Top));
        State = 1;
        Clock = 0.0f;
        return;
    }
    if (!Combat || !Move)
    {
        Finish();
        return;
    }
    // Down is held on each tick of states 1 and 2, since the ground swing has to be tried with it
    // too.
    Player->SetMoveInput(FVector2D(0.0, -1.0));
    const FVector At = Player->GetActorLocation();
    const float Vz = float(Move->Velocity.Z);
    if (State == 1)
    {
        // He must fall this far before attacking: over a crab his feet are then 140 - 40 = 100 cm
        // above its top, over the dummy 300 - 120 = 180.
        const float Margin = Str::Contains(TargetName, "Crab", true) ? 40.0f : 120.0f;
        // The press repeats whenever the sword is idle again, so a swing that misses is followed
        // by another until he bounces or time runs out.
        if (Vz < 0.0f && At.Z < DropZ - Margin && Combat->SwordState == ESwordState::Idle && !bBounced)
            Player->PressAttack();
        if (Combat->SwordState != ESwordState::Idle && Combat->bDownAttack)
            bDownSwingSeen = true;
        if (const UMorvekPlayerSprite* Sprite = Player->Sprite.Get(); Sprite && Sprite->CurrentAnimName == FName("attack_down"))
        {
            bSpriteClipSeen = true;
            // The bounce ends the strike on its first active tick, so the picture is taken on the
            // frame the down swing starts, not once it is active.
            if (!bSwingShotTaken && Combat->SwordState != ESwordState::Idle && Combat->bDownAttack)
                bSwingShotTaken = FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath("PogoTest/swing.png"), false);
        }
        if (!bBounced)
        {
            // A raised PogoCount is the sign of the bounce. Clock restarts here, and this height
            // is the base from which the rise is measured.
            if (Combat->PogoCount > PogoCountAtStart)
            {
                bBounced = true;
                Clock = 0.0f;
                BounceZ = float(At.Z);
            }
        }
        else
        {
            // Speed is first read on the tick after the bounce is noticed, and read again until it
            // is positive; after that it is kept.
            if (!(UpwardSpeed > 0.0f))
                UpwardSpeed = Vz;
            if (!bPeakShotTaken && Vz <= 0.0f)
            {
                bPeakShotTaken = true;
                FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath("PogoTest/peak.png"), false);
            }
            PeakZ = std::max(PeakZ, float(At.Z));
            // At 1080 cm/s under 4352 cm/s² the top comes after about 0.25 s, so 0.6 s is enough
            // to catch it.
            if (Clock > 0.6f)
            {
                State = 2;
                Clock = 0.0f;
                return;
            }
        }
        // This is reached only without a bounce; the test goes on to the ground swing, and the
        // bounce checks fail in Finish.
        if (Clock > 4.0f)
        {
            State = 2;
            Clock = 0.0f;
        }
        return;
    }
    // State 2: the ground swing.
    const bool bGround = Move->IsMovingOnGround();
    // The half second counts from the start of state 2, and he must also have landed.
    if (bGround && Combat->SwordState == ESwordState::Idle && Clock > 0.5f && !bGroundSwingSeen)
        Player->PressAttack();
    if (bGround && Combat->SwordState != ESwordState::Idle && !bGroundSwingSeen)
    {
        // Only the first ground swing counts, so its kind is stored once.
        bGroundSwingSeen = true;
        bGroundSwingWasDown = Combat->bDownAttack;
    }
    if (bGroundSwingSeen || Clock > 4.0f)
    {
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        Finish();
    }
}

void AMorvekPogoTestActor::Finish()
{
    if (State == 99)
        return;
    State = 99;
    const AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    const UCombatComponent* Combat = Player ? Player->Combat.Get() : nullptr;
    // The fallback speed keeps the expected values usable when there is no player or combat
    // component.
    const float PogoSpeed = Combat ? Combat->PogoSpeed : 1080.0f;
    const float Rise = PeakZ - BounceZ;
    const float Expected = ExpectedRise(PogoSpeed);
    ReportCheck(bDownSwingSeen, "attack + down in the air is the down swing");
    ReportCheck(bSpriteClipSeen, "the sprite plays attack_down");
    ReportCheck(bSwingShotTaken, "the picture of the down swing is taken as it starts, the sprite on attack_down");
    ReportCheck(bBounced && Combat && Combat->SwordHitCount > HitCountAtStart, Printf("the down swing strikes %s and bounces him", TargetName.c_str()));
    // At 1080 cm/s the margin is 162 cm/s either way, room for the gravity that acts before the
    // speed is read. Without a bounce the speed is still 0 and fails.
    ReportCheck(std::fabs(UpwardSpeed - PogoSpeed) < 0.15f * PogoSpeed,
                Printf("upward speed after the bounce %.0f cm/s (web %.0f)", UpwardSpeed, PogoSpeed));
    // For 1080 cm/s the expected rise is 1080² / 8704, about 134 cm, so roughly 107 to 161 passes.
    // Without a bounce PeakZ is still -1e9, hence the test of bBounced.
    ReportCheck(bBounced && std::fabs(Rise - Expected) < 0.2f * Expected, Printf("he rises %.0f cm after the bounce (web %.0f)", Rise, Expected));
    ReportCheck(bGroundSwingSeen && !bGroundSwingWasDown, "down + attack on the ground is a side swing");
    Lines.push_back(Printf("RESULT: %d failed", Failed));

    const FString Path = FMorvekSelfTestRun::SavedPath("PogoTest/results.txt");
    FString Text;
    for (const FString& Line : Lines)
        Text += Line + "\n";
    IFileManager::Get().MakeDirectory(FPaths::GetPath(Path), true);
    const bool bWritten = FFileHelper::SaveStringToFile(Text, Path);
    if (!bWritten)
        UE_LOG(LogMorvekPogoTest, Error, "Could not write %s", Path.c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The outcome is handed over before the exit is asked for, and it includes whether the results
    // could be written.
    Run.Conclude(bWritten, Failed);
    Run.RequestExit();
}
