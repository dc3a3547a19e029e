/*
 * Keeps a tree of components placed relative to one another and caches each one's world transform.
 * World setters convert their input into the parent's frame, and the changes end in the stored
 * relative values, from which UpdateComponentToWorld rebuilds the cache and then walks down the
 * children. MadeFrom remembers the inputs of the last rebuild, so a set that changes nothing can
 * stop early. Attaching and detaching edit both the child's parent pointer and the parent's child
 * list, and the two must stay in step. Swept moves go through MoveComponent, whose implementation
 * here moves the full distance without a collision test.
 */
#include "Framework/SceneComponent.h"

#include "Framework/Actor.h"
#include "Framework/FrameworkLog.h"
#include "Physics/HitResult.h"

#include <algorithm>
#include <cstring>
#include <functional>

MORVEK_IMPLEMENT_CLASS(USceneComponent, CLASS_None)
{
    MORVEK_PROPERTY(bAbsoluteLocation);
    MORVEK_PROPERTY(bAbsoluteRotation);
    MORVEK_PROPERTY(bAbsoluteScale);
    MORVEK_PROPERTY(bHiddenInGame);
    MORVEK_PROPERTY(bOwnerNoSee);
    MORVEK_PROPERTY(bOnlyOwnerSee);
}

namespace
{
// Per axis: a world scale of 6 under a parent scale of 2 gives 3. The reciprocal helper is used
// instead of a plain division because a parent's scale axis may be zero.
FVector DivideScale(const FVector& Scale, const FVector& By)
{
    return Scale * FTransform::GetSafeScaleReciprocal(By);
}

// Bit for bit, so a set that turns 0 into -0 still reaches the world transform.
template <class T>
bool SameBits(const T& A, const T& B)
{
    // Compares raw memory, so it suits only types without padding bytes, whose contents could
    // differ between equal values.
    return std::memcmp(&A, &B, sizeof(T)) == 0;
}
}

USceneComponent::USceneComponent() = default;

// ---- Transform computation ----------------------------------------------------------------------

FTransform USceneComponent::GetRelativeTransform() const
{
    return FTransform(GetRelativeQuat(), RelativeLocation, RelativeScale3D);
}

// Caches the quaternion made from RelativeRotation, so repeated transform updates skip the
// conversion. QuatRotation holds the angles the cached value came from. The returned reference is
// to that cache, and its value changes when a later call finds other angles.
const FQuat& USceneComponent::GetRelativeQuat() const
{
    // Subclasses and reflection write RelativeRotation directly: the check is on its value.
    if (!bRelativeQuatMade || QuatRotation.Pitch != RelativeRotation.Pitch || QuatRotation.Yaw != RelativeRotation.Yaw ||
        QuatRotation.Roll != RelativeRotation.Roll)
    {
        QuatRotation = RelativeRotation;
        RelativeQuat = FQuat(RelativeRotation);
        bRelativeQuatMade = true;
    }
    return RelativeQuat;
}

// The frame this component's relative values are measured in: the parent's transform at the attach
// socket, or identity without a parent. It reads the parent's cached world transform, so the
// parent must be updated before its children.
FTransform USceneComponent::GetParentToWorld() const
{
    USceneComponent* Parent = AttachParent.Get();
    return Parent ? Parent->GetSocketTransform(AttachSocketName) : FTransform();
}

// Composes child first, then parent. With a parent at (100, 0, 0) scaled by 2, a relative location
// of (10, 0, 0) lands at (120, 0, 0); with bAbsoluteLocation set it stays at (10, 0, 0). Each
// absolute flag replaces just its own part of the composed result.
FTransform USceneComponent::CalcNewComponentToWorld(const FTransform& Relative) const
{
    if (!AttachParent)
        return Relative;
    FTransform World = Relative * GetParentToWorld();
    if (bAbsoluteLocation)
        World.SetTranslation(Relative.GetTranslation());
    if (bAbsoluteRotation)
        World.SetRotation(Relative.GetRotation());
    if (bAbsoluteScale)
        World.SetScale3D(Relative.GetScale3D());
    return World;
}

