/*
 * Builds props out of components at run time and can later swap their visible shapes for one
 * packaged mesh or figure. The shape builders go through AddShape, which records the part in
 * Parts; blockers and glow cards are taken out of that list again, so the code that recolours,
 * hides or measures parts passes them by. ApplyVisualSlot, run at begin-play or from
 * SetVisualSlot, sets bSlotApplied and hides the parts; from then on AddShape adds new parts
 * hidden. AddSwing fills Swings and switches on the tick, which rocks the pivots from the world's
 * time.
 */
#include "Props/MorvekPropActor.h"

#include "Meshes/MorvekRuntimeMaterials.h"
#include "Meshes/MorvekVisuals.h"

#include "Anim/AnimSequence.h"
#include "Assets/ConstructorHelpers.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/SkeletalMesh.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/MathUtility.h"
#include "Framework/ActorSpawnParameters.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_STRUCT(FMorvekPropSwing)
{
    MORVEK_PROPERTY(Pivot);
}

MORVEK_IMPLEMENT_CLASS(AMorvekPropActor, CLASS_None)
{
    MORVEK_PROPERTY(VisualSlot);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Parts);
    MORVEK_PROPERTY(SlotMesh);
    MORVEK_PROPERTY(SlotFigure);
    MORVEK_PROPERTY(Swings);
    MORVEK_PROPERTY(CubeMesh);
    MORVEK_PROPERTY(SphereMesh);
    MORVEK_PROPERTY(CylinderMesh);
    MORVEK_PROPERTY(ConeMesh);
    MORVEK_PROPERTY(PlaneMesh);
    MORVEK_PROPERTY(ShapeMaterial);
}

AMorvekPropActor::AMorvekPropActor()
{
    // Found once per process and shared by every prop.
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Sphere(TEXT("/Engine/BasicShapes/Sphere.Sphere"));
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Cylinder(TEXT("/Engine/BasicShapes/Cylinder.Cylinder"));
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Cone(TEXT("/Engine/BasicShapes/Cone.Cone"));
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Plane(TEXT("/Engine/BasicShapes/Plane.Plane"));
    static ConstructorHelpers::FObjectFinder<UMaterialInterface> Material(
        TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"));
    CubeMesh = Cube.Object;
    SphereMesh = Sphere.Object;
    CylinderMesh = Cylinder.Object;
    ConeMesh = Cone.Object;
    PlaneMesh = Plane.Object;
    ShapeMaterial = Material.Object;

    Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);

    PrimaryActorTick.bCanEverTick = true;
    // A prop without swings needs no tick; AddSwing turns it on.
    PrimaryActorTick.bStartWithTickEnabled = false;
}

// A value outside the listed shapes falls back to the cube.
UStaticMesh* AMorvekPropActor::GetShapeMesh(EMorvekPropShape Shape) const
{
    switch (Shape)
    {
    case EMorvekPropShape::Sphere: return SphereMesh;
    case EMorvekPropShape::Cylinder: return CylinderMesh;
    case EMorvekPropShape::Cone: return ConeMesh;
    case EMorvekPropShape::Plane: return PlaneMesh;
    default: return CubeMesh;
    }
}

// The component comes back attached but not yet registered: callers finish its setup and then call
// RegisterComponent themselves.
UStaticMeshComponent* AMorvekPropActor::MakeMeshComponent(USceneComponent* Parent)
{
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(this);
    Mesh->SetMobility(EComponentMobility::Movable);
    Mesh->SetupAttachment(Parent ? Parent : Root.Get());
    return Mesh;
}

