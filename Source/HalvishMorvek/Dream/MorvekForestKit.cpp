/*
 * Builds the forest's props, from bushes and trunks to vines, a platform and a film camera. A
 * Spawn function creates a prop actor, returns null if that fails, and then asks for a modelled
 * slot mesh through AddScaledSlot. Where that gives null, plain shapes of about the same size take
 * its place; some props keep shapes beside the mesh as well. Trunk meshes also get colour factors
 * on a dynamic material, which SetTrunkShade can later darken.
 */
#include "Dream/MorvekForestKit.h"

#include "Meshes/MorvekRuntimeMaterials.h"
#include "Props/MorvekPropActor.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
const TCHAR* const LeavesPicture = "file:UI/TutorialForest/leaves.png";
const TCHAR* const BarkPicture = "file:UI/TutorialForest/bark.png";
const FLinearColor LeafTint(1.2f, 1.35f, 1.05f, 1.0f);
const FLinearColor BarkTint(1.7f, 1.6f, 1.5f, 1.0f);
const FLinearColor BarkColor(0.2f, 0.14f, 0.09f, 1.0f);
const FLinearColor LeafGreen(0.07f, 0.2f, 0.06f, 1.0f);
const FLinearColor TrunkFactors(6.4f, 4.0f, 2.8f, 1.0f);

FRotator Yawed(float Yaw)
{
    return FRotator(0.0, double(Yaw), 0.0);
}

// fmod that gives 0 for a divisor too small to divide by.
double SafeFmod(double A, double B)
{
    return std::abs(B) < 1e-8 ? 0.0 : std::fmod(A, B);
}

// The slot's mesh on a pivot scaled by PivotScale, shadowless and on lighting channels 0 and 1.
UStaticMeshComponent* AddScaledSlot(AMorvekPropActor* Prop, const TCHAR* Slot, const FVector& Location,
                                    const FRotator& Rotation, const FVector& PivotScale, USceneComponent* Parent = nullptr)
{
    // A null result is the callers' signal to fall back on plain shapes, so it must be passed on
    // and not treated as an error.
    UStaticMeshComponent* Mesh = Prop->AddSlotMesh(FName(Slot), Location, Rotation, Parent);
    if (!Mesh)
        return nullptr;
    // The scale goes on the mesh's parent, so the mesh's own relative transform stays as
    // AddSlotMesh left it.
    if (USceneComponent* Pivot = Mesh->GetAttachParent())
        Pivot->SetRelativeScale3D(PivotScale);
    Mesh->SetCastShadow(false);
    Mesh->SetLightingChannels(true, true, false);
    return Mesh;
}

void LightParts(AMorvekPropActor* Prop)
{
    Prop->SetPartsLighting(true, true, false, false);
}

// Shade scales the three colours but not alpha: 0.5 gives (3.2, 2.0, 1.4, 1). Null is accepted, so
// callers can hand over the result of a failed cast.
void SetTrunkFactorsOn(UMaterialInstanceDynamic* Material, float Shade)
{
    if (!Material)
        return;
    Material->SetVectorParameterValue(FName("BaseColorFactor"),
                                      FLinearColor(TrunkFactors.R * Shade, TrunkFactors.G * Shade, TrunkFactors.B * Shade, 1.0f));
    Material->SetScalarParameterValue(FName("RoughnessFactor"), 1.0f);
}
}

AMorvekPropActor* SpawnForestBush(UWorld* World, const FVector& Location, float Scale, float Yaw, bool bFlip)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, Yawed(Yaw));
    if (!Prop)
        return nullptr;
    const double A = Scale;
    if (AddScaledSlot(Prop, "Forest.Bush", FVector::ZeroVector, bFlip ? FRotator(0.0, 0.0, 180.0) : FRotator(0.0, 0.0, 0.0),
                      FVector(A, A, A)))
        return Prop;
    // The centre lies half the height from Location, so the sphere stands on that point, or hangs
    // from it when flipped. Scale 2 gives a height of 151.8 with its centre at 75.9.
    Prop->AddSphere(FVector(0.0, 0.0, (bFlip ? -37.95 : 37.95) * A), FVector(95.0 * A, 95.0 * A, 75.9 * A), LeafGreen, false);
    LightParts(Prop);
    Prop->ApplySurfaceMaterial(LeavesPicture, 190.0f, LeafTint, 0.95f);
    return Prop;
}

