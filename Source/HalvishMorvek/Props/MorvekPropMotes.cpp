/*
 * Scatters small planes through a box around the actor, as instances of one mesh component, and
 * lets them drift while facing the player's camera. BeginPlay fixes a home and drift parameters
 * for each mote; Tick derives every position from those and the world time, so no motion is
 * accumulated between frames. HomePositions, MoteParams and the instances share one index and must
 * stay in the same order.
 */
#include "Props/MorvekPropMotes.h"

#include "Meshes/MorvekRuntimeMaterials.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekPropMotes, CLASS_None)
{
    MORVEK_PROPERTY(Extent);
    MORVEK_PROPERTY(Count);
    MORVEK_PROPERTY(Color);
    MORVEK_PROPERTY(SizeCm);
    MORVEK_PROPERTY(Brightness);
    MORVEK_PROPERTY(WanderCm);
    MORVEK_PROPERTY(Motes);
}

AMorvekPropMotes::AMorvekPropMotes()
{
    PrimaryActorTick.bStartWithTickEnabled = true;
}

void AMorvekPropMotes::BeginPlay()
{
    Super::BeginPlay();
    UMaterialInstanceDynamic* Material = MakeVfxMaterial(this, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 1.0f, true);
    if (!Material || Count <= 0)
        return;

    Motes = NewObject<UInstancedStaticMeshComponent>(this);
    Motes->SetMobility(EComponentMobility::Movable);
    Motes->SetupAttachment(Root);
    Motes->SetStaticMesh(PlaneMesh);
    Motes->SetMaterial(0, Material);
    // Must match the length of the Custom array written for each instance below.
    Motes->SetNumCustomDataFloats(6);
    Motes->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Motes->SetCastShadow(false);
    Motes->RegisterComponent();

    const FVector Location = GetActorLocation();
    // Seeded by position, so a cloud looks the same on each run: X 100 and Y 50 give 427. Z
    // doesn't count, so actors stacked above each other draw the same numbers.
    FRandomStream Random(int32(std::trunc(Location.X * 3.0 + Location.Y + 77.0)));
    HomePositions.reserve(size_t(Count));
    MoteParams.reserve(size_t(Count));
    for (int32 I = 0; I < Count; ++I)
    {
        float F[8];
        for (float& V : F)
            V = Random.GetFraction();
        const FVector Home(Extent.X * (2.0 * F[2] - 1.0), Extent.Y * (2.0 * F[1] - 1.0), Extent.Z * (2.0 * F[0] - 1.0));
        // Squaring favours small motes: a draw of 0.5 gives 0.4975 of SizeCm, not the 0.665 of an
        // even spread.
        const float Size = (0.33f + 0.67f * F[3] * F[3]) * SizeCm;
        const float Speed = 0.12f + 0.22f * F[4];
        const float Phase = 20.0f * F[5];
        const float B = (0.45f + 0.55f * F[6]) * Brightness;
        HomePositions.push_back(Home);
        MoteParams.push_back(FVector(Phase, Speed, Size));
        const int32 Index = Motes->AddInstance(FTransform(FQuat::Identity, Home, FVector(Size * 0.01, Size * 0.01, 1.0)));
        const float Custom[6] = {B * Color.R, B * Color.G, B * Color.B, (F[7] + 1.0f) * 0.5f, 0.0f, 0.3f};
        Motes->SetCustomData(Index, Custom);
    }
    Motes->MarkRenderStateDirty();
}

void AMorvekPropMotes::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    APlayerCameraManager* Camera = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    if (!Motes || HomePositions.empty() || !Camera)
        return;
    const FVector Eye = Camera->GetCameraLocation();
    const float T = float(World->GetTimeSeconds());
    // Built without the actor's scale, so scaling the actor doesn't spread or enlarge the motes.
    const FTransform Actor(GetActorQuat(), GetActorLocation());
    const int32 Last = int32(HomePositions.size()) - 1;
    for (int32 I = 0; I <= Last; ++I)
    {
        const FVector& P = MoteParams[size_t(I)];
        const float Phase = float(P.X);
        const float O = T * float(P.Y) + Phase;
        // The three axes run at different rates, so a mote doesn't just swing along a line. The
        // reach is WanderCm along X, half of it along Y and 1.4 times along Z, which can carry a
        // mote beyond Extent.
        const FVector Offset(std::sin(1.3f * O + Phase) * WanderCm, std::cos(0.9f * O) * WanderCm * 0.5f,
                             std::sin(2.0f * Phase + 0.6f * O) * WanderCm * 1.4f);
        const FVector Where = Actor.TransformPosition(HomePositions[size_t(I)] + Offset);
        const FQuat Facing = FRotationMatrix::MakeFromZ(Eye - Where).ToQuat();
        const double Size = P.Z * 0.01;
        // The transform is in world space, and only the last instance marks the render state
        // dirty, so the whole cloud costs one refresh per tick.
        Motes->UpdateInstanceTransform(I, FTransform(Facing, Where, FVector(Size, Size, 1.0)), true, I == Last, true);
    }
}