UStaticMeshComponent* AMorvekPropActor::AddShape(EMorvekPropShape Shape, const FVector& Location, const FRotator& Rotation,
                                                 const FVector& SizeCm, const FLinearColor& Color, bool bCollide,
                                                 USceneComponent* Parent)
{
    UStaticMeshComponent* Part = MakeMeshComponent(Parent);
    Part->SetStaticMesh(GetShapeMesh(Shape));
    // Must come before SetMeshColor, which makes its dynamic instance from whatever material 0 is
    // at that moment. Each part so gets an instance of its own and can be coloured alone.
    Part->SetMaterial(0, ShapeMaterial);
    Part->SetRelativeLocationAndRotation(Location, Rotation);
    // The basic shapes measure 100 cm, so a size of 250 cm becomes a scale of 2.5.
    Part->SetRelativeScale3D(SizeCm * 0.01);
    Part->SetGenerateOverlapEvents(false);
    if (bCollide)
        Part->SetCollisionProfileName("BlockAll");
    else
        Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Part->RegisterComponent();
    SetMeshColor(Part, Color);
    // The slot's mesh already stands in for the shapes, so a late part must not show through it.
    // It still collides when bCollide is set.
    if (bSlotApplied)
        Part->SetHiddenInGame(true, true);
    Parts.push_back(Part);
    return Part;
}

UStaticMeshComponent* AMorvekPropActor::AddBox(const FVector& Location, const FVector& SizeCm, const FLinearColor& Color,
                                               bool bCollide, USceneComponent* Parent)
{
    return AddShape(EMorvekPropShape::Cube, Location, FRotator(0.0, 0.0, 0.0), SizeCm, Color, bCollide, Parent);
}

UStaticMeshComponent* AMorvekPropActor::AddSphere(const FVector& Location, const FVector& SizeCm, const FLinearColor& Color,
                                                  bool bCollide, USceneComponent* Parent)
{
    return AddShape(EMorvekPropShape::Sphere, Location, FRotator(0.0, 0.0, 0.0), SizeCm, Color, bCollide, Parent);
}

UStaticMeshComponent* AMorvekPropActor::AddCylinder(const FVector& Location, float Diameter, float Height,
                                                    const FLinearColor& Color, const FRotator& Rotation, bool bCollide,
                                                    USceneComponent* Parent)
{
    return AddShape(EMorvekPropShape::Cylinder, Location, Rotation, FVector(Diameter, Diameter, Height), Color, bCollide, Parent);
}

UStaticMeshComponent* AMorvekPropActor::AddCone(const FVector& Location, float Diameter, float Height, const FLinearColor& Color,
                                                const FRotator& Rotation, USceneComponent* Parent)
{
    return AddShape(EMorvekPropShape::Cone, Location, Rotation, FVector(Diameter, Diameter, Height), Color, false, Parent);
}

// The cube is centred between the ends and its X size is their distance: from (0, 0, 0) to (300,
// 0, 400) it sits at (150, 0, 200), is 500 cm long and pitches up by about 53 degrees. Equal ends
// give a length of 0.
UStaticMeshComponent* AMorvekPropActor::AddBeam(const FVector& From, const FVector& To, float Thickness,
                                                const FLinearColor& Color, bool bCollide)
{
    const FVector Delta = To - From;
    const FRotator Direction = Delta.Rotation();
    return AddShape(EMorvekPropShape::Cube, (From + To) * 0.5, FRotator(Direction.Pitch, Direction.Yaw, 0.0),
                    FVector(Delta.Size(), Thickness, Thickness), Color, bCollide, nullptr);
}

UStaticMeshComponent* AMorvekPropActor::AddBlocker(const FVector& Location, const FVector& SizeCm, USceneComponent* Parent)
{
    UStaticMeshComponent* Blocker = AddBox(Location, SizeCm, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), true, Parent);
    Blocker->SetHiddenInGame(true, true);
    Blocker->SetCastShadow(false);
    // AddShape has just listed it. Left in Parts, it would enlarge GetSlotFitBox and could become
    // the part whose look the slot mesh wears.
    std::erase(Parts, Blocker);
    return Blocker;
}

