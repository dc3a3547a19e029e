// Line traces, sweeps and overlaps of FCollisionScene.

#include "Physics/CollisionScene.h"

#include "Physics/CollisionSceneLocal.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

namespace
{
// A sweep that starts closer than this inside a body counts as touching it, not penetrating:
// float precision leaves shapes that were moved against a surface a hair inside it.
constexpr btScalar InitialOverlapTolerance = btScalar(0.05);
// A shape that starts touching a surface (within InitialOverlapTolerance) is blocked at once only
// when it moves into it by more than this share of its move; sliding along or leaving is free.
constexpr btScalar TangentTolerance = btScalar(1e-3);
// Hits met this close to parallel are checked for grazing (see DipsInto).
constexpr btScalar GrazingCosine = btScalar(0.1);
// Grows the sweep's broadphase box so bodies just touching its ends are still tested.
constexpr btScalar BroadphaseSlack = btScalar(0.1);

// One candidate answer before the single or multi result is chosen.
struct FRawHit
{
    // The default stands for a miss at the very end of the move. Serial is copied here so that
    // sorting needs no look into the scene, and TriangleIndex stays -1 for anything but a mesh.
    const btCollisionObject* Object = nullptr;
    uint32 Serial = 0;
    ECollisionResponse Response = ECR_Ignore;
    btScalar Fraction = 1;
    btVector3 Normal{0, 0, 0};
    btVector3 Point{0, 0, 0};
    int TriangleIndex = -1;
    bool bStartPenetrating = false;
    btScalar PenetrationDepth = 0;
};

// Earlier first; at the same time a start inside a body, the deeper one, then the older body.
bool HitBefore(const FRawHit& A, const FRawHit& B)
{
    // The times are compared exactly: a tolerance would make the order inconsistent, and std::sort
    // needs a consistent one. Two flush boxes both hit at 0.5, with serials 3 and 7, give the hit
    // on 3 first, whatever order Bullet found them in.
    if (A.Fraction != B.Fraction)
        return A.Fraction < B.Fraction;
    if (A.bStartPenetrating != B.bStartPenetrating)
        return A.bStartPenetrating;
    if (A.PenetrationDepth != B.PenetrationDepth)
        return A.PenetrationDepth > B.PenetrationDepth;
    return A.Serial < B.Serial;
}

FCollisionBodyHandle HandleOf(const btCollisionObject* Object, uint32 Serial)
{
    return {uint32(Object->getUserIndex()), Serial};
}

FHitResult MakeHitResult(const FCollisionSceneLocal& Scene, const FRawHit& Raw, const FVector& Start,
                         const FVector& End, const FCollisionQueryParams& Params)
{
    FHitResult Hit(Start, End);
    const FBodySlot& Slot = Scene.SlotOf(Raw.Object);
    Hit.bBlockingHit = Raw.Response == ECR_Block;
    Hit.bStartPenetrating = Raw.bStartPenetrating;
    Hit.Time = float(Raw.Fraction);
    // Worked out in double from the caller's own ends, so only Fraction is in single precision.
    // For a sweep this is the centre of the shape, while ImpactPoint lies on the body.
    Hit.Location = Start + (End - Start) * double(Raw.Fraction);
    Hit.Distance = float(FVector::Dist(Start, Hit.Location));
    Hit.ImpactPoint = ToVector(Raw.Point);
    Hit.ImpactNormal = ToVector(Raw.Normal).GetSafeNormal();
    Hit.Normal = Hit.ImpactNormal;
    Hit.PenetrationDepth = float(Raw.PenetrationDepth);
    Hit.Body = HandleOf(Raw.Object, Raw.Serial);
    Hit.OwnerId = Slot.Desc.OwnerId;
    Hit.UserId = Slot.Desc.UserId;
    if (Params.bReturnFaceIndex && Raw.Object->getUserIndex2() == int(EBodyPart::Complex))
        Hit.FaceIndex = Raw.TriangleIndex;
    return Hit;
}

// Touches up to the first block, then the block; or the block alone for single queries.
bool EmitHits(const FCollisionSceneLocal& Scene, std::vector<FRawHit>& Raw, bool bMulti, const FVector& Start,
              const FVector& End, const FCollisionQueryParams& Params, std::vector<FHitResult>& OutHits)
{
    std::sort(Raw.begin(), Raw.end(), HitBefore);
    // With no block this is the end of the list, and the loop below then passes on every touch.
    const auto Block = std::find_if(Raw.begin(), Raw.end(), [](const FRawHit& H) { return H.Response == ECR_Block; });
    // Touches at 0.2 and 0.7 around a block at 0.5 give 0.2, then 0.5, and the one at 0.7 is
    // dropped. A touch at the block's own time is kept only if HitBefore puts it first.
    if (bMulti && !Params.bIgnoreTouches)
        for (auto It = Raw.begin(); It != Block; ++It)
            OutHits.push_back(MakeHitResult(Scene, *It, Start, End, Params));
    if (Block == Raw.end())
        return false;
    // The block goes in last, and SingleResult relies on that when it takes the back of the list.
    OutHits.push_back(MakeHitResult(Scene, *Block, Start, End, Params));
    return true;
}

// ---- Rays --------------------------------------------------------------------------------------

struct FRayCallback : btCollisionWorld::RayResultCallback
{
    FRayCallback(const FQueryFilter& InFilter, bool bInMulti, std::vector<FRawHit>& InHits)
        : Filter(InFilter), bMulti(bInMulti), Hits(InHits)
    {
    }

    bool needsCollision(btBroadphaseProxy* Proxy) const override
    {
        const ECollisionResponse Response = Filter.Classify(static_cast<const btCollisionObject*>(Proxy->m_clientObject));
        return Response == ECR_Block || (Response == ECR_Overlap && bMulti);
    }

