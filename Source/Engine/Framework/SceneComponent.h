#pragma once
// USceneComponent: a component with a transform, attachable to another scene component.
//
// Transforms: the relative location, rotation and scale are stored; the world transform is cached
// and recomputed whenever they change or the parent moves (propagated to every child at once). A
// set to the values the world transform was made from changes nothing and calls no hook; a
// component whose sockets move without a transform change calls UpdateSocketChildTransforms.
// World = Relative * ParentWorld (at the parent's socket), except that an absolute location,
// rotation or scale takes that part of the relative transform as the world value. Units: cm,
// degrees, left-handed Z up (see Core/Math).
//
// Visibility: SetVisibility and SetHiddenInGame set this component's flags and, when asked, every
// descendant's. A component shows when visible and not hidden in game and its actor is not hidden
// (IsVisibleInGame).
//
// Derived primitive components (meshes, lights, colliders) keep their render or collision handle
// in step through the virtual hooks OnRegister / OnUnregister / OnUpdateTransform /
// OnVisibilityChanged.
//
// Moves with bSweep: a primitive component with query collision and a solid shape sweeps that
// shape (at its current rotation, on its object-type channel with its own responses, ignoring its
// owner) and stops just short of the first blocking hit, which OutSweepHitResult receives; its
// children follow without sweeping. Any other component just moves, and OutSweepHitResult reads
// no hit. Only the translation is swept; a rotation is applied as it is.

#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Framework/ActorComponent.h"

struct FHitResult;

enum class ERelativeTransformSpace : uint8
{
    World,      // world space
    Actor,      // relative to the owner's root
    Component,  // relative to this component
    ParentBoneSpace,
};

// Why a transform changed, given to OnUpdateTransform.
enum class EUpdateTransformFlags : uint8
{
    None,
    PropagateFromParent,
};

class USceneComponent : public UActorComponent
{
    MORVEK_CLASS(USceneComponent, UActorComponent)
public:
    USceneComponent();
    [[nodiscard]] USceneComponent* AsSceneComponent() override { return this; }
    [[nodiscard]] const USceneComponent* AsSceneComponent() const override { return this; }

    // ---- Relative transform (to the parent; to the world when unattached) ----
    [[nodiscard]] const FVector& GetRelativeLocation() const { return RelativeLocation; }
    [[nodiscard]] const FRotator& GetRelativeRotation() const { return RelativeRotation; }
    [[nodiscard]] const FVector& GetRelativeScale3D() const { return RelativeScale3D; }
    [[nodiscard]] FTransform GetRelativeTransform() const;
    void SetRelativeLocation(const FVector& NewLocation);
    void SetRelativeRotation(const FRotator& NewRotation);
    void SetRelativeScale3D(const FVector& NewScale);
    void SetRelativeTransform(const FTransform& NewTransform);
    void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    void AddRelativeLocation(const FVector& Delta);
    void AddRelativeRotation(const FRotator& Delta);
    // Offsets and rotations in this component's own frame.
    void AddLocalOffset(const FVector& Delta, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                        ETeleportType Teleport = ETeleportType::None);
    void AddLocalRotation(const FRotator& Delta);

