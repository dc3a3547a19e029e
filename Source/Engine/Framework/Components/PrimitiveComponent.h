#pragma once
// UPrimitiveComponent: a scene component with collision and render state. Base of the shape
// components (box, sphere, capsule) and of the render components (meshes and the like).
//
// Collision: while registered the component owns at most one body in its world's collision
// scene, made from GetBodyShape / GetBodyComplexMesh (local space, before scale) and the
// component's world transform. The body is added on register, follows every transform change
// (its own, its parent's, attachment), is rebuilt by RecreatePhysicsState when the shape changes,
// and is removed on unregister and destroy. A component with neither a solid shape nor a mesh has
// no body, and neither has one whose own setting is NoCollision: its body (and the mesh's
// collision) is made when that setting turns collision on and freed when it turns it off. Such a
// body keeps the place in the scene's creation order it had at register, so ties and overlap
// events come in the same order as if it had been there all along. The owner's switch only hides
// the body. The body carries the owner actor's id (OwnerId) and the component's (UserId), so hits
// resolve back with FHitResult::GetActor / GetComponent and queries can ignore an actor.
//
// Settings (enabled state, object type, responses per channel, profile) can change at any time
// and reach the body at once. The owner's SetActorEnableCollision(false) makes every one of its
// primitives act as NoCollision (GetCollisionEnabled reports it) without changing their own
// settings. A new primitive is QueryAndPhysics, WorldStatic and blocks every channel.
//
// Overlap events: a component with GetGenerateOverlapEvents, query collision and a solid shape
// overlaps another such component of another actor when the weaker of their responses to each
// other's object type is Overlap (a block is a hit, not an overlap). The world brings the pairs
// up to date once a frame after the post-physics tick group (UWorld::UpdateOverlaps), for the
// components that moved, changed or registered since; OnComponentBeginOverlap and
// OnComponentEndOverlap are broadcast on both components of a pair, begin events in body creation
// order. Unregistering or destroying a component ends its overlaps at once.
//
// Render state: plain flags and values the render components read; every setter that changes one
// calls OnRenderStateDirty, as do visibility changes (OnVisibilityChanged). Derived classes that
// override OnRegister / OnUnregister / OnUpdateTransform / OnVisibilityChanged call this class's
// version too.

#include "Core/Delegate.h"
#include "Core/Name.h"
#include "Framework/Components/BoxSphereBounds.h"
#include "Framework/Components/LightingChannels.h"
#include "Framework/SceneComponent.h"
#include "Physics/CollisionBodyHandle.h"
#include "Physics/CollisionChannel.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionResponseContainer.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"

#include <memory>
#include <vector>

class FCollisionScene;
class FCollisionTriangleMesh;
class UPrimitiveComponent;

// Whether a character may step up onto a component (or stand on it as a base).
enum ECanBeCharacterBase : uint8
{
    ECB_No,
    ECB_Yes,
    ECB_Owner,   // only the pawn that owns the component
};

// OverlappedComponent, OtherActor, OtherComp, OtherBodyIndex (always INDEX_NONE), bFromSweep
// (always false: overlaps are found after moves), SweepResult (empty).
using FComponentBeginOverlapSignature =
    TMulticastDelegate<void(UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32, bool, const FHitResult&)>;
// OverlappedComponent, OtherActor, OtherComp, OtherBodyIndex.
DECLARE_MULTICAST_DELEGATE_FourParams(FComponentEndOverlapSignature, UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32);

class UPrimitiveComponent : public USceneComponent
{
    MORVEK_CLASS(UPrimitiveComponent, USceneComponent)
public:
    UPrimitiveComponent();

    // ---- Collision settings ----
    // The effective state: NoCollision while the owner has collision disabled.
    [[nodiscard]] ECollisionEnabled GetCollisionEnabled() const;
    // This component's own setting, whatever the owner says.
    [[nodiscard]] ECollisionEnabled GetBodyCollisionEnabled() const { return CollisionEnabled; }
    [[nodiscard]] bool IsCollisionEnabled() const { return GetCollisionEnabled() != ECollisionEnabled::NoCollision; }
    [[nodiscard]] bool IsQueryCollisionEnabled() const { return CollisionEnabled::HasQuery(GetCollisionEnabled()); }
    void SetCollisionEnabled(ECollisionEnabled NewType);

    [[nodiscard]] ECollisionChannel GetCollisionObjectType() const { return ObjectType; }
    void SetCollisionObjectType(ECollisionChannel Channel);

