/*
 * Films the player climbing a ladder and measures how well his hands and feet meet their holds.
 * Tick is a state machine over State: it sets up the 3D view and the ladder, pushes the player
 * forward until the ladder reports a climb, hands each frame to Climb, waits briefly and then lets
 * Write save the results. Elapsed is shared by the states and restarts where a timed one begins. A
 * failed approach skips Climb altogether, so its failure line stands alone in Lines.
 */
#include "SelfTests/MorvekClimbShots.h"

#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropLadder.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

#include "Assets/SkeletalMesh.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/Components/CameraActor.h"
#include "Framework/Components/PointLight.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(AMorvekClimbShots, CLASS_None) {}

namespace
{
// The order must match that of the holds Climb gets from GetClimbLimbTargets, since one index
// picks both. The names also serve as the bone names looked up on the figure.
const char* const LimbNames[4] = {"LeftHand", "RightHand", "LeftFoot", "RightFoot"};

// The player's first skeletal mesh component whose mesh has a "LeftHand" bone.
const USkeletalMeshComponent* FindFigure(const AMorvekPlayerCharacter& Player)
{
    // Components without a mesh asset are passed over, and the bone test skips meshes that have no
    // such hand to measure.
    for (const USkeletalMeshComponent* Mesh : Player.GetComponentsByClass<USkeletalMeshComponent>())
        if (const USkeletalMesh* Asset = Mesh ? Mesh->GetSkeletalMeshAsset() : nullptr)
            if (Asset->GetRefSkeleton().FindBoneIndex(FName("LeftHand")) != INDEX_NONE)
                return Mesh;
    return nullptr;
}
}

AMorvekClimbShots::AMorvekClimbShots()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bTickEvenWhenPaused = true;
}

FString AMorvekClimbShots::FormatHoldLine(int32 Shot, float Feet, const float HoldZ[4], const float Off[4])
{
    // Shot 3 with the feet at 120 and a left hand hold at 210, missed by 4, begins "03 feet 120:
    // LeftHand z 210 off 4".
    FString Line = Printf("%02d feet %.0f:", Shot, Feet);
    for (int32 I = 0; I < 4; ++I)
        Line += Printf("  %s z %.0f off %.0f", LimbNames[I], HoldZ[I], Off[I]);
    return Line;
}

void AMorvekClimbShots::SpawnIfAsked(UWorld& World)
{
    if (!FParse::Param(FCommandLine::Get(), "MorvekClimbShots"))
        return;
    FActorSpawnParameters Params;
    // The tool is spawned at the origin whatever may stand there, so a collision cannot keep it
    // from appearing.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekClimbShots>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

void AMorvekClimbShots::Write()
{
    // Both additions to Refused must come before Finish, which passes the count on to the run. A
    // lost holds.txt is counted here because Finish only knows about its own list.
    const bool bWritten = FMorvekTestReport::WriteLines(Lines, "\n", FMorvekSelfTestRun::SavedPath("ClimbShots/holds.txt"));
    if (!bWritten)
        ++Shots.Refused;
    // The failure line counts as a failure of the run.
    if (!Lines.empty() && Lines.front() == NoClimbLine)
        ++Shots.Refused;
    Shots.Finish("ClimbShots/shots.txt");
    State = 5;
}

void AMorvekClimbShots::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Time also runs while the player or the controller is still missing, so the 3 s of state 0
    // may already be over when they appear.
    Elapsed += DeltaSeconds;
    UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The exit is only requested by Write, so further ticks can follow and must not write again.
    if (State >= 5)
        return;
    if (!World || !Player || !Controller)
    {
        Run.SetWaiting("the player character and player 0's controller");
        return;
    }
    Run.SetWaiting(Printf("climb shots state %d, shot %d", State, ShotIndex));
    const FVector P = Player->GetActorLocation();
    switch (State)
    {
    case 0:
        if (Elapsed > 3.0f)
        {
            if (URealityComponent* Reality = Player->Reality.Get())
            {
                Reality->bThirdPerson = true;
                Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
            }
            // The ladder stands 160 along +X and 90 below the player's location, turned by 180
            // degrees so that its forward axis points back at him. From a player at (100, 0, 90)
            // it lands at (260, 0, 0).
            const FTransform At(FRotator(0.0, 180.0, 0.0), FVector(P.X + 160.0, P.Y, P.Z - 90.0), FVector(1.0, 1.0, 1.0));
            // Spawning is deferred so that the height and colour are in place before
            // FinishSpawning completes the ladder.
            if (auto* NewLadder = World->SpawnActorDeferred<AMorvekPropLadder>(AMorvekPropLadder::StaticClass(), At, nullptr, nullptr,
                                                                                ESpawnActorCollisionHandlingMethod::AlwaysSpawn))
            {
                NewLadder->Height = 420.0f;
                NewLadder->Color = FLinearColor(0.35f, 0.22f, 0.12f, 1.0f);
                NewLadder->FinishSpawning(At);
                Ladder = NewLadder;
            }
            // Yaw 0 looks along +X, towards the ladder, so the forward input of the next state
            // walks the player onto it.
            Controller->SetControlRotation(FRotator(-8.0, 0.0, 0.0));
            State = 1;
            Elapsed = 0.0f;
        }
        return;
    case 1:
        Player->SetMoveInput(FVector2D(0.0, 1.0));
        // The climb must still be on after 0.3 s. Elapsed then restarts, because Climb times its
        // pictures from 0.
        if (Ladder.Get() && Ladder->bClimbing && Elapsed > 0.3f)
        {
            State = 2;
            Elapsed = 0.0f;
        }
        else if (Elapsed > 4.0f)
        {
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            Lines.push_back(NoClimbLine);
            State = 4;
        }
        return;
    case 2: Climb(*Player, *Controller); return;
    case 3:
        if (Elapsed > 0.5f)
            State = 4;
        return;
    default: Write(); return;
    }
}

