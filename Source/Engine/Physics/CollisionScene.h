#pragma once
// FCollisionScene: the bodies of one world and the queries against them (Bullet's collision
// module; no dynamics, nothing moves by itself).
//
// Conventions: centimetres, Z up, left-handed world. Bodies are described by FCollisionBodyDesc
// and answered by handle; the scene owns every Bullet object. Game-thread only.
//
// Queries by channel: a body takes part when its collision is QueryOnly or QueryAndPhysics and
// its response to the query channel (weakened by the query's own response to the body's object
// type, FCollisionResponseParams) is not Ignore. Block stops a trace; Overlap is reported by the
// multi queries only, for touches before the first block. Queries by object type accept bodies
// whose object type is listed, each counting as a block. Ignored owners and bodies never count.
//
// Results are deterministic: multi results are ordered by Time, overlaps by body creation,
// ties by body creation.

#include "Core/Math/Box.h"
#include "Core/Math/Quat.h"
#include "Physics/CollisionBodyDesc.h"
#include "Physics/CollisionBodyHandle.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/HitResult.h"
#include "Physics/OverlapResult.h"

#include <memory>
#include <vector>

struct FCollisionSceneLocal;

class FCollisionScene
{
public:
    FCollisionScene();
    ~FCollisionScene();
    FCollisionScene(const FCollisionScene&) = delete;
    FCollisionScene& operator=(const FCollisionScene&) = delete;

    // ---- Bodies --------------------------------------------------------------------------------
    // A new body; an unset handle (with a warning) when the description has neither a solid
    // shape nor a mesh, or a non-finite transform.
    FCollisionBodyHandle AddBody(const FCollisionBodyDesc& Desc);
    // False for a stale handle. The handle and every copy of it go stale.
    bool RemoveBody(FCollisionBodyHandle Body);
    [[nodiscard]] bool IsValid(FCollisionBodyHandle Body) const;
    // The description as last set, or null for a stale handle.
    [[nodiscard]] const FCollisionBodyDesc* GetBodyDesc(FCollisionBodyHandle Body) const;
    [[nodiscard]] int32 GetNumBodies() const;
    // A place in the creation order for a body made later (FCollisionBodyDesc::CreationOrder);
    // it costs nothing until that body is made. Never 0.
    [[nodiscard]] uint32 ReserveCreationOrder();

    // Each setter returns false (and changes nothing) for a stale handle or a rejected value.
    bool UpdateTransform(FCollisionBodyHandle Body, const FTransform& WorldTransform);
    // Replaces the simple shape and the mesh (a run-time mesh rebuilt), same rules as AddBody.
    bool SetShape(FCollisionBodyHandle Body, const FCollisionShape& Shape,
                  std::shared_ptr<const FCollisionTriangleMesh> ComplexMesh);
    bool SetResponses(FCollisionBodyHandle Body, const FCollisionResponseContainer& Responses);
    bool SetObjectType(FCollisionBodyHandle Body, ECollisionChannel ObjectType);
    bool SetCollisionEnabled(FCollisionBodyHandle Body, ECollisionEnabled CollisionEnabled);

    // World-space box around the body's simple collision (its mesh without one); an invalid
    // box for a stale handle. Does not depend on the enabled state.
    [[nodiscard]] FBox GetBodyBounds(FCollisionBodyHandle Body) const;

    // ---- Line traces ---------------------------------------------------------------------------
    // True on a blocking hit, which fills OutHit; otherwise OutHit holds no hit with Time 1.
    bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                  ECollisionChannel TraceChannel,
                                  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                  const FCollisionResponseParams& ResponseParams =
                                      FCollisionResponseParams::DefaultResponseParam) const;
    // Touches up to the first block, then that block (last). True when a block was found.
    bool LineTraceMultiByChannel(std::vector<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                                 ECollisionChannel TraceChannel,
                                 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                 const FCollisionResponseParams& ResponseParams =
                                     FCollisionResponseParams::DefaultResponseParam) const;
    bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                     const FCollisionObjectQueryParams& ObjectQueryParams,
                                     const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    // A trace against one body alone, whatever its responses and enabled state; per triangle
    // when Params.bTraceComplex and the body has a mesh. True on a hit.
    bool LineTraceComponent(FHitResult& OutHit, FCollisionBodyHandle Body, const FVector& Start, const FVector& End,
                            const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

    // ---- Sweeps --------------------------------------------------------------------------------
    // Moves Shape, turned by Rotation, from Start to End (its centre). A line shape traces.
    // Sweeps use simple collision (meshes of bodies without it). A shape that starts within
    // 0.05 cm of a surface (touching, or that little inside) is blocked at Time 0 only when it
    // moves into it; sliding along it, leaving it or grazing an edge on the way is free. Deeper
    // starts are start-penetrating hits (see FHitResult).
    bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
                              ECollisionChannel TraceChannel, const FCollisionShape& Shape,
                              const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                              const FCollisionResponseParams& ResponseParams =
                                  FCollisionResponseParams::DefaultResponseParam) const;
    bool SweepMultiByChannel(std::vector<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                             const FQuat& Rotation, ECollisionChannel TraceChannel, const FCollisionShape& Shape,
                             const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                             const FCollisionResponseParams& ResponseParams =
                                 FCollisionResponseParams::DefaultResponseParam) const;

    // ---- Overlaps ------------------------------------------------------------------------------
    // Bodies whose simple collision intersects Shape at Position, turned by Rotation, in body
    // creation order. By channel: true when one of them blocks. By object type: true when any.
    bool OverlapMultiByChannel(std::vector<FOverlapResult>& OutOverlaps, const FVector& Position,
                               const FQuat& Rotation, ECollisionChannel TraceChannel, const FCollisionShape& Shape,
                               const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                               const FCollisionResponseParams& ResponseParams =
                                   FCollisionResponseParams::DefaultResponseParam) const;
    bool OverlapMultiByObjectType(std::vector<FOverlapResult>& OutOverlaps, const FVector& Position,
                                  const FQuat& Rotation, const FCollisionObjectQueryParams& ObjectQueryParams,
                                  const FCollisionShape& Shape,
                                  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

private:
    std::unique_ptr<FCollisionSceneLocal> Local;
};