UStaticMeshComponent* AMorvekPropActor::AddGlowCard(const FVector& Location, const FVector2D& Size, const FLinearColor& Color,
                                                    float Intensity, float Opacity, bool bFlat, bool bGlow,
                                                    USceneComponent* Parent)
{
    UMaterialInstanceDynamic* Material = MakeVfxMaterial(this, Color, Intensity, Opacity, bGlow);
    // Checked before any component is made, so a failure leaves nothing on the prop.
    if (!Material)
        return nullptr;
    const FRotator Rotation = bFlat ? FRotator(0.0, 0.0, 0.0) : FRotator(90.0, 0.0, 0.0);
    // A pitch of 90 degrees turns the plane's X axis upright, so the height goes on X and the
    // width on Y: a standing card of 200 by 50 gets (50, 200, 100). The plane has no thickness,
    // and 100 leaves its Z scale at 1.
    const FVector CardSize = bFlat ? FVector(Size.X, Size.Y, 100.0) : FVector(Size.Y, Size.X, 100.0);
    UStaticMeshComponent* Card = AddShape(EMorvekPropShape::Plane, Location, Rotation, CardSize, Color, false, Parent);
    // Replaces the coloured shape material that AddShape put on; the card's colour comes from the
    // effect material instead.
    Card->SetMaterial(0, Material);
    Card->SetCastShadow(false);
    std::erase(Parts, Card);
    // A card added after the slot was applied stays visible: cards are never part of the shapes
    // the slot's mesh replaces.
    Card->SetHiddenInGame(false, true);
    return Card;
}

USceneComponent* AMorvekPropActor::AddPivot(const FVector& Location, USceneComponent* Parent, const FRotator& Rotation)
{
    USceneComponent* Pivot = NewObject<USceneComponent>(this);
    Pivot->SetMobility(EComponentMobility::Movable);
    Pivot->SetupAttachment(Parent ? Parent : Root.Get());
    // AddSwing takes the rotation the pivot has when it is called as the rest position, so a pivot
    // should be turned to its final pose before it is made to swing.
    Pivot->SetRelativeLocationAndRotation(Location, Rotation);
    Pivot->RegisterComponent();
    return Pivot;
}

// Lights are not in Parts, so they stay lit when the visual slot hides the shapes.
UPointLightComponent* AMorvekPropActor::AddPointLight(const FVector& Location, float Intensity, float AttenuationRadius,
                                                      const FLinearColor& Color, bool bCastShadows)
{
    UPointLightComponent* Light = NewObject<UPointLightComponent>(this);
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetupAttachment(Root);
    Light->SetRelativeLocation(Location);
    Light->SetIntensityUnits(ELightUnits::Candelas);
    Light->SetIntensity(Intensity);
    Light->SetAttenuationRadius(AttenuationRadius);
    Light->SetLightColor(Color, true);
    Light->SetCastShadows(bCastShadows);
    Light->RegisterComponent();
    return Light;
}

USpotLightComponent* AMorvekPropActor::AddSpotLight(const FVector& Location, const FRotator& Rotation, float Intensity,
                                                    float OuterConeDegrees, float AttenuationRadius, const FLinearColor& Color,
                                                    bool bCastShadows)
{
    USpotLightComponent* Light = NewObject<USpotLightComponent>(this);
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetupAttachment(Root);
    Light->SetRelativeLocationAndRotation(Location, Rotation);
    Light->SetIntensityUnits(ELightUnits::Candelas);
    Light->SetIntensity(Intensity);
    Light->SetOuterConeAngle(OuterConeDegrees);
    // An outer cone of 40 degrees gets an inner one of 22, with the light fading between the two.
    Light->SetInnerConeAngle(0.55f * OuterConeDegrees);
    Light->SetAttenuationRadius(AttenuationRadius);
    Light->SetLightColor(Color, true);
    Light->SetCastShadows(bCastShadows);
    Light->RegisterComponent();
    return Light;
}

UStaticMeshComponent* AMorvekPropActor::AddSlotMesh(FName Slot, const FVector& Location, const FRotator& Rotation,
                                                    USceneComponent* Parent, bool bMirrorY)
{
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Entry;
    // Unknown slots are turned away before any component exists; the load further down can still
    // fail and has to clean up.
    if (!Visuals || Slot.IsNone() || !Visuals->FindSlot(Slot, Entry))
        return nullptr;
    // The caller's placement and the mirroring go on this pivot, which leaves the mesh's own
    // relative transform to the slot's row.
    USceneComponent* Pivot = AddPivot(Location, Parent, Rotation);
    if (bMirrorY)
        Pivot->SetRelativeScale3D(FVector(1.0, -1.0, 1.0));
    UStaticMeshComponent* Mesh = MakeMeshComponent(Pivot);
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Mesh->RegisterComponent();
    if (!Visuals->LoadSlotMesh(Mesh, Slot))
    {
        Mesh->DestroyComponent();
        Pivot->DestroyComponent();
        return nullptr;
    }
    return Mesh;
}

