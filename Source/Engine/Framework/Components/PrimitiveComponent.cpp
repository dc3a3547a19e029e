/*
 * Gives a scene component a body in the world's collision scene and keeps that body, the bounds
 * and the overlap list in step with it. Setting changes and transform updates alter the body and
 * then queue an overlap update with the world. That update compares a fresh query with the stored
 * partners, edits the lists on both sides and only afterwards broadcasts the events. BodyOrder and
 * BodyWorld outlive a body that is put away, so a component whose collision is switched off and on
 * keeps its place in creation order.
 */
#include "Framework/Components/PrimitiveComponent.h"

#include "Framework/Actor.h"
#include "Framework/FrameworkLog.h"
#include "Framework/World.h"
#include "Object/ObjectArray.h"
#include "Physics/CollisionObjectId.h"
#include "Physics/CollisionProfile.h"
#include "Physics/CollisionScene.h"
#include "Physics/CollisionTriangleMesh.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UPrimitiveComponent, CLASS_None)
{
    MORVEK_PROPERTY(bGenerateOverlapEvents);
    MORVEK_PROPERTY(bRenderInMainPass);
    MORVEK_PROPERTY(bRenderInDepthPass);
    MORVEK_PROPERTY(CastShadow);
    MORVEK_PROPERTY(bCastHiddenShadow);
    MORVEK_PROPERTY(bRenderCustomDepth);
    MORVEK_PROPERTY(CustomDepthStencilValue);
    MORVEK_PROPERTY(bCustomDepthOnlyHides);
    MORVEK_PROPERTY(bVisibleInSceneCaptureOnly);
    MORVEK_PROPERTY(bHiddenInSceneCapture);
    MORVEK_PROPERTY(bReceivesDecals);
    MORVEK_PROPERTY(TranslucencySortPriority);
    MORVEK_PROPERTY(BoundsScale);
}

namespace
{
// Profile name that marks responses set by hand rather than taken from a profile.
const FName NAME_CustomProfile("Custom");

UObject* ResolveObjectId(uint64 Id)
{
    // The low 32 bits go in as the first argument and the high 32 bits as the second:
    // 0x0000000500000002 looks up 2 with 5.
    return FUObjectArray::Get().Resolve(int32(uint32(Id & 0xFFFFFFFFu)), uint32(Id >> 32));
}

// The cast yields null when the id resolves to nothing or to an object of another type.
AActor* ResolveActorId(uint64 Id) { return dynamic_cast<AActor*>(ResolveObjectId(Id)); }
UPrimitiveComponent* ResolveComponentId(uint64 Id) { return dynamic_cast<UPrimitiveComponent*>(ResolveObjectId(Id)); }

// Hits and overlaps resolve their ids through these from the first query on.
const bool bResolversInstalled = [] {
    // Runs as the initialiser of a namespace-level constant, so no explicit setup call is needed.
    FCollisionObjectId::ActorResolver = &ResolveActorId;
    FCollisionObjectId::ComponentResolver = &ResolveComponentId;
    return true;
}();

// The local shape in world scale, as the collision scene scales bodies, grown by Inflation.
FCollisionShape ScaleShape(const FCollisionShape& Shape, const FVector& Scale3D, double Inflation)
{
    // Mirrored scales count by size only. Round shapes take the smaller of X and Y so they stay
    // round: with scale (2, 3, -4) and Inflation 1, a capsule of radius 10 and half height 50
    // becomes 10 * 2 + 1 = 21 and 50 * 4 + 1 = 201. Inflation is added after scaling and is
    // therefore in world units.
    const FVector S(std::fabs(Scale3D.X), std::fabs(Scale3D.Y), std::fabs(Scale3D.Z));
    const double RadiusScale = std::min(S.X, S.Y);
    switch (Shape.ShapeType)
    {
    case ECollisionShape::Box: return FCollisionShape::MakeBox(Shape.HalfExtent * S + FVector(Inflation));
    // A sphere has a single radius, so the smallest of the three scales decides.
    case ECollisionShape::Sphere: return FCollisionShape::MakeSphere(Shape.Radius * std::min(RadiusScale, S.Z) + Inflation);
    case ECollisionShape::Capsule:
        return FCollisionShape::MakeCapsule(Shape.Radius * RadiusScale + Inflation, Shape.HalfHeight * S.Z + Inflation);
    case ECollisionShape::Cylinder:
        return FCollisionShape::MakeCylinder(Shape.Radius * RadiusScale + Inflation, Shape.HalfHeight * S.Z + Inflation);
    case ECollisionShape::Cone:
        return FCollisionShape::MakeCone(Shape.Radius * RadiusScale + Inflation, Shape.HalfHeight * S.Z + Inflation);
    // A line has no volume to scale or inflate and comes back as the default shape.
    case ECollisionShape::Line: break;
    }
    return FCollisionShape();
}

// Local bounds of a shape: its box, and the sphere that holds the shape.
FBoxSphereBounds ShapeLocalBounds(const FCollisionShape& Shape)
{
    const FVector Extent = Shape.GetExtent();
    // The box diagonal holds any shape inside the box, for example 13 for an extent of (3, 4, 12).
    // Spheres and capsules get a tighter radius below.
    double Radius = Extent.Size();
    if (Shape.ShapeType == ECollisionShape::Sphere)
        Radius = Shape.Radius;
    else if (Shape.ShapeType == ECollisionShape::Capsule)
        Radius = Shape.HalfHeight;
    return FBoxSphereBounds(FVector::ZeroVector, Extent, Radius);
}
}