// The inverse of CalcNewComponentToWorld and bound to the same absolute flags: a part marked
// absolute is stored as its world value. A change to how one of the two treats a flag needs the
// same change in the other, or setting a world transform would not read back as given.
FTransform USceneComponent::WorldToRelative(const FTransform& World) const
{
    if (!AttachParent)
        return World;
    FTransform Relative = World.GetRelativeTransform(GetParentToWorld());
    if (bAbsoluteLocation)
        Relative.SetTranslation(World.GetTranslation());
    if (bAbsoluteRotation)
        Relative.SetRotation(World.GetRotation());
    if (bAbsoluteScale)
        Relative.SetScale3D(World.GetScale3D());
    return Relative;
}

// Checks everything CalcNewComponentToWorld reads from this component, including the parent
// pointer and socket name, so attaching elsewhere counts as a change even when the relative values
// are equal. The parent's own transform is not compared. A new input to the calculation must be
// added here and to FTransformInputs, or setters would keep an outdated world transform.
bool USceneComponent::IsWorldTransformMadeFromCurrentValues() const
{
    const FTransformInputs& M = MadeFrom;
    return M.bValid && SameBits(M.Location, RelativeLocation) && SameBits(M.Rotation, RelativeRotation) &&
           SameBits(M.Scale, RelativeScale3D) && M.Parent == AttachParent.Get() && M.Socket == AttachSocketName &&
           M.bAbsoluteLocation == bAbsoluteLocation && M.bAbsoluteRotation == bAbsoluteRotation && M.bAbsoluteScale == bAbsoluteScale;
}

// Rebuilds unconditionally, unlike the setters, which first compare with MadeFrom. Children are
// called this way because their own inputs look unchanged when only the parent moved.
void USceneComponent::UpdateComponentToWorld(EUpdateTransformFlags Flags)
{
    ComponentToWorld = CalcNewComponentToWorld(GetRelativeTransform());
    MadeFrom = FTransformInputs{RelativeLocation, RelativeRotation, RelativeScale3D, AttachParent.Get(), AttachSocketName,
                                bAbsoluteLocation, bAbsoluteRotation, bAbsoluteScale, true};
    // An unregistered component still gets a correct transform but no notification; OnRegister
    // runs the update again to deliver it.
    if (IsRegistered())
        OnUpdateTransform(Flags);
    // Comes after this component's transform is stored, since each child reads it through
    // GetParentToWorld. The recursion covers the whole subtree.
    for (const TObjectPtr<USceneComponent>& Child : AttachChildren)
        if (USceneComponent* C = Child.Get())
            C->UpdateComponentToWorld(EUpdateTransformFlags::PropagateFromParent);
}

// For when sockets move while the component itself stays put. Children attached without a socket
// name are skipped, and so are their subtrees; those under a socket child are updated by the
// recursion.
void USceneComponent::UpdateSocketChildTransforms()
{
    for (const TObjectPtr<USceneComponent>& Child : AttachChildren)
        if (USceneComponent* C = Child.Get(); C && !C->AttachSocketName.IsNone())
            C->UpdateComponentToWorld(EUpdateTransformFlags::PropagateFromParent);
}

// The common end of the relative setters and of most world setters. Taking all three parts at once
// means a combined change costs one update of the subtree instead of up to three.
void USceneComponent::SetRelativeTransformInternal(const FVector& Location, const FRotator& Rotation, const FVector& Scale)
{
    RelativeLocation = Location;
    RelativeRotation = Rotation;
    RelativeScale3D = Scale;
    // The world transform already made from these very values stays: a parent's move or socket
    // change reaches it by propagation, so redoing it (and every child's, bounds, render and
    // collision updates) would give the same result.
    if (IsWorldTransformMadeFromCurrentValues())
        return;
    UpdateComponentToWorld();
}

// ---- Relative transform -------------------------------------------------------------------------