    // Bullet calls this for each hit it finds and takes the returned fraction as the new limit,
    // beyond which triangles are skipped.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& Result, bool bNormalInWorldSpace) override
    {
        const btCollisionObject* Object = Result.m_collisionObject;
        FRawHit Hit;
        Hit.Object = Object;
        Hit.Serial = Filter.Scene->SlotOf(Object).Serial;
        Hit.Response = Filter.Classify(Object);
        Hit.Fraction = Result.m_hitFraction;
        Hit.Normal = bNormalInWorldSpace ? Result.m_hitNormalLocal
                                         : Object->getWorldTransform().getBasis() * Result.m_hitNormalLocal;
        Hit.TriangleIndex = Result.m_localShapeInfo ? Result.m_localShapeInfo->m_triangleIndex : -1;
        Record(Hit);
        return m_closestHitFraction;
    }

    void Record(const FRawHit& Hit)
    {
        // A mesh reports every triangle it crosses; keep each body's nearest.
        for (FRawHit& Existing : Hits)
        {
            if (Existing.Object == Hit.Object)
            {
                if (Hit.Fraction < Existing.Fraction)
                    Existing = Hit;
                UpdateClosest(Hit);
                return;
            }
        }
        Hits.push_back(Hit);
        UpdateClosest(Hit);
    }

    void UpdateClosest(const FRawHit& Hit)
    {
        // Only a block shortens the ray. For a touched mesh the limit stays at 1, so Bullet goes
        // on reporting its triangles and Record picks the nearest one.
        if (Hit.Response == ECR_Block && Hit.Fraction < m_closestHitFraction)
        {
            m_closestHitFraction = Hit.Fraction;
            m_collisionObject = Hit.Object;
        }
    }

    const FQueryFilter& Filter;
    bool bMulti;
    std::vector<FRawHit>& Hits;
};

// ---- Convex contact ----------------------------------------------------------------------------

struct FContact
{
    bool bValid = false;
    btScalar Distance = BT_LARGE_FLOAT; // negative: penetration depth
    btVector3 Normal{0, 0, 1};           // from the body toward the query shape
    btVector3 Point{0, 0, 0};            // on the body
    int TriangleIndex = -1;
};

// GJK measures the gap between separate shapes, and when they overlap the EPA solver finds the
// shortest way out, given as a negative distance. ShapeB is the body: normal and point are read on
// its side. Both solvers live on the stack because the detector only points to them. Without a
// result the contact stays invalid, which callers treat as no contact.
FContact ConvexDistance(const btConvexShape* ShapeA, const btTransform& TransformA, const btConvexShape* ShapeB,
                        const btTransform& TransformB)
{
    btVoronoiSimplexSolver Simplex;
    btGjkEpaPenetrationDepthSolver Epa;
    btGjkPairDetector Detector(ShapeA, ShapeB, &Simplex, &Epa);
    btGjkPairDetector::ClosestPointInput Input;
    Input.m_transformA = TransformA;
    Input.m_transformB = TransformB;
    btPointCollector Collector;
    Detector.getClosestPoints(Input, Collector, nullptr);
    FContact Contact;
    if (Collector.m_hasResult)
    {
        Contact.bValid = true;
        Contact.Distance = Collector.m_distance;
        Contact.Normal = Collector.m_normalOnBInWorld;
        Contact.Point = Collector.m_pointInWorld;
    }
    return Contact;
}

// The deepest (or nearest) contact of the query shape with every triangle near it.
struct FTriangleContactCallback : btTriangleCallback
{
    FTriangleContactCallback(const btConvexShape* InShape, const btTransform& InShapeInMesh, bool bInStopAtOverlap)
        : Shape(InShape), ShapeInMesh(InShapeInMesh), bStopAtOverlap(bInStopAtOverlap)
    {
    }

    void processTriangle(btVector3* Triangle, int /*PartId*/, int TriangleIndex) override
    {
        // Bullet's walk over the triangles cannot be broken off from here, so once an overlap is
        // known the remaining calls return at once.
        if (bStopAtOverlap && Best.bValid && Best.Distance < 0)
            return;
        btTriangleShape TriangleShape(Triangle[0], Triangle[1], Triangle[2]);
        // A triangle shape starts with Bullet's default margin, which would thicken the sheet on
        // both sides.
        TriangleShape.setMargin(0);
        FContact Contact = ConvexDistance(Shape, ShapeInMesh, &TriangleShape, btTransform::getIdentity());
        if (Contact.bValid && Contact.Distance < 0)
            PushAlongFaceNormal(Triangle, Contact);
        // The smallest signed distance wins: 3 deep (-3) beats 1 deep (-1), which beats a gap of
        // 2. On a tie the first triangle stays.
        if (Contact.bValid && Contact.Distance < Best.Distance)
        {
            Best = Contact;
            Best.TriangleIndex = TriangleIndex;
        }
    }

    // A shape cut by a sheet of triangles leaves through the sheet's face on its centre's side,
    // not sideways past one triangle's edge (the per-triangle shortest way out).
    void PushAlongFaceNormal(const btVector3* Triangle, FContact& Contact) const
    {
        btVector3 Normal = (Triangle[1] - Triangle[0]).cross(Triangle[2] - Triangle[0]);
        // A triangle with almost no area has no usable face normal; its contact stays as the
        // solver gave it.
        if (Normal.length2() < btScalar(1e-12))
            return;
        Normal.normalize();
        // The normal is turned to the side where the shape's origin lies, so winding does not
        // matter unless the origin is exactly on the plane.
        if (Normal.dot(ShapeInMesh.getOrigin() - Triangle[0]) < 0)
            Normal = -Normal;
        // A vector on the left of the basis gets the inverse rotation, which takes the direction
        // into the shape's own space. There the support function gives the point farthest against
        // the normal, and ShapeInMesh brings it back.
        const btVector3 Deepest = ShapeInMesh(Shape->localGetSupportingVertex(-Normal * ShapeInMesh.getBasis()));
        // For a sphere of radius 10 whose centre is 4 above the face, the deepest point lies 6
        // below it, so Depth is 6 and Distance becomes -6. The contact point is left as the solver
        // found it.
        const btScalar Depth = Normal.dot(Triangle[0] - Deepest);
        if (Depth <= 0)
            return;
        Contact.Distance = -Depth;
        Contact.Normal = Normal;
    }