// The cast only refers to the flag; the resolvers are installed by its initialiser.
UPrimitiveComponent::UPrimitiveComponent() { (void)bResolversInstalled; }

// ---- Collision settings -------------------------------------------------------------------------

ECollisionEnabled UPrimitiveComponent::GetCollisionEnabled() const
{
    // The owner's switch overrides the component's setting without changing it, so the stored
    // value applies again when the actor turns collision back on.
    const AActor* O = GetOwner();
    if (O && !O->GetActorEnableCollision())
        return ECollisionEnabled::NoCollision;
    return CollisionEnabled;
}

void UPrimitiveComponent::SetCollisionEnabled(ECollisionEnabled NewType)
{
    // Compares the stored setting, not the effective one, so a change made while the owner has
    // collision off is still kept.
    if (CollisionEnabled == NewType)
        return;
    CollisionEnabled = NewType;
    OnCollisionSettingsChanged();
}

void UPrimitiveComponent::SetCollisionObjectType(ECollisionChannel Channel)
{
    if (Channel >= ECC_MAX || ObjectType == Channel)
        return;
    ObjectType = Channel;
    OnCollisionSettingsChanged();
}

void UPrimitiveComponent::SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
    if (Channel >= ECC_MAX)
        return;
    // The name turns to Custom even when the response already has the requested value, hence the
    // assignment before the early return.
    CollisionProfileName = NAME_CustomProfile;
    if (Responses.GetResponse(Channel) == NewResponse)
        return;
    Responses.SetResponse(Channel, NewResponse);
    OnCollisionSettingsChanged();
}

void UPrimitiveComponent::SetCollisionResponseToAllChannels(ECollisionResponse NewResponse)
{
    SetCollisionResponseToChannels(FCollisionResponseContainer(NewResponse));
}

void UPrimitiveComponent::SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
    CollisionProfileName = NAME_CustomProfile;
    if (Responses == NewResponses)
        return;
    Responses = NewResponses;
    OnCollisionSettingsChanged();
}

void UPrimitiveComponent::SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps)
{
    (void)bUpdateOverlaps;   // overlaps always follow at the next update
    // An unknown profile name leaves all settings as they are.
    const FCollisionResponseTemplate* Profile = FCollisionProfile::FindProfile(InCollisionProfileName);
    if (!Profile)
        return;
    // The members are written directly so that the body is updated once for the whole profile.
    // Going through the response setter would also rename the profile to Custom.
    CollisionProfileName = Profile->Name;
    CollisionEnabled = Profile->CollisionEnabled;
    ObjectType = Profile->ObjectType;
    Responses = Profile->ResponseToChannels;
    OnCollisionSettingsChanged();
}

void UPrimitiveComponent::SetGenerateOverlapEvents(bool bInGenerateOverlapEvents)
{
    if (bGenerateOverlapEvents == bInGenerateOverlapEvents)
        return;
    bGenerateOverlapEvents = bInGenerateOverlapEvents;
    RequestOverlapUpdate();
}

bool UPrimitiveComponent::CanCharacterStepUp(const AActor* Pawn) const
{
    // ECB_Owner admits only the actor that owns this component; a null Pawn is refused there.
    // Values without a return of their own end in true.
    switch (CanCharacterStepUpOn)
    {
    case ECB_No: return false;
    case ECB_Owner: return Pawn && GetOwner() == Pawn;
    case ECB_Yes: break;
    }
    return true;
}

