// Collision query costs in a room of about 200 boxes: a character-sized capsule sweep and a ray
// through the scene, next to the same sweep made with bare Bullet calls for comparison.

#include "Physics/CollisionScene.h"

#include "Core/Math/RandomStream.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

namespace
{
// The walls are centred at this distance and are 25 thick to each side, so their inner faces stand
// at 1975. A crate centre stays within 1800 and its corner reaches at most about 170 further (120
// times the square root of 2), so crates never touch a wall.
constexpr double RoomHalfSize = 2000.0;

struct FBoxPlacement
{
    // The box's centre, not its base.
    FVector Location;
    FVector HalfExtent;
    // In degrees; YawQuat converts it.
    double Yaw;
};

// A floor, four walls and scattered crates and pillars, the same every run.
std::vector<FBoxPlacement> MakeRoom()
{
    std::vector<FBoxPlacement> Boxes;
    // Centred 50 below zero with a half height of 50, so the top of the floor lies at Z = 0.
    Boxes.push_back({FVector(0, 0, -50), FVector(RoomHalfSize, RoomHalfSize, 50), 0});
    for (int32 Side = 0; Side < 4; ++Side)
    {
        // Sides 0 to 3 give the walls at +X, -X, +Y and -Y; each is thin along the axis it is
        // offset on and stands from Z = 0 to 400.
        const double Sign = Side % 2 == 0 ? 1.0 : -1.0;
        const bool bAlongX = Side < 2;
        const FVector Center = bAlongX ? FVector(Sign * RoomHalfSize, 0, 200) : FVector(0, Sign * RoomHalfSize, 200);
        const FVector Half = bAlongX ? FVector(25, RoomHalfSize, 200) : FVector(RoomHalfSize, 25, 200);
        Boxes.push_back({Center, Half, 0});
    }
    // Reseeded on every call, so the engine and bare Bullet benchmarks query the same boxes.
    // Adding or reordering draws changes the whole layout.
    FRandomStream Random(1234);
    // Five boxes are already in, so this adds 195.
    while (Boxes.size() < 200)
    {
        const FVector Half(Random.FRandRange(20.0, 120.0), Random.FRandRange(20.0, 120.0), Random.FRandRange(20.0, 150.0));
        // Using the half height as the centre's Z rests each crate on the floor.
        const FVector Location(Random.FRandRange(-1800.0, 1800.0), Random.FRandRange(-1800.0, 1800.0), Half.Z);
        Boxes.push_back({Location, Half, Random.FRandRange(0.0, 90.0)});
    }
    return Boxes;
}

FQuat YawQuat(double Yaw)
{
    return FQuat(FVector::UpVector, FMath::DegreesToRadians(Yaw));
}

// The capsule walks a diagonal across the room a step at a time, like a moving character.
FVector SweepStart(int64 Step)
{
    // Wraps after 400 steps: step 200 gives T = 0.5 and the point (0, 0, 100), step 400 is back at
    // the start.
    const double T = double(Step % 400) / 400.0;
    return FVector(-1700 + 3400 * T, -1500 + 3000 * T, 100);
}

// Sinks by only 2: the capsule's lowest point goes from 12 to 10 above the floor, so the floor
// itself is never hit.
const FVector SweepDelta(12, 7, -2);
const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34, 88);

void BM_CapsuleSweep(benchmark::State& State)
{
    FCollisionScene Scene;
    for (const FBoxPlacement& Box : MakeRoom())
    {
        FCollisionBodyDesc Desc;
        Desc.Shape = FCollisionShape::MakeBox(Box.HalfExtent);
        Desc.Transform = FTransform(YawQuat(Box.Yaw), Box.Location);
        Scene.AddBody(Desc);
    }
    FCollisionQueryParams Params(FName("BenchSweep"));
    int64 Step = 0;
    int64 Hits = 0;
    for (auto _ : State)
    {
        FHitResult Hit;
        const FVector Start = SweepStart(Step++);
        Hits += Scene.SweepSingleByChannel(Hit, Start, Start + SweepDelta, FQuat::Identity, ECC_Pawn, Capsule, Params);
        benchmark::DoNotOptimize(Hit);
    }
    // Step has counted one per iteration, so this is the fraction of sweeps that hit.
    State.counters["HitShare"] = double(Hits) / double(Step);
}
BENCHMARK(BM_CapsuleSweep);