    const btConvexShape* Shape;
    btTransform ShapeInMesh;
    bool bStopAtOverlap;
    FContact Best;
};

// Signed distance between the query shape and a body's shape, in world space.
FContact BodyDistance(const btConvexShape* Shape, const btTransform& ShapeTransform, const btCollisionObject* Object,
                      bool bStopAtOverlap)
{
    const btCollisionShape* BodyShape = Object->getCollisionShape();
    const btTransform& BodyTransform = Object->getWorldTransform();
    if (BodyShape->isConvex())
        return ConvexDistance(Shape, ShapeTransform, static_cast<const btConvexShape*>(BodyShape), BodyTransform);
    // A shape that is neither, a compound for instance, gives an unset contact.
    if (!BodyShape->isConcave())
        return {};

    // Bringing the one shape into mesh space is cheaper than bringing every triangle out, and
    // distances are the same because the body transform has no scale.
    const btTransform ShapeInMesh = BodyTransform.inverseTimes(ShapeTransform);
    btVector3 Min, Max;
    Shape->getAabb(ShapeInMesh, Min, Max);
    const btVector3 Slack(BroadphaseSlack, BroadphaseSlack, BroadphaseSlack);
    FTriangleContactCallback Callback(Shape, ShapeInMesh, bStopAtOverlap);
    // Only triangles near the shape's box are visited, so a distant mesh gives an unset contact,
    // where a convex body gives its true distance. The slack lets in triangles that lie just
    // outside the box, so surfaces that merely touch are found.
    static_cast<const btConcaveShape*>(BodyShape)->processAllTriangles(&Callback, Min - Slack, Max + Slack);
    FContact Contact = Callback.Best;
    if (Contact.bValid)
    {
        Contact.Normal = BodyTransform.getBasis() * Contact.Normal;
        Contact.Point = BodyTransform * Contact.Point;
    }
    return Contact;
}

// ---- Sweeps and overlaps -----------------------------------------------------------------------

// ---- Convex casts -------------------------------------------------------------------------------

struct FCastHit
{
    btScalar Fraction = 1;
    btVector3 Normal{0, 0, 0}; // from the surface toward the moving shape
    btVector3 Point{0, 0, 0};
};

// Whether a shape that starts touching a convex surface goes into it on the way, rather than
// grazing past (an edge of the next box of a floor, met at the seam). Distance along a straight
// move between convex shapes is a convex function, so a golden-section search finds its least.
bool DipsInto(const btConvexShape* Shape, const btTransform& From, const btTransform& To, const btConvexShape* Target,
              const btTransform& TargetTransform)
{
    // The shape keeps its start rotation and only its origin moves, T running from 0 to 1. A
    // failed measurement counts as far away.
    auto DistanceAt = [&](btScalar T) {
        btTransform At = From;
        At.setOrigin(From.getOrigin().lerp(To.getOrigin(), T));
        const FContact Contact = ConvexDistance(Shape, At, Target, TargetTransform);
        return Contact.bValid ? Contact.Distance : btScalar(BT_LARGE_FLOAT);
    };
    // Looks at the end first: a move that finishes more than 0.05 cm inside is settled with one
    // measurement.
    if (DistanceAt(1) < -InitialOverlapTolerance)
        return true;
    // With this ratio one of the two probes can be used again in the next step, so each step costs
    // one new distance. From 0 and 1 the probes are 0.382 and 0.618; if the first is lower, the
    // range becomes 0 to 0.618, the old C serves as D, and the new C is 0.236.
    constexpr btScalar Ratio = btScalar(0.618034);
    btScalar A = 0, B = 1;
    btScalar C = B - Ratio * (B - A), D = A + Ratio * (B - A);
    btScalar DistanceC = DistanceAt(C), DistanceD = DistanceAt(D);
    // Sixteen steps shrink the range to 0.618^16, about 0.00045 of the move: less than half a
    // centimetre on a move of 1000.
    for (int32 Step = 0; Step < 16; ++Step)
    {
        if (DistanceC < -InitialOverlapTolerance || DistanceD < -InitialOverlapTolerance)
            return true;
        if (DistanceC < DistanceD)
        {
            B = D;
            D = C;
            DistanceD = DistanceC;
            C = B - Ratio * (B - A);
            DistanceC = DistanceAt(C);
        }
        else
        {
            A = C;
            C = D;
            DistanceC = DistanceD;
            D = A + Ratio * (B - A);
            DistanceD = DistanceAt(D);
        }
    }
    // The last step measured one new probe after its own check, so both are looked at once more.
    return DistanceC < -InitialOverlapTolerance || DistanceD < -InitialOverlapTolerance;
}

// The moving shape against one convex surface, given how they stand at the start. Decides
// touching starts itself, so float noise in a contact normal never blocks a slide along it.
bool CastConvex(const btConvexShape* Shape, const btTransform& From, const btTransform& To, const btConvexShape* Target,
                const btTransform& TargetTransform, const FContact& Start, const btVector3& MoveDirection,
                FCastHit& OutHit)
{
    // Starts inside the surface or less than 0.05 cm off it are decided here and never reach the
    // cast below.
    if (Start.bValid && Start.Distance < InitialOverlapTolerance)
    {
        // There are two ways to stay free. Sliding along a floor gives a dot product near 0, above
        // -0.001, and is let go without measuring. A move straight down gives -1, but going 0.05
        // cm from a gap of 0.03 it ends only 0.02 inside, so DipsInto still finds no real entry.
        if (MoveDirection.dot(Start.Normal) >= -TangentTolerance ||
            !DipsInto(Shape, From, To, Target, TargetTransform))
            return false;
        OutHit.Fraction = 0;
        OutHit.Normal = Start.Normal;
        OutHit.Point = Start.Point;
        return true;
    }
    btVoronoiSimplexSolver Simplex;
    btGjkEpaPenetrationDepthSolver Epa;
    btContinuousConvexCollision Caster(Shape, Target, &Simplex, &Epa);
    btConvexCast::CastResult Result;
    Result.m_fraction = 1;
    Result.m_allowedPenetration = 0;
    // The target stands still, so its transform serves as both start and end. A hit without a
    // usable normal counts as a miss, since the next step normalises it.
    if (!Caster.calcTimeOfImpact(From, To, TargetTransform, TargetTransform, Result) ||
        Result.m_normal.length2() < btScalar(1e-4))
        return false;
    const btVector3 Normal = Result.m_normal.normalized();
    // A cosine of 0.1 is about 5.7 degrees off the surface. Moving 3 degrees downward over a floor
    // gives about -0.05 and is checked; 30 degrees gives -0.5 and counts at once.
    if (MoveDirection.dot(Normal) > -GrazingCosine)
    {
        // Met at a shallow angle: a real hit only if the shape would go on into the surface.
        btTransform AtHit = From;
        AtHit.setOrigin(From.getOrigin().lerp(To.getOrigin(), Result.m_fraction));
        if (!DipsInto(Shape, AtHit, To, Target, TargetTransform))
            return false;
    }
    OutHit.Fraction = Result.m_fraction;
    OutHit.Normal = Normal;
    OutHit.Point = Result.m_hitPoint;
    return true;
}

// The earliest hit of the moving shape on the triangles along its way, in mesh space.
struct FTriangleSweepCallback : btTriangleCallback
{
    FTriangleSweepCallback(const btConvexShape* InShape, const btTransform& InFrom, const btTransform& InTo,
                           const btVector3& InMoveDirection)
        : Shape(InShape), From(InFrom), To(InTo), MoveDirection(InMoveDirection)
    {
    }