    // ---- World transform ----
    [[nodiscard]] const FTransform& GetComponentTransform() const { return ComponentToWorld; }
    [[nodiscard]] FVector GetComponentLocation() const { return ComponentToWorld.GetLocation(); }
    [[nodiscard]] FRotator GetComponentRotation() const { return ComponentToWorld.Rotator(); }
    [[nodiscard]] FQuat GetComponentQuat() const { return ComponentToWorld.GetRotation(); }
    [[nodiscard]] FVector GetComponentScale() const { return ComponentToWorld.GetScale3D(); }
    [[nodiscard]] FVector GetForwardVector() const { return ComponentToWorld.GetRotation().GetForwardVector(); }
    [[nodiscard]] FVector GetRightVector() const { return ComponentToWorld.GetRotation().GetRightVector(); }
    [[nodiscard]] FVector GetUpVector() const { return ComponentToWorld.GetRotation().GetUpVector(); }
    void SetWorldLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);
    void SetWorldRotation(const FRotator& NewRotation);
    void SetWorldRotation(const FQuat& NewRotation);
    void SetWorldScale3D(const FVector& NewScale);
    void SetWorldTransform(const FTransform& NewTransform);
    void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
                                     FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep = false,
                                     FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddWorldOffset(const FVector& Delta, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                        ETeleportType Teleport = ETeleportType::None);
    void AddWorldRotation(const FRotator& Delta);
    void AddWorldTransform(const FTransform& Delta);

    // Moves by Delta (world space, cm) and turns to NewRotation (world), sweeping as described
    // above when bSweep. True when the component moved or turned at all (a zero move is true).
    bool MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
                       EMoveComponentFlags MoveFlags = MOVECOMP_NoFlags, ETeleportType Teleport = ETeleportType::None);
    bool MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
                       EMoveComponentFlags MoveFlags = MOVECOMP_NoFlags, ETeleportType Teleport = ETeleportType::None);

    // ---- Absolute flags: that part of the relative transform is taken as the world value ----
    bool bAbsoluteLocation = false;
    bool bAbsoluteRotation = false;
    bool bAbsoluteScale = false;
    void SetUsingAbsoluteLocation(bool bInAbsolute);
    void SetUsingAbsoluteRotation(bool bInAbsolute);
    void SetUsingAbsoluteScale(bool bInAbsolute);
    [[nodiscard]] bool IsUsingAbsoluteLocation() const { return bAbsoluteLocation; }
    [[nodiscard]] bool IsUsingAbsoluteRotation() const { return bAbsoluteRotation; }
    [[nodiscard]] bool IsUsingAbsoluteScale() const { return bAbsoluteScale; }

    // ---- Attachment ----
    // Constructor form: records the parent; the transform follows when the actor is spawned.
    void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
    // False (nothing changes) for a null parent, itself or one of its own descendants.
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules, FName InSocketName = NAME_None);
    void DetachFromComponent(const FDetachmentTransformRules& Rules);
    [[nodiscard]] USceneComponent* GetAttachParent() const { return AttachParent; }
    [[nodiscard]] FName GetAttachSocketName() const { return AttachSocketName; }
    [[nodiscard]] AActor* GetAttachParentActor() const;
    // Direct children, in attachment order.
    [[nodiscard]] std::vector<USceneComponent*> GetAttachChildren() const;
    // Calls Fn(USceneComponent*) for each live direct child in attachment order, without the copy
    // GetAttachChildren makes. Fn must not change this component's children.
    template <class F>
    void ForEachAttachChild(F&& Fn) const
    {
        for (const TObjectPtr<USceneComponent>& C : AttachChildren)
            if (USceneComponent* Child = C.Get())
                Fn(Child);
    }
    // Descendants depth first (children before grandchildren of the next child); bIncludeAllDescendants
    // false gives the direct children only.
    void GetChildrenComponents(bool bIncludeAllDescendants, std::vector<USceneComponent*>& Children) const;
    [[nodiscard]] bool IsAttachedTo(const USceneComponent* Other) const;

    // ---- Sockets: a plain scene component has none; its own transform answers ----
    [[nodiscard]] virtual bool DoesSocketExist(FName SocketName) const;
    [[nodiscard]] virtual FTransform GetSocketTransform(FName SocketName, ERelativeTransformSpace Space = ERelativeTransformSpace::World) const;
    [[nodiscard]] FVector GetSocketLocation(FName SocketName) const { return GetSocketTransform(SocketName).GetLocation(); }
    [[nodiscard]] FRotator GetSocketRotation(FName SocketName) const { return GetSocketTransform(SocketName).Rotator(); }

    // ---- Visibility ----
    void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
    void ToggleVisibility(bool bPropagateToChildren = false) { SetVisibility(!bVisible, bPropagateToChildren); }
    void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
    [[nodiscard]] bool GetVisibleFlag() const { return bVisible; }
    // Visible and not hidden in game (game worlds).
    [[nodiscard]] bool IsVisible() const { return bVisible && !bHiddenInGame; }
    // IsVisible and the owning actor not hidden: what the renderer draws.
    [[nodiscard]] bool IsVisibleInGame() const;
    // Owner-relative visibility for the owner's own view (read by the renderer).
    bool bOwnerNoSee = false;
    bool bOnlyOwnerSee = false;
    void SetOwnerNoSee(bool bNew);
    void SetOnlyOwnerSee(bool bNew);
    // Read freely; change through SetHiddenInGame so the hooks run.
    bool bHiddenInGame = false;

    // ---- Mobility ----
    void SetMobility(EComponentMobility::Type NewMobility) { Mobility = NewMobility; }
    [[nodiscard]] EComponentMobility::Type GetMobility() const { return Mobility; }
    EComponentMobility::Type Mobility = EComponentMobility::Movable;

    // Engine routing: re-evaluates the visibility of this component (the owner's hidden flag changed).
    void NotifyVisibilityChanged() { OnVisibilityChanged(); }
    void DestroyComponent(bool bPromoteChildren = false) override;