void UPrimitiveComponent::OnActorEnableCollisionChanged() { OnCollisionSettingsChanged(); }

void UPrimitiveComponent::OnCollisionSettingsChanged()
{
    // The body may have to go or come back before the settings are sent. A non-zero BodyOrder
    // means CreateBody has already given this component a place, so a missing body is one that was
    // put away or held back, not one that never had anything to collide with.
    if (Body.IsSet() && !WantsBody())
        PutBodyAway();
    else if (!Body.IsSet() && BodyOrder != 0 && WantsBody())
        CreateBody();
    if (FCollisionScene* Scene = Body.IsSet() ? GetCollisionScene() : nullptr)
    {
        // Sends the effective value, with the owner's switch applied, not the stored member.
        Scene->SetCollisionEnabled(Body, GetCollisionEnabled());
        Scene->SetObjectType(Body, ObjectType);
        Scene->SetResponses(Body, Responses);
    }
    // Overlaps may begin or end through a settings change alone, without any move.
    RequestOverlapUpdate();
}

// ---- Geometry and body --------------------------------------------------------------------------

FCollisionShape UPrimitiveComponent::GetBodyShape() const { return FCollisionShape(); }

FCollisionShape UPrimitiveComponent::GetCollisionShape(float Inflation) const
{
    return ScaleShape(GetBodyShape(), GetComponentScale(), Inflation);
}

FCollisionScene* UPrimitiveComponent::GetCollisionScene() const
{
    // The world that holds the body comes first, so removal reaches the scene the body was added
    // to. The component's current world is used only when no body world is remembered.
    if (UWorld* World = BodyWorld.Get())
        return &World->GetCollisionScene();
    UWorld* World = IsRegistered() ? GetWorld() : nullptr;
    return World ? &World->GetCollisionScene() : nullptr;
}

bool UPrimitiveComponent::HasValidBody() const
{
    // A set handle alone is not enough; the scene must still know the body.
    const FCollisionScene* Scene = Body.IsSet() ? GetCollisionScene() : nullptr;
    return Scene && Scene->IsValid(Body);
}

FBox UPrimitiveComponent::GetBodyBounds() const
{
    // Without a body the box is default-constructed, which ComputeOverlaps filters by testing
    // IsValid.
    const FCollisionScene* Scene = Body.IsSet() ? GetCollisionScene() : nullptr;
    return Scene ? Scene->GetBodyBounds(Body) : FBox();
}

void UPrimitiveComponent::CreateBody()
{
    UWorld* World = GetWorld();
    // Safe to repeat: an existing body is left alone.
    if (Body.IsSet() || !World || !IsRegistered())
        return;
    // A creation order belongs to one world's scene and means nothing in another.
    if (BodyWorld.Get() != World)
        BodyOrder = 0;
    FCollisionBodyDesc Desc;
    Desc.Shape = GetBodyShape();
    // A degenerate solid counts as no solid at all, so the line tests below cover both cases.
    if (Desc.Shape.IsNearlyZero())
        Desc.Shape = FCollisionShape();
    // With neither a solid shape nor a mesh there is nothing to collide with, so the place is
    // given up too. This asks only whether a mesh exists; the mesh itself is fetched further down,
    // once a body is wanted.
    if (Desc.Shape.IsLine() && !HasBodyComplexMesh())
    {
        BodyOrder = 0;
        return;
    }
    FCollisionScene& Scene = World->GetCollisionScene();
    if (!WantsBody())
    {
        // Nothing queries it until collision turns on: no body, no mesh collision, only the place.
        if (BodyOrder == 0)
            BodyOrder = Scene.ReserveCreationOrder();
        // Remembered even without a body, because the next call would otherwise see a different
        // world and throw the reserved order away.
        BodyWorld = World;
        return;
    }
    Desc.ComplexMesh = GetBodyComplexMesh();
    // The mesh can still turn out to be null, and then no body is made.
    if (Desc.Shape.IsLine() && !Desc.ComplexMesh)
        return;
    Desc.Transform = GetComponentTransform();
    Desc.ObjectType = ObjectType;
    Desc.Responses = Responses;
    Desc.CollisionEnabled = GetCollisionEnabled();
    // The ids are what hits and overlaps turn back into actor and component through the resolvers
    // above.
    Desc.OwnerId = FCollisionObjectId::Of(GetOwner());
    Desc.UserId = FCollisionObjectId::Of(this);
    // Zero when no place was reserved; otherwise the place kept from before.
    Desc.CreationOrder = BodyOrder;
    Body = Scene.AddBody(Desc);
    if (Body.IsSet())
    {
        BodyWorld = World;
        // Remembered so that a body put away and created again asks for the same place.
        BodyOrder = Body.Serial;
    }
}

