// Which bodies a query sees: channel responses, object types, ignore lists, enabled states, profiles.

#include "CollisionTestScene.h"

namespace
{
// Four thin walls across the X axis at x = 100, 200, 300, 400.
class PhysicsResponses : public ::testing::Test
{
protected:
    // X is the centre and the wall is 10 thick, so a line from the origin meets it at X - 5. The
    // Visibility response is set alone; other channels keep the defaults of the description. Owner
    // 0 stands for no owner.
    FCollisionBodyHandle AddWall(double X, ECollisionResponse VisibilityResponse,
                                 ECollisionChannel ObjectType = ECC_WorldStatic, uint64 OwnerId = 0)
    {
        FCollisionBodyDesc Desc;
        Desc.Shape = FCollisionShape::MakeBox(FVector(5, 100, 100));
        Desc.Transform = FTransform(FVector(X, 0, 0));
        Desc.ObjectType = ObjectType;
        Desc.OwnerId = OwnerId;
        Desc.Responses.SetResponse(ECC_Visibility, VisibilityResponse);
        return Test.Scene.AddBody(Desc);
    }

    // The line runs to X 1000, past the last wall, so what it returns depends on the responses and
    // not on its length.
    bool TraceSingle(FHitResult& Hit, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam)
    {
        return Test.Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 0), FVector(1000, 0, 0), ECC_Visibility, Params);
    }

    // The framework builds a new fixture for each test, so walls from one test do not show up in
    // another.
    FCollisionTestScene Test;
};

// Puts one wall of each kind in the path, with another touch behind the block, and checks what a
// multi trace, a single trace and a trace without touches report.
TEST_F(PhysicsResponses, MultiTraceReportsTouchesBeforeTheFirstBlockThenTheBlock)
{
    const FCollisionBodyHandle Touch = AddWall(100, ECR_Overlap);
    AddWall(200, ECR_Ignore);
    const FCollisionBodyHandle Block = AddWall(300, ECR_Block);
    AddWall(400, ECR_Overlap); // behind the block: never reported

    std::vector<FHitResult> Hits;
    // Returns true because a block ended the trace. The block is the last entry, after the touches
    // passed on the way.
    ASSERT_TRUE(Test.Scene.LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility));
    ASSERT_EQ(2u, Hits.size());
    EXPECT_EQ(Touch, Hits[0].Body);
    EXPECT_FALSE(Hits[0].bBlockingHit);
    // Distance runs to the near face: 100 - 5 = 95 here, and 300 - 5 = 295 for the block.
    EXPECT_NEAR(95.0, Hits[0].Distance, 0.05);
    EXPECT_EQ(Block, Hits[1].Body);
    EXPECT_TRUE(Hits[1].bBlockingHit);
    EXPECT_NEAR(295.0, Hits[1].Distance, 0.05);

    FHitResult Hit;
    // The single trace passes through the touch at 100 and reports the block.
    ASSERT_TRUE(TraceSingle(Hit));
    EXPECT_EQ(Block, Hit.Body);

    FCollisionQueryParams NoTouches;
    // Drops touches from a multi trace, which leaves the block as the one entry.
    NoTouches.bIgnoreTouches = true;
    ASSERT_TRUE(Test.Scene.LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility,
                                                   NoTouches));
    ASSERT_EQ(1u, Hits.size());
    EXPECT_EQ(Block, Hits[0].Body);
}

TEST_F(PhysicsResponses, MultiTraceWithoutBlockReturnsTouchesAndFalse)
{
    // The farther wall is added first, so results left in creation order would fail the comparison
    // of times below.
    AddWall(300, ECR_Overlap);
    AddWall(100, ECR_Overlap);
    std::vector<FHitResult> Hits;
    // False means that nothing blocked. The two touches are still in the list.
    EXPECT_FALSE(Test.Scene.LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility));
    ASSERT_EQ(2u, Hits.size());
    EXPECT_LT(Hits[0].Time, Hits[1].Time);

    FHitResult Hit;
    // A touch alone does not make a single trace succeed, and the hit must not be marked as
    // blocking.
    EXPECT_FALSE(TraceSingle(Hit));
    EXPECT_FALSE(Hit.bBlockingHit);
}