AMorvekPropActor* SpawnForestCanopy(UWorld* World, const FVector& Location, const FVector& Size)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, FRotator(0.0, 0.0, 0.0));
    if (!Prop)
        return nullptr;
    // The dark core is made whether or not the bush mesh exists. It fills the inside between the
    // two bushes and is the whole canopy when they are absent.
    Prop->AddSphere(FVector::ZeroVector, Size * 0.78, FLinearColor(0.03f, 0.08f, 0.03f, 1.0f), false);
    LightParts(Prop);
    Prop->ApplySurfaceMaterial(LeavesPicture, 190.0f, FLinearColor(0.35f, 0.42f, 0.3f, 1.0f), 0.95f);
    // With the bush taken as 95 wide and 75.9 high, like the fallback sphere in SpawnForestBush,
    // these factors give 1.1 times the width and 0.56 times the height. For Size.Z 100 the upright
    // bush spans -6 to 50 and the rolled one 6 to -50, so they overlap in the middle and together
    // fill the height.
    const FVector BushScale(0.011578947 * Size.X, 0.011578947 * Size.Y, 0.007378129 * Size.Z);
    AddScaledSlot(Prop, "Forest.Bush", FVector(0.0, 0.0, -0.06 * Size.Z), FRotator(0.0, 35.0, 0.0), BushScale);
    AddScaledSlot(Prop, "Forest.Bush", FVector(0.0, 0.0, 0.06 * Size.Z), FRotator(0.0, 160.0, 180.0), BushScale);
    return Prop;
}

AMorvekPropActor* SpawnForestMushrooms(UWorld* World, const FVector& Location, float Scale, float Yaw)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, Yawed(Yaw));
    if (!Prop)
        return nullptr;
    const double A = Scale;
    if (AddScaledSlot(Prop, "Forest.Mushrooms", FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), FVector(A, A, A)))
        return Prop;
    // At scale 1 the stem spans 0 to 28 and the cap 22 to 38, so the cap sinks over the stem and
    // no gap shows.
    Prop->AddCylinder(FVector(0.0, 0.0, 14.0 * A), float(8.0 * A), float(28.0 * A), FLinearColor(0.9f, 0.85f, 0.75f, 1.0f));
    Prop->AddSphere(FVector(0.0, 0.0, 30.0 * A), FVector(34.0 * A, 34.0 * A, 16.0 * A), FLinearColor(0.85f, 0.3f, 0.1f, 1.0f), false);
    LightParts(Prop);
    return Prop;
}

AMorvekPropActor* SpawnForestStem(UWorld* World, const FVector& Location, float Height, float Diameter)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, FRotator(0.0, 0.0, 0.0));
    if (!Prop)
        return nullptr;
    const double H = Height, D = Diameter;
    // The cylinder is made in either case, since it carries the collision. When the trunk mesh
    // exists the cylinder is only hidden below, not removed.
    UStaticMeshComponent* Body =
        Prop->AddCylinder(FVector(0.0, 0.0, H / 2.0), Diameter, Height, BarkColor, FRotator(0.0, 0.0, 0.0), true);
    Prop->ApplySurfaceMaterial(BarkPicture, 110.0f, BarkTint, 0.9f);
    if (UStaticMeshComponent* Mesh = AddScaledSlot(Prop, "Forest.Trunk", FVector::ZeroVector, FRotator(0.0, 40.0, 0.0),
                                                   FVector(0.048 * D, 0.048 * D, 0.010471204 * H)))
    {
        ApplyTrunkFactors(Mesh);
        if (Body)
            Body->SetVisibility(false);
    }
    // The card for the cut face lies 0.6 above the top, so it does not share a plane with the
    // cylinder's end and flicker.
    if (UStaticMeshComponent* Top = Prop->AddGlowCard(FVector(0.0, 0.0, H + 0.6), FVector2D(0.9 * D, 0.9 * D),
                                                      FLinearColor(0.75f, 0.58f, 0.36f, 1.0f), 0.18f, 1.0f, true, false))
        Top->SetCastShadow(false);
    return Prop;
}