    void processTriangle(btVector3* Triangle, int /*PartId*/, int TriangleIndex) override
    {
        btTriangleShape TriangleShape(Triangle[0], Triangle[1], Triangle[2]);
        TriangleShape.setMargin(0);
        // Each triangle gets its own start contact, because the shape may touch the one it rests
        // on while the next one still lies ahead. The sweep can then slide over the first and be
        // stopped by the second.
        const FContact Start = ConvexDistance(Shape, From, &TriangleShape, btTransform::getIdentity());
        FCastHit Hit;
        if (CastConvex(Shape, From, To, &TriangleShape, btTransform::getIdentity(), Start, MoveDirection, Hit) &&
            Hit.Fraction < Best.Fraction)
        {
            Best = Hit;
            BestTriangle = TriangleIndex;
        }
    }

    const btConvexShape* Shape;
    btTransform From;
    btTransform To;
    btVector3 MoveDirection;
    FCastHit Best;
    int BestTriangle = -1;
};

bool CastBody(const btConvexShape* Shape, const btTransform& From, const btTransform& To,
              const btCollisionObject* Object, const FContact& Start, FCastHit& OutHit, int& OutTriangle)
{
    // Needs a real move, as a zero vector cannot be normalised. SweepCandidates sends still shapes
    // away before this.
    const btVector3 MoveDirection = (To.getOrigin() - From.getOrigin()).normalized();
    const btCollisionShape* BodyShape = Object->getCollisionShape();
    const btTransform& BodyTransform = Object->getWorldTransform();
    // Start matters only here, and OutTriangle keeps the caller's value; the mesh branch measures
    // a start for each triangle.
    if (BodyShape->isConvex())
        return CastConvex(Shape, From, To, static_cast<const btConvexShape*>(BodyShape), BodyTransform, Start,
                          MoveDirection, OutHit);
    if (!BodyShape->isConcave())
        return false;

    const btTransform FromInMesh = BodyTransform.inverseTimes(From);
    const btTransform ToInMesh = BodyTransform.inverseTimes(To);
    btVector3 Min, Max, ToMin, ToMax;
    Shape->getAabb(FromInMesh, Min, Max);
    Shape->getAabb(ToInMesh, ToMin, ToMax);
    // The shape moves straight and does not turn, so the box around its start and end boxes holds
    // all of its way.
    Min.setMin(ToMin);
    Max.setMax(ToMax);
    const btVector3 Slack(BroadphaseSlack, BroadphaseSlack, BroadphaseSlack);
    FTriangleSweepCallback Callback(Shape, FromInMesh, ToInMesh, MoveDirection * BodyTransform.getBasis());
    static_cast<const btConcaveShape*>(BodyShape)->processAllTriangles(&Callback, Min - Slack, Max + Slack);
    if (Callback.BestTriangle < 0)
        return false;
    OutHit.Fraction = Callback.Best.Fraction;
    OutHit.Normal = BodyTransform.getBasis() * Callback.Best.Normal;
    OutHit.Point = BodyTransform * Callback.Best.Point;
    OutTriangle = Callback.BestTriangle;
    return true;
}

struct FCandidate
{
    const btCollisionObject* Object;
    ECollisionResponse Response;
};

struct FCandidateCollector : btBroadphaseAabbCallback
{
    FCandidateCollector(const FQueryFilter& InFilter, bool bInWantTouches, std::vector<FCandidate>& InOut)
        : Filter(InFilter), bWantTouches(bInWantTouches), Out(InOut)
    {
    }

    bool process(const btBroadphaseProxy* Proxy) override
    {
        const auto* Object = static_cast<const btCollisionObject*>(Proxy->m_clientObject);
        const ECollisionResponse Response = Filter.Classify(Object);
        if (Response == ECR_Block || (Response == ECR_Overlap && bWantTouches))
            Out.push_back({Object, Response});
        return true;
    }

