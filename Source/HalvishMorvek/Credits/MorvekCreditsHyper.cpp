/*
 * Places the far objects of the credits and keeps their shadows turning while the view is open in
 * 3D. Setup runs once: it fixes each object's world place in Entries, writes its mesh in full and
 * stores the vertex count. Tick then advances the clock, turns the player's shift blend into
 * Reveal, shows or hides all meshes together and, while they show, has UpdateMeshes rewrite those
 * the camera can see. Objects, Entries and Meshes share one index, so their order must stay the
 * same.
 */
#include "Credits/MorvekCreditsHyper.h"

#include "Credits/MorvekHyperMeshWriter.h"

#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Core/PlatformTime.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Render/MeshData.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekCreditsHyper);

namespace
{
FMorvekHyperObject MakeObject(EMorvekHyperShape Shape, float Along, float Side, float Height, float Radius, float TurnXW,
                              float TurnYZ, float RockZW, float Phase, const FRotator& Tilt, float EdgeWidth,
                              const FLinearColor& Near, const FLinearColor* Pane, float PaneLight)
{
    FMorvekHyperObject O;
    O.Shape = Shape;
    O.Along = Along;
    O.Side = Side;
    O.Height = Height;
    O.Radius = Radius;
    O.TurnXW = TurnXW;
    O.TurnYZ = TurnYZ;
    O.RockZW = RockZW;
    O.Phase = Phase;
    O.Tilt = Tilt;
    O.EdgeWidth = EdgeWidth;
    O.NearColour = Near;
    if (Pane)
        O.PaneColour = *Pane;
    O.PaneLight = PaneLight;
    return O;
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekCreditsHyper, CLASS_None)
{
    MORVEK_PROPERTY(Objects);
    MORVEK_PROPERTY(Speed);
    MORVEK_PROPERTY(Intensity);
    MORVEK_PROPERTY(EyeW);
    MORVEK_PROPERTY(ShowFrom);
    MORVEK_PROPERTY(MinEdgeCells);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Meshes);
    MORVEK_PROPERTY(Material);
}

AMorvekCreditsHyper::AMorvekCreditsHyper()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>(FName("Root"));
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);

    const FLinearColor Amber(1.0f, 0.6f, 0.14f, 1.0f), Pale(0.86f, 0.82f, 1.0f, 1.0f), Rose(0.8f, 0.3f, 0.85f, 1.0f);
    using S = EMorvekHyperShape;
    // Along is a share of the credits length; Side and Height are cm from the origin given to
    // Setup. With a length of 10000 the first object stands at X 1800, Y -15000, Z 3600 from it,
    // and the third, at 2.4 lengths, far beyond the end of the path.
    Objects = {
        MakeObject(S::Tesseract, 0.18f, -15000.0f, 3600.0f, 2600.0f, 0.32f, 0.21f, 0.5f, 0.0f, FRotator(24.0, 30.0, 12.0), 0.02f, Amber, nullptr, 0.16f),
        MakeObject(S::HopfBands, 0.3f, 16000.0f, 4200.0f, 1500.0f, 0.24f, 0.16f, 0.5f, 7.0f, FRotator(-54.0, 20.0, 0.0), 0.026f, Pale, nullptr, 0.5f),
        MakeObject(S::Cell24, 2.4f, 3200.0f, 6500.0f, 4600.0f, 0.26f, 0.17f, 0.5f, 13.0f, FRotator(18.0, -24.0, 30.0), 0.013f, Amber, nullptr, 0.07f),
        MakeObject(S::Cell16, 0.8f, -16500.0f, 3800.0f, 2700.0f, 0.3f, 0.19f, 0.5f, 21.0f, FRotator(-20.0, 50.0, 16.0), 0.02f, Pale, &Rose, 0.15f),
        MakeObject(S::Duoprism, 0.88f, 15000.0f, 3400.0f, 2600.0f, 0.34f, 0.15f, 0.35f, 31.0f, FRotator(38.0, 10.0, -22.0), 0.013f, Amber, nullptr, 0.1f),
    };
}

