// The field's components, its records, the particle simulation and the per-frame instance upload.
// Afterimages are in MorvekVfxFieldGhosts.cpp.

#include "Effects/MorvekVfxField.h"

#include "Assets/ConstructorHelpers.h"
#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Render/RenderScene.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekVfxField, CLASS_None)
{
    MORVEK_PROPERTY(GlowInstances);
    MORVEK_PROPERTY(SoftInstances);
    MORVEK_PROPERTY(QuadMesh);
    MORVEK_PROPERTY(GlowMaterial);
    MORVEK_PROPERTY(SoftMaterial);
    MORVEK_PROPERTY(GhostMaterial);
    MORVEK_PROPERTY(Ghosts);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekVfxGhost)
{
    MORVEK_PROPERTY(Meshes);
    MORVEK_PROPERTY(Material);
    MORVEK_PROPERTY(SpriteMaterials);
}

namespace
{
// Quads at or below MinAlpha are not emitted, and colour channels are capped at MaxChannel.
constexpr float MinAlpha = 0.002f;
constexpr float MaxChannel = 3.0f;

// Spare instances sit at the origin at scale 0, which draws nothing.
const FTransform ParkingTransform(FQuat::Identity, FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0));

bool AnyAbove(const FVector& V, double Limit)
{
    return std::fabs(V.X) > Limit || std::fabs(V.Y) > Limit || std::fabs(V.Z) > Limit;
}

// A vector shorter than 0.0001 becomes zero instead of being divided by a length near 0;
// MakeQuadTransform looks for that zero to choose another direction.
FVector NormalOrZero(const FVector& V)
{
    const double SizeSq = V.SizeSquared();
    return SizeSq < 1e-8 ? FVector(0.0, 0.0, 0.0) : V / std::sqrt(SizeSq);
}

// EmitQuad's quads appended to a pair of lists.
struct FListSink
{
    FMorvekVfxInstanceLists& Lists;

    void Add(const FTransform& Transform, float R, float G, float B, float A, EMorvekVfxShape Shape, float Softness)
    {
        AMorvekVfxField::AppendInstance(Lists, Transform, R, G, B, A, Shape, Softness);
    }
};

// One component's quads of a frame written straight into its render scene instances, each once,
// the pool growing as they come; Finish applies the pool rule. Equivalent to filling the lists
// and SyncInstances, without the two copies on the way.
struct FScenePoolSink
{
    // The order of the members matters: they are initialised as declared, and bAtOrigin reads
    // ComponentTransform. Have is taken before the pool grows, because Finish plans from the count
    // the frame began with.
    FScenePoolSink(UInstancedStaticMeshComponent& InComponent, int32 InBound, const FQuat& InCameraFacing)
        : Component(InComponent), ComponentTransform(InComponent.GetComponentTransform()),
          bAtOrigin(ComponentTransform.Equals(FTransform::Identity, 0.0)), Have(InComponent.GetInstanceCount()),
          Bound(InBound), CameraFacing(InCameraFacing),
          CameraAxes(FTransform(InCameraFacing, FVector::ZeroVector, FVector::OneVector).ToMatrixWithScale())
    {
    }

    void Add(const FTransform& Transform, float R, float G, float B, float A, EMorvekVfxShape Shape, float Softness)
    {
        // Out starts empty, so the first quad comes through Grow as well. If that gains no room,
        // the quad is dropped.
        if (size_t(Num) == Out.size() && !Grow())
            return;
        FMeshInstance& Instance = Out[size_t(Num++)];
        // Instances are stored relative to their component, so the world transform can be used as
        // it stands only when the component sits at the identity.
        if (!bAtOrigin)
            Instance.Transform = Transform.GetRelativeTransform(ComponentTransform).ToMatrixWithScale();
        else if (IsCameraFacing(Transform.GetRotation()))
            ScaleCameraAxes(Transform, Instance.Transform);
        else
            Instance.Transform = Transform.ToMatrixWithScale();
        float* Custom = Instance.CustomData;
        // The same six values in the same order as AppendInstance writes them; the two upload
        // paths have to agree.
        Custom[0] = R;
        Custom[1] = G;
        Custom[2] = B;
        Custom[3] = A;
        Custom[4] = float(uint8(Shape));
        Custom[5] = Softness;
    }