// Ignoring Visibility leaves the Camera response at its default, which blocks, so the same line
// gives two answers on two channels.
TEST_F(PhysicsResponses, OtherChannelsKeepTheirOwnResponses)
{
    AddWall(100, ECR_Ignore);
    FHitResult Hit;
    EXPECT_FALSE(TraceSingle(Hit));
    EXPECT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Camera));
}

// The trace before the change proves that the wall was in the way, so the miss after it can be put
// down to the new responses.
TEST_F(PhysicsResponses, SetResponsesChangesWhatBlocksAtRunTime)
{
    const FCollisionBodyHandle Wall = AddWall(100, ECR_Block);
    FHitResult Hit;
    ASSERT_TRUE(TraceSingle(Hit));
    FCollisionResponseContainer Responses;
    // The container replaces the whole set, so the order matters: clear all channels first, then
    // set the exception. The other way round would wipe out the Pawn entry.
    Responses.SetAllChannels(ECR_Ignore);
    Responses.SetResponse(ECC_Pawn, ECR_Block);
    ASSERT_TRUE(Test.Scene.SetResponses(Wall, Responses));
    EXPECT_FALSE(TraceSingle(Hit));
    EXPECT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Pawn));
}

// Both sides have a say: the body's response to the trace channel, and the query's response to the
// body's object type. The weaker of the two wins.
TEST_F(PhysicsResponses, QueryResponsesWeakenPerObjectType)
{
    AddWall(100, ECR_Block, ECC_WorldDynamic);
    const FCollisionBodyHandle Static = AddWall(200, ECR_Block, ECC_WorldStatic);

    FCollisionResponseParams Responses;
    // The dynamic wall blocks Visibility, but the query merely overlaps its type, so it becomes a
    // touch and the trace goes on to the static wall.
    Responses.CollisionResponse.SetResponse(ECC_WorldDynamic, ECR_Overlap);
    std::vector<FHitResult> Hits;
    ASSERT_TRUE(Test.Scene.LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility,
                                                   FCollisionQueryParams::DefaultQueryParam, Responses));
    ASSERT_EQ(2u, Hits.size());
    EXPECT_FALSE(Hits[0].bBlockingHit);
    EXPECT_EQ(Static, Hits[1].Body);

    // Ignoring the type removes the wall from the results altogether, not even leaving a touch.
    Responses.CollisionResponse.SetResponse(ECC_WorldDynamic, ECR_Ignore);
    ASSERT_TRUE(Test.Scene.LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility,
                                                   FCollisionQueryParams::DefaultQueryParam, Responses));
    ASSERT_EQ(1u, Hits.size());
    EXPECT_EQ(Static, Hits[0].Body);
}

// The nearer wall blocks Visibility but has the wrong type, and the farther one ignores Visibility
// but has the right type. Finding the farther one shows that type decides here.
TEST_F(PhysicsResponses, ObjectTypeTraceFindsOnlyListedTypes)
{
    AddWall(100, ECR_Block, ECC_WorldDynamic);
    const FCollisionBodyHandle Pawn = AddWall(200, ECR_Ignore, ECC_Pawn);
    FHitResult Hit;
    ASSERT_TRUE(Test.Scene.LineTraceSingleByObjectType(Hit, FVector::ZeroVector, FVector(1000, 0, 0),
                                                       FCollisionObjectQueryParams(ECC_Pawn)));
    EXPECT_EQ(Pawn, Hit.Body);
    EXPECT_FALSE(Test.Scene.LineTraceSingleByObjectType(Hit, FVector::ZeroVector, FVector(1000, 0, 0),
                                                        FCollisionObjectQueryParams(ECC_Vehicle)));
}