protected:
    void OnRegister() override;
    // After the world transform changed (this component's own change or its parent's).
    virtual void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags) { (void)UpdateTransformFlags; }
    // After bVisible or bHiddenInGame changed, or the owner's hidden-in-game flag.
    virtual void OnVisibilityChanged() {}
    virtual void OnAttachmentChanged() {}
    // The move itself: this class teleports (no sweep); primitives sweep.
    virtual bool MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
                                   EMoveComponentFlags MoveFlags, ETeleportType Teleport);
    // Places the component at a world location and rotation in one transform update.
    void SetWorldLocationAndRotationNoSweep(const FVector& NewLocation, const FQuat& NewRotation);

    FVector RelativeLocation = FVector::ZeroVector;
    FRotator RelativeRotation = FRotator(0.0, 0.0, 0.0);
    FVector RelativeScale3D = FVector::OneVector;
    bool bVisible = true;

    // For components whose sockets move on their own (posed bones): the children attached at a
    // socket recompute their world transforms.
    void UpdateSocketChildTransforms();

private:
    // Recomputes the world transform from the relative one and the parent, then the children's.
    void UpdateComponentToWorld(EUpdateTransformFlags Flags = EUpdateTransformFlags::None);
    [[nodiscard]] FTransform GetParentToWorld() const;
    [[nodiscard]] FTransform CalcNewComponentToWorld(const FTransform& Relative) const;
    // RelativeRotation as a quaternion, remade only when the rotation changed: every transform
    // update reads it, and most components keep theirs.
    [[nodiscard]] const FQuat& GetRelativeQuat() const;
    // The relative transform that puts this component at World under its current parent.
    [[nodiscard]] FTransform WorldToRelative(const FTransform& World) const;
    // Sets the relative values; the world transform (and the children's) is remade unless it was
    // made from these same values, parent, socket and absolute flags.
    void SetRelativeTransformInternal(const FVector& Location, const FRotator& Rotation, const FVector& Scale);
    [[nodiscard]] bool IsWorldTransformMadeFromCurrentValues() const;
    void RemoveChild(USceneComponent* Child);

    // What ComponentToWorld was last made from (the parent compared by address only).
    struct FTransformInputs
    {
        FVector Location = FVector::ZeroVector;
        FRotator Rotation = FRotator(0.0, 0.0, 0.0);
        FVector Scale = FVector::OneVector;
        const USceneComponent* Parent = nullptr;
        FName Socket;
        bool bAbsoluteLocation = false;
        bool bAbsoluteRotation = false;
        bool bAbsoluteScale = false;
        bool bValid = false;
    };
    FTransformInputs MadeFrom;

    FTransform ComponentToWorld;
    TObjectPtr<USceneComponent> AttachParent;
    FName AttachSocketName;
    std::vector<TObjectPtr<USceneComponent>> AttachChildren;
    mutable FRotator QuatRotation = FRotator(0.0, 0.0, 0.0);   // the rotation RelativeQuat was made from
    mutable FQuat RelativeQuat = FQuat::Identity;
    mutable bool bRelativeQuatMade = false;
};
