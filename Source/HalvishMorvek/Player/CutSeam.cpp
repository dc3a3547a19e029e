/*
 * Builds a jagged glowing crack from stretched cubes when play begins, pulses its colour on each
 * tick and turns a sword hit by the player character into a request to shift reality mode. The
 * constructor makes a plain slab that doubles as the collision body. BeginPlay hides it behind the
 * crack when the cube and both materials are there, and otherwise leaves it in view. Material then
 * holds the instance that Tick animates, whichever look was built.
 */
#include "Player/CutSeam.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

MORVEK_IMPLEMENT_CLASS(ACutSeam, CLASS_None)
{
    MORVEK_PROPERTY(bToggle);
    MORVEK_PROPERTY(TargetMode);
    MORVEK_PROPERTY(Mesh);
}

namespace
{
constexpr const TCHAR* ShapeMaterialPath = TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial");

UMaterialInterface* LoadTelegraphMaterial()
{
    if (UMaterialInterface* Material =
            LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/MorvekDemo/Materials/M_MorvekAttackTelegraph.M_MorvekAttackTelegraph"),
                                           nullptr, LOAD_Quiet))   // optional: the shape material stands in
        return Material;
    return LoadObject<UMaterialInterface>(nullptr, ShapeMaterialPath);
}
}

ACutSeam::ACutSeam()
{
    PrimaryActorTick.bCanEverTick = true;
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    SetRootComponent(Mesh);
    if (UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")))
        Mesh->SetStaticMesh(Cube);
    if (UMaterialInterface* ShapeMaterial = LoadObject<UMaterialInterface>(nullptr, ShapeMaterialPath))
        Mesh->SetMaterial(0, ShapeMaterial);
    Mesh->SetRelativeScale3D(FVector(0.12, 1.2, 2.6));
    // Query-only with overlap on every channel lets sword queries find the slab while nothing is
    // stopped by it.
    Mesh->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Mesh->SetCollisionObjectType(ECC_WorldDynamic);
    Mesh->SetCollisionResponseToAllChannels(ECR_Overlap);
    Mesh->SetGenerateOverlapEvents(false);
    Mesh->SetCastShadow(false);
}

void ACutSeam::BeginPlay()
{
    Super::BeginPlay();

    UMaterialInterface* Telegraph = LoadTelegraphMaterial();
    UMaterialInterface* SlabMaterial = Mesh ? Mesh->GetMaterial(0) : nullptr;
    UStaticMesh* Cube = Mesh ? Mesh->GetStaticMesh() : nullptr;
    if (!Cube || !Telegraph || !SlabMaterial)
    {
        // The slab's own material is pulsed instead; bCrackBuilt stays false, so Tick leaves
        // Opacity alone.
        if (Mesh)
            Material = Mesh->CreateDynamicMaterialInstance(0);
        return;
    }

    // All eight segments share this one instance, so a single parameter write in Tick pulses the
    // whole crack.
    UMaterialInstanceDynamic* Glow = UMaterialInstanceDynamic::Create(Telegraph, this);
    UMaterialInstanceDynamic* Dark = UMaterialInstanceDynamic::Create(SlabMaterial, this);
    if (Dark)
        Dark->SetVectorParameterValue(FName("Color"), FLinearColor(0.003f, 0.003f, 0.008f, 1.0f));

    // The crack runs 250 cm up the slab's middle, jagged, and ends on its axis.
    static constexpr double Xs[8] = {14, -10, 13, -16, 9, -13, 10, 0};
    static constexpr double Ys[8] = {-9, 11, -12, 7, -11, 12, -7, 0};
    FVector Points[9];
    Points[0] = FVector(0.0, 0.0, -125.0);
    // Each step lifts Z by 31.25 cm, from -125 to 125; point 4, for example, is (-16, 7, 0).
    for (int32 I = 1; I <= 8; ++I)
        Points[I] = FVector(Xs[I - 1], Ys[I - 1], 31.25 * I - 125.0);

    // The actor's scale is left out on purpose: the root slab is scaled by (0.12, 1.2, 2.6), which
    // would squash points given in centimetres.
    const FTransform Frame(GetActorQuat(), GetActorLocation());
    for (int32 I = 1; I <= 8; ++I)
    {
        const FVector A = Frame.TransformPosition(Points[I - 1]);
        const FVector B = Frame.TransformPosition(Points[I]);
        const double Length = FVector::Dist(A, B);
        const FVector Mid = (A + B) * 0.5;
        const FRotator Along = FRotationMatrix::MakeFromZ(B - A).Rotator();
        // The cube is 100 cm wide, so 0.01 L would just span the segment. The first one is about
        // 35.4 cm long and gets a scale of 0.397, or 39.7 cm.
        const double Long = 0.0112 * Length;   // 1.12 L: neighbours overlap at the bends
        struct FPiece
        {
            UMaterialInstanceDynamic* Material;
            FVector Scale;
        };
        // A 13 cm square glowing core is crossed by two dark blades 20 cm wide, which stand out
        // 3.5 cm on either side of it.
        const FPiece Pieces[3] = {{Glow, FVector(0.13, 0.13, Long)}, {Dark, FVector(0.045, 0.2, Long)}, {Dark, FVector(0.2, 0.045, Long)}};
        for (const FPiece& Piece : Pieces)
        {
            UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(this);
            Part->SetStaticMesh(Cube);
            Part->SetupAttachment(Mesh);
            // Absolute transforms keep the pieces from inheriting the slab's uneven scale through
            // the attachment.
            Part->SetUsingAbsoluteLocation(true);
            Part->SetUsingAbsoluteRotation(true);
            Part->SetUsingAbsoluteScale(true);
            Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            Part->SetGenerateOverlapEvents(false);
            Part->SetCastShadow(false);
            if (Piece.Material)
                Part->SetMaterial(0, Piece.Material);
            Part->RegisterComponent();
            Part->SetWorldLocationAndRotation(Mid, Along);
            Part->SetWorldScale3D(Piece.Scale);
        }
    }

    // Only the slab's drawing is switched off; its collision must stay, since the crack pieces
    // have none.
    Mesh->SetVisibility(false);
    bCrackBuilt = true;
    Material = Glow;
}

void ACutSeam::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    if (!Material || !World)
        return;
    // The sine runs from -1 to 1 about every 1.57 s, so B runs from 0.2 to 1, K from 1.28 to 2 and
    // the crack's opacity from 0.874 to 0.97.
    const float A = std::sin(4.0f * float(World->GetTimeSeconds()));
    const float B = 0.6f + 0.4f * A;
    const float K = 1.1f + 0.9f * B;
    Material->SetVectorParameterValue(FName("Color"), FLinearColor(0.3f * K, 0.72f * K, 0.83f * K, K));
    if (bCrackBuilt)
        Material->SetScalarParameterValue(FName("Opacity"), 0.85f + 0.12f * B);
}

void ACutSeam::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Damage;
    AMorvekPlayerCharacter* Player = Cast<AMorvekPlayerCharacter>(Striker);
    if (!Player || !Player->Reality)
        return;
    const ERealityMode Current = Player->Reality->Mode;
    const ERealityMode Target =
        bToggle ? (Current == ERealityMode::Side2D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D) : TargetMode;
    // A refused request leaves the count as it was.
    if (Player->Reality->RequestShift(Target))
        ++SeamUses;
}