    [[nodiscard]] ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const
    {
        return Responses.GetResponse(Channel);
    }
    [[nodiscard]] const FCollisionResponseContainer& GetCollisionResponseToChannels() const { return Responses; }
    // Individual changes make the profile "Custom".
    void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse);
    void SetCollisionResponseToAllChannels(ECollisionResponse NewResponse);
    void SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses);

    // Applies a named preset (enabled state, object type, responses: see FCollisionProfile).
    // An unknown name logs a warning and changes nothing.
    void SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps = true);
    // The last preset applied, "Custom" after individual changes, None when never set.
    [[nodiscard]] FName GetCollisionProfileName() const { return CollisionProfileName; }

    void SetGenerateOverlapEvents(bool bInGenerateOverlapEvents);
    [[nodiscard]] bool GetGenerateOverlapEvents() const { return bGenerateOverlapEvents; }

    // Whether Pawn may step up onto (or stand on) this component. (An actor pointer, so that this
    // header needs no pawn type; an APawn* converts.)
    ECanBeCharacterBase CanCharacterStepUpOn = ECB_Yes;
    [[nodiscard]] virtual bool CanCharacterStepUp(const AActor* Pawn) const;

    // ---- Collision geometry ----
    // The simple shape in world scale (see FCollisionBodyDesc for how scale applies), grown by
    // Inflation cm; a line when the component has none. What sweeps of this component use.
    [[nodiscard]] virtual FCollisionShape GetCollisionShape(float Inflation = 0.0f) const;
    // Rebuilds the body from GetBodyShape / GetBodyComplexMesh (adds or removes it as needed) and
    // updates the bounds. Call after the shape or mesh changed.
    void RecreatePhysicsState();

    // ---- Body ----
    [[nodiscard]] FCollisionBodyHandle GetBodyHandle() const { return Body; }
    [[nodiscard]] bool HasValidBody() const;
    // The scene of the world the component is registered in, or null.
    [[nodiscard]] FCollisionScene* GetCollisionScene() const;
    // World-space box around the body's simple collision; invalid without a body.
    [[nodiscard]] FBox GetBodyBounds() const;

    // ---- Queries against this component alone ----
    // A trace against this component's body, whatever its responses (per triangle with
    // Params.bTraceComplex where it has a mesh). True on a hit. OutHit resolves to this component.
    // Never hits while the component's own setting is NoCollision (it then has no body).
    bool LineTraceComponent(FHitResult& OutHit, const FVector& Start, const FVector& End,
                            const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

    // ---- Bounds ----
    // World bounds, up to date with the transform and the shape: made when first read after a
    // change, since most components move many times for each time their bounds are read.
    [[nodiscard]] const FBoxSphereBounds& GetBounds() const;
    // Bounds for a given world transform: the simple shape's (the mesh's without one), or a
    // point at the origin. Render components override it with their mesh's.
    [[nodiscard]] virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;
    // The transform, shape, mesh or BoundsScale changed: the next GetBounds remakes them.
    void UpdateBounds() { bBoundsDirty = true; }

    // ---- Overlaps ----
    FComponentBeginOverlapSignature OnComponentBeginOverlap;
    FComponentEndOverlapSignature OnComponentEndOverlap;
    // As of the last overlap update; live objects only, in the order the pairs began.
    void GetOverlappingComponents(std::vector<UPrimitiveComponent*>& OutOverlappingComponents) const;
    // Distinct owners of the overlapping components; ClassFilter keeps actors of that class.
    void GetOverlappingActors(std::vector<AActor*>& OutOverlappingActors, const UClass* ClassFilter = nullptr) const;
    [[nodiscard]] bool IsOverlappingComponent(const UPrimitiveComponent* Other) const;
    [[nodiscard]] bool IsOverlappingActor(const AActor* Other) const;
    // Brings this component's overlaps up to date now instead of at the end of the frame.
    void UpdateOverlaps();

    // ---- Render state (read by the render components; setters call OnRenderStateDirty) ----
    bool bRenderInMainPass = true;
    bool bRenderInDepthPass = true;
    bool CastShadow = true;
    bool bCastHiddenShadow = false;      // casts a shadow while not visible
    bool bRenderCustomDepth = false;
    int32 CustomDepthStencilValue = 0;   // 0..255
    // In custom depth only to hide what lies behind it: whatever reads custom depth must take this
    // primitive's depth and stencil for nothing there (it is left out wherever nothing else in
    // custom depth can lie behind it).
    bool bCustomDepthOnlyHides = false;
    bool bNativePixels = false;          // pixel art at its own pixels: full size even under r.PostCellScene
    bool bVisibleInSceneCaptureOnly = false;
    bool bHiddenInSceneCapture = false;
    bool bReceivesDecals = true;
    int32 TranslucencySortPriority = 0;  // translucent draws in ascending priority
    float BoundsScale = 1.0f;
    bool bDrawSphere = false;            // see SetDrawSphere
    FVector DrawSphereCentre = FVector::ZeroVector;
    double DrawSphereRadius = 0.0;
    FLightingChannels LightingChannels;
    void SetRenderInMainPass(bool bValue);
    void SetRenderInDepthPass(bool bValue);
    void SetCastShadow(bool bNewCastShadow);
    void SetCastHiddenShadow(bool bNewCastHiddenShadow);
    void SetRenderCustomDepth(bool bValue);
    void SetNativePixels(bool bValue);
    // Clamped to 0..255.
    void SetCustomDepthStencilValue(int32 Value);
    void SetCustomDepthOnlyHides(bool bValue);
    void SetVisibleInSceneCaptureOnly(bool bValue);
    void SetHiddenInSceneCapture(bool bValue);
    void SetReceivesDecals(bool bNewReceivesDecals);
    void SetTranslucentSortPriority(int32 NewTranslucentSortPriority);
    void SetBoundsScale(float NewBoundsScale);
    // The world sphere (cm) that holds every vertex as the material's vertex stage places it: the
    // renderer culls and picks lights by it in place of the scaled mesh bounds. The caller keeps it
    // up to date with the transform and the vertex stage's parameters.
    void SetDrawSphere(const FVector& Centre, double Radius);
    void SetLightingChannels(bool bChannel0, bool bChannel1, bool bChannel2);

    // ---- Engine routing ----
    // The owner's SetActorEnableCollision changed.
    void OnActorEnableCollisionChanged();
    // Part of the world's overlap update: recomputes this component's pairs and queues the events
    // (one per side of a pair), then broadcasts them to the components still alive.
    struct FPendingOverlapEvent
    {
        TWeakObjectPtr<UPrimitiveComponent> Component;
        TWeakObjectPtr<UPrimitiveComponent> Other;
        bool bBegin = true;
    };
    void ComputeOverlaps(std::vector<FPendingOverlapEvent>& OutEvents);
    static void DispatchOverlapEvents(const std::vector<FPendingOverlapEvent>& Events);

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags) override;
    void OnVisibilityChanged() override;
    // Sweeps when asked and able (see USceneComponent's moves), else teleports.
    bool MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
                           EMoveComponentFlags MoveFlags, ETeleportType Teleport) override;
    // A render flag, the visibility or the render-relevant geometry changed.
    virtual void OnRenderStateDirty() {}

    // Simple collision in local space before scale; a line for none (the base class).
    [[nodiscard]] virtual FCollisionShape GetBodyShape() const;
    // Per-triangle collision in local space, or null. May build it: called only for a body.
    [[nodiscard]] virtual std::shared_ptr<const FCollisionTriangleMesh> GetBodyComplexMesh() const { return nullptr; }
    // Whether GetBodyComplexMesh would give a mesh, without building one.
    [[nodiscard]] virtual bool HasBodyComplexMesh() const { return GetBodyComplexMesh() != nullptr; }

    ECollisionEnabled CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ECollisionChannel ObjectType = ECC_WorldStatic;
    FCollisionResponseContainer Responses;
    FName CollisionProfileName;
    bool bGenerateOverlapEvents = false;