    // Opened at the first quad (an empty frame after an empty frame touches nothing); grows by
    // doubling, never past the frame's record count.
    bool Grow()
    {
        const int32 Size = Num == 0 ? Have : int32(Out.size());
        // The first call reopens the instances already there, later ones enlarge the pool.
        // Starting empty with Bound 500, the sizes asked for are 64, 192, 448 and 500. Num + 1
        // asks for one more place even if Bound has been reached.
        Out = Component.EditInstancesInScene(Num < Size ? Size : std::max(Num + 1, std::min(2 * Num + 64, Bound)));
        return size_t(Num) < Out.size();
    }

    void Finish(int32& LastCount)
    {
        const int32 Need = Num;
        // Planned from Have and not from the grown size, so a pool that began empty and grew to
        // 192 for 70 quads is asked back to 70.
        const FMorvekVfxSyncPlan Plan = AMorvekVfxField::PlanSync(Need, Have, LastCount);
        if (Plan.bUnchanged)
            return;
        // With Have 300, LastCount 120 and Need 80 the pool stays at 300 and instances 80 to 119,
        // still showing the last frame, are parked. With Have 1000 the plan cuts the pool to 80
        // and nothing is left to park.
        const int32 Written = std::min(Plan.Count, Plan.bClear ? Need : std::max(Need, LastCount));
        LastCount = Need;
        Out = Component.EditInstancesInScene(Plan.Count);
        const FTransform Parking = bAtOrigin ? ParkingTransform : ParkingTransform.GetRelativeTransform(ComponentTransform);
        const FMeshInstance Parked{Parking.ToMatrixWithScale(), {}};
        for (int32 I = Need; I < Written && size_t(I) < Out.size(); ++I)
            Out[size_t(I)] = Parked;
    }

    // Most quads face the camera: their rotated axes are worked out once a frame. Scaling the unit
    // axes gives the very numbers ToMatrixWithScale gives.
    bool IsCameraFacing(const FQuat& Rotation) const
    {
        // Exact comparison is enough because MakeQuadTransform hands on CameraFacing unchanged. A
        // rotation that differs slightly just takes the general path.
        return Rotation.X == CameraFacing.X && Rotation.Y == CameraFacing.Y && Rotation.Z == CameraFacing.Z &&
               Rotation.W == CameraFacing.W;
    }

    void ScaleCameraAxes(const FTransform& Transform, FMatrix& Out) const
    {
        const FVector& Scale = Transform.GetScale3D();
        const FVector& Location = Transform.GetLocation();
        // Rows 0 to 2 are the rotated axes, each multiplied by its own scale; row 3 is the
        // location.
        for (int32 Column = 0; Column < 3; ++Column)
        {
            Out.M[0][Column] = CameraAxes.M[0][Column] * Scale.X;
            Out.M[1][Column] = CameraAxes.M[1][Column] * Scale.Y;
            Out.M[2][Column] = CameraAxes.M[2][Column] * Scale.Z;
        }
        Out.M[0][3] = Out.M[1][3] = Out.M[2][3] = 0.0;
        Out.M[3][0] = Location.X;
        Out.M[3][1] = Location.Y;
        Out.M[3][2] = Location.Z;
        Out.M[3][3] = 1.0;
    }

    UInstancedStaticMeshComponent& Component;
    const FTransform ComponentTransform;
    const bool bAtOrigin;   // world transforms are the instances' own
    const int32 Have;       // instances before this frame
    const int32 Bound;      // at most one quad a record
    const FQuat CameraFacing;
    const FMatrix CameraAxes;   // unit scale, no translation
    int32 Num = 0;
    std::span<FMeshInstance> Out;
};
}

// X runs along Right and Y along Up, so the width of a camera-facing quad is level on the screen.
// TickField builds these axes once and shares them among the frame's quads.
FMorvekVfxFrameAxes::FMorvekVfxFrameAxes(const FMorvekVfxView& View)
    : Forward(View.Forward()), Right(View.Right()), Up(View.Up()),
      CameraFacing(FRotationMatrix::MakeFromXY(Right, Up).ToQuat())
{
}