// Swings on the same pivot do not add up: Tick sets the whole rotation for each entry, so the last
// one added wins. To rock on several axes with one period, give a single swing an amplitude on
// each of them.
void AMorvekPropActor::AddSwing(USceneComponent* Pivot, const FRotator& Amplitude, float PeriodSeconds, float Phase)
{
    if (!Pivot)
        return;
    FMorvekPropSwing Swing;
    Swing.Pivot = Pivot;
    Swing.BaseRotation = Pivot->GetRelativeRotation();
    Swing.Amplitude = Amplitude;
    // The period is a divisor in Tick; the floor keeps zero and negative values out.
    Swing.PeriodSeconds = PeriodSeconds > 0.05f ? PeriodSeconds : 0.05f;
    Swing.Phase = Phase;
    Swings.push_back(Swing);
    SetActorTickEnabled(true);
}

void AMorvekPropActor::SetPartsColor(const FLinearColor& Color)
{
    for (UStaticMeshComponent* Part : Parts)
        if (Part)
            SetMeshColor(Part, Color);
    // SlotMesh alone is not enough as a test: it also exists after a load that failed, when the
    // parts are still what is seen. The same three conditions guard the other part-wide setters.
    if (bSlotMeshWearsPartsLook && bSlotApplied && SlotMesh)
        SetMeshColor(SlotMesh, Color);
}

void AMorvekPropActor::SetPartsLighting(bool bChannel0, bool bChannel1, bool bChannel2, bool bCastShadow)
{
    for (UStaticMeshComponent* Part : Parts)
    {
        if (!Part)
            continue;
        Part->SetLightingChannels(bChannel0, bChannel1, bChannel2);
        Part->SetCastShadow(bCastShadow);
    }
    if (bSlotMeshWearsPartsLook && bSlotApplied && SlotMesh)
    {
        SlotMesh->SetLightingChannels(bChannel0, bChannel1, bChannel2);
        SlotMesh->SetCastShadow(bCastShadow);
    }
}

// All parts end up sharing this one material object. If it is a dynamic instance, a later
// SetMeshColor on one part recolours every part that wears it. Parts added afterwards start again
// with ShapeMaterial.
void AMorvekPropActor::SetPartsMaterial(UMaterialInterface* Material)
{
    if (!Material)
        return;
    for (UStaticMeshComponent* Part : Parts)
        if (Part)
            Part->SetMaterial(0, Material);
    if (bSlotMeshWearsPartsLook && bSlotApplied && SlotMesh)
        SlotMesh->SetMaterial(0, Material);
}

UMaterialInstanceDynamic* AMorvekPropActor::ApplySurfaceMaterial(const TCHAR* TexturePath, float TileSize,
                                                                 const FLinearColor& Tint, float Roughness)
{
    UMaterialInstanceDynamic* Material = MakeSurfaceMaterial(this, TexturePath, TileSize, Tint, Roughness, 0.0f);
    // A null material passes straight through and leaves the parts as they were.
    SetPartsMaterial(Material);
    return Material;
}

// Before play the name is just stored and BeginPlay applies it. Once a slot has been applied, a
// new name is stored but the mesh on show stays.
void AMorvekPropActor::SetVisualSlot(FName Slot)
{
    VisualSlot = Slot;
    if (HasActorBegunPlay())
        ApplyVisualSlot();
}

USceneComponent* AMorvekPropActor::GetSlotParent() const
{
    return Root;
}

