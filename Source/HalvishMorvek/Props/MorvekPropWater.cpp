/*
 * Builds the water's look once at begin-play, then each tick drifts the foam and polls the player
 * against the box. UpdateHazard moves between two states held in bReturning. While it is false,
 * the method collects safe ground and watches for a fall, which TakeOutOfPlay answers by taking
 * hold of the player and starting a timer. While it is true, only the timer runs, until Return
 * puts the player back and clears the flag. The sea or slab is only drawn, and the hazard works
 * the same without it.
 */
#include "Props/MorvekPropWater.h"

#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropScreenCues.h"
#include "Props/MorvekSeaSwell.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/RandomStream.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_STRUCT(FMorvekWaterStreak)
{
    MORVEK_PROPERTY(Mesh);
}

MORVEK_IMPLEMENT_CLASS(AMorvekPropWater, CLASS_None)
{
    MORVEK_PROPERTY(HazardExtent);
    MORVEK_PROPERTY(SurfaceMargin);
    MORVEK_PROPERTY(SafeGroundedSeconds);
    MORVEK_PROPERTY(SafeLagSeconds);
    MORVEK_PROPERTY(ReturnDelaySeconds);
    MORVEK_PROPERTY(FadeInSeconds);
    MORVEK_PROPERTY(bCrackOnFall);
    MORVEK_PROPERTY(CrackGrowSeconds);
    MORVEK_PROPERTY(CrackHoldSeconds);
    MORVEK_PROPERTY(bShowSurface);
    MORVEK_PROPERTY(bArenaSea);
    MORVEK_PROPERTY(SeaAmplitude);
    MORVEK_PROPERTY(SeaChop);
    MORVEK_PROPERTY(SeaSpeed);
    MORVEK_PROPERTY(SeaSlosh);
    MORVEK_PROPERTY(SeaDeepColor);
    MORVEK_PROPERTY(SeaScatterColor);
    MORVEK_PROPERTY(SeaGlow);
    MORVEK_PROPERTY(SeaGlitter);
    MORVEK_PROPERTY(SeaMoonDirection);
    MORVEK_PROPERTY(SeaMoonColor);
    MORVEK_PROPERTY(WaterColor);
    MORVEK_PROPERTY(FoamColor);
    MORVEK_PROPERTY(FlowDirection);
    MORVEK_PROPERTY(FlowSpeed);
    MORVEK_PROPERTY(StreakCount);
    MORVEK_PROPERTY(Streaks);
}

namespace
{
constexpr const TCHAR* SeaGridPath = TEXT("/Game/MorvekDemo/Art/Arena/Meshes/SM_MorvekArena_SeaGrid.SM_MorvekArena_SeaGrid");
constexpr const TCHAR* SeaMaterialPath = TEXT("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_Sea.M_MorvekArena_Sea");
// Every water lays its streaks out from the same seed, so equal waters look alike.
constexpr int32 StreakSeed = 7331;

FLinearColor Scaled(const FLinearColor& C, float S)
{
    return FLinearColor(C.R * S, C.G * S, C.B * S, C.A * S);
}

APlayerCameraManager* PlayerCamera(const UWorld* World)
{
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    return Controller ? Controller->GetPlayerCameraManager() : nullptr;
}
}

// The hazard is polled from Tick rather than raised by collision, so the actor has to tick from
// the start.
AMorvekPropWater::AMorvekPropWater()
{
    PrimaryActorTick.bStartWithTickEnabled = true;
}

void AMorvekPropWater::BeginPlay()
{
    BuildSurface();
    Super::BeginPlay();   // applies the visual slot
}

// A second call adds nothing, because either mesh already being there ends it. The slab doubles as
// the fallback when the sea's mesh or material can't be loaded.
void AMorvekPropWater::BuildSurface()
{
    if (!bShowSurface || Slab || Sea)
        return;
    if (bArenaSea && BuildSea())
        return;
    BuildSlab();
}

