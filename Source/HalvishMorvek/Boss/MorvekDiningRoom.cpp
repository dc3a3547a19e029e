/*
 * Builds the room once in BeginPlay and keeps it running from Tick. BeginPlay fills the mesh parts
 * from their slots, seats the mother and makes one light per row of RoomLights, keeping hold of
 * the fire's light and its base intensity. Tick uses those two for the flicker, then looks up the
 * first player's pawn, adjusts its view a single time and watches for falls. Parts, figure and
 * lights hang on Root, so they follow the actor.
 */
#include "Boss/MorvekDiningRoom.h"

#include "Meshes/MorvekVisuals.h"
#include "Player/MorvekCameraComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Anim/AnimSequence.h"
#include "Assets/SkeletalMesh.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDiningRoom, CLASS_None)
{
    MORVEK_PROPERTY(RoomScale);
    MORVEK_PROPERTY(LaneY);
    MORVEK_PROPERTY(SideNearClipMargin);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(FireLight);
    MORVEK_PROPERTY(Mother);
}

namespace
{
struct FRoomLight
{
    FVector Location;   // model metres
    FLinearColor Color;
    float Intensity;
    float Radius;       // model metres
    bool bShadows;
};

constexpr FLinearColor Lamp(1.0f, 0.7f, 0.38f);
constexpr FLinearColor Fire(1.0f, 0.42f, 0.12f);
constexpr FLinearColor Window(0.42f, 0.34f, 0.95f);
constexpr FLinearColor Candle(1.0f, 0.66f, 0.3f);
constexpr FLinearColor Night(0.35f, 0.28f, 0.7f);
// Index of the fire's row in RoomLights. BeginPlay picks the flickering light by this number, so
// it must change if rows are added or moved ahead of the fire.
constexpr int32 FireRow = 2;

// The six rows at height 1.97 match the sconce flames in MorvekDiningRoomMeshes.cpp, which are in
// centimetres: (0.8, 2.4, 1.97) here is (80, 240, 197) there. Move both together or a flame loses
// its light.
const FRoomLight RoomLights[] = {
    {FVector(0.0, 0.0, 1.78), Lamp, 6.0f, 5.5f, true},
    {FVector(0.0, 0.3, 1.25), Lamp, 2.0f, 2.2f, false},
    {FVector(0.0, 2.05, 0.45), Fire, 4.0f, 3.6f, false},
    {FVector(0.0, -2.9, 1.7), Window, 3.5f, 4.2f, false},
    {FVector(-3.9, 1.2, 1.7), Candle, 2.0f, 3.0f, false},
    {FVector(0.8, 2.4, 1.97), Candle, 1.2f, 1.8f, false},
    {FVector(-0.8, 2.4, 1.97), Candle, 1.2f, 1.8f, false},
    {FVector(-2.95, 0.25, 1.97), Candle, 1.2f, 1.8f, false},
    {FVector(-2.95, 2.2, 1.97), Candle, 1.2f, 1.8f, false},
    {FVector(2.95, 1.15, 1.97), Candle, 1.2f, 1.8f, false},
    {FVector(2.95, -1.15, 1.97), Candle, 1.2f, 1.8f, false},
    {FVector(0.0, -0.42, 1.36), Lamp, 2.6f, 1.5f, false},
    {FVector(0.0, 0.0, 2.6), Night, 0.5f, 9.0f, false},
};

// The same height as TableTopZ (76.8 cm) in the mesh code: the tabletop the player walks on, which
// lies at the actor's own height.
constexpr double ModelFloorMetres = 0.768;
constexpr double FallDepthCm = 500.0;
constexpr float RoomPivotHeight = 330.0f;
}

AMorvekDiningRoom::AMorvekDiningRoom()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    PrimaryActorTick.bCanEverTick = true;
}

// The offset is added along the world axes, so rotating the actor would not turn the lane with it.
FVector AMorvekDiningRoom::GetLanePoint(float X, float Z) const
{
    return GetActorLocation() + FVector(X, LaneY, Z);
}

// The two sines run at unrelated rates, which keeps the flicker from looking regular. Together
// they swing by 0.18 around 0.82, so the base is the peak: a base of 4.0 gives 2.56 to 4.0.
float AMorvekDiningRoom::GetFireIntensity(float T) const
{
    return (0.82f + 0.06f * std::sin(23.7f * T + 1.3f) + 0.12f * std::sin(9.1f * T)) * FireBaseIntensity;
}

UStaticMeshComponent* AMorvekDiningRoom::AddSlotPart(FName Name, FName Slot)
{
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(this, Name);
    Mesh->SetupAttachment(Root);
    Mesh->SetMobility(EComponentMobility::Movable);
    Mesh->RegisterComponent();
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    if (Visuals && Visuals->LoadSlotMesh(Mesh, Slot))
        return Mesh;
    Mesh->DestroyComponent();
    return nullptr;
}