void USceneComponent::SetRelativeLocation(const FVector& NewLocation)
{
    SetRelativeTransformInternal(NewLocation, RelativeRotation, RelativeScale3D);
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation)
{
    SetRelativeTransformInternal(RelativeLocation, NewRotation, RelativeScale3D);
}

void USceneComponent::SetRelativeScale3D(const FVector& NewScale)
{
    SetRelativeTransformInternal(RelativeLocation, RelativeRotation, NewScale);
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform)
{
    SetRelativeTransformInternal(NewTransform.GetLocation(), NewTransform.Rotator(), NewTransform.GetScale3D());
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    SetRelativeTransformInternal(NewLocation, NewRotation, RelativeScale3D);
}

void USceneComponent::AddRelativeLocation(const FVector& Delta) { SetRelativeLocation(RelativeLocation + Delta); }

void USceneComponent::AddRelativeRotation(const FRotator& Delta)
{
    // Delta stands on the left, so it is applied after the current rotation and turns about the
    // parent's axes. AddLocalRotation has the opposite order.
    SetRelativeRotation((Delta.Quaternion() * RelativeRotation.Quaternion()).Rotator());
}

void USceneComponent::AddLocalOffset(const FVector& Delta, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // Delta is turned by the component's rotation but not multiplied by its scale. At yaw 90, a
    // Delta of (10, 0, 0) moves the component 10 along the parent's Y axis.
    const FVector NewRelative = RelativeLocation + RelativeRotation.RotateVector(Delta);
    if (!bSweep)
    {
        if (OutSweepHitResult)
            *OutSweepHitResult = FHitResult(GetComponentLocation(), GetComponentLocation());
        SetRelativeLocation(NewRelative);
        return;
    }
    // MoveComponent takes a world space displacement, so the relative target is converted to world
    // first. Without a parent, or with an absolute location, the relative value already is the
    // world value.
    const FVector NewWorld = (AttachParent && !bAbsoluteLocation) ? GetParentToWorld().TransformPosition(NewRelative) : NewRelative;
    MoveComponent(NewWorld - GetComponentLocation(), GetComponentQuat(), true, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

void USceneComponent::AddLocalRotation(const FRotator& Delta)
{
    // Delta stands on the right, so it turns about the component's own axes, before the rotation
    // it already has.
    SetRelativeRotation((RelativeRotation.Quaternion() * Delta.Quaternion()).Rotator());
}

// ---- World transform ----------------------------------------------------------------------------

void USceneComponent::SetWorldLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // A swept set becomes a displacement from the current place with the rotation unchanged.
    // MoveComponentImpl comes back to this method without asking for a sweep, and so ends in the
    // branch below.
    if (bSweep)
    {
        MoveComponent(NewLocation - GetComponentLocation(), GetComponentQuat(), true, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
        return;
    }
    if (OutSweepHitResult)
        *OutSweepHitResult = FHitResult(GetComponentLocation(), NewLocation);
    FVector Relative = NewLocation;
    // Undoes the parent's translation, rotation and scale: under a parent at (100, 0, 0) scaled by
    // 2, world (120, 0, 0) becomes relative (10, 0, 0).
    if (AttachParent && !bAbsoluteLocation)
        Relative = GetParentToWorld().InverseTransformPosition(NewLocation);
    SetRelativeLocation(Relative);
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation)
{
    if (!AttachParent || bAbsoluteRotation)
        SetRelativeRotation(NewRotation);   // kept as given, no round trip through a quaternion
    else
        SetWorldRotation(NewRotation.Quaternion());
}

void USceneComponent::SetWorldRotation(const FQuat& NewRotation)
{
    FQuat Relative = NewRotation;
    // Solves parent * relative = world for the relative part, so the inverse must stand on the
    // left. With a parent at yaw 90, a world yaw of 120 is stored as 30.
    if (AttachParent && !bAbsoluteRotation)
        Relative = GetParentToWorld().GetRotation().Inverse() * NewRotation;
    SetRelativeRotation(Relative.Rotator());
}

void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
    FVector Relative = NewScale;
    // Uses only the parent's scale, axis by axis; a rotation between parent and child is not taken
    // into account.
    if (AttachParent && !bAbsoluteScale)
        Relative = DivideScale(NewScale, GetParentToWorld().GetScale3D());
    SetRelativeScale3D(Relative);
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform)
{
    if (!AttachParent)
    {
        SetRelativeTransform(NewTransform);
        return;
    }
    SetRelativeTransform(WorldToRelative(NewTransform));
}

// Does not simply forward to the quaternion overload: without a parent, or with an absolute
// rotation, the caller's rotator is stored exactly as given. Converting it could return other
// angles for the same orientation.
void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
                                                  FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (bSweep)
    {
        MoveComponent(NewLocation - GetComponentLocation(), NewRotation.Quaternion(), true, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
        return;
    }
    if (OutSweepHitResult)
        *OutSweepHitResult = FHitResult(GetComponentLocation(), NewLocation);
    FVector Location = NewLocation;
    FRotator Rotation = NewRotation;
    if (AttachParent)
    {
        // Fetched once and used for both parts, so location and rotation are converted against the
        // same parent transform.
        const FTransform Parent = GetParentToWorld();
        if (!bAbsoluteLocation)
            Location = Parent.InverseTransformPosition(NewLocation);
        if (!bAbsoluteRotation)
            Rotation = (Parent.GetRotation().Inverse() * NewRotation.Quaternion()).Rotator();
    }
    SetRelativeLocationAndRotation(Location, Rotation);
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep,
                                                  FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (bSweep)
    {
        MoveComponent(NewLocation - GetComponentLocation(), NewRotation, true, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
        return;
    }
    if (OutSweepHitResult)
        *OutSweepHitResult = FHitResult(GetComponentLocation(), NewLocation);
    SetWorldLocationAndRotationNoSweep(NewLocation, NewRotation);
}

// The unswept end of the quaternion overload and of rotating moves in MoveComponentImpl. Location
// and rotation are stored together, so children never see the new location with the old rotation.
void USceneComponent::SetWorldLocationAndRotationNoSweep(const FVector& NewLocation, const FQuat& NewRotation)
{
    FVector Location = NewLocation;
    FQuat Rotation = NewRotation;
    if (AttachParent)
    {
        const FTransform Parent = GetParentToWorld();
        if (!bAbsoluteLocation)
            Location = Parent.InverseTransformPosition(NewLocation);
        if (!bAbsoluteRotation)
            Rotation = Parent.GetRotation().Inverse() * NewRotation;
    }
    SetRelativeTransformInternal(Location, Rotation.Rotator(), RelativeScale3D);
}

void USceneComponent::AddWorldOffset(const FVector& Delta, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    SetWorldLocation(GetComponentLocation() + Delta, bSweep, OutSweepHitResult, Teleport);
}

bool USceneComponent::MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
                                    EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
    return MoveComponentImpl(Delta, NewRotation, bSweep, OutHit, MoveFlags, Teleport);
}

bool USceneComponent::MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit,
                                    EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
    return MoveComponentImpl(Delta, NewRotation.Quaternion(), bSweep, OutHit, MoveFlags, Teleport);
}