void AMorvekCreditsHyper::Setup(const FVector& Origin, float Length)
{
    if (bSetUp)
        return;
    // Set before the material is loaded, so a failed load is not tried again. Entries and Meshes
    // then stay empty, which keeps Tick from showing anything.
    bSetUp = true;
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, MaterialPath, nullptr, LOAD_Quiet);
    if (!Parent)
    {
        UE_LOG(LogMorvekCreditsHyper, Warning, "No material %s: the four-dimensional objects are left out", MaterialPath);
        return;
    }
    Material = UMaterialInstanceDynamic::Create(Parent, this);
    if (UMaterialInstanceDynamic* Instance = Material)
        Instance->SetScalarParameterValue(FName("Intensity"), Intensity);

    FMorvekHyperView View;
    View.Eye = Origin;
    View.Right = FVector(0.0, 1.0, 0.0);
    View.Up = FVector(0.0, 0.0, 1.0);
    View.CellTangent = 0.007f;
    View.Time = 0.0f;
    View.Reveal = 1.0f;
    for (int32 I = 0; I < int32(Objects.size()); ++I)
    {
        const FMorvekHyperObject& O = Objects[size_t(I)];
        FMorvekHyperEntry Entry;
        Entry.Location = FVector(Origin.X + double(Length) * O.Along, Origin.Y + O.Side, Origin.Z + O.Height);
        Entry.Rotation = O.Tilt.Quaternion();
        // The entry must be in the list before BuildObjectMesh runs, which returns 0 for an index
        // without one.
        Entries.push_back(Entry);

        UDynamicMeshComponent* Component = NewObject<UDynamicMeshComponent>(this);
        Component->SetMobility(EComponentMobility::Movable);
        // The component gets no offset of its own while Entries hold world locations, so moving
        // the actor would shift the meshes but not the places the sight test uses.
        Component->SetupAttachment(Root);
        Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Component->SetCastShadow(false);
        Component->SetMaterial(0, Material);
        Component->RegisterComponent();
        Meshes.push_back(Component);

        FMeshData Mesh;
        Entries.back().VertexCount = BuildObjectMesh(I, Mesh, true, View);
        TriangleCount += Mesh.GetNumTriangles();
        Component->SetMesh(std::move(Mesh));
        Component->SetVisibility(false);
    }
}

int32 AMorvekCreditsHyper::BuildObjectMesh(int32 Index, FMeshData& Mesh, bool bFull, const FMorvekHyperView& View) const
{
    if (Index < 0 || size_t(Index) >= Objects.size() || size_t(Index) >= Entries.size())
        return 0;
    const FMorvekHyperObject& O = Objects[size_t(Index)];
    const FMorvekHyperEntry& E = Entries[size_t(Index)];
    // Phase shifts each object's clock so that they do not move in step. Alpha and Beta grow
    // steadily, while Gamma swings between -RockZW and +RockZW, one full swing taking 2 pi / 0.21,
    // about 30 time units.
    const double T = double(O.Phase) + View.Time;
    const double Alpha = O.TurnXW * T, Beta = O.TurnYZ * T + 1.1, Gamma = O.RockZW * std::sin(Index + 0.21 * T);
    FMorvekHyperMeshWriter Writer(Mesh, bFull, View, MinEdgeCells);
    if (O.Shape == EMorvekHyperShape::HopfBands)
        Writer.WriteHopfBands(O, E, Alpha, Beta, Gamma);
    else
        Writer.WriteSolid(O, E, GetHyperSolid(O.Shape), Alpha, Beta, Gamma, std::max(EyeW, 1.3f));
    return Writer.GetVertexCount();
}

float AMorvekCreditsHyper::RevealForBlend(float ShiftBlend) const
{
    // With ShowFrom 0.5 a blend of 0.6 gives B = 0.2 and a reveal of 2.6 * 0.04 = 0.104; at or
    // below 0.5 it is 0. The floor of 0.01 avoids a division by zero when ShowFrom is 1.
    const float B = std::clamp((ShiftBlend - ShowFrom) / std::max(1.0f - ShowFrom, 0.01f), 0.0f, 1.0f);
    return (3.0f - 2.0f * B) * B * B;
}