// Four walls stand in line, so each added ignore moves the hit to a wall farther back.
TEST_F(PhysicsResponses, IgnoredOwnersAndBodiesAreSkipped)
{
    const FCollisionBodyHandle First = AddWall(100, ECR_Block, ECC_WorldStatic, 7);
    AddWall(200, ECR_Block, ECC_WorldStatic, 7);
    const FCollisionBodyHandle Third = AddWall(300, ECR_Block, ECC_WorldStatic, 8);
    const FCollisionBodyHandle Fourth = AddWall(400, ECR_Block);

    FHitResult Hit;
    ASSERT_TRUE(TraceSingle(Hit));
    EXPECT_EQ(First, Hit.Body);
    EXPECT_EQ(7u, Hit.OwnerId);

    // Owner 7 has the walls at 100 and 200. One id skips both, and the hit moves to 300.
    FCollisionQueryParams Params(FName("IgnoreOwner"), false, 7);
    ASSERT_TRUE(TraceSingle(Hit, Params));
    EXPECT_EQ(Third, Hit.Body);

    // Adds to the same parameters, so owner 7 is still ignored and only the wall at 400 is left.
    Params.AddIgnoredBody(Third);
    ASSERT_TRUE(TraceSingle(Hit, Params));
    EXPECT_EQ(Fourth, Hit.Body);

    // Owner id 0 means "no owner" and is never matched.
    FCollisionQueryParams Zero;
    // The last wall has owner 0. If 0 were matched like other ids, that wall would be skipped too
    // and the trace would hit nothing.
    Zero.AddIgnoredOwner(0);
    Zero.AddIgnoredOwner(7);
    Zero.AddIgnoredOwner(8);
    ASSERT_TRUE(TraceSingle(Hit, Zero));
    EXPECT_EQ(Fourth, Hit.Body);
}

// An enabled state, and whether queries may find a body that is in it.
struct FEnabledCase
{
    ECollisionEnabled State;
    bool bSeen;
};

class PhysicsEnabledStates : public ::testing::TestWithParam<FEnabledCase>
{
};

// Asks a line trace, a sweep and an overlap the same question, because a state must hide or show
// the body alike for the three kinds of query.
TEST_P(PhysicsEnabledStates, OnlyQueryStatesAreSeen)
{
    FCollisionTestScene Test;
    const FCollisionBodyHandle Box = Test.AddBox(FVector::ZeroVector, FVector(50));
    ASSERT_TRUE(Test.Scene.SetCollisionEnabled(Box, GetParam().State));

    FHitResult Hit;
    EXPECT_EQ(GetParam().bSeen,
              Test.Scene.LineTraceSingleByChannel(Hit, FVector(-200, 0, 0), FVector(200, 0, 0), ECC_Visibility));
    EXPECT_EQ(GetParam().bSeen, Test.Scene.SweepSingleByChannel(Hit, FVector(-200, 0, 0), FVector(200, 0, 0),
                                                                 FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(5)));
    std::vector<FOverlapResult> Overlaps;
    // The return value is not needed; the number of entries shows whether the body was seen.
    Test.Scene.OverlapMultiByChannel(Overlaps, FVector::ZeroVector, FQuat::Identity, ECC_Pawn,
                                     FCollisionShape::MakeSphere(5));
    EXPECT_EQ(GetParam().bSeen ? 1u : 0u, Overlaps.size());

    // Switching back on restores it.
    ASSERT_TRUE(Test.Scene.SetCollisionEnabled(Box, ECollisionEnabled::QueryAndPhysics));
    EXPECT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(-200, 0, 0), FVector(200, 0, 0), ECC_Visibility));
    // Bounds do not depend on the state.
    EXPECT_TRUE(Test.Scene.GetBodyBounds(Box).IsValid);
}

// The two states that include queries are seen. PhysicsOnly is not, although its collision is not
// off.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsEnabledStates,
                         ::testing::Values(FEnabledCase{ECollisionEnabled::NoCollision, false},
                                           FEnabledCase{ECollisionEnabled::PhysicsOnly, false},
                                           FEnabledCase{ECollisionEnabled::QueryOnly, true},
                                           FEnabledCase{ECollisionEnabled::QueryAndPhysics, true}));