// Moves the whole way at once and returns true in every case; sweep, flags and teleport type have
// no effect here. Both MoveComponent overloads end here, with rotators converted to quaternions
// first.
bool USceneComponent::MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
                                        EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
    (void)bSweep;
    (void)MoveFlags;
    (void)Teleport;
    // A copy taken before the move, because GetComponentLocation changes once the new location is
    // set.
    const FVector Start = GetComponentLocation();
    if (OutHit)
        *OutHit = FHitResult(Start, Start + Delta);
    // An unchanged rotation keeps the stored rotator as it is (no round trip through a quaternion).
    if (NewRotation.Equals(GetComponentQuat(), 1e-9))
    {
        if (!Delta.IsZero())
            SetWorldLocation(Start + Delta);
    }
    else
    {
        SetWorldLocationAndRotationNoSweep(Start + Delta, NewRotation);
    }
    return true;
}

void USceneComponent::AddWorldRotation(const FRotator& Delta)
{
    // Delta on the left turns about the world axes, and the quaternion overload then converts the
    // result into the parent's frame.
    SetWorldRotation(Delta.Quaternion() * GetComponentQuat());
}

// Adds translation and rotation separately instead of composing transforms, so the rotation turns
// the component in place and does not swing it around the origin. A component at (10, 0, 0) given
// a translation of (5, 0, 0) and yaw 90 ends at (15, 0, 0). Delta's scale is ignored.
void USceneComponent::AddWorldTransform(const FTransform& Delta)
{
    const FQuat NewRotation = Delta.GetRotation() * GetComponentQuat();
    const FVector NewLocation = GetComponentLocation() + Delta.GetTranslation();
    SetWorldTransform(FTransform(NewRotation, NewLocation, GetComponentScale()));
}