// Fails only before anything is created, so BuildSlab never has to clean up a half-made sea. Once
// the grid is registered the result is true, even without a material instance.
bool AMorvekPropWater::BuildSea()
{
    UStaticMesh* Grid = LoadObject<UStaticMesh>(nullptr, SeaGridPath, nullptr, LOAD_Quiet);
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, SeaMaterialPath, nullptr, LOAD_Quiet);
    if (!Grid || !Parent)
        return false;
    Sea = MakeMeshComponent(Root);
    Sea->SetStaticMesh(Grid);
    // The surface rests its highest possible crest below the box's top, so the water never stands
    // over its top: the long swells lift a small sea whole, and from the top they would flood the
    // banks it lies against. The hazard itself keeps to the box.
    Sea->SetRelativeLocation(FVector(0.0, 0.0, HazardExtent.Z - FMorvekSeaSwell::Peak(SeaAmplitude, SeaSlosh)));
    // The sea is only drawn. IsInHazard decides who is in the water, so the grid must not block or
    // overlap the player.
    Sea->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Sea->SetGenerateOverlapEvents(false);
    Sea->SetCastShadow(false);
    Sea->RegisterComponent();
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Parent, this);
    if (!Material)
        return true;   // the grid keeps its own material
    Material->SetScalarParameterValue("Amp", SeaAmplitude);
    Material->SetScalarParameterValue("Chop", SeaChop);
    Material->SetScalarParameterValue("Speed", SeaSpeed);
    Material->SetScalarParameterValue("SloshAmp", SeaSlosh);
    // As large as the grid's half size, so the slosh lifts the water evenly out to 1 km from the
    // centre and fades to nothing at 2 km. With RingFoam at 0 no foam ring is drawn at that
    // radius.
    Material->SetScalarParameterValue("BodyRadius", 200000.0f);
    Material->SetScalarParameterValue("RingFoam", 0.0f);
    Material->SetScalarParameterValue("Glow", SeaGlow);
    Material->SetScalarParameterValue("Glitter", SeaGlitter);
    Material->SetScalarParameterValue("GlitterPower", 500.0f);
    Material->SetVectorParameterValue("DeepColor", SeaDeepColor);
    Material->SetVectorParameterValue("ScatterColor", SeaScatterColor);
    // A direction shorter than 1e-4 is sent as zero, which the material reads as a moon straight
    // overhead.
    const FVector Moon = SeaMoonDirection.SizeSquared() < 1e-8 ? FVector::ZeroVector : SeaMoonDirection.GetSafeNormal(0.0);
    Material->SetVectorParameterValue("MoonDir", FLinearColor(float(Moon.X), float(Moon.Y), float(Moon.Z), 0.0f));
    Material->SetVectorParameterValue("MoonColor", SeaMoonColor);
    Sea->SetMaterial(0, Material);
    return true;
}