AMorvekVfxField::AMorvekVfxField()
{
    // The actor does not tick itself, so nothing moves or is drawn until TickField is called.
    // Below, the root and the mesh have to be set before CreateQuadComponent, which reads both.
    PrimaryActorTick.bCanEverTick = false;
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Plane(QuadMeshPath);
    QuadMesh = Plane.Object;
    // The higher priority makes the glow quads draw over the soft ones.
    SoftInstances = CreateQuadComponent("SoftInstances", 10);
    GlowInstances = CreateQuadComponent("GlowInstances", 20);
}

UInstancedStaticMeshComponent* AMorvekVfxField::CreateQuadComponent(FName Name, int32 SortPriority)
{
    UInstancedStaticMeshComponent* Component = CreateDefaultSubobject<UInstancedStaticMeshComponent>(Name);
    Component->SetupAttachment(GetRootComponent());
    Component->SetStaticMesh(QuadMesh.Get());
    Component->SetMobility(EComponentMobility::Movable);
    Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Component->SetGenerateOverlapEvents(false);
    Component->SetCastShadow(false);
    Component->SetReceivesDecals(false);
    // CustomFloats has to match the six values written for an instance: four of colour, the shape
    // and the softness.
    Component->SetNumCustomDataFloats(CustomFloats);
    Component->SetTranslucentSortPriority(SortPriority);
    return Component;
}

void AMorvekVfxField::BeginPlay()
{
    Super::BeginPlay();
    if (UMaterialInterface* Glow = LoadObject<UMaterialInterface>(nullptr, GlowMaterialPath))
    {
        // A dynamic instance is needed because TickField sets its Intensity each frame. If a
        // material does not load, its pointer stays null and HasMaterials reports it.
        GlowMaterial = UMaterialInstanceDynamic::Create(Glow, this);
        if (GlowInstances)
            GlowInstances->SetMaterial(0, GlowMaterial.Get());
    }
    if (UMaterialInterface* Soft = LoadObject<UMaterialInterface>(nullptr, SoftMaterialPath))
    {
        SoftMaterial = UMaterialInstanceDynamic::Create(Soft, this);
        if (SoftInstances)
            SoftInstances->SetMaterial(0, SoftMaterial.Get());
    }
    GhostMaterial = LoadObject<UMaterialInterface>(nullptr, GhostMaterialPath);
}

bool AMorvekVfxField::HasMaterials() const
{
    return GlowMaterial && SoftMaterial && GhostMaterial;
}

void AMorvekVfxField::AddParticle(const FMorvekVfxParticle& Particle)
{
    // At the limit the newcomer is dropped and the running particles stay.
    if (bMuted || int32(Particles.size()) >= MaxParticles)
        return;
    Particles.push_back(Particle);
}

void AMorvekVfxField::AddFrameQuad(const FMorvekVfxParticle& Quad)
{
    // A frame quad lasts for one TickField, which empties the list, so a lasting effect has to add
    // its quads again each frame.
    if (bMuted || int32(FrameQuads.size()) >= MaxFrameQuads)
        return;
    FrameQuads.push_back(Quad);
}

int32 AMorvekVfxField::CountVisibleFrameQuads(size_t From) const
{
    int32 Count = 0;
    for (size_t I = From; I < FrameQuads.size(); ++I)
    {
        const FMorvekVfxParticle& Q = FrameQuads[I];
        // Light is the strongest channel times alpha: 0.5 at alpha 0.1 gives 0.05 and counts, 0.1
        // at alpha 0.1 gives 0.01 and does not. Passing the list's size from before a batch as
        // From counts that batch alone.
        const float Light = FMath::Max(Q.StartColor.R, FMath::Max(Q.StartColor.G, Q.StartColor.B)) * Q.StartColor.A;
        Count += Light >= 0.02f && Q.StartSize.X >= 1.0 && Q.StartSize.Y >= 1.0 ? 1 : 0;
    }
    return Count;
}