void UPrimitiveComponent::PutBodyAway()
{
    // BodyOrder and BodyWorld stay as they are, which separates this from DestroyBody.
    if (FCollisionScene* Scene = Body.IsSet() ? GetCollisionScene() : nullptr)
        Scene->RemoveBody(Body);
    Body.Reset();
}

void UPrimitiveComponent::DestroyBody()
{
    // Must come first: finding the scene that holds the body relies on BodyWorld, which is cleared
    // below.
    PutBodyAway();
    BodyOrder = 0;
    BodyWorld = nullptr;
}

void UPrimitiveComponent::RecreatePhysicsState()
{
    // Applies new geometry in one of three ways: swap the shape inside the live body, keep only
    // the reserved place while collision is off, or destroy and create again. The last also covers
    // geometry that has vanished, where CreateBody then makes nothing.
    if (IsRegistered())
    {
        FCollisionShape Shape = GetBodyShape();
        if (Shape.IsNearlyZero())
            Shape = FCollisionShape();
        FCollisionScene* Scene = Body.IsSet() ? GetCollisionScene() : nullptr;
        // The mesh is fetched only for a live body, so a component with collision off does not ask
        // for it.
        std::shared_ptr<const FCollisionTriangleMesh> Mesh = Scene && Scene->IsValid(Body) ? GetBodyComplexMesh() : nullptr;
        if (Scene && Scene->IsValid(Body) && (!Shape.IsLine() || Mesh))
        {
            // Changing the shape in place keeps the handle and the creation order.
            Scene->SetShape(Body, Shape, std::move(Mesh));
        }
        else if (!Body.IsSet() && BodyOrder != 0 && !WantsBody() && (!Shape.IsLine() || HasBodyComplexMesh()))
        {
            // Still off, still something to collide with: the place is kept, as a body's would be.
        }
        else
        {
            DestroyBody();
            CreateBody();
        }
        RequestOverlapUpdate();
    }
    // Bounds depend on the geometry even when the component is not registered.
    UpdateBounds();
}

bool UPrimitiveComponent::LineTraceComponent(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                             const FCollisionQueryParams& Params) const
{
    const FCollisionScene* Scene = Body.IsSet() ? GetCollisionScene() : nullptr;
    if (!Scene)
    {
        // The result is reset to an unblocked trace, so the caller never reads an old hit.
        OutHit = FHitResult(Start, End);
        return false;
    }
    return Scene->LineTraceComponent(OutHit, Body, Start, End, Params);
}

// ---- Moves --------------------------------------------------------------------------------------