int32 AMorvekCreditsHyper::UpdateMeshes(const FMorvekHyperView& View, float FieldOfViewDegrees, const FVector& Forward, bool bAll)
{
    const double Start = FPlatformTime::WallSeconds();
    int32 Updated = 0;
    const double F = std::clamp(double(FieldOfViewDegrees), 1.0, 170.0) * PI / 180.0;
    for (size_t I = 0; I < Entries.size() && I < Meshes.size(); ++I)
    {
        UDynamicMeshComponent* Component = Meshes[I];
        // A partial write replaces only positions and colours, so it needs the vertex layout of
        // the full write; a mesh with another vertex count is skipped.
        if (!Component || Component->GetMesh().GetNumVertices() != Entries[I].VertexCount)
            continue;
        const FVector ToObject = Entries[I].Location - View.Eye;
        const double C = std::max(ToObject.Size(), 1.0);
        const double R = (Objects[I].Shape == EMorvekHyperShape::HopfBands ? 2.9 : 1.6) * Objects[I].Radius;
        const double Cosine = std::clamp(FVector::DotProduct(Forward.GetSafeNormal(), ToObject / C), -1.0, 1.0);
        // In sight means that the eye is inside the bounding sphere, or that the angle to its
        // centre is at most the sphere's angular radius plus 0.625 of the field of view, a quarter
        // more than half of it. At 90 degrees a sphere of 4160 cm, 15000 cm away, passes up to
        // 16.1 + 56.25, about 72 degrees off the view axis.
        const bool bSeen = C <= R || std::acos(Cosine) <= std::asin(std::min(R / C, 1.0)) + 0.625 * F;
        if (!bAll && !bSeen)
            continue;
        BuildObjectMesh(int32(I), Component->GetMesh(), false, View);
        Component->FastNotifyPositionsUpdated(false, true);
        ++Updated;
    }
    UpdatedCount = Updated;
    UpdateSeconds = float(FPlatformTime::WallSeconds() - Start);
    return Updated;
}

void AMorvekCreditsHyper::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // The step is capped at 0.1 s so that a long frame does not make the objects jump; the clock
    // also runs while they are hidden.
    Time += std::min(DeltaSeconds, 0.1f) * Speed;
    UpdatedCount = 0;
    UpdateSeconds = 0.0f;

    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    UCameraComponent* Camera = Player ? Player->Camera.Get() : nullptr;
    // Without a player, its reality component or its camera Reveal is 0, so the return below is
    // taken and Camera needs no check after it.
    Reveal = Reality && Camera ? RevealForBlend(Reality->GetShiftBlend()) : 0.0f;
    const bool bShow = Reveal > 0.002f && Meshes.size() == Entries.size() && !Entries.empty();
    for (UDynamicMeshComponent* Component : Meshes)
        if (Component && Component->IsVisible() != bShow)
            Component->SetVisibility(bShow);
    if (!bShow)
        return;

    const FTransform Pose = Camera->GetComponentTransform();
    FMorvekHyperView View;
    View.Eye = Pose.GetLocation();
    View.Right = Pose.GetRotation().GetRightVector();
    View.Up = Pose.GetRotation().GetUpVector();
    View.Time = Time;
    View.Reveal = Reveal;
    const float Fov = std::clamp(Camera->FieldOfView, 1.0f, 170.0f);
    const UMorvekPixelLook* Look = UMorvekPixelLook::Get(this);
    const float CellPixels = Look ? Look->PixelSize : 1.0f;
    const FIntPoint Viewport = URealityComponent::ViewportSizeSource ? URealityComponent::ViewportSizeSource() : FIntPoint(0, 0);
    const float Width = Viewport.X > 0 ? float(Viewport.X) : 1920.0f;
    // Width of one pixel cell at distance 1: the view's width there, 2 tan(Fov / 2), times the
    // screen pixels per cell, over the viewport width. At 90 degrees, 4 pixels a cell and 1920
    // across it is 8 / 1920, about 0.0042.
    View.CellTangent = 2.0f * std::tan(Fov * float(PI) / 360.0f) * std::max(CellPixels, 1.0f) / std::max(Width, 16.0f);
    UpdateMeshes(View, Fov, Pose.GetRotation().GetForwardVector());
}