UPointLightComponent* AMorvekDiningRoom::AddRoomLight(const FVector& Location, const FLinearColor& Color, float Intensity,
                                                      float Radius, bool bShadows)
{
    const double K = 100.0 * RoomScale;
    UPointLightComponent* Light = NewObject<UPointLightComponent>(this);
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetupAttachment(Root);
    Light->SetRelativeLocation(FVector(Location.X * K, Location.Y * K, (Location.Z - ModelFloorMetres) * K));
    // With inverse-square falloff off, brightness fades by the exponent towards the attenuation
    // radius, so the small intensities in the table still carry across the enlarged room.
    Light->SetUseInverseSquaredFalloff(false);
    Light->SetLightFalloffExponent(2.2f);
    Light->SetIntensityUnits(ELightUnits::Unitless);
    Light->RegisterComponent();
    Light->SetLightColor(Color, true);
    Light->SetIntensity(Intensity);
    Light->SetAttenuationRadius(float(Radius * K));
    Light->SetCastShadows(bShadows);
    return Light;
}

// Returns before creating anything unless the slot exists and resolves to a skeletal mesh, so
// Mother stays null otherwise. Her transform comes from the slot alone; RoomScale is not applied
// here.
void AMorvekDiningRoom::AddMother()
{
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Slot;
    if (!Visuals || !Visuals->FindSlot(FName("Dining.Mother"), Slot))
        return;
    auto* Mesh = Cast<USkeletalMesh>(Visuals->ResolveSlot(FName("Dining.Mother")));
    if (!Mesh)
        return;
    Mother = NewObject<USkeletalMeshComponent>(this, FName("Mother"));
    Mother->SetupAttachment(Root);
    Mother->RegisterComponent();
    Mother->SetSkeletalMesh(Mesh, true);
    Mother->SetRelativeLocation(Slot.Offset);
    Mother->SetRelativeRotation(Slot.Rotation);
    Mother->SetRelativeScale3D(FVector(Slot.Scale, Slot.Scale, Slot.Scale));
    Mother->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // Keeps her pose advancing even while she is out of view.
    Mother->VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPoseAndRefreshBones;
    Mother->SetAnimationMode(EAnimationMode::AnimationSingleNode);
    if (auto* Anim = Cast<UAnimSequence>(Visuals->ResolveSlot(FName("Dining.Mother.Anim"))))
    {
        Mother->PlayAnimation(Anim, true);
        Mother->SetPlayRate(0.6f);
    }
}

void AMorvekDiningRoom::BeginPlay()
{
    Super::BeginPlay();

    AddSlotPart("Shell", "Dining.Shell");
    AddSlotPart("Furniture", "Dining.Furniture");
    AddSlotPart("Tabletop", "Dining.Tabletop");
    AddMother();

    for (int32 I = 0; I < int32(std::size(RoomLights)); ++I)
    {
        const FRoomLight& L = RoomLights[I];
        UPointLightComponent* Light = AddRoomLight(L.Location, L.Color, L.Intensity, L.Radius, L.bShadows);
        if (I == FireRow)
        {
            FireLight = Light;
            FireBaseIntensity = L.Intensity;
        }
    }
}

void AMorvekDiningRoom::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);

    UWorld* World = GetWorld();
    if (FireLight && World)
        FireLight->SetIntensity(GetFireIntensity(float(World->GetTimeSeconds())));

    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    auto* Player = Controller ? Controller->GetPawn<AMorvekPlayerCharacter>() : nullptr;
    // The flicker above runs before this return, so a preload copy still gets it.
    if (!Player || bPreloadOnly)
        return;

    // Done once per room, not once per pawn. The flag is set first, so a missing Reality or Camera
    // is not looked for again.
    if (!bPlayerSetUp)
    {
        bPlayerSetUp = true;
        if (Player->Reality)
        {
            Player->Reality->SideNearClipMargin = SideNearClipMargin;
            Player->Reality->SidePivotHeight = RoomPivotHeight;
        }
        // A warm, slightly dark grade; it stays on the camera after the player leaves.
        if (UCameraComponent* Camera = Player->Camera)
        {
            // Each value takes effect only with its bOverride flag set, so the two must be kept in
            // pairs.
            FPostProcessSettings& P = Camera->PostProcessSettings;
            P.bOverride_ColorSaturation = true;
            P.ColorSaturation = FLinearColor(1.1f, 1.1f, 1.1f, 1.0f);
            P.bOverride_ColorGain = true;
            P.ColorGain = FLinearColor(1.12f, 0.93f, 0.7f, 1.0f);
            P.bOverride_BloomIntensity = true;
            P.BloomIntensity = 1.1f;
            P.bOverride_AutoExposureBias = true;
            P.AutoExposureBias = -1.1f;
            P.bOverride_VignetteIntensity = true;
            P.VignetteIntensity = 0.75f;
        }
    }

    const FVector Room = GetActorLocation();
    // With the room at the origin, a player below Z = -500 is put back at (-600, 800, 100), a
    // little above the lane.
    if (Player->GetActorLocation().Z < Room.Z - FallDepthCm)
        Player->PlaceAt(FVector(Room.X - 600.0, Room.Y + LaneY, Room.Z + 100.0), 1.0f);
}