bool UPrimitiveComponent::MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
                                            EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
    // Sweeps the shape along Delta with its starting rotation and applies the new rotation only at
    // the place reached, so turning is never tested for collision. Without a sweep, a body, query
    // collision or a solid shape, the base class moves it directly. The distance limit also keeps
    // the division by Distance below from being by zero.
    const FCollisionShape Shape = GetCollisionShape();
    const FCollisionScene* Scene = GetCollisionScene();
    const double Distance = Delta.Size();
    if (!bSweep || Distance < 1e-6 || !Scene || !HasValidBody() || !IsQueryCollisionEnabled() || Shape.IsNearlyZero())
        return USceneComponent::MoveComponentImpl(Delta, NewRotation, false, OutHit, MoveFlags, Teleport);

    const FVector Start = GetComponentLocation();
    const FVector End = Start + Delta;
    const FQuat StartRotation = GetComponentQuat();
    FCollisionQueryParams Params(FName("MoveComponent"));
    // Touches do not stop a move, so only blocking hits are wanted. Other components of the same
    // actor are ignored as well.
    Params.bIgnoreTouches = true;
    Params.AddIgnoredActor(GetOwner());
    Params.AddIgnoredBody(Body);
    const FCollisionResponseParams ResponseParams(Responses);

    FHitResult Blocking(Start, End);
    bool bBlocked = false;
    // A body the shape already sits in does not stop a move out of it; look past it.
    for (int32 Attempt = 0; Attempt < 8; ++Attempt)
    {
        FHitResult Hit;
        if (!Scene->SweepSingleByChannel(Hit, Start, End, StartRotation, ObjectType, Shape, Params, ResponseParams))
            break;
        // The sweep began inside the body and Delta points along the hit normal, so the move leads
        // outwards. MOVECOMP_NeverIgnoreBlockingOverlaps turns this exemption off.
        const bool bMovingOut = Hit.bStartPenetrating && (MoveFlags & MOVECOMP_NeverIgnoreBlockingOverlaps) == 0 &&
                                FVector::DotProduct(Hit.Normal, Delta) > 0.0;
        if (bMovingOut)
        {
            // Each retry ignores one more body. If all eight attempts end here, the move goes
            // through unblocked.
            Params.AddIgnoredBody(Hit.Body);
            continue;
        }
        Blocking = Hit;
        bBlocked = true;
        break;
    }

    FVector NewLocation = End;
    if (bBlocked)
    {
        // Stop a hair before the contact so the next move starts outside the surface.
        constexpr double PullBackDistance = 0.1;
        // PullBackDistance is a length and Time a fraction of the move, hence the division: a hit
        // at 0.5 of a 100 unit move stops at 0.5 - 0.001 = 0.499, or 49.9 units. A contact nearer
        // than 0.1 gives 0 rather than a step backwards, and so does a start inside the body.
        const float Time = Blocking.bStartPenetrating ? 0.0f : float(std::max(0.0, double(Blocking.Time) - PullBackDistance / Distance));
        Blocking.Time = Time;
        NewLocation = Start + Delta * double(Time);
        // Time, Location and Distance are rewritten together so the reported hit matches where the
        // component really stops.
        Blocking.Location = NewLocation;
        Blocking.Distance = float(Distance * double(Time));
    }
    // An unblocked sweep reports the default hit built from Start and End.
    if (OutHit)
        *OutHit = Blocking;

    // Rotation is applied even when the move itself is blocked at the start. The result is false
    // only if neither place nor rotation changed.
    const bool bTurned = !NewRotation.Equals(StartRotation, 1e-9);
    const bool bMoved = !NewLocation.Equals(Start, 1e-9);
    if (bTurned)
        SetWorldLocationAndRotationNoSweep(NewLocation, NewRotation);
    else if (bMoved)
        SetWorldLocation(NewLocation);
    return bMoved || bTurned;
}

// ---- Bounds -------------------------------------------------------------------------------------

FBoxSphereBounds UPrimitiveComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // A solid shape takes precedence, then the triangle mesh; with neither, the bounds are a point
    // at the component's location.
    const FCollisionShape Shape = GetBodyShape();
    if (!Shape.IsNearlyZero())
        return ShapeLocalBounds(Shape).TransformBy(LocalToWorld);
    if (std::shared_ptr<const FCollisionTriangleMesh> Mesh = GetBodyComplexMesh())
        return FBoxSphereBounds(Mesh->GetLocalBounds()).TransformBy(LocalToWorld);
    return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
}

const FBoxSphereBounds& UPrimitiveComponent::GetBounds() const
{
    // Computed on the first read after being marked dirty. BoundsScale grows the extent and radius
    // but leaves the centre: at 2, an extent of 50 becomes 100.
    if (bBoundsDirty)
    {
        Bounds = CalcBounds(GetComponentTransform());
        Bounds.BoxExtent *= double(BoundsScale);
        Bounds.SphereRadius *= double(BoundsScale);
        bBoundsDirty = false;
    }
    return Bounds;
}

// ---- Life ---------------------------------------------------------------------------------------

void UPrimitiveComponent::OnRegister()
{
    USceneComponent::OnRegister();
    CreateBody();
    UpdateBounds();
    RequestOverlapUpdate();
}

void UPrimitiveComponent::OnUnregister()
{
    const UWorld* World = GetWorld();
    // Runs while the body and its world are still known. In a world being torn down the partners
    // still drop their entries, but no events are sent.
    ClearOverlaps(World && !World->IsTearingDown());
    DestroyBody();
    USceneComponent::OnUnregister();
}

void UPrimitiveComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags)
{
    USceneComponent::OnUpdateTransform(UpdateTransformFlags);
    // The body must follow before the queued overlap query looks at it.
    if (FCollisionScene* Scene = Body.IsSet() ? GetCollisionScene() : nullptr)
        Scene->UpdateTransform(Body, GetComponentTransform());
    UpdateBounds();
    RequestOverlapUpdate();
}