// The asset's type picks the way: a skeletal mesh becomes SlotFigure, a static mesh SlotMesh, and
// anything else leaves the shapes visible. bSlotApplied is set only on success, so a failed
// attempt can be repeated and a successful one is not.
void AMorvekPropActor::ApplyVisualSlot()
{
    if (bSlotApplied || VisualSlot.IsNone())
        return;
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Entry;
    if (!Visuals || !Visuals->FindSlot(VisualSlot, Entry))
        return;
    UObject* Asset = Visuals->ResolveSlot(VisualSlot);
    if (auto* Figure = Cast<USkeletalMesh>(Asset))
    {
        // Like a slot mesh the figure carries no collision: the prop keeps its parts' and blockers'.
        SlotFigure = NewObject<USkeletalMeshComponent>(this);
        SlotFigure->SetMobility(EComponentMobility::Movable);
        SlotFigure->SetupAttachment(GetSlotParent());
        SlotFigure->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        SlotFigure->RegisterComponent();
        SlotFigure->SetSkeletalMesh(Figure, true);
        SlotFigure->SetRelativeLocation(Entry.Offset);
        SlotFigure->SetRelativeRotation(Entry.Rotation);
        SlotFigure->SetRelativeScale3D(FVector(Entry.Scale, Entry.Scale, Entry.Scale));
        SlotFigure->SetAnimationMode(EAnimationMode::AnimationSingleNode);
        // Keeps the pose advancing while the figure is off screen.
        SlotFigure->VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPoseAndRefreshBones;
        // For a slot named "Guard" the clip is looked up as "Guard.Anim". When that does not give
        // an animation sequence, the figure is still applied, without a clip.
        if (auto* Clip = Cast<UAnimSequence>(Visuals->ResolveSlot(FName(VisualSlot.ToString() + ".Anim"))))
            SlotFigure->PlayAnimation(Clip, true);
        bSlotApplied = true;
    }
    else if (Cast<UStaticMesh>(Asset))
    {
        // A component left from an earlier failed load is used again, so repeated tries do not
        // pile up components.
        if (!SlotMesh)
        {
            SlotMesh = MakeMeshComponent(GetSlotParent());
            SlotMesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            SlotMesh->RegisterComponent();
        }
        bSlotApplied = Visuals->LoadSlotMesh(SlotMesh, VisualSlot);
        // Has to follow the load, because the fit reads the loaded mesh's bounds and the scale
        // that its row gave it.
        if (bSlotApplied && bSlotMeshWearsPartsLook)
            WearPartsLook();
    }
    if (!bSlotApplied)
        return;
    // The parts are hidden, not destroyed: they go on blocking, and GetSlotFitBox can still
    // measure them.
    for (UStaticMeshComponent* Part : Parts)
        if (Part)
            Part->SetHiddenInGame(true, true);
    // Called last, so an override finds the flag set and the parts already hidden.
    OnVisualSlotApplied();
}

// Each part's mesh bounds are carried corner by corner through the world into Root's space, so
// parts on turned or moved pivots count where they stand now. For a turned part, the result is the
// box around its turned bounds, which can be larger than the visible shape.
FBox AMorvekPropActor::GetSlotFitBox() const
{
    FBox Box;
    if (!Root)
        return Box;
    const FTransform RootTransform = Root->GetComponentTransform();
    for (UStaticMeshComponent* Part : Parts)
    {
        const UStaticMesh* Mesh = Part ? Part->GetStaticMesh() : nullptr;
        if (!Mesh)
            continue;
        const FBox Local = Mesh->GetBoundingBox();
        const FTransform PartTransform = Part->GetComponentTransform();
        // The three bits of Corner pick Min or Max for X, Y and Z: 5 is binary 101 and gives
        // Max.X, Min.Y, Max.Z.
        for (int32 Corner = 0; Corner < 8; ++Corner)
            Box += RootTransform.InverseTransformPosition(PartTransform.TransformPosition(
                FVector(Corner & 1 ? Local.Max.X : Local.Min.X, Corner & 2 ? Local.Max.Y : Local.Min.Y, Corner & 4 ? Local.Max.Z : Local.Min.Z)));
    }
    return Box;
}