void AMorvekVfxField::TickField(float DeltaSeconds, const FMorvekVfxView& View)
{
    if (GlowMaterial)
        GlowMaterial->SetScalarParameterValue(
            "Intensity", View.GlowIntensity * (1.0f + (View.FirstPersonGlow - 1.0f) * View.FirstPersonWeight));

    SimulateParticles(DeltaSeconds);

    const FMorvekVfxFrameAxes Axes(View);
    // A record adds at most one quad to each component, so this count bounds both pools.
    const int32 Worst = int32(Particles.size() + FrameQuads.size());
    UInstancedStaticMeshComponent* Glow = GlowInstances.Get();
    UInstancedStaticMeshComponent* Soft = SoftInstances.Get();
    // The direct path needs both components in a render scene; if either is missing, both go
    // through the lists. LastGlowCount and LastSoftCount are shared by the two paths, so switching
    // between them keeps the parking right.
    if (Glow && Soft && Glow->GetRenderScene() && Soft->GetRenderScene())
    {
        FScenePoolSink GlowSink(*Glow, Worst, Axes.CameraFacing);
        FScenePoolSink SoftSink(*Soft, Worst, Axes.CameraFacing);
        for (const FMorvekVfxParticle& Particle : Particles)
            EmitQuadInto(Particle, true, View, Axes, GlowSink, SoftSink);
        for (const FMorvekVfxParticle& Quad : FrameQuads)
            EmitQuadInto(Quad, false, View, Axes, GlowSink, SoftSink);
        GlowSink.Finish(LastGlowCount);
        SoftSink.Finish(LastSoftCount);
    }
    else
    {
        GlowLists.Reset();
        SoftLists.Reset();
        GlowLists.Transforms.reserve(size_t(Worst));
        GlowLists.Customs.reserve(size_t(Worst) * CustomFloats);
        for (const FMorvekVfxParticle& Particle : Particles)
            EmitQuad(Particle, true, View, Axes, GlowLists, SoftLists);
        for (const FMorvekVfxParticle& Quad : FrameQuads)
            EmitQuad(Quad, false, View, Axes, GlowLists, SoftLists);
        SyncInstances(Glow, GlowLists, LastGlowCount);
        SyncInstances(Soft, SoftLists, LastSoftCount);
    }
    // Cleared only after both passes have read the quads, and also when no component could draw
    // them, so they never pile up.
    FrameQuads.clear();

    TickGhosts(DeltaSeconds);
}

bool AMorvekVfxField::StepParticle(FMorvekVfxParticle& P, float Dt)
{
    // The exponential makes drag independent of the frame rate: two steps of 0.01 slow a particle
    // as much as one of 0.02.
    return StepParticle(P, Dt, P.Drag > 0.0f ? std::exp(-double(P.Drag) * Dt) : 1.0);
}

bool AMorvekVfxField::StepParticle(FMorvekVfxParticle& P, float Dt, double DragFactor)
{
    // A negative Age is a delay: the record ages but does not move until Age passes 0. False means
    // the lifetime is over and the caller has to remove the record.
    P.Age += Dt;
    if (P.Age >= P.Lifetime)
        return false;
    if (P.Age <= 0.0f)
        return true;   // still waiting for its start
    // Velocity is updated before the location, so gravity already acts on this step's movement.
    // DragFactor must have been computed from this record's own Drag and the same Dt.
    P.Velocity.Z -= double(P.Gravity) * Dt;
    if (P.Drag > 0.0f)
        P.Velocity *= DragFactor;
    P.Location += P.Velocity * double(Dt);
    // A particle that falls below its floor is put back on it and bounces: a fall of 100 becomes a
    // rise of 35, and the sideways speed drops to 60 percent. This repeats at each contact, so it
    // comes to rest.
    if (P.Location.Z < P.FloorZ)
    {
        P.Location.Z = P.FloorZ;
        P.Velocity.X *= 0.6;
        P.Velocity.Y *= 0.6;
        P.Velocity.Z = std::fabs(P.Velocity.Z) * 0.35;
    }
    return true;
}

void AMorvekVfxField::SimulateParticles(float DeltaSeconds)
{
    // Effects hand in runs of records with the same drag: its exp is worked out once a run.
    float LastDrag = -1.0f;
    double DragFactor = 1.0;
    // Walking backwards makes the swap removal work: the record moved into the gap comes from the
    // end and has already had its step. Going forwards it would be skipped this frame. The order
    // of the particles is not kept.
    for (size_t I = Particles.size(); I-- > 0;)
    {
        const float Drag = Particles[I].Drag;
        // Records without drag leave the cached factor alone, since StepParticle ignores it for
        // them.
        if (Drag != LastDrag && Drag > 0.0f)
        {
            DragFactor = std::exp(-double(Drag) * DeltaSeconds);
            LastDrag = Drag;
        }
        if (StepParticle(Particles[I], DeltaSeconds, DragFactor))
            continue;
        Particles[I] = Particles.back();
        Particles.pop_back();
    }
}

