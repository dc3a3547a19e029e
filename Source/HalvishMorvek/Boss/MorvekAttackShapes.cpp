/*
 * Draws attack shapes from a pool of basic meshes that is refilled each frame. The expected order
 * is BeginFrame, then the Show calls, then EndFrame, which hides whatever was not claimed again.
 * Each Show call turns its shape into one or more pieces, takes a slot per piece from AcquireSlot
 * and sets it up through PlaceSlot. Slots, Components and Materials run in parallel, so one index
 * must mean the same piece in all three.
 */
#include "Boss/MorvekAttackShapes.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Actor.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(UMorvekAttackShapes, CLASS_None)
{
    MORVEK_PROPERTY(Brightness);
    MORVEK_PROPERTY(Components);
    MORVEK_PROPERTY(Materials);
    MORVEK_PROPERTY(CubeMesh);
    MORVEK_PROPERTY(CylinderMesh);
    MORVEK_PROPERTY(SphereMesh);
    MORVEK_PROPERTY(TelegraphMaterial);
}

namespace
{
constexpr const TCHAR* ShapeMaterialPath = TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial");

struct FShapeMeshes
{
    UStaticMesh* Cube = nullptr;
    UStaticMesh* Cylinder = nullptr;
    UStaticMesh* Sphere = nullptr;
};

// Loaded once per process, kept for every later component.
const FShapeMeshes& GetShapeMeshes()
{
    static const FShapeMeshes Meshes{LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")),
                                     LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cylinder.Cylinder")),
                                     LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Sphere.Sphere"))};
    return Meshes;
}

FVector HorizontalUnit(double YawDegrees)
{
    const double R = FMath::DegreesToRadians(YawDegrees);
    return FVector(std::cos(R), std::sin(R), 0.0);
}
}

UMaterialInterface* LoadAttackMaterial(bool bReflection)
{
    const TCHAR* Path = bReflection ? TEXT("/Game/MorvekDemo/Materials/M_MorvekAttackReflection.M_MorvekAttackReflection")
                                    : TEXT("/Game/MorvekDemo/Materials/M_MorvekAttackTelegraph.M_MorvekAttackTelegraph");
    // Loaded quietly because a missing material is expected here and the engine's basic one takes
    // its place.
    if (UMaterialInterface* Material = LoadObject<UMaterialInterface>(nullptr, Path, nullptr, LOAD_Quiet))
        return Material;
    return LoadObject<UMaterialInterface>(nullptr, ShapeMaterialPath);
}

UMorvekAttackShapes::UMorvekAttackShapes()
{
    const FShapeMeshes& Meshes = GetShapeMeshes();
    CubeMesh = Meshes.Cube;
    CylinderMesh = Meshes.Cylinder;
    SphereMesh = Meshes.Sphere;
}

void UMorvekAttackShapes::BeginFrame()
{
    // Only the claims are cleared. Visibility stays, so a piece used again this frame is never
    // switched off and on in between.
    for (FSlot& Slot : Slots)
        Slot.bUsedThisFrame = false;
}

void UMorvekAttackShapes::EndFrame()
{
    for (size_t I = 0; I < Slots.size(); ++I)
    {
        FSlot& Slot = Slots[I];
        if (Slot.bUsedThisFrame || !Slot.bVisible)
            continue;
        Slot.bVisible = false;
        if (UStaticMeshComponent* Component = Components[I])
            Component->SetVisibility(false, true);
    }
}

// Reuses a free slot of the same mesh, or adds one when all are taken, so the pool grows to the
// busiest frame's need and does not shrink. Returns -1 without an owner, which PlaceSlot ignores.
int32 UMorvekAttackShapes::AcquireSlot(EAttackShapeMesh Kind)
{
    for (size_t I = 0; I < Slots.size(); ++I)
        if (Slots[I].MeshKind == Kind && !Slots[I].bUsedThisFrame)
        {
            Slots[I].bUsedThisFrame = true;
            return int32(I);
        }

    AActor* Owner = GetOwner();
    if (!Owner)
        return -1;
    if (!bMaterialsReady)
    {
        TelegraphMaterial = LoadAttackMaterial(false);
        bMaterialsReady = true;
    }

    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Owner);
    Component->SetupAttachment(this);
    // Placement is in world space: although attached, the piece does not follow this component's
    // movement, turn or scale.
    Component->SetUsingAbsoluteLocation(true);
    Component->SetUsingAbsoluteRotation(true);
    Component->SetUsingAbsoluteScale(true);
    Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Component->SetGenerateOverlapEvents(false);
    Component->SetCastShadow(false);
    UStaticMesh* Mesh = Kind == EAttackShapeMesh::Cube ? CubeMesh.Get() : Kind == EAttackShapeMesh::Cylinder ? CylinderMesh.Get() : SphereMesh.Get();
    if (Mesh)
        Component->SetStaticMesh(Mesh);
    if (UMaterialInterface* Material = TelegraphMaterial)
        Component->SetMaterial(0, Material);
    // Starts hidden, so nothing shows at the default place before PlaceSlot has positioned it.
    Component->SetVisibility(false, true);
    Component->RegisterComponent();