    const FQueryFilter& Filter;
    bool bWantTouches;
    std::vector<FCandidate>& Out;
};

void GatherCandidates(const FCollisionSceneLocal& Scene, const FQueryFilter& Filter, bool bWantTouches,
                      const btVector3& Min, const btVector3& Max, std::vector<FCandidate>& Out)
{
    FCandidateCollector Collector(Filter, bWantTouches, Out);
    const btVector3 Slack(BroadphaseSlack, BroadphaseSlack, BroadphaseSlack);
    const_cast<btDbvtBroadphase&>(Scene.Broadphase).aabbTest(Min - Slack, Max + Slack, Collector);
}

void SweepCandidates(const FCollisionSceneLocal& Scene, const FQueryFilter& Filter, bool bMulti,
                     const btConvexShape* Shape, const btTransform& From, const btTransform& To,
                     std::vector<FRawHit>& OutHits)
{
    btVector3 FromMin, FromMax, ToMin, ToMax;
    Shape->getAabb(From, FromMin, FromMax);
    Shape->getAabb(To, ToMin, ToMax);
    FromMin.setMin(ToMin);
    FromMax.setMax(ToMax);
    // Kept between sweeps (queries run on the game thread and never nest), so a sweep allocates nothing.
    static std::vector<FCandidate> Candidates;
    Candidates.clear();
    // A single sweep asks for blocks alone, since EmitHits would throw its touches away.
    GatherCandidates(Scene, Filter, bMulti && !Filter.Params->bIgnoreTouches, FromMin, FromMax, Candidates);

    // A squared length of 1e-12 is a move of a millionth of a centimetre. A shape that stays put
    // can still report the bodies it starts inside, but is not cast.
    const bool bMoves = (To.getOrigin() - From.getOrigin()).length2() > btScalar(1e-12);
    for (const FCandidate& Candidate : Candidates)
    {
        FRawHit Hit;
        Hit.Object = Candidate.Object;
        Hit.Serial = Scene.SlotOf(Candidate.Object).Serial;
        Hit.Response = Candidate.Response;

        // Asks for the deepest contact, not just the first overlap, because its distance becomes
        // PenetrationDepth. The same contact tells the cast below how the shape stands at the
        // start.
        const FContact Start = BodyDistance(Shape, From, Candidate.Object, false);
        // At a distance of -0.2 the body is reported with depth 0.2 at Fraction 0; at -0.03 it
        // counts as touched and goes on to the cast, where the direction decides.
        if (Start.bValid && Start.Distance < -InitialOverlapTolerance)
        {
            // Without initial overlaps a body the shape starts inside is left out altogether.
            if (!Filter.Params->bFindInitialOverlaps)
                continue;
            Hit.Fraction = 0;
            Hit.bStartPenetrating = true;
            Hit.PenetrationDepth = -Start.Distance;
            Hit.Normal = Start.Normal;
            Hit.Point = Start.Point;
            Hit.TriangleIndex = Start.TriangleIndex;
            OutHits.push_back(Hit);
            continue;
        }
        if (!bMoves)
            continue;

        FCastHit Cast;
        if (!CastBody(Shape, From, To, Candidate.Object, Start, Cast, Hit.TriangleIndex))
            continue;
        Hit.Fraction = Cast.Fraction;
        Hit.Normal = Cast.Normal;
        Hit.Point = Cast.Point;
        OutHits.push_back(Hit);
    }
}

FQueryFilter ChannelFilter(const FCollisionSceneLocal& Scene, ECollisionChannel Channel,
                           const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams,
                           bool bComplex)
{
    FQueryFilter Filter;
    // The filter keeps pointers to the scene and to the caller's parameters, so it may be used
    // only while that query call runs.
    Filter.Scene = &Scene;
    Filter.Params = &Params;
    Filter.Channel = Channel;
    Filter.QueryResponses = &ResponseParams.CollisionResponse;
    Filter.bComplex = bComplex;
    return Filter;
}

FQueryFilter ObjectTypeFilter(const FCollisionSceneLocal& Scene, const FCollisionObjectQueryParams& ObjectParams,
                              const FCollisionQueryParams& Params, bool bComplex)
{
    // QueryResponses stays null, because Classify answers object-type queries from the mask before
    // it reads responses.
    FQueryFilter Filter;
    Filter.Scene = &Scene;
    Filter.Params = &Params;
    Filter.bByObjectType = true;
    Filter.ObjectTypeMask = ObjectParams.ObjectTypesToQuery;
    Filter.bComplex = bComplex;
    return Filter;
}

bool IsFinite(const FVector& V)
{
    return !V.ContainsNaN();
}

// Bodies whose broadphase box the ray crosses, filtered.
struct FRayCandidateCollector : btBroadphaseRayCallback
{
    FRayCandidateCollector(const FQueryFilter& InFilter, bool bInWantTouches, const btVector3& From, const btVector3& To,
                           std::vector<FCandidate>& InOut)
        : Filter(InFilter), bWantTouches(bInWantTouches), Out(InOut)
    {
        // Fills in what Bullet's tree walk reads from the base class. From (0, 0, 0) to (0, 300,
        // 0) the direction is (0, 1, 0), the inverses are huge, 1 and huge, and the limit is 300.
        // The segment must have a length, which RunLineTrace checks first.
        btVector3 Direction = To - From;
        Direction.normalize();
        for (int I = 0; I < 3; ++I)
        {
            m_rayDirectionInverse[I] = Direction[I] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / Direction[I];
            m_signs[I] = m_rayDirectionInverse[I] < btScalar(0);
        }
        m_lambda_max = Direction.dot(To - From);
    }

    bool process(const btBroadphaseProxy* Proxy) override
    {
        const auto* Object = static_cast<const btCollisionObject*>(Proxy->m_clientObject);
        const ECollisionResponse Response = Filter.Classify(Object);
        if (Response == ECR_Block || (Response == ECR_Overlap && bWantTouches))
            Out.push_back({Object, Response});
        return true;
    }