void AMorvekVfxField::EmitQuad(const FMorvekVfxParticle& Q, bool bParticle, const FMorvekVfxView& View,
                               FMorvekVfxInstanceLists& Glow, FMorvekVfxInstanceLists& Soft)
{
    EmitQuad(Q, bParticle, View, FMorvekVfxFrameAxes(View), Glow, Soft);
}

void AMorvekVfxField::EmitQuad(const FMorvekVfxParticle& Q, bool bParticle, const FMorvekVfxView& View,
                               const FMorvekVfxFrameAxes& Axes, FMorvekVfxInstanceLists& Glow, FMorvekVfxInstanceLists& Soft)
{
    // The sinks let the list path and the direct path run the same EmitQuadInto, so a quad looks
    // the same either way.
    FListSink GlowSink{Glow};
    FListSink SoftSink{Soft};
    EmitQuadInto(Q, bParticle, View, Axes, GlowSink, SoftSink);
}

template <typename FSink>
void AMorvekVfxField::EmitQuadInto(const FMorvekVfxParticle& Q, bool bParticle, const FMorvekVfxView& View,
                                   const FMorvekVfxFrameAxes& Axes, FSink& Glow, FSink& Soft)
{
    // Particles still waiting for their start are not drawn.
    if (Q.Age < 0.0f)
        return;
    // Frame quads have no life to run through: T stays 0, so they show their start size and colour
    // unfaded. The floor under Lifetime avoids a division by 0.
    const float T = bParticle ? FMath::Clamp(Q.Age / std::max(Q.Lifetime, 0.0001f), 0.0f, 1.0f) : 0.0f;

    // Size changes fast at first and then settles: at T 0.5 Ease is 0.75, so a width going from 10
    // to 30 is already 25. Colour below follows T evenly.
    const double Ease = 1.0 - (1.0 - T) * (1.0 - T);
    double Width = Q.StartSize.X + (Q.EndSize.X - Q.StartSize.X) * Ease;
    double Height = Q.StartSize.Y + (Q.EndSize.Y - Q.StartSize.Y) * Ease;
    if (Q.StretchBySpeed > 0.0f)
        Width += Q.Velocity.Size() * Q.StretchBySpeed;

    // pow(x, 1) is x exactly; most records fade linearly, and pow is a good share of a frame.
    float Fade = Q.FadePower == 1.0f ? 1.0f - T : std::pow(1.0f - T, Q.FadePower);
    // With FadeIn 0.1 a particle of age 0.05 has half its strength. At age 0 it has none and is
    // dropped by the alpha test below.
    if (bParticle && Q.FadeIn > 0.0f)
        Fade *= FMath::Clamp(Q.Age / Q.FadeIn, 0.0f, 1.0f);

    float R = Q.StartColor.R + (Q.EndColor.R - Q.StartColor.R) * T;
    float G = Q.StartColor.G + (Q.EndColor.G - Q.StartColor.G) * T;
    float B = Q.StartColor.B + (Q.EndColor.B - Q.StartColor.B) * T;
    const float BaseAlpha = Q.StartColor.A + (Q.EndColor.A - Q.StartColor.A) * T;
    float Alpha = BaseAlpha * Fade;
    if (Alpha <= MinAlpha || Width <= 0.01 || Height <= 0.01)
        return;
    R = std::min(R, MaxChannel);
    G = std::min(G, MaxChannel);
    B = std::min(B, MaxChannel);

    const FVector& Forward = Axes.Forward;
    // The quad is drawn slightly nearer the camera than its record. Depth is measured from the
    // moved point along the view direction and kept at 10 or more, so a point behind the camera
    // also gets 10.
    const FVector P = Q.Location - Forward * double(View.TowardCamera);
    const double Depth = std::max((P - View.CameraLocation) | Forward, 10.0);

    float Halo = Q.HaloShare;
    if (Q.Facing != EMorvekVfxFacing::Ground)
    {
        // Quads right in front of the lens fade out instead of filling the screen.
        Alpha *= float(FMath::SmoothStep(25.0, 140.0, Depth));
        if (Alpha <= MinAlpha)
            return;
        Halo = Q.HaloShare * (1.0f - 0.5f * View.FirstPersonWeight);
        if (Q.Shape == EMorvekVfxShape::Dot)
        {
            // A dot is held to half its depth, 30 at depth 60, so it cannot cover the view up
            // close.
            Width = std::min(Width, Depth * 0.5);
            Height = std::min(Height, Depth * 0.5);
        }
        // Keeps streaks thin near the camera: at depth 100 the height is at most 4.5, and the
        // limit itself never falls below 1.5.
        if (Q.Shape == EMorvekVfxShape::Spark || (Q.Shape == EMorvekVfxShape::Line && Q.Facing == EMorvekVfxFacing::Axis))
            Height = std::min(Height, std::max(Depth * 0.045, 1.5));
    }

    // Never thinner than the art pixels at this depth, so nothing shimmers out of the picture.
    const double Pixel = Depth * View.ArtPixelScale;
    float Softness = Q.Softness;
    switch (Q.Shape)
    {
    // The minimum sizes come after the limits above, so where they conflict the minimum wins.
    case EMorvekVfxShape::Dot:
        Width = std::max(Width, 2.4 * Pixel);
        Height = std::max(Height, 2.4 * Pixel);
        break;
    case EMorvekVfxShape::Ring:
        // Softness is relative to the ring's radius, taken from its shorter side: with Pixel 1 and
        // a side of 40 the edge needs at least 2 / 20 = 0.1. The inner floor of 0.1 protects the
        // division.
        Softness = FMath::Clamp(float(std::max(2.0 * Pixel / std::max(std::min(Width, Height) * 0.5, 0.1), double(Q.Softness))),
                                0.02f, 1.0f);
        break;
    case EMorvekVfxShape::Line:
        Height = std::max(Height, 2.0 * Pixel);
        break;
    case EMorvekVfxShape::Spark:
        Width = std::max(Width, 3.0 * Pixel);
        Height = std::max(Height, 3.0 * Pixel);
        break;
    default:
        break;
    }

    const FTransform Transform = MakeQuadTransform(Q, P, Width, Height, View, Axes);
    // Such a quad carries its full alpha into the soft component and gets neither glow nor halo.
    if (Q.bSoftOnly)
    {
        Soft.Add(Transform, R, G, B, Alpha, Q.Shape, Softness);
        return;
    }
    Glow.Add(Transform, R, G, B, Alpha, Q.Shape, Softness);
    if (Halo > 0.0f)
    {
        // Brings the halo's colour to 1 or below while keeping its hue: 3, 1.5 and 0.6 become 1,
        // 0.5 and 0.2. Scale is at least 1, so dim colours are not brightened.
        const float Scale = std::max({1.0f, R, G, B, BaseAlpha});
        Soft.Add(Transform, R / Scale, G / Scale, B / Scale, std::min(Halo * Alpha, 1.0f), Q.Shape, Softness);
    }
}