// The stored location is not converted, only read differently, so an attached component may jump.
// With relative (10, 0, 0) under an unrotated, unscaled parent at (100, 0, 0), turning the flag on
// moves it from (110, 0, 0) to (10, 0, 0). The rotation and scale flags work alike.
void USceneComponent::SetUsingAbsoluteLocation(bool bInAbsolute)
{
    bAbsoluteLocation = bInAbsolute;
    UpdateComponentToWorld();
}

void USceneComponent::SetUsingAbsoluteRotation(bool bInAbsolute)
{
    bAbsoluteRotation = bInAbsolute;
    UpdateComponentToWorld();
}

void USceneComponent::SetUsingAbsoluteScale(bool bInAbsolute)
{
    bAbsoluteScale = bInAbsolute;
    UpdateComponentToWorld();
}

// ---- Attachment ---------------------------------------------------------------------------------

bool USceneComponent::IsAttachedTo(const USceneComponent* Other) const
{
    // Starts at the parent, so a component is not attached to itself; callers that guard against
    // cycles test for that case separately. The walk ends because both attach methods refuse
    // cycles.
    if (!Other)
        return false;
    for (const USceneComponent* P = AttachParent.Get(); P; P = P->AttachParent.Get())
        if (P == Other)
            return true;
    return false;
}

// Edits only the parent's list and drops empty entries on the way. The caller must change the
// child's AttachParent itself.
void USceneComponent::RemoveChild(USceneComponent* Child)
{
    std::erase_if(AttachChildren, [Child](const TObjectPtr<USceneComponent>& C) { return C.Get() == Child || !C; });
}

// Keeps the relative values as they are and reads them in the new parent's frame, so the world
// place may change. A null parent is accepted and leaves the component unattached. Unlike
// AttachToComponent it applies no rules and does not call OnAttachmentChanged.
void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
    // A cycle would make UpdateComponentToWorld recurse without end and IsAttachedTo loop forever.
    if (InParent == this || (InParent && InParent->IsAttachedTo(this)))
    {
        UE_LOG(LogFramework, Warning, "%s: attachment would make a cycle", GetPathName().c_str());
        return;
    }
    if (USceneComponent* Old = AttachParent.Get())
        Old->RemoveChild(this);
    AttachParent = InParent;
    AttachSocketName = InSocketName;
    if (InParent)
        InParent->AttachChildren.push_back(this);
    UpdateComponentToWorld();
}