AMorvekPropActor* SpawnForestTrunk(UWorld* World, const FVector& Location, float Diameter, float Height, float Yaw,
                                   bool bThin, bool bCollide)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, Yawed(Yaw));
    if (!Prop)
        return nullptr;
    const double H = Height, D = Diameter;
    // bThin narrows the mesh along X alone: Diameter 100 gives a scale of 1.8 by 5 instead of 5 by
    // 5. The height factor is 1 / 95.5, so a trunk of 191 gets scale 2. The cylinder below takes
    // no notice of bThin.
    UStaticMeshComponent* Mesh =
        AddScaledSlot(Prop, "Forest.Trunk", FVector::ZeroVector, FRotator(0.0, 0.0, 0.0),
                      FVector(bThin ? 0.05 * D * 0.36 : 0.05 * D, 0.05 * D, 0.010471204 * H));
    if (Mesh)
        ApplyTrunkFactors(Mesh);
    if (Mesh && !bCollide)
        return Prop;
    UStaticMeshComponent* Body = Prop->AddCylinder(FVector(0.0, 0.0, H / 2.0), float(Mesh ? 0.8 * D : D), Height, BarkColor,
                                                   FRotator(0.0, 0.0, 0.0), bCollide);
    LightParts(Prop);
    Prop->ApplySurfaceMaterial(BarkPicture, 150.0f, BarkTint, 0.9f);
    if (Body && Mesh)
        Body->SetVisibility(false);
    return Prop;
}

AMorvekPropActor* SpawnForestVine(UWorld* World, const FVector& Location, float Length, float Sway, float Yaw)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, Yawed(Yaw));
    if (!Prop)
        return nullptr;
    USceneComponent* Pivot = Prop->AddPivot(FVector::ZeroVector);
    // The timing numbers come from the location, so vines in different places do not swing in
    // step, yet a vine gets the same numbers whenever it is spawned there. X = 1000 and Y = 0 give
    // 5.5 + fmod(13, 2) = 6.5 and fmod(21, 6) = 3.
    if (Sway > 0.0f)
        Prop->AddSwing(Pivot, FRotator(double(Sway), 0.0, 0.4 * double(Sway)),
                       float(5.5 + SafeFmod(0.013 * std::abs(Location.X), 2.0)),
                       float(SafeFmod(0.021 * std::abs(Location.X + Location.Y), 6.0)));
    // One vine mesh counts as 95 long, and two overlap by 6 before scaling. Length 552 gives N = 2
    // and K = 552 / 184 = 3: the pieces start at -552 and -285, are 285 long, overlap by 18 and
    // end exactly at the pivot.
    const int32 N = Length > 420.0f ? 2 : 1;
    const double A = Length;
    const double K = A / (95.0 * N - 6.0 * (N - 1));
    bool bAny = false;
    for (int32 I = 0; I < N; ++I)
        bAny |= AddScaledSlot(Prop, "Forest.Vine", FVector(0.0, 0.0, 89.0 * K * I - A), FRotator(0.0, 140.0 * I, 0.0),
                              FVector(K, K, K), Pivot) != nullptr;
    // The box appears only if no piece could be made. It hangs from the same pivot, so it sways
    // like the mesh would.
    if (!bAny)
        if (UStaticMeshComponent* Box = Prop->AddBox(FVector(0.0, 0.0, -A / 2.0), FVector(5.0, 5.0, A),
                                                     FLinearColor(0.1f, 0.085f, 0.04f, 1.0f), false, Pivot))
            Box->SetCastShadow(false);
    return Prop;
}