    const FQueryFilter& Filter;
    bool bWantTouches;
    std::vector<FCandidate>& Out;
};

// Where a segment (fractions 0..1 from Start along Delta, body-local) enters a box or a sphere.
struct FRayEntry
{
    bool bHit = false;
    bool bInside = false; // the segment starts inside the shape
    double Fraction = 0.0;
    FVector Normal = FVector::ZeroVector; // local
};

FRayEntry RayBox(const FVector& Start, const FVector& Delta, const FVector& Half)
{
    FRayEntry Entry;
    // Each axis bounds the box by two planes. The box is entered at the latest of the axis entries
    // and left at the earliest exit; Near and Far gather these as shares of Delta.
    double Near = -1e300;
    double Far = 1e300;
    int32 NearAxis = -1;
    double NearSign = 0.0;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        // Parallel to this pair of planes: outside them the box can never be met, between them the
        // axis sets no limit. This also avoids dividing by almost zero.
        if (FMath::Abs(Delta[Axis]) < 1e-12)
        {
            if (FMath::Abs(Start[Axis]) > Half[Axis])
                return Entry;
            continue;
        }
        // With half size 50, a start at -200 and a delta of 300, the planes are met at 0.5 and
        // 0.833.
        const double T1 = (-Half[Axis] - Start[Axis]) / Delta[Axis];
        const double T2 = (Half[Axis] - Start[Axis]) / Delta[Axis];
        const double Enter = FMath::Min(T1, T2);
        const double Exit = FMath::Max(T1, T2);
        // The axis entered last gives the face that is hit, and its normal points against the
        // motion. Entering through two planes at once, at an edge, keeps the earlier axis.
        if (Enter > Near)
        {
            Near = Enter;
            NearAxis = Axis;
            NearSign = Delta[Axis] > 0.0 ? -1.0 : 1.0;
        }
        Far = FMath::Min(Far, Exit);
    }
    // Missed when one axis is left before another is entered, when the box lies behind the start,
    // or when it begins beyond the end.
    if (Near > Far || Far < 0.0 || Near > 1.0)
        return Entry;
    Entry.bHit = true;
    // Near below 0 means that the box was entered before the start. NearAxis stays -1 when the
    // segment moves along no axis yet lies within the box. The normal stays zero, and RayCandidate
    // supplies one.
    if (Near < 0.0 || NearAxis < 0)
    {
        Entry.bInside = true;
        return Entry;
    }
    Entry.Fraction = Near;
    Entry.Normal[NearAxis] = NearSign;
    return Entry;
}

FRayEntry RaySphere(const FVector& Start, const FVector& Delta, double Radius)
{
    FRayEntry Entry;
    // Positive only outside, so a start exactly on the surface counts as inside.
    const double C = Start.SizeSquared() - Radius * Radius;
    if (C <= 0.0)
    {
        Entry.bHit = Entry.bInside = true;
        return Entry;
    }
    const double A = Delta.SizeSquared();
    const double B = Start | Delta;
    // This solves A*t*t + 2*B*t + C = 0 with the factors of 2 cancelled. Radius 50, start -150 and
    // delta 200 give A 40000, B -30000, C 20000, a discriminant of 1e8 and T = (30000 - 10000) /
    // 40000 = 0.5.
    const double Discriminant = B * B - A * C;
    // From outside, B of 0 or more means the segment heads away from the centre or square to it,
    // so it cannot come closer.
    if (A < 1e-24 || B >= 0.0 || Discriminant < 0.0)
        return Entry;
    const double T = (-B - std::sqrt(Discriminant)) / A;
    if (T > 1.0)
        return Entry;
    Entry.bHit = true;
    Entry.Fraction = FMath::Max(T, 0.0);
    Entry.Normal = (Start + Delta * Entry.Fraction).GetSafeNormal();
    return Entry;
}

// True when Point lies inside a convex body (beyond Bullet's rays, which pass out of shapes).
bool ConvexContains(const btCollisionObject* Object, const btVector3& Point)
{
    btVector3 Min, Max;
    Object->getCollisionShape()->getAabb(Object->getWorldTransform(), Min, Max);
    if (Point.x() < Min.x() || Point.y() < Min.y() || Point.z() < Min.z() || Point.x() > Max.x() ||
        Point.y() > Max.y() || Point.z() > Max.z())
        return false;
    // A sphere of radius 0 lets the distance routine treat a point as a shape. A point exactly on
    // the surface has distance 0 and is not inside.
    btSphereShape PointShape(0);
    btTransform PointTransform = btTransform::getIdentity();
    PointTransform.setOrigin(Point);
    const FContact Contact = ConvexDistance(&PointShape, PointTransform,
                                            static_cast<const btConvexShape*>(Object->getCollisionShape()),
                                            Object->getWorldTransform());
    return Contact.bValid && Contact.Distance < 0;
}

// One body against the segment; false when it is missed. Rays that start inside a solid shape
// hit it at once, facing back along the ray.
bool RayCandidate(const FCollisionSceneLocal& Scene, const FQueryFilter& Filter, const FCandidate& Candidate,
                  const FVector& Start, const FVector& End, FRawHit& OutHit)
{
    const btCollisionObject* Object = Candidate.Object;
    const btCollisionShape* Shape = Object->getCollisionShape();
    OutHit.Object = Object;
    OutHit.Serial = Scene.SlotOf(Object).Serial;
    OutHit.Response = Candidate.Response;

    const int ShapeType = Shape->getShapeType();
    // Boxes and spheres are solved in closed form, in double precision and in the body's own
    // space; other shapes go through Bullet below. When the body is missed, OutHit is already
    // partly filled, so callers must drop it.
    if (ShapeType == BOX_SHAPE_PROXYTYPE || ShapeType == SPHERE_SHAPE_PROXYTYPE)
    {
        const btTransform& Transform = Object->getWorldTransform();
        const btQuaternion R = Transform.getRotation();
        const FQuat Rotation(R.x(), R.y(), R.z(), R.w());
        const FVector LocalStart = Rotation.UnrotateVector(Start - ToVector(Transform.getOrigin()));
        const FVector LocalDelta = Rotation.UnrotateVector(End - Start);
        // The half size is taken with its margin, since the box Bullet stores is smaller by that
        // skin.
        const FRayEntry Entry =
            ShapeType == BOX_SHAPE_PROXYTYPE
                ? RayBox(LocalStart, LocalDelta, ToVector(static_cast<const btBoxShape*>(Shape)->getHalfExtentsWithMargin()))
                : RaySphere(LocalStart, LocalDelta, static_cast<const btSphereShape*>(Shape)->getRadius());
        if (!Entry.bHit)
            return false;
        OutHit.bStartPenetrating = Entry.bInside;
        OutHit.Fraction = btScalar(Entry.Fraction);
        OutHit.Normal = Entry.bInside ? ToBullet((Start - End).GetSafeNormal()) : ToBullet(Rotation.RotateVector(Entry.Normal));
        OutHit.Point = ToBullet(Start + (End - Start) * Entry.Fraction);
        return true;
    }

    const btVector3 From = ToBullet(Start);
    const btVector3 To = ToBullet(End);
    if (Shape->isConvex() && ConvexContains(Object, From))
    {
        OutHit.bStartPenetrating = true;
        OutHit.Fraction = 0;
        OutHit.Normal = ToBullet((Start - End).GetSafeNormal());
        OutHit.Point = From;
        return true;
    }

    std::vector<FRawHit> Raw;
    FRayCallback Callback(Filter, true, Raw);
    btTransform FromTransform = btTransform::getIdentity();
    btTransform ToTransform = btTransform::getIdentity();
    FromTransform.setOrigin(From);
    ToTransform.setOrigin(To);
    btCollisionWorld::rayTestSingle(FromTransform, ToTransform, const_cast<btCollisionObject*>(Object), Shape,
                                    Object->getWorldTransform(), Callback);
    if (Raw.empty())
        return false;
    // Record keeps one entry per body and only one body was asked, so the first entry is the
    // nearest hit.
    OutHit.Fraction = Raw[0].Fraction;
    OutHit.Normal = Raw[0].Normal;
    OutHit.TriangleIndex = Raw[0].TriangleIndex;
    OutHit.Point = From.lerp(To, OutHit.Fraction);
    return true;
}