void AMorvekClimbShots::Climb(AMorvekPlayerCharacter& Player, APlayerController& Controller)
{
    UWorld* World = GetWorld();
    Player.SetMoveInput(FVector2D(0.0, 0.45));
    const FVector P = Player.GetActorLocation();
    AMorvekPropLadder* TheLadder = Ladder.Get();
    if (TheLadder)
    {
        // The camera and the light are made once, on the first climbing frame that has a ladder,
        // and are only moved after that.
        if (!ShotCamera.Get())
        {
            ShotCamera = World->SpawnActor<ACameraActor>(FVector::ZeroVector, FRotator::ZeroRotator);
            if (APointLight* Light = World->SpawnActor<APointLight>(FVector::ZeroVector, FRotator::ZeroRotator))
            {
                if (UPointLightComponent* L = Light->PointLightComponent.Get())
                {
                    // The light follows the player every frame, which needs a movable component.
                    L->SetMobility(EComponentMobility::Movable);
                    // A brightness of 9000 on the 1/625 candela scale of unitless point lights.
                    L->SetIntensity(9000.0f / 625.0f);
                    L->SetAttenuationRadius(900.0f);
                    L->SetLightColor(FLinearColor(1.0f, 0.95f, 0.88f, 1.0f), true);
                }
                ShotLight = Light;
            }
        }
        ACameraActor* Camera = ShotCamera.Get();
        // The view is taken back whenever something else has become the view target, with no blend
        // time.
        if (Camera && Controller.GetViewTarget() != Camera)
            Controller.SetViewTarget(Camera, 0.0f);
        const USceneComponent* Root = TheLadder->GetRootComponent();
        // F is the ladder's forward axis and S the level axis across it. With the ladder turned by
        // 180 degrees, F is (-1, 0, 0) and S is (0, -1, 0).
        const FVector F = Root ? Root->GetComponentRotation().RotateVector(FVector(1.0, 0.0, 0.0)) : FVector(1.0, 0.0, 0.0);
        const FVector S = FVector(0.0, 0.0, 1.0) ^ F;
        // The first 1.5 s are seen mainly from behind the climber and the rest mainly from his
        // side. At a steady frame rate pictures 0 to 12 (due at 1.44 s) show the first view and 13
        // (due at 1.56 s) onwards the second.
        const FVector CameraAt = Elapsed < 1.5f ? P + F * 230.0 + S * 110.0 + FVector(0.0, 0.0, 50.0)
                                                : P + F * 70.0 + S * 230.0 + FVector(0.0, 0.0, 40.0);
        if (Camera)
        {
            const FRotator Look = (P + FVector(0.0, 0.0, 30.0) - CameraAt).Rotation();
            Camera->SetActorLocationAndRotation(CameraAt, FRotator(Look.Pitch, Look.Yaw, 0.0));
        }
        if (APointLight* Light = ShotLight.Get())
            Light->SetActorLocation(P + F * 140.0 + S * 60.0 + FVector(0.0, 0.0, 90.0));
    }
    // Due times count from the start of the climb, so delays do not add up: picture 25 is due at
    // 3.0 s. At most one is taken a frame, and a late one is caught up on the next frames.
    if (ShotIndex < ShotCount && Elapsed >= 0.12f * float(ShotIndex))
    {
        const int32 Shot = ShotIndex++;
        Shots.Take(Printf("ClimbShots/climb_%02d.png", Shot), false);
        FVector Holds[4];
        // A picture taken while the ladder gives no limb targets gets no line, so holds.txt can be
        // shorter than the list of pictures.
        if (TheLadder && TheLadder->GetClimbLimbTargets(Holds[0], Holds[1], Holds[2], Holds[3]))
        {
            const USkeletalMeshComponent* Figure = FindFigure(Player);
            const double Base = TheLadder->GetActorLocation().Z;
            float HoldZ[4], Off[4];
            for (int32 I = 0; I < 4; ++I)
            {
                HoldZ[I] = float(Holds[I].Z - Base);
                Off[I] = Figure ? float(FVector::Dist(Figure->GetBoneLocation(FName(LimbNames[I])), Holds[I])) : -1.0f;
            }
            Lines.push_back(FormatHoldLine(Shot, TheLadder->ClimbDistance, HoldZ, Off));
        }
    }
    // The input is released and a half second of state 3 follows, because the last picture has
    // only been requested at this point.
    if (ShotIndex >= ShotCount)
    {
        Player.SetMoveInput(FVector2D(0.0, 0.0));
        State = 3;
        Elapsed = 0.0f;
    }
}