FTransform AMorvekVfxField::MakeQuadTransform(const FMorvekVfxParticle& Q, const FVector& P, double Width, double Height,
                                              const FMorvekVfxView& View)
{
    return MakeQuadTransform(Q, P, Width, Height, View, FMorvekVfxFrameAxes(View));
}

FTransform AMorvekVfxField::MakeQuadTransform(const FMorvekVfxParticle& Q, const FVector& P, double Width, double Height,
                                              const FMorvekVfxView& View, const FMorvekVfxFrameAxes& Axes)
{
    // Sizes are divided by 100 to become a scale, so a width of 250 gives 2.5.
    const FVector Scale(Width / 100.0, Height / 100.0, 1.0);
    FVector X;
    FVector Y;
    switch (Q.Facing)
    {
    case EMorvekVfxFacing::Fixed:
        return FTransform(Q.Rotation, P, Scale);
    case EMorvekVfxFacing::Axis:
    {
        // The long side follows the given axis, or the movement if there is none, or the camera's
        // right for a particle at rest.
        FVector D = AnyAbove(Q.Axis, 0.0001) ? Q.Axis.GetSafeNormal() : NormalOrZero(Q.Velocity);
        if (!AnyAbove(D, 0.0001))
            D = Axes.Right;
        const FVector V = NormalOrZero(P - View.CameraLocation);
        // Perpendicular to both the line of sight and D, so the quad turns about its axis to show
        // its broad side. Looked at along D the product vanishes, and Up takes its place.
        Y = V ^ D;
        if (Y.SizeSquared() < 0.0001)
            Y = Axes.Up;
        Y = Y.GetSafeNormal();
        X = D;
        break;
    }
    case EMorvekVfxFacing::Ground:
    {
        // Only the level part of the axis counts; a zero or vertical axis falls back to world X. Y
        // is Z cross X, so X (1, 0, 0) gives Y (0, 1, 0) and the quad lies flat.
        X = FVector(Q.Axis.X, Q.Axis.Y, 0.0).GetSafeNormal();
        if (X.SizeSquared() < 0.5)
            X = FVector(1.0, 0.0, 0.0);
        Y = FVector(0.0, 0.0, 1.0) ^ X;
        break;
    }
    case EMorvekVfxFacing::Camera:
    default:
        // CameraFacing has to be passed on untouched, as FScenePoolSink recognises these quads by
        // comparing it exactly.
        return FTransform(Axes.CameraFacing, P, Scale);
    }
    return FTransform(FRotationMatrix::MakeFromXY(X, Y).ToQuat(), P, Scale);
}