    Slots.push_back({Kind, true, false});
    Components.push_back(Component);
    // Each piece has its own instance, so colouring one leaves the others alone. The mesh's
    // remaining material elements share it and change colour together.
    UMaterialInstanceDynamic* Instance = Component->CreateDynamicMaterialInstance(0);
    if (Instance)
        for (int32 Element = 1; Element < Component->GetNumMaterials(); ++Element)
            Component->SetMaterial(Element, Instance);
    // Pushed even when null, to keep the indices of the three arrays in step.
    Materials.push_back(Instance);
    return int32(Slots.size()) - 1;
}

void UMorvekAttackShapes::PlaceSlot(int32 Slot, const FVector& Location, const FQuat& Rotation, const FVector& Scale, const FLinearColor& Colour)
{
    if (Slot < 0 || Slot >= int32(Slots.size()))
        return;
    UStaticMeshComponent* Component = Components[Slot];
    if (!Component)
        return;
    Component->SetWorldLocationAndRotation(Location, Rotation);
    Component->SetWorldScale3D(Scale);
    if (UMaterialInstanceDynamic* Material = Materials[Slot])
    {
        // Brightness scales only red, green and blue; alpha goes out separately as the opacity.
        Material->SetVectorParameterValue("Color", FLinearColor(Brightness * Colour.R, Brightness * Colour.G, Brightness * Colour.B, 1.0f));
        Material->SetScalarParameterValue("Opacity", Colour.A);
    }
    // Shown last, once place and colour are set, so the piece never appears with its old ones.
    if (!Slots[Slot].bVisible)
    {
        Slots[Slot].bVisible = true;
        Component->SetVisibility(true, true);
    }
}

void UMorvekAttackShapes::ShowBox(const FVector& Location, const FQuat& Rotation, const FVector& SizeCm, const FLinearColor& Colour)
{
    // The engine's cube is 100 cm wide, so a 250 cm side becomes a scale of 2.5.
    PlaceSlot(AcquireSlot(EAttackShapeMesh::Cube), Location, Rotation, SizeCm / 100.0, Colour);
}

void UMorvekAttackShapes::ShowDisc(const FVector& Location, float RadiusCm, float HeightCm, const FLinearColor& Colour)
{
    // The engine's cylinder has a 50 cm radius and a 100 cm height: a radius of 300 and a height
    // of 10 give scales of 6, 6 and 0.1.
    PlaceSlot(AcquireSlot(EAttackShapeMesh::Cylinder), Location, FQuat::Identity, FVector(RadiusCm / 50.0, RadiusCm / 50.0, HeightCm / 100.0),
              Colour);
}

void UMorvekAttackShapes::ShowSphere(const FVector& Location, float RadiusCm, const FLinearColor& Colour)
{
    PlaceSlot(AcquireSlot(EAttackShapeMesh::Sphere), Location, FQuat::Identity, FVector(RadiusCm / 50.0), Colour);
}