bool RunLineTrace(const FCollisionSceneLocal& Scene, const FQueryFilter& Filter, bool bMulti, const FVector& Start,
                  const FVector& End, std::vector<FHitResult>& OutHits)
{
    if (!IsFinite(Start) || !IsFinite(End))
    {
        UE_LOG(LogPhysics, Warning, "Line trace '%s' skipped: not a finite segment",
               Filter.Params->TraceTag.ToString().c_str());
        return false;
    }
    if (FVector::DistSquared(Start, End) < 1e-12)
        return false;
    const btVector3 From = ToBullet(Start);
    const btVector3 To = ToBullet(End);
    std::vector<FCandidate> Candidates;
    FRayCandidateCollector Collector(Filter, bMulti && !Filter.Params->bIgnoreTouches, From, To, Candidates);
    const_cast<btDbvtBroadphase&>(Scene.Broadphase).rayTest(From, To, Collector);

    std::vector<FRawHit> Raw;
    // Every candidate is tested, with no early end at the first block, because the tree does not
    // give them in order of distance.
    for (const FCandidate& Candidate : Candidates)
    {
        FRawHit Hit;
        if (RayCandidate(Scene, Filter, Candidate, Start, End, Hit))
            Raw.push_back(Hit);
    }
    return EmitHits(Scene, Raw, bMulti, Start, End, *Filter.Params, OutHits);
}

bool RunSweep(const FCollisionSceneLocal& Scene, const FQueryFilter& Filter, bool bMulti, const FVector& Start,
              const FVector& End, const FQuat& Rotation, const FCollisionShape& Shape, std::vector<FHitResult>& OutHits)
{
    // A shape without size is traced with the same filter, so it still reads simple collision.
    if (Shape.IsNearlyZero())
        return RunLineTrace(Scene, Filter, bMulti, Start, End, OutHits);
    if (!IsFinite(Start) || !IsFinite(End) || Rotation.ContainsNaN())
    {
        UE_LOG(LogPhysics, Warning, "Sweep '%s' skipped: not a finite move", Filter.Params->TraceTag.ToString().c_str());
        return false;
    }
    // Owned by the scene's cache. No other shape is asked for during the sweep, so the pointer
    // holds to its end.
    const btConvexShape* CastShape = Scene.QueryShapes.Find(Shape);
    if (!CastShape)
        return false;
    // Shared by all sweeps to save allocations, so it must be emptied first and a sweep must never
    // start inside another.
    static std::vector<FRawHit> Raw;
    Raw.clear();
    SweepCandidates(Scene, Filter, bMulti, CastShape, ToBullet(Rotation, Start), ToBullet(Rotation, End), Raw);
    return EmitHits(Scene, Raw, bMulti, Start, End, *Filter.Params, OutHits);
}

bool RunOverlap(const FCollisionSceneLocal& Scene, const FQueryFilter& Filter, const FVector& Position,
                const FQuat& Rotation, const FCollisionShape& Shape, std::vector<FOverlapResult>& OutOverlaps)
{
    OutOverlaps.clear();
    if (!IsFinite(Position) || Rotation.ContainsNaN())
    {
        UE_LOG(LogPhysics, Warning, "Overlap '%s' skipped: not a finite place", Filter.Params->TraceTag.ToString().c_str());
        return false;
    }
    const btConvexShape* QueryShape = Scene.QueryShapes.Find(Shape);
    if (!QueryShape)
        return false;
    const btTransform Transform = ToBullet(Rotation, Position);
    btVector3 Min, Max;
    QueryShape->getAabb(Transform, Min, Max);
    std::vector<FCandidate> Candidates;
    GatherCandidates(Scene, Filter, !Filter.Params->bIgnoreTouches, Min, Max, Candidates);

    bool bAnyBlock = false;
    for (const FCandidate& Candidate : Candidates)
    {
        // Only the sign of the distance matters here, so a mesh may stop at its first overlapping
        // triangle.
        const FContact Contact = BodyDistance(QueryShape, Transform, Candidate.Object, true);
        // Surfaces that only touch do not overlap, and there is no 0.05 tolerance as in sweeps:
        // 0.01 inside counts.
        if (!Contact.bValid || Contact.Distance >= 0)
            continue;
        const FBodySlot& Slot = Scene.SlotOf(Candidate.Object);
        FOverlapResult Overlap;
        Overlap.Body = HandleOf(Candidate.Object, Slot.Serial);
        Overlap.OwnerId = Slot.Desc.OwnerId;
        Overlap.UserId = Slot.Desc.UserId;
        Overlap.bBlockingHit = Candidate.Response == ECR_Block;
        bAnyBlock |= Overlap.bBlockingHit;
        OutOverlaps.push_back(Overlap);
    }
    // Each body appears once, since the filter accepts only one of its parts, and serials follow
    // creation order.
    std::sort(OutOverlaps.begin(), OutOverlaps.end(),
              [](const FOverlapResult& A, const FOverlapResult& B) { return A.Body.Serial < B.Body.Serial; });
    return bAnyBlock;
}