// Everything here is in the actor's frame except the material's flow. The slab is centred on the
// actor at twice the half sizes, so its top lies at HazardExtent.Z, where the streaks are laid.
void AMorvekPropWater::BuildSlab()
{
    Slab = AddShape(EMorvekPropShape::Cube, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), HazardExtent * 2.0, WaterColor, false);
    Slab->SetCastShadow(false);

    const FVector Flat(FlowDirection.X, FlowDirection.Y, 0.0);
    // The vertical part is dropped and the rest brought to unit length: (3, 4, 5) becomes (0.6,
    // 0.8, 0). A zero or purely vertical flow becomes +Y. The reach below and PlaceStreak both use
    // the result as a unit axis, so this has to come first.
    FlowDirection = Flat.IsNearlyZero(1e-4) ? FVector(0.0, 1.0, 0.0) : Flat.GetSafeNormal(0.0);
    const double Fx = FlowDirection.X;
    const double Fy = FlowDirection.Y;

    if (UMaterialInstanceDynamic* Material = MakeTutorialMaterial(this, TEXT("M_MorvekTutorial_Water"), nullptr))
    {
        // The material takes its flow in world space while the streaks move in the actor's frame,
        // so the direction is turned by the actor's rotation. It is flattened again because a
        // tilted actor would give it a vertical part.
        const FVector WorldFlow = GetActorQuat().RotateVector(FlowDirection);
        const FVector WorldFlat = FVector(WorldFlow.X, WorldFlow.Y, 0.0).GetSafeNormal();
        Material->SetVectorParameterValue("Flow", FLinearColor(float(WorldFlat.X), float(WorldFlat.Y), 0.0f, 0.0f));
        Material->SetScalarParameterValue("Speed", FlowSpeed * 0.01f);
        Material->SetVectorParameterValue("Deep", Scaled(WaterColor, 0.3f));
        Material->SetVectorParameterValue("Shallow", WaterColor);
        Material->SetVectorParameterValue("Foam", FoamColor);
        Slab->SetMaterial(0, Material);
    }

    const double Ex = HazardExtent.X;
    const double Ey = HazardExtent.Y;
    // Half the box's reach across the flow (D) and along it (L), found by projecting its half
    // sizes on both axes. With half sizes 800 by 300, a flow along +Y gives D = 800 and L = 300; a
    // flow of (0.6, 0.8) gives D = 640 + 180 = 820 and L = 480 + 240 = 720, enough to take in the
    // corners.
    const double D = std::abs(Fy) * Ex + std::abs(Fx) * Ey;
    const double L = std::abs(Fx) * Ex + std::abs(Fy) * Ey;
    HalfLength = float(L);
    const FRotator Yaw(0.0, FlowDirection.Rotation().Yaw, 0.0);
    // Each streak draws five fractions in a fixed order: across, along, speed, width, length.
    // Adding, removing or reordering a draw changes the layout of every slab.
    FRandomStream Stream(StreakSeed);
    for (int32 I = 0; I < StreakCount; ++I)
    {
        FMorvekWaterStreak Streak;
        Streak.Across = float(Stream.GetFraction() * 2.0 * D - D);
        Streak.Along = float(Stream.GetFraction() * 2.0 * L - L);
        // A share of FlowSpeed from 0.75 to 1.3, so at 900 cm/s the streaks run at about 675 to
        // 1170 cm/s and keep overtaking each other.
        Streak.Speed = 0.75f + 0.55f * Stream.GetFraction();
        const float Width = 5.0f + 7.0f * Stream.GetFraction();
        const float Length = 90.0f + 130.0f * Stream.GetFraction();
        Streak.Mesh = AddShape(EMorvekPropShape::Cube, FVector::ZeroVector, Yaw, FVector(Length, Width, 2.0), FoamColor, false);
        Streak.Mesh->SetCastShadow(false);
        PlaceStreak(Streak);
        Streaks.push_back(Streak);
    }
}

// Turns (Along, Across) into the actor's X and Y, with the across axis being the flow turned a
// quarter: (-Fy, Fx). For a flow of (0, 1), Along 50 and Across 20 give X = -20 and Y = 50. The
// streak is 2 cm thick, so lifting its centre by 1 cm rests its underside on the slab and keeps
// the two faces from flickering.
void AMorvekPropWater::PlaceStreak(const FMorvekWaterStreak& Streak) const
{
    if (!Streak.Mesh)
        return;
    const double Fx = FlowDirection.X;
    const double Fy = FlowDirection.Y;
    Streak.Mesh->SetRelativeLocation(FVector(Streak.Along * Fx - Streak.Across * Fy, Streak.Along * Fy + Streak.Across * Fx,
                                             HazardExtent.Z + 1.0));
}

void AMorvekPropWater::DriftStreaks(float DeltaSeconds)
{
    for (FMorvekWaterStreak& Streak : Streaks)
    {
        Streak.Along += Streak.Speed * FlowSpeed * DeltaSeconds;
        // Subtracting the full run keeps the overshoot, so the streaks hold their spacing: with
        // HalfLength 1000, a step to 1008 lands at -992. Only the downstream end wraps, and only
        // once a frame, so FlowSpeed should not be negative; a reversed flow belongs in
        // FlowDirection.
        if (Streak.Along > HalfLength)
            Streak.Along -= 2.0f * HalfLength;
        PlaceStreak(Streak);
    }
}

void AMorvekPropWater::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    DriftStreaks(DeltaSeconds);
    if (AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this))
        UpdateHazard(Player, DeltaSeconds);
}

// The test runs in the actor's frame, so the box turns with the actor, and its limits are
// inclusive. With the default sizes a local Z of 245 (200 + 45) is still in. Leaving the bottom
// open also catches a player who falls through the whole box between two frames.
bool AMorvekPropWater::IsInHazard(const FVector& WorldLocation) const
{
    const FVector P = GetActorTransform().InverseTransformPosition(WorldLocation);
    return std::abs(P.X) <= HazardExtent.X && std::abs(P.Y) <= HazardExtent.Y && P.Z <= HazardExtent.Z + SurfaceMargin;
}