void UMorvekAttackShapes::ShowFan(const FVector& Apex, float YawDegrees, float RadiusCm, float SpanDegrees, float HeightCm,
                                  const FLinearColor& Colour, int32 Count)
{
    if (RadiusCm <= 1.0f || Count <= 0)
        return;
    const double Step = double(SpanDegrees) / Count;
    // The factor is 0.6 times pi / 180. A 90 degree fan of 3 pieces has steps of 30 degrees, so at
    // a radius of 300 each is about 94 cm wide.
    const double Width = FMath::Max(Step * 0.010471975 * RadiusCm, 6.0);   // 0.6 of one step's arc
    for (int32 I = 0; I < Count; ++I)
    {
        // Pieces sit in the middle of their steps: the same fan has them at -30, 0 and 30 degrees
        // from its yaw. Each is centred at half the radius, so it reaches from the apex to the
        // rim.
        const double Yaw = YawDegrees - SpanDegrees * 0.5 + Step * (I + 0.5);
        const FVector Direction = HorizontalUnit(Yaw);
        PlaceSlot(AcquireSlot(EAttackShapeMesh::Cube), Apex + Direction * (RadiusCm * 0.5), FRotator(0.0, Yaw, 0.0).Quaternion(),
                  FVector(RadiusCm / 100.0, Width / 100.0, HeightCm / 100.0), Colour);
    }
}

void UMorvekAttackShapes::ShowRing(const FVector& Centre, const FVector& Axis, float RadiusCm, float ThicknessCm, float HeightCm,
                                   const FLinearColor& Colour, int32 Segments, bool bDashed, float LaneY, float LaneClipCm)
{
    if (RadiusCm <= 1.0f || Segments <= 2)
        return;
    FVector Up = Axis;
    const double Length2 = Up.SizeSquared();
    // An axis of almost no length cannot be normalised, so the ring then lies flat.
    if (Length2 < 0.0001 * 0.0001)
        Up = FVector(0, 0, 1);
    else if (Length2 != 1.0)
        Up = Up / std::sqrt(Length2);
    // The reference must not run parallel to the axis, or the cross product vanishes; a nearly
    // vertical axis therefore uses X instead of Z.
    const FVector Reference = std::abs(Up.Z) >= 0.95 ? FVector(1, 0, 0) : FVector(0, 0, 1);
    const FVector Cross = FVector::CrossProduct(Up, Reference);
    const FVector U = Cross.Size() < 0.0001 ? FVector::ZeroVector : Cross.GetSafeNormal();
    const FVector V = FVector::CrossProduct(Up, U);

    const double A = 2.0 * UE_PI / Segments;
    for (int32 I = 0; I < Segments; ++I)
    {
        double Share = 0.8;
        if (bDashed)
        {
            // Every fifth piece is left out and the rest vary in length: from I = 0 the shares run
            // 0.4, 0.6, gap, 0.4, 0.6, 0.8.
            if (I % 5 == 2)
                continue;
            Share = ((7 * I) % 3) * 0.2 + 0.4;
        }
        const FVector P = Centre + (V * std::sin(I * A) + U * std::cos(I * A)) * RadiusCm;
        // Tests only the piece's centre against the lane in world Y, so a piece near the edge can
        // still reach past it. A clip of 0 or less turns the test off.
        if (LaneClipCm > 0.0f && std::abs(P.Y - LaneY) > LaneClipCm)
            continue;
        // The tangent at P, so each piece's length follows the circle, its thickness points
        // outward and its height runs along the axis.
        const FVector T = V * std::cos(I * A) - U * std::sin(I * A);
        const FQuat Rotation = FRotationMatrix::MakeFromXZ(T, Up).ToQuat();
        // With 24 segments at a radius of 200, a solid ring's pieces are about 42 cm long, leaving
        // a fifth of each step open.
        PlaceSlot(AcquireSlot(EAttackShapeMesh::Cube), P, Rotation,
                  FVector(FMath::Max(A * RadiusCm * Share, 4.0) / 100.0, ThicknessCm / 100.0, HeightCm / 100.0), Colour);
    }
}

// Between BeginFrame and EndFrame this still includes last frame's pieces that have not been
// claimed again.
int32 UMorvekAttackShapes::CountVisible() const
{
    int32 Count = 0;
    for (const FSlot& Slot : Slots)
        Count += Slot.bVisible ? 1 : 0;
    return Count;
}