void BM_BareBulletCapsuleSweep(benchmark::State& State)
{
    btDefaultCollisionConfiguration Configuration;
    btCollisionDispatcher Dispatcher(&Configuration);
    btDbvtBroadphase Broadphase;
    btCollisionWorld World(&Dispatcher, &Broadphase, &Configuration);
    std::vector<std::unique_ptr<btBoxShape>> Shapes;
    std::vector<std::unique_ptr<btCollisionObject>> Objects;
    for (const FBoxPlacement& Box : MakeRoom())
    {
        const FQuat Q = YawQuat(Box.Yaw);
        Shapes.push_back(std::make_unique<btBoxShape>(btVector3(Box.HalfExtent.X, Box.HalfExtent.Y, Box.HalfExtent.Z)));
        auto Object = std::make_unique<btCollisionObject>();
        Object->setCollisionShape(Shapes.back().get());
        // Set before the object is added, because Bullet computes the broadphase bounds from the
        // transform at that moment.
        Object->setWorldTransform(btTransform(btQuaternion(Q.X, Q.Y, Q.Z, Q.W),
                                              btVector3(Box.Location.X, Box.Location.Y, Box.Location.Z)));
        World.addCollisionObject(Object.get());
        Objects.push_back(std::move(Object));
    }
    // Bullet takes the height of the cylinder part alone: 2 * (88 - 34) = 108, plus two caps of
    // 34, gives the full 176 of the engine's capsule.
    btCapsuleShapeZ CastShape(34, 2 * (88 - 34));
    int64 Step = 0;
    for (auto _ : State)
    {
        const FVector Start = SweepStart(Step++);
        const FVector End = Start + SweepDelta;
        btTransform From(btQuaternion::getIdentity(), btVector3(Start.X, Start.Y, Start.Z));
        btTransform To(btQuaternion::getIdentity(), btVector3(End.X, End.Y, End.Z));
        // Made anew for each sweep, since the closest fraction starts at 1 and shrinks with hits;
        // a reused one would carry the last result over.
        btCollisionWorld::ClosestConvexResultCallback Callback(From.getOrigin(), To.getOrigin());
        World.convexSweepTest(&CastShape, From, To, Callback);
        benchmark::DoNotOptimize(Callback.m_closestHitFraction);
    }
    // Objects is declared after World and so is destroyed first; without this the world's
    // destructor would reach freed objects.
    for (auto& Object : Objects)
        World.removeCollisionObject(Object.get());
}
BENCHMARK(BM_BareBulletCapsuleSweep);

void BM_LineTrace(benchmark::State& State)
{
    FCollisionScene Scene;
    for (const FBoxPlacement& Box : MakeRoom())
    {
        FCollisionBodyDesc Desc;
        Desc.Shape = FCollisionShape::MakeBox(Box.HalfExtent);
        Desc.Transform = FTransform(YawQuat(Box.Yaw), Box.Location);
        Scene.AddBody(Desc);
    }
    FCollisionQueryParams Params(FName("BenchRay"));
    int64 Step = 0;
    for (auto _ : State)
    {
        FHitResult Hit;
        const double Angle = double(Step++ % 360) * 1.0;
        const FVector Start(0, 0, 60);
        // The ray drops 0.02 * 3000 = 60 over its length, reaching the floor's height only at its
        // end. Even a room corner, about 2793 away, comes before that.
        const FVector Direction(std::cos(FMath::DegreesToRadians(Angle)), std::sin(FMath::DegreesToRadians(Angle)), -0.02);
        Scene.LineTraceSingleByChannel(Hit, Start, Start + Direction * 3000.0, ECC_Visibility, Params);
        benchmark::DoNotOptimize(Hit);
    }
}
BENCHMARK(BM_LineTrace);

// The sword's query: a turned box overlap by object type, moving through the room.
void BM_BoxOverlapByObjectType(benchmark::State& State)
{
    FCollisionScene Scene;
    for (const FBoxPlacement& Box : MakeRoom())
    {
        FCollisionBodyDesc Desc;
        Desc.Shape = FCollisionShape::MakeBox(Box.HalfExtent);
        Desc.Transform = FTransform(YawQuat(Box.Yaw), Box.Location);
        Desc.ObjectType = ECC_WorldDynamic;
        Scene.AddBody(Desc);
    }
    const FCollisionObjectQueryParams Types{ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn};
    const FCollisionShape SwordBox = FCollisionShape::MakeBox(FVector(60, 40, 50));
    FCollisionQueryParams Params(FName("BenchOverlap"));
    std::vector<FOverlapResult> Overlaps;
    int64 Step = 0;
    int64 Found = 0;
    for (auto _ : State)
    {
        // Step is advanced only in the next line, so position and yaw use the same value. The box
        // spans Z 70 to 170, passing over the floor and the lowest crates.
        const FVector Center = SweepStart(Step) + FVector(0, 0, 20);
        Scene.OverlapMultiByObjectType(Overlaps, Center, YawQuat(double(Step++ % 360)), Types, SwordBox, Params);
        Found += int64(Overlaps.size());
    }
    // The average number of overlaps per query.
    State.counters["BodiesFound"] = double(Found) / double(Step);
}
BENCHMARK(BM_BoxOverlapByObjectType);
}

BENCHMARK_MAIN();