// Returns false, with nothing changed, for an invalid parent or one that would close a cycle. Each
// rule picks its part independently, so location can snap while scale keeps its world value.
bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules, FName InSocketName)
{
    if (!IsValid(Parent) || Parent == this || Parent->IsAttachedTo(this))
    {
        UE_LOG(LogFramework, Warning, "%s: cannot attach to %s", GetPathName().c_str(),
               Parent ? Parent->GetPathName().c_str() : "nothing");
        return false;
    }
    // An attachment that already stands counts as success, but the rules are not applied and
    // OnAttachmentChanged is not called.
    if (Parent == AttachParent.Get() && InSocketName == AttachSocketName)
        return true;

    // Copied before the parent changes; it is the place the KeepWorld rules restore.
    const FTransform OldWorld = ComponentToWorld;
    if (USceneComponent* Old = AttachParent.Get())
        Old->RemoveChild(this);
    AttachParent = Parent;
    AttachSocketName = InSocketName;
    Parent->AttachChildren.push_back(this);

    // Must follow the new AttachParent and socket, because WorldToRelative measures against them.
    // For an old world location of (120, 0, 0) and a new parent at (100, 0, 0) scaled by 2,
    // KeepWorld stores (10, 0, 0), SnapToTarget stores zero and KeepRelative leaves the old
    // number.
    const FTransform KeptWorld = WorldToRelative(OldWorld);
    FVector Location = RelativeLocation;
    FRotator Rotation = RelativeRotation;
    FVector Scale = RelativeScale3D;
    switch (Rules.LocationRule)
    {
    case EAttachmentRule::KeepRelative: break;
    case EAttachmentRule::KeepWorld: Location = KeptWorld.GetLocation(); break;
    case EAttachmentRule::SnapToTarget: Location = FVector::ZeroVector; break;
    }
    switch (Rules.RotationRule)
    {
    case EAttachmentRule::KeepRelative: break;
    case EAttachmentRule::KeepWorld: Rotation = KeptWorld.Rotator(); break;
    case EAttachmentRule::SnapToTarget: Rotation = FRotator(0.0, 0.0, 0.0); break;
    }
    switch (Rules.ScaleRule)
    {
    case EAttachmentRule::KeepRelative: break;
    case EAttachmentRule::KeepWorld: Scale = KeptWorld.GetScale3D(); break;
    case EAttachmentRule::SnapToTarget: Scale = FVector::OneVector; break;
    }
    // Updates even when the three values are equal to the old ones, since MadeFrom still names the
    // former parent or socket. The notification follows, so it sees the final transform.
    SetRelativeTransformInternal(Location, Rotation, Scale);
    OnAttachmentChanged();
    return true;
}

// Does nothing when unattached. Without a parent, relative values are world values: KeepWorld
// therefore copies the old world part straight in, while a part under another rule keeps its
// number and now means a world value.
void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& Rules)
{
    USceneComponent* Old = AttachParent.Get();
    if (!Old)
        return;
    const FTransform OldWorld = ComponentToWorld;
    Old->RemoveChild(this);
    AttachParent = nullptr;
    AttachSocketName = NAME_None;
    FVector Location = RelativeLocation;
    FRotator Rotation = RelativeRotation;
    FVector Scale = RelativeScale3D;
    if (Rules.LocationRule == EDetachmentRule::KeepWorld)
        Location = OldWorld.GetLocation();
    if (Rules.RotationRule == EDetachmentRule::KeepWorld)
        Rotation = OldWorld.Rotator();
    if (Rules.ScaleRule == EDetachmentRule::KeepWorld)
        Scale = OldWorld.GetScale3D();
    SetRelativeTransformInternal(Location, Rotation, Scale);
    OnAttachmentChanged();
}

AActor* USceneComponent::GetAttachParentActor() const
{
    USceneComponent* Parent = AttachParent.Get();
    return Parent ? Parent->GetOwner() : nullptr;
}

// Returns a copy without empty entries. Callers here rely on that: DestroyComponent detaches
// children while looping, which erases entries from AttachChildren itself.
std::vector<USceneComponent*> USceneComponent::GetAttachChildren() const
{
    std::vector<USceneComponent*> Out;
    Out.reserve(AttachChildren.size());
    for (const TObjectPtr<USceneComponent>& C : AttachChildren)
        if (USceneComponent* Child = C.Get())
            Out.push_back(Child);
    return Out;
}

// Discards what Children held before. The component itself is not included, and without
// bIncludeAllDescendants only direct children are listed.
void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants, std::vector<USceneComponent*>& Children) const
{
    Children.clear();
    // Depth first in attachment order: each child is followed by its own subtree.
    std::function<void(const USceneComponent*)> Visit = [&](const USceneComponent* Node) {
        for (USceneComponent* Child : Node->GetAttachChildren())
        {
            Children.push_back(Child);
            if (bIncludeAllDescendants)
                Visit(Child);
        }
    };
    Visit(this);
}