bool SingleResult(bool bFound, std::vector<FHitResult>& Hits, FHitResult& OutHit, const FVector& Start,
                  const FVector& End)
{
    // Hits is passed by reference next to the call that fills it, so it is complete by the time
    // this line reads it. On a miss OutHit is reset, leaving nothing of its former contents.
    OutHit = bFound ? Hits.back() : FHitResult(Start, End);
    return bFound;
}
}

// ---- Line traces -------------------------------------------------------------------------------

bool FCollisionScene::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                               ECollisionChannel TraceChannel, const FCollisionQueryParams& Params,
                                               const FCollisionResponseParams& ResponseParams) const
{
    std::vector<FHitResult> Hits;
    const FQueryFilter Filter = ChannelFilter(*Local, TraceChannel, Params, ResponseParams, Params.bTraceComplex);
    return SingleResult(RunLineTrace(*Local, Filter, false, Start, End, Hits), Hits, OutHit, Start, End);
}

bool FCollisionScene::LineTraceMultiByChannel(std::vector<FHitResult>& OutHits, const FVector& Start,
                                              const FVector& End, ECollisionChannel TraceChannel,
                                              const FCollisionQueryParams& Params,
                                              const FCollisionResponseParams& ResponseParams) const
{
    OutHits.clear();
    const FQueryFilter Filter = ChannelFilter(*Local, TraceChannel, Params, ResponseParams, Params.bTraceComplex);
    return RunLineTrace(*Local, Filter, true, Start, End, OutHits);
}

bool FCollisionScene::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                                  const FCollisionObjectQueryParams& ObjectQueryParams,
                                                  const FCollisionQueryParams& Params) const
{
    std::vector<FHitResult> Hits;
    const FQueryFilter Filter = ObjectTypeFilter(*Local, ObjectQueryParams, Params, Params.bTraceComplex);
    return SingleResult(RunLineTrace(*Local, Filter, false, Start, End, Hits), Hits, OutHit, Start, End);
}

bool FCollisionScene::LineTraceComponent(FHitResult& OutHit, FCollisionBodyHandle Body, const FVector& Start,
                                         const FVector& End, const FCollisionQueryParams& Params) const
{
    OutHit = FHitResult(Start, End);
    const FBodySlot* Slot = Local->Find(Body);
    if (!Slot || !IsFinite(Start) || !IsFinite(End) || FVector::DistSquared(Start, End) < 1e-12)
        return false;
    // The mesh when it is asked for and there, then the simple shape, then the mesh again for a
    // body that has nothing else.
    const btCollisionObject* Object = Params.bTraceComplex && Slot->ComplexObject ? Slot->ComplexObject.get()
                                      : Slot->SimpleObject                         ? Slot->SimpleObject.get()
                                                                                   : Slot->ComplexObject.get();
    if (!Object)
        return false;

    // Only this body is asked, so the filter accepts it whatever it answers to channels.
    FCollisionQueryParams NoIgnores = Params;
    // The caller's ignore lists could name this body, and Classify looks at them before the mask.
    NoIgnores.ClearIgnoredSourceObjects();
    FQueryFilter Filter;
    Filter.Scene = Local.get();
    Filter.Params = &NoIgnores;
    Filter.bByObjectType = true;
    Filter.ObjectTypeMask = ~0u;
    // Has to match the part chosen above, or Classify would answer Ignore for a body that has
    // both.
    Filter.bComplex = Object == Slot->ComplexObject.get();

    std::vector<FRawHit> Raw(1);
    if (!RayCandidate(*Local, Filter, FCandidate{Object, ECR_Block}, Start, End, Raw[0]))
        return false;
    std::vector<FHitResult> Hits;
    return SingleResult(EmitHits(*Local, Raw, false, Start, End, NoIgnores, Hits), Hits, OutHit, Start, End);
}

// ---- Sweeps ------------------------------------------------------------------------------------

bool FCollisionScene::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                           const FQuat& Rotation, ECollisionChannel TraceChannel,
                                           const FCollisionShape& Shape, const FCollisionQueryParams& Params,
                                           const FCollisionResponseParams& ResponseParams) const
{
    std::vector<FHitResult> Hits;
    // Complex is always off for sweeps, whatever Params.bTraceComplex says.
    const FQueryFilter Filter = ChannelFilter(*Local, TraceChannel, Params, ResponseParams, false);
    return SingleResult(RunSweep(*Local, Filter, false, Start, End, Rotation, Shape, Hits), Hits, OutHit, Start, End);
}

bool FCollisionScene::SweepMultiByChannel(std::vector<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                                          const FQuat& Rotation, ECollisionChannel TraceChannel,
                                          const FCollisionShape& Shape, const FCollisionQueryParams& Params,
                                          const FCollisionResponseParams& ResponseParams) const
{
    OutHits.clear();
    const FQueryFilter Filter = ChannelFilter(*Local, TraceChannel, Params, ResponseParams, false);
    return RunSweep(*Local, Filter, true, Start, End, Rotation, Shape, OutHits);
}

// ---- Overlaps ----------------------------------------------------------------------------------

bool FCollisionScene::OverlapMultiByChannel(std::vector<FOverlapResult>& OutOverlaps, const FVector& Position,
                                            const FQuat& Rotation, ECollisionChannel TraceChannel,
                                            const FCollisionShape& Shape, const FCollisionQueryParams& Params,
                                            const FCollisionResponseParams& ResponseParams) const
{
    // Overlaps, too, read the simple part, or the mesh of a body without one.
    const FQueryFilter Filter = ChannelFilter(*Local, TraceChannel, Params, ResponseParams, false);
    return RunOverlap(*Local, Filter, Position, Rotation, Shape, OutOverlaps);
}

bool FCollisionScene::OverlapMultiByObjectType(std::vector<FOverlapResult>& OutOverlaps, const FVector& Position,
                                               const FQuat& Rotation,
                                               const FCollisionObjectQueryParams& ObjectQueryParams,
                                               const FCollisionShape& Shape, const FCollisionQueryParams& Params) const
{
    const FQueryFilter Filter = ObjectTypeFilter(*Local, ObjectQueryParams, Params, false);
    // By object type each accepted body counts as a block, so the result is true as soon as the
    // list holds one.
    return RunOverlap(*Local, Filter, Position, Rotation, Shape, OutOverlaps) || !OutOverlaps.empty();
}