void AMorvekPropActor::WearPartsLook()
{
    const UStaticMesh* Mesh = SlotMesh->GetStaticMesh();
    const FBox Target = GetSlotFitBox();
    // The box is in Root's space while the mesh is placed relative to its parent, so the numbers
    // fit just when that parent is Root. Otherwise the mesh keeps its place and takes on the look
    // alone.
    if (Mesh && Target.IsValid && GetSlotParent() == Root.Get())
    {
        // Per axis, the mesh's bounds onto the target box; a flat axis keeps the row's scale.
        const FBox Own = Mesh->GetBoundingBox();
        const FVector OwnSize = Own.Max - Own.Min, TargetSize = Target.Max - Target.Min;
        FVector Scale = SlotMesh->GetRelativeScale3D();
        for (int32 Axis = 0; Axis < 3; ++Axis)
            if (OwnSize[Axis] > 1e-3)
                Scale[Axis] = TargetSize[Axis] / OwnSize[Axis];
        // The scales above pair the mesh's axes with Root's, which holds only without a rotation,
        // so the row's rotation is dropped.
        SlotMesh->SetRelativeRotation(FRotator(0.0, 0.0, 0.0));
        SlotMesh->SetRelativeScale3D(Scale);
        // Brings the two centres together, allowing for a mesh whose origin is not in its middle.
        // On one axis, a mesh from 0 to 50 and a target from -100 to 100 give scale 4 and location
        // 0 - 25 * 4 = -100, so the mesh spans -100 to 100.
        SlotMesh->SetRelativeLocation((Target.Min + Target.Max) * 0.5 - (Own.Min + Own.Max) * 0.5 * Scale);
    }
    for (UStaticMeshComponent* Part : Parts)
    {
        if (!Part)
            continue;
        // The part's material object is shared, not copied, so parameters later set on that
        // instance show on the slot mesh too.
        if (UMaterialInterface* Material = Part->GetMaterial(0))
            SlotMesh->SetMaterial(0, Material);
        SlotMesh->SetLightingChannels(Part->LightingChannels.bChannel0, Part->LightingChannels.bChannel1,
                                      Part->LightingChannels.bChannel2);
        SlotMesh->SetCastShadow(Part->CastShadow);
        // The first part that is not null sets the look; the others are not asked.
        break;
    }
}

void AMorvekPropActor::BeginPlay()
{
    Super::BeginPlay();
    // Parts added up to now are hidden together here if the slot resolves; later ones are hidden
    // by AddShape.
    ApplyVisualSlot();
}

void AMorvekPropActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (Swings.empty())
        return;
    const UWorld* World = GetWorld();
    const float Time = World ? float(World->GetTimeSeconds()) : 0.0f;
    for (const FMorvekPropSwing& Swing : Swings)
    {
        if (!Swing.Pivot)
            continue;
        // The angle comes from the absolute time rather than from summed steps, so it does not
        // drift with the frame rate. With a period of 2 s and phase 0, the sine is 1 at 0.5 s, and
        // a base yaw of 10 with an amplitude of 5 stands at 15.
        const float S = std::sin((Time + Swing.Phase) * 6.2831855f / Swing.PeriodSeconds);
        Swing.Pivot->SetRelativeRotation(FRotator(Swing.BaseRotation.Pitch + S * Swing.Amplitude.Pitch,
                                                  Swing.BaseRotation.Yaw + S * Swing.Amplitude.Yaw,
                                                  Swing.BaseRotation.Roll + S * Swing.Amplitude.Roll));
    }
}

AMorvekPropActor* SpawnPropActor(UWorld* World, const FVector& Location, const FRotator& Rotation)
{
    if (!World)
        return nullptr;
    const FTransform Transform(Rotation.Quaternion(), Location, FVector(1.0, 1.0, 1.0));
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // Spawning stops before construction and FinishSpawning completes it below, so the prop must
    // not be handed out before that call. Both steps get the same transform.
    Params.bDeferConstruction = true;
    AActor* Spawned = World->SpawnActor(AMorvekPropActor::StaticClass(), &Transform, Params);
    AMorvekPropActor* Prop = Cast<AMorvekPropActor>(Spawned);
    if (!Prop)
        return nullptr;
    Prop->FinishSpawning(Transform);
    return Prop;
}

void SetMeshColor(UStaticMeshComponent* Mesh, const FLinearColor& Color)
{
    if (!Mesh)
        return;
    // An instance that is already on the mesh is reused, so repeated colouring makes no new
    // objects, and any mesh sharing that instance changes colour with it.
    UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(0));
    if (!Material)
        Material = Mesh->CreateDynamicMaterialInstance(0, Mesh->GetMaterial(0));
    if (!Material)
        return;
    // Both names are set so that one call serves materials that use either; a parameter the
    // material does not have is ignored.
    Material->SetVectorParameterValue("Color", Color);
    Material->SetVectorParameterValue("Tint", Color);
}