// ---- Sockets ------------------------------------------------------------------------------------

bool USceneComponent::DoesSocketExist(FName SocketName) const
{
    (void)SocketName;
    return false;
}

// This base has no sockets, so any name gives the component's own transform. GetParentToWorld
// calls this on the parent, which makes it the point that decides where attached children sit.
FTransform USceneComponent::GetSocketTransform(FName SocketName, ERelativeTransformSpace Space) const
{
    (void)SocketName;
    switch (Space)
    {
    // Relative to the owning actor's transform; without an owner the world transform is returned
    // instead.
    case ERelativeTransformSpace::Actor:
        if (const AActor* O = GetOwner())
            return ComponentToWorld.GetRelativeTransform(O->GetActorTransform());
        return ComponentToWorld;
    case ERelativeTransformSpace::Component:
    // Both spaces are measured from the component itself, hence identity.
    case ERelativeTransformSpace::ParentBoneSpace:
        return FTransform();
    case ERelativeTransformSpace::World:
    default:
        return ComponentToWorld;
    }
}

// ---- Visibility ---------------------------------------------------------------------------------

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
    if (bVisible != bNewVisibility)
    {
        bVisible = bNewVisibility;
        OnVisibilityChanged();
    }
    // Outside the change check on purpose: a child may differ from this component even when this
    // one already has the wanted value. Passing true on carries the value through the whole
    // subtree.
    if (bPropagateToChildren)
        for (USceneComponent* Child : GetAttachChildren())
            Child->SetVisibility(bNewVisibility, true);
}

void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
    if (bHiddenInGame != bNewHidden)
    {
        bHiddenInGame = bNewHidden;
        OnVisibilityChanged();
    }
    // As with visibility, children are visited even when this component's own flag did not change.
    if (bPropagateToChildren)
        for (USceneComponent* Child : GetAttachChildren())
            Child->SetHiddenInGame(bNewHidden, true);
}

// Combines the component's own state with the owner actor's hidden flag; a component without an
// owner depends on its own state alone.
bool USceneComponent::IsVisibleInGame() const
{
    const AActor* O = GetOwner();
    return IsVisible() && !(O && O->IsHidden());
}

// Notifies only on a real change and, unlike the two setters above, does not reach the children.
void USceneComponent::SetOwnerNoSee(bool bNew)
{
    if (bOwnerNoSee != bNew)
    {
        bOwnerNoSee = bNew;
        OnVisibilityChanged();
    }
}

void USceneComponent::SetOnlyOwnerSee(bool bNew)
{
    if (bOnlyOwnerSee != bNew)
    {
        bOnlyOwnerSee = bNew;
        OnVisibilityChanged();
    }
}

// ---- Life ---------------------------------------------------------------------------------------

void USceneComponent::OnRegister()
{
    // The base call comes first because UpdateComponentToWorld sends OnUpdateTransform only to a
    // registered component. The update also takes in relative values written directly to the
    // fields before registration.
    UActorComponent::OnRegister();
    UpdateComponentToWorld();
}

// Children are not destroyed with their parent: they are handed to the grandparent or set free,
// keeping their world transform either way.
void USceneComponent::DestroyComponent(bool bPromoteChildren)
{
    // Makes a repeated or nested call harmless, so children and attachment are dealt with once.
    if (IsBeingDestroyed() || IsGarbage())
        return;
    USceneComponent* Parent = AttachParent.Get();
    for (USceneComponent* Child : GetAttachChildren())
    {
        // Promoted children take over this component's own socket on the grandparent. Promotion
        // without a grandparent falls back to detaching.
        if (bPromoteChildren && Parent)
            Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepWorldTransform, AttachSocketName);
        else
            Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    }
    // Must come after the loop, since detaching clears AttachSocketName, which promotion still
    // needs. It also takes this component out of the parent's child list before the base class
    // destroys it.
    DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    UActorComponent::DestroyComponent(bPromoteChildren);
}