AMorvekPropActor* SpawnVinePlatform(UWorld* World, const FVector& Location, const FVector2D& Size, float Rise,
                                    float Scale, float VineDepth)
{
    const double A = Scale;
    // The slab is 30 thick and centred on the actor, so lowering the actor by 15 times the scale
    // puts its top face at Location.Z. Scale 2 and Z 300 place the actor at 270 and the slab from
    // 240 to 300.
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector(Location.X, Location.Y, Location.Z - 15.0 * A), FRotator(0.0, 0.0, 0.0));
    if (!Prop)
        return nullptr;
    // The actor's scale applies to everything added below, so Size, Rise and VineDepth are lengths
    // before scaling.
    Prop->SetActorScale3D(FVector(A, A, A));
    const double W = Size.X, P = Size.Y, B = VineDepth;
    UStaticMeshComponent* Slab = Prop->AddBox(FVector::ZeroVector, FVector(W, P, 30.0), LeafGreen, true);
    // This thin layer spans 9 to 15, flush with the slab's top, and stays visible when the slab is
    // hidden.
    Prop->AddBox(FVector(0.0, 0.0, 12.0), FVector(W, P, 6.0), LeafGreen, false);
    Prop->SetPartsMaterial(MakeTiledPanelMaterial(Prop, LeavesPicture, 3.0f, 1.0f, LeafTint, 0.9f));
    LightParts(Prop);
    if (AddScaledSlot(Prop, "Forest.Bush", FVector(0.0, 0.0, 10.0), FRotator(0.0, 0.0, 180.0),
                      FVector(0.011789474 * W, 0.011368421 * P, 1.2648221)) &&
        Slab)
        Slab->SetVisibility(false);
    // Vines at scale 3 are 285 long and set 267 apart, so neighbours overlap by 18. Rise 600 gives
    // three per side, starting at 3, 270 and 537; a Rise of 0 still gives one.
    const int32 M = std::max(1, int32(std::ceil(double(Rise) / 267.0)));
    for (int32 Side = -1; Side <= 1; Side += 2)
        for (int32 J = 0; J < M; ++J)
            AddScaledSlot(Prop, "Forest.Vine", FVector(0.36 * W * Side, B, 267.0 * J + 3.0),
                          FRotator(0.0, 115.0 * J + (Side > 0 ? 60.0 : 0.0), 0.0), FVector(3.0, 3.0, 3.0));
    for (int32 I = 0; I < 2; ++I)
    {
        // The two loose vines hang from pivots under the slab. Moving a mesh down by 95 times its
        // scale puts its top on the pivot, so it swings from its upper end.
        USceneComponent* Pivot = Prop->AddPivot(FVector(I == 0 ? -0.27 * W : 0.3 * W, B, -55.0));
        Prop->AddSwing(Pivot, FRotator(4.5, 0.0, 0.0), float(5.2 + 1.3 * I), float(1.9 * I + 0.011 * Location.X));
        const double O = I == 0 ? 1.7 : 1.2;
        AddScaledSlot(Prop, "Forest.Vine", FVector(0.0, 0.0, -95.0 * O), FRotator(0.0, 70.0 + 150.0 * I, 0.0), FVector(O, O, O),
                      Pivot);
    }
    return Prop;
}