void UPrimitiveComponent::OnVisibilityChanged()
{
    USceneComponent::OnVisibilityChanged();
    OnRenderStateDirty();
}

// ---- Overlaps -----------------------------------------------------------------------------------

bool UPrimitiveComponent::CanGenerateOverlapsNow() const
{
    // Both sides of a pair have to pass this test, so switching events off on one component ends
    // its overlaps with all others.
    if (!bGenerateOverlapEvents || !IsRegistered() || IsBeingDestroyed() || !IsQueryCollisionEnabled() || !HasValidBody())
        return false;
    const UWorld* World = BodyWorld.Get();
    return World && !World->IsTearingDown();
}

void UPrimitiveComponent::RequestOverlapUpdate()
{
    // Several changes before the next update share one request. A component that no longer
    // generates events is still queued while it has partners, because those overlaps have to be
    // ended.
    if (bOverlapUpdatePending || (!bGenerateOverlapEvents && OverlappingComponents.empty()))
        return;
    UWorld* World = BodyWorld.Get();
    if (!World)
        World = IsRegistered() ? GetWorld() : nullptr;
    if (!World || World->IsTearingDown())
        return;
    bOverlapUpdatePending = true;
    World->RequestOverlapUpdate(this);
}

void UPrimitiveComponent::AddOverlap(UPrimitiveComponent* Other)
{
    if (!IsOverlappingComponent(Other))
        OverlappingComponents.emplace_back(Other);
}

void UPrimitiveComponent::RemoveOverlap(const UPrimitiveComponent* Other)
{
    // Entries whose component has died go as well, so passing null removes only those.
    std::erase_if(OverlappingComponents, [Other](const TWeakObjectPtr<UPrimitiveComponent>& W) {
        const UPrimitiveComponent* C = W.Get();
        return !C || C == Other;
    });
}

void UPrimitiveComponent::ComputeOverlaps(std::vector<FPendingOverlapEvent>& OutEvents)
{
    // Cleared first, so a change made from here on can queue another update.
    bOverlapUpdatePending = false;
    std::vector<UPrimitiveComponent*> Current;
    const bool bCanOverlap = CanGenerateOverlapsNow();
    const FCollisionShape Shape = GetCollisionShape();
    FCollisionScene* Scene = GetCollisionScene();

    if (bCanOverlap && Scene && Shape.IsNearlyZero())
    {
        // A body with only per-triangle collision cannot be the query shape: every component
        // near it with a solid shape (and every current partner) recomputes its pairs instead.
        std::vector<UPrimitiveComponent*> Near;
        // Current partners are included because one that is no longer near would not be found by
        // the query, and its overlap would never end.
        GetOverlappingComponents(Near);
        const FBox Box = GetBodyBounds();
        if (Box.IsValid)
        {
            FCollisionQueryParams Params;
            Params.AddIgnoredBody(Body);
            std::vector<FOverlapResult> Results;
            // The body's bounds serve as an axis-aligned query box. It only gathers candidates;
            // each candidate's own query decides whether the pair really overlaps.
            Scene->OverlapMultiByChannel(Results, Box.GetCenter(), FQuat::Identity, ObjectType,
                                         FCollisionShape::MakeBox(Box.GetExtent()), Params, FCollisionResponseParams(Responses));
            for (const FOverlapResult& R : Results)
                if (UPrimitiveComponent* Other = R.GetComponent(); Other && std::find(Near.begin(), Near.end(), Other) == Near.end())
                    Near.push_back(Other);
        }
        // Only components with a solid shape are asked, and those never enter this branch, so the
        // recursion is one level deep.
        for (UPrimitiveComponent* Other : Near)
            if (Other != this && !Other->GetCollisionShape().IsNearlyZero())
                Other->ComputeOverlaps(OutEvents);
        return;
    }

    if (bCanOverlap && Scene)
    {
        FCollisionQueryParams Params;
        // Components of the same actor do not overlap each other.
        Params.AddIgnoredActor(GetOwner());
        Params.AddIgnoredBody(Body);
        std::vector<FOverlapResult> Results;
        Scene->OverlapMultiByChannel(Results, GetComponentLocation(), GetComponentQuat(), ObjectType, Shape, Params,
                                     FCollisionResponseParams(Responses));
        for (const FOverlapResult& R : Results)
        {
            if (R.bBlockingHit)
                continue;   // blocking each other is a hit, not an overlap
            UPrimitiveComponent* Other = R.GetComponent();
            // The other side must be able to overlap too, and a component reported more than once
            // is kept once.
            if (Other && Other != this && Other->CanGenerateOverlapsNow() &&
                std::find(Current.begin(), Current.end(), Other) == Current.end())
                Current.push_back(Other);
        }
    }

    // Pairs that ended.
    std::vector<UPrimitiveComponent*> Previous;
    // A copy, since the loop removes entries from the list. When this component cannot overlap,
    // Current is empty and each partner ends here.
    GetOverlappingComponents(Previous);
    for (UPrimitiveComponent* Other : Previous)
    {
        if (std::find(Current.begin(), Current.end(), Other) != Current.end())
            continue;
        RemoveOverlap(Other);
        Other->RemoveOverlap(this);
        // Each pair yields two events, one from either side. They are only collected here, so
        // handlers run after the lists on both sides agree.
        OutEvents.push_back({this, Other, false});
        OutEvents.push_back({Other, this, false});
    }
    RemoveOverlap(nullptr);   // drops dead entries
    // Pairs that began, in body creation order.
    for (UPrimitiveComponent* Other : Current)
    {
        // A pair that goes on overlapping produces no event.
        if (IsOverlappingComponent(Other))
            continue;
        AddOverlap(Other);
        Other->AddOverlap(this);
        OutEvents.push_back({this, Other, true});
        OutEvents.push_back({Other, this, true});
    }
}