void AMorvekPropWater::UpdateHazard(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    if (!Player)
        return;
    // Must come before the holder check: during a return the holder is this water itself, and that
    // check would end the update before the timer could advance.
    if (bReturning)
    {
        ReturnTimer += DeltaSeconds;
        if (ReturnTimer >= ReturnDelaySeconds)
            Return(Player);
        return;
    }
    // A dead player, or one held by something else, is left alone even inside the box. Ground time
    // starts over, but the safe point already found is kept.
    if (Player->GetHolder() || Player->IsDead())
    {
        GroundedSeconds = 0.0f;
        return;
    }

    const FVector Location = Player->GetActorLocation();
    const bool bInWater = IsInHazard(Location);
    // Ground inside the hazard is never safe: returning there would only start the next fall.
    if (Player->IsMovingOnGround() && !bInWater)
    {
        GroundedSeconds += DeltaSeconds;
        const float Now = float(GetWorld()->GetTimeSeconds());
        if (GroundedSeconds >= SafeGroundedSeconds)
        {
            // The first safe ground fills both places, so there is somewhere to return to at once.
            // After that the candidate moves up and the present spot replaces it. With a lag of
            // 0.3 s, standing at A at 10.0 s, B at 10.3 s and C at 10.6 s makes the safe point A,
            // then A, then B.
            if (!bSafeKnown)
            {
                SafeLocation = Location;
                CandidateLocation = Location;
                CandidateTime = Now;
                bSafeKnown = true;
            }
            else if (Now - CandidateTime >= SafeLagSeconds)
            {
                SafeLocation = CandidateLocation;
                CandidateLocation = Location;
                CandidateTime = Now;
            }
        }
    }
    else
    {
        // One frame off the ground or in the water restarts the count, so SafeGroundedSeconds
        // means unbroken time on safe ground.
        GroundedSeconds = 0.0f;
    }

    if (bInWater)
        TakeOutOfPlay(Player);
}

// Runs once per fall, since bReturning keeps UpdateHazard from getting here again until Return has
// run.
void AMorvekPropWater::TakeOutOfPlay(AMorvekPlayerCharacter* Player)
{
    bReturning = true;
    ReturnTimer = 0.0f;
    Player->SetHolder(this);
    UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    if (Move)
        Move->Velocity *= 0.25;
    if (bCrackOnFall)
    {
        if (FMorvekPropScreenCues::CrackScreen)
            FMorvekPropScreenCues::CrackScreen(this, CrackGrowSeconds, CrackHoldSeconds, false, true);
        // Stands outside the cue check, so the player is stopped even when no crack overlay is
        // bound.
        if (Move)
        {
            Move->StopMovementImmediately();
            Move->SetMovementMode(MOVE_None);
        }
        return;
    }
    // Reaches full black at 0.8 of the delay and holds it: with 0.45 s the screen is black after
    // 0.36 s, leaving 0.09 s to hide the move in Return.
    if (APlayerCameraManager* Camera = PlayerCamera(GetWorld()))
        Camera->StartCameraFade(0.0f, 1.0f, 0.8f * ReturnDelaySeconds, FLinearColor::Black, false, true);
}

// The view rotation is read before the player is placed and set again afterwards, so the fall
// doesn't change where the player looks. In Side2D it stays as PlaceAt leaves it.
void AMorvekPropWater::Return(AMorvekPlayerCharacter* Player)
{
    FRotator Control(0.0, 0.0, 0.0);
    const bool bHasControl = Player->GetControlRotation(Control);
    // Lets go only of its own hold; a holder that took over during the delay keeps the player.
    if (Player->GetHolder() == this)
        Player->SetHolder(nullptr);
    // Ends the MOVE_None set for the crack and lets the player settle onto the floor at the place
    // it is put.
    if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
        Move->SetMovementMode(MOVE_Falling);
    // Before any safe ground is known the player's own start is the one place meant to stand on.
    Player->PlaceAt(bSafeKnown ? SafeLocation : Player->SpawnLocation, Player->GetFacing());
    if (bHasControl && Player->GetRealityMode() != ERealityMode::Side2D)
        Player->SetControlRotation(Control);
    // Only the fade path left the screen black, so only that path fades back in.
    if (!bCrackOnFall)
        if (APlayerCameraManager* Camera = PlayerCamera(GetWorld()))
            Camera->StartCameraFade(1.0f, 0.0f, FadeInSeconds, FLinearColor::Black);
    ++ReturnCount;
    bReturning = false;
    GroundedSeconds = 0.0f;
}