private:
    // Makes the body when the own setting wants one, else only keeps its place in the order.
    void CreateBody();
    // Removes the body and forgets its place.
    void DestroyBody();
    // Removes the body and keeps its place for when collision turns on again.
    void PutBodyAway();
    [[nodiscard]] bool WantsBody() const { return CollisionEnabled != ECollisionEnabled::NoCollision; }
    // Pushes the settings to the body and asks for an overlap update.
    void OnCollisionSettingsChanged();
    void RequestOverlapUpdate();
    // Ends every overlap of this component (events unless the world is being torn down).
    void ClearOverlaps(bool bNotify);
    [[nodiscard]] bool CanGenerateOverlapsNow() const;
    void AddOverlap(UPrimitiveComponent* Other);
    void RemoveOverlap(const UPrimitiveComponent* Other);
    void SetRenderFlag(bool& Flag, bool bValue);

    mutable FBoxSphereBounds Bounds;
    mutable bool bBoundsDirty = true;
    FCollisionBodyHandle Body;
    // The body's place in BodyWorld's creation order, kept while the body is off; 0 for none.
    uint32 BodyOrder = 0;
    TWeakObjectPtr<UWorld> BodyWorld;
    bool bOverlapUpdatePending = false;
    std::vector<TWeakObjectPtr<UPrimitiveComponent>> OverlappingComponents;
};