void UPrimitiveComponent::ClearOverlaps(bool bNotify)
{
    std::vector<FPendingOverlapEvent> Events;
    std::vector<UPrimitiveComponent*> Previous;
    GetOverlappingComponents(Previous);
    // Emptied before partners are visited and handlers run, so a handler that asks already sees no
    // overlaps here.
    OverlappingComponents.clear();
    for (UPrimitiveComponent* Other : Previous)
    {
        Other->RemoveOverlap(this);
        Events.push_back({this, Other, false});
        Events.push_back({Other, this, false});
    }
    if (bNotify)
        DispatchOverlapEvents(Events);
}

void UPrimitiveComponent::DispatchOverlapEvents(const std::vector<FPendingOverlapEvent>& Events)
{
    const FHitResult NoSweep;
    for (const FPendingOverlapEvent& E : Events)
    {
        // Looked up for each event, because an earlier handler may have destroyed either
        // component; such events are dropped.
        UPrimitiveComponent* Component = E.Component.Get();
        UPrimitiveComponent* Other = E.Other.Get();
        if (!Component || !Other)
            continue;
        if (E.bBegin)
            Component->OnComponentBeginOverlap.Broadcast(Component, Other->GetOwner(), Other, INDEX_NONE, false, NoSweep);
        else
            Component->OnComponentEndOverlap.Broadcast(Component, Other->GetOwner(), Other, INDEX_NONE);
    }
}

void UPrimitiveComponent::UpdateOverlaps()
{
    std::vector<FPendingOverlapEvent> Events;
    ComputeOverlaps(Events);
    DispatchOverlapEvents(Events);
}

void UPrimitiveComponent::GetOverlappingComponents(std::vector<UPrimitiveComponent*>& OutOverlappingComponents) const
{
    OutOverlappingComponents.clear();
    for (const TWeakObjectPtr<UPrimitiveComponent>& W : OverlappingComponents)
        if (UPrimitiveComponent* C = W.Get())
            OutOverlappingComponents.push_back(C);
}

void UPrimitiveComponent::GetOverlappingActors(std::vector<AActor*>& OutOverlappingActors, const UClass* ClassFilter) const
{
    OutOverlappingActors.clear();
    for (const TWeakObjectPtr<UPrimitiveComponent>& W : OverlappingComponents)
    {
        const UPrimitiveComponent* C = W.Get();
        AActor* A = C ? C->GetOwner() : nullptr;
        // Dying actors are left out, and a null ClassFilter accepts every class. An actor with
        // several overlapping components is listed once.
        if (!IsValid(A) || A->IsActorBeingDestroyed() || (ClassFilter && !A->IsA(ClassFilter)))
            continue;
        if (std::find(OutOverlappingActors.begin(), OutOverlappingActors.end(), A) == OutOverlappingActors.end())
            OutOverlappingActors.push_back(A);
    }
}