void AMorvekVfxField::AppendInstance(FMorvekVfxInstanceLists& Lists, const FTransform& Transform, float R, float G, float B,
                                     float A, EMorvekVfxShape Shape, float Softness)
{
    Lists.Transforms.push_back(Transform);
    Lists.Customs.insert(Lists.Customs.end(), {R, G, B, A, float(uint8(Shape)), Softness});
}

FMorvekVfxSyncPlan AMorvekVfxField::PlanSync(int32 Need, int32 Have, int32 LastCount)
{
    FMorvekVfxSyncPlan Plan;
    // Nothing to draw and nothing left visible from the last frame: the pool can stay untouched.
    if (Need == 0 && (Have == 0 || LastCount == 0))
    {
        Plan.bUnchanged = true;
        Plan.Count = Have;
        return Plan;
    }
    Plan.Count = Have;
    // Spare instances are kept so that a varying count does not resize the pool all the time. For
    // Need 100 it is rebuilt only when it holds more than 456; it then starts from 0 and adds 100.
    if (2 * Need + 256 < Have)
    {
        Plan.bClear = true;
        Plan.Count = 0;
    }
    if (Plan.Count < Need)
    {
        Plan.Add = Need - Plan.Count;
        Plan.Count = Need;
    }
    return Plan;
}

void AMorvekVfxField::SyncInstances(UInstancedStaticMeshComponent* Component, FMorvekVfxInstanceLists& Lists, int32& LastCount)
{
    if (!Component)
        return;
    const int32 Need = Lists.Num();
    const FMorvekVfxSyncPlan Plan = PlanSync(Need, Component->GetInstanceCount(), LastCount);
    if (Plan.bUnchanged)
        return;
    // Instances past the last frame's quads are parked already (as are new ones): only those up
    // to the larger of the two counts change.
    const int32 Written = std::min(Plan.Count, Plan.bClear ? Need : std::max(Need, LastCount));
    // Recorded before the early return below, since a cleared pool with nothing to write has to
    // count as empty next frame.
    LastCount = Need;
    if (Plan.bClear)
        Component->ClearInstances();
    if (Plan.Add > 0)
    {
        // New instances start parked, so they show nothing until the batch update fills them.
        std::vector<FTransform> Parked(size_t(Plan.Add), ParkingTransform);
        Component->AddInstances(Parked, false, true);
    }
    if (Written == 0)
        return;

    // Written is never below Need, so this only lengthens the lists: the added entries park the
    // quads left over from the last frame and zero their custom values.
    Lists.Transforms.resize(size_t(Written), ParkingTransform);
    Lists.Customs.resize(size_t(Written) * CustomFloats, 0.0f);
    Component->BatchUpdateInstancesTransforms(0, Lists.Transforms, true, true, true);
    Component->BatchUpdateInstancesCustomData(0, Lists.Customs, true);
}