AMorvekPropActor* SpawnFilmCamera(UWorld* World, const FVector& Location, float Yaw)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, Yawed(Yaw));
    if (!Prop)
        return nullptr;
    if (!AddScaledSlot(Prop, "Forest.FilmCamera", FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), FVector(1.0, 1.0, 1.0)))
    {
        Prop->AddBox(FVector(0.0, 0.0, 47.6), FVector(50.0, 34.0, 36.0), FLinearColor(0.45f, 0.42f, 0.36f, 1.0f), false);
        Prop->AddCylinder(FVector(28.0, 0.0, 47.6), 22.0f, 12.0f, FLinearColor(0.02f, 0.02f, 0.03f, 1.0f), FRotator(90.0, 0.0, 0.0));
        // The legs stand 120 degrees apart and run from the underside of the box (47.6 - 18 =
        // 29.6) to the ground at radius 22.
        for (int32 I = 0; I < 3; ++I)
        {
            const double Theta = double(I) * 120.0 * 3.14159265358979323846 / 180.0;
            Prop->AddBeam(FVector(0.0, 0.0, 29.6), FVector(22.0 * std::cos(Theta), 22.0 * std::sin(Theta), 0.0), 4.0f,
                          FLinearColor(0.24f, 0.24f, 0.27f, 1.0f), false);
        }
        LightParts(Prop);
    }
    const FRotator Up(90.0, 0.0, 0.0);
    // The reels and glow cards are added to the mesh and to the fallback alike. The reel layers
    // step forward along X, with fronts at 2, 2.7 and 3.75 from C, so none is buried in the one
    // behind it.
    for (int32 Side = -1; Side <= 1; Side += 2)
    {
        const FVector C(10.0, 16.5 * Side, 78.6);
        UStaticMeshComponent* Reel[6] = {
            Prop->AddCylinder(C, 29.0f, 4.0f, FLinearColor(0.05f, 0.05f, 0.06f, 1.0f), Up),
            Prop->AddCylinder(C + FVector(2.2, 0.0, 0.0), 20.0f, 1.0f, FLinearColor(0.22f, 0.13f, 0.07f, 1.0f), Up),
            Prop->AddCylinder(C + FVector(3.0, 0.0, 0.0), 6.5f, 1.5f, FLinearColor(0.95f, 0.72f, 0.3f, 1.0f), Up),
            nullptr, nullptr, nullptr};
        // Three bars across the full width, at 30, 90 and 150 degrees, read as six spokes.
        for (int32 S = 0; S < 3; ++S)
            Reel[3 + S] = Prop->AddShape(EMorvekPropShape::Cube, C + FVector(2.8, 0.0, 0.0), FRotator(90.0, 0.0, 30.0 + 60.0 * S),
                                         FVector(1.0, 27.0, 2.4), FLinearColor(0.5f, 0.5f, 0.55f, 1.0f), false);
        // LightParts runs only for the fallback, so the reels set their own shadow and channels
        // here. A part that could not be made is null and is passed over.
        for (UStaticMeshComponent* Part : Reel)
            if (Part)
            {
                Part->SetCastShadow(false);
                Part->SetLightingChannels(true, true, false);
            }
    }
    const FLinearColor LensBlue(0.75f, 0.9f, 1.0f, 1.0f);
    Prop->AddGlowCard(FVector(36.0, -2.0, 49.6), FVector2D(10.0, 10.0), LensBlue, 2.4f, 1.0f, false, true);
    Prop->AddGlowCard(FVector(36.0, -2.0, 49.6), FVector2D(27.0, 2.2), LensBlue, 1.6f, 0.8f, false, true);
    Prop->AddGlowCard(FVector(18.0, 23.0, 60.1), FVector2D(7.0, 7.0), FLinearColor(1.0f, 0.06f, 0.03f, 1.0f), 2.2f, 1.0f, false, true);
    return Prop;
}

void ApplyTrunkFactors(UStaticMeshComponent* Mesh)
{
    if (!Mesh || !Mesh->GetMaterial(0))
        return;
    // A material that is already dynamic is reused, so calling this again does not stack up new
    // instances.
    UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(0));
    if (!Material)
        Material = Mesh->CreateDynamicMaterialInstance(0);
    SetTrunkFactorsOn(Material, 1.0f);
}

void SetTrunkShade(AActor* Actor, float Shade)
{
    if (!Actor)
        return;
    const float V = std::clamp(Shade, 0.0f, 1.0f);
    // The colour is worked out from TrunkFactors and not from the current value, so calls do not
    // add up: shading by 0.5 twice still gives half. Meshes whose first override is not a dynamic
    // material are left as they are.
    for (UStaticMeshComponent* Mesh : Actor->GetComponentsByClass<UStaticMeshComponent>())
        if (Mesh && !Mesh->OverrideMaterials.empty())
            SetTrunkFactorsOn(Cast<UMaterialInstanceDynamic>(Mesh->OverrideMaterials[0].Get()), V);
}