bool UPrimitiveComponent::IsOverlappingComponent(const UPrimitiveComponent* Other) const
{
    // Without this test a null argument would match an entry whose component has died.
    if (!Other)
        return false;
    return std::any_of(OverlappingComponents.begin(), OverlappingComponents.end(),
                       [Other](const TWeakObjectPtr<UPrimitiveComponent>& W) { return W.Get() == Other; });
}

bool UPrimitiveComponent::IsOverlappingActor(const AActor* Other) const
{
    // Likewise, null would match a component that has no owner.
    if (!Other)
        return false;
    return std::any_of(OverlappingComponents.begin(), OverlappingComponents.end(), [Other](const TWeakObjectPtr<UPrimitiveComponent>& W) {
        const UPrimitiveComponent* C = W.Get();
        return C && C->GetOwner() == Other;
    });
}

// ---- Render state -------------------------------------------------------------------------------

void UPrimitiveComponent::SetRenderFlag(bool& Flag, bool bValue)
{
    // Takes the member by reference so the flag setters share one rule: the render state is marked
    // dirty only by a real change.
    if (Flag == bValue)
        return;
    Flag = bValue;
    OnRenderStateDirty();
}

void UPrimitiveComponent::SetRenderInMainPass(bool bValue) { SetRenderFlag(bRenderInMainPass, bValue); }
void UPrimitiveComponent::SetRenderInDepthPass(bool bValue) { SetRenderFlag(bRenderInDepthPass, bValue); }
void UPrimitiveComponent::SetCastShadow(bool bNewCastShadow) { SetRenderFlag(CastShadow, bNewCastShadow); }
void UPrimitiveComponent::SetCastHiddenShadow(bool bNewCastHiddenShadow) { SetRenderFlag(bCastHiddenShadow, bNewCastHiddenShadow); }
void UPrimitiveComponent::SetRenderCustomDepth(bool bValue) { SetRenderFlag(bRenderCustomDepth, bValue); }
void UPrimitiveComponent::SetCustomDepthOnlyHides(bool bValue) { SetRenderFlag(bCustomDepthOnlyHides, bValue); }
void UPrimitiveComponent::SetNativePixels(bool bValue) { SetRenderFlag(bNativePixels, bValue); }
void UPrimitiveComponent::SetVisibleInSceneCaptureOnly(bool bValue) { SetRenderFlag(bVisibleInSceneCaptureOnly, bValue); }
void UPrimitiveComponent::SetHiddenInSceneCapture(bool bValue) { SetRenderFlag(bHiddenInSceneCapture, bValue); }
void UPrimitiveComponent::SetReceivesDecals(bool bNewReceivesDecals) { SetRenderFlag(bReceivesDecals, bNewReceivesDecals); }

void UPrimitiveComponent::SetCustomDepthStencilValue(int32 Value)
{
    // Clamped before comparing, so 300 is stored as 255 and asking for 300 again changes nothing.
    const int32 Clamped = std::clamp(Value, 0, 255);
    if (CustomDepthStencilValue == Clamped)
        return;
    CustomDepthStencilValue = Clamped;
    OnRenderStateDirty();
}

void UPrimitiveComponent::SetTranslucentSortPriority(int32 NewTranslucentSortPriority)
{
    if (TranslucencySortPriority == NewTranslucentSortPriority)
        return;
    TranslucencySortPriority = NewTranslucentSortPriority;
    OnRenderStateDirty();
}

void UPrimitiveComponent::SetBoundsScale(float NewBoundsScale)
{
    if (BoundsScale == NewBoundsScale)
        return;
    BoundsScale = NewBoundsScale;
    // The cached bounds contain the scale, so they have to be updated along with the render state.
    UpdateBounds();
    OnRenderStateDirty();
}

void UPrimitiveComponent::SetDrawSphere(const FVector& Centre, double Radius)
{
    // bDrawSphere is part of the test so that the first call takes effect even if its values equal
    // those already stored.
    if (bDrawSphere && DrawSphereCentre == Centre && DrawSphereRadius == Radius)
        return;
    bDrawSphere = true;
    DrawSphereCentre = Centre;
    DrawSphereRadius = Radius;
    OnRenderStateDirty();
}

void UPrimitiveComponent::SetLightingChannels(bool bChannel0, bool bChannel1, bool bChannel2)
{
    // The three channels are compared and replaced as a set, giving one render update per call at
    // most.
    const FLightingChannels New{bChannel0, bChannel1, bChannel2};
    if (LightingChannels == New)
        return;
    LightingChannels = New;
    OnRenderStateDirty();
}