// Disabled collision is no reason to refuse a body, so it gets a working handle and can be moved
// and enabled later.
TEST(PhysicsEnabledState, BodyAddedWithoutCollisionAppearsWhenEnabled)
{
    FCollisionTestScene Test;
    FCollisionBodyDesc Desc;
    Desc.Shape = FCollisionShape::MakeBox(FVector(50));
    Desc.CollisionEnabled = ECollisionEnabled::NoCollision;
    const FCollisionBodyHandle Box = Test.Scene.AddBody(Desc);
    FHitResult Hit;
    EXPECT_FALSE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(-200, 0, 0), FVector(200, 0, 0), ECC_Visibility));
    // Moved while disabled, then enabled: found where it now is.
    ASSERT_TRUE(Test.Scene.UpdateTransform(Box, FTransform(FVector(0, 500, 0))));
    ASSERT_TRUE(Test.Scene.SetCollisionEnabled(Box, ECollisionEnabled::QueryOnly));
    // The old place must be empty: enabling uses the transform set while the body was hidden, not
    // the one it was added with.
    EXPECT_FALSE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(-200, 0, 0), FVector(200, 0, 0), ECC_Visibility));
    EXPECT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(-200, 500, 0), FVector(200, 500, 0), ECC_Visibility));
}

// ---- Profiles ----------------------------------------------------------------------------------

struct FProfileCase
{
    // Looked up as an FName, so its letter case need not match the profile's own spelling.
    const char* Name;
    ECollisionEnabled Enabled;
    ECollisionChannel ObjectType;
    ECollisionResponse Pawn;
    ECollisionResponse Visibility;
};

class PhysicsProfiles : public ::testing::TestWithParam<FProfileCase>
{
};

// Compares the enabled state, the object type and the responses to two channels; the other
// channels are not checked here.
TEST_P(PhysicsProfiles, PresetsCarryTheirSettings)
{
    const FProfileCase& Case = GetParam();
    const FCollisionResponseTemplate* Profile = FCollisionProfile::FindProfile(FName(Case.Name));
    // Stops here on an unknown name, since the lines below read through the pointer.
    ASSERT_NE(nullptr, Profile);
    EXPECT_EQ(Case.Enabled, Profile->CollisionEnabled);
    EXPECT_EQ(Case.ObjectType, Profile->ObjectType);
    EXPECT_EQ(Case.Pawn, Profile->ResponseToChannels.GetResponse(ECC_Pawn));
    EXPECT_EQ(Case.Visibility, Profile->ResponseToChannels.GetResponse(ECC_Visibility));
}

// The lower-case "blockall" row shows that lookup does not depend on letter case. The Pawn row
// differs between its two channels, which would reveal a profile that gave one response to both.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsProfiles,
    ::testing::Values(FProfileCase{"NoCollision", ECollisionEnabled::NoCollision, ECC_WorldStatic, ECR_Ignore, ECR_Ignore},
                      FProfileCase{"blockall", ECollisionEnabled::QueryAndPhysics, ECC_WorldStatic, ECR_Block, ECR_Block},
                      FProfileCase{"BlockAllDynamic", ECollisionEnabled::QueryAndPhysics, ECC_WorldDynamic, ECR_Block,
                                   ECR_Block},
                      FProfileCase{"OverlapAllDynamic", ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Overlap,
                                   ECR_Overlap},
                      FProfileCase{"Pawn", ECollisionEnabled::QueryAndPhysics, ECC_Pawn, ECR_Block, ECR_Ignore}));

// An unknown name gives null and not some default profile, so callers have to check the result.
TEST(PhysicsProfile, UnknownNameGivesNull)
{
    EXPECT_EQ(nullptr, FCollisionProfile::FindProfile(FName("NoSuchProfile")));
}
}
