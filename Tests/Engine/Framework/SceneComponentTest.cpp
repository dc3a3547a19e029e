// Scene component transforms, attachment rules, absolute flags, visibility and hooks.
#include "FrameworkTestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Counts the hooks a primitive component relies on.
class UHookCountingComponent : public USceneComponent
{
    MORVEK_CLASS(UHookCountingComponent, USceneComponent)
public:
    // Nothing resets these, so tests either expect a total since construction or compare against a
    // value noted earlier.
    int32 Registers = 0, Unregisters = 0, TransformUpdates = 0, VisibilityChanges = 0;

protected:
    void OnRegister() override
    {
        USceneComponent::OnRegister();
        ++Registers;
    }
    void OnUnregister() override
    {
        // Counted before the base call, the mirror of OnRegister, which runs the base first.
        ++Unregisters;
        USceneComponent::OnUnregister();
    }
    // Counts calls whatever the flags, so a test can tell how many updates one change causes.
    void OnUpdateTransform(EUpdateTransformFlags) override { ++TransformUpdates; }
    void OnVisibilityChanged() override { ++VisibilityChanges; }
};
MORVEK_IMPLEMENT_CLASS(UHookCountingComponent, CLASS_None) {}

// Writes its relative rotation the way subclasses may: straight into the member.
class UDirectRotationComponent : public USceneComponent
{
    MORVEK_CLASS(UDirectRotationComponent, USceneComponent)
public:
    // Bypasses the rotation setter, so the component gets no direct notice of the change and has
    // to find it at the next set.
    void TurnInPlace(const FRotator& Rotation)
    {
        RelativeRotation = Rotation;
        // Sets the location it already has. The set must not be skipped as unchanged, because the
        // rotation beside it differs from the one the world transform was made from.
        SetRelativeLocation(GetRelativeLocation());
    }
};
MORVEK_IMPLEMENT_CLASS(UDirectRotationComponent, CLASS_None) {}

// A world with one actor whose root serves as the parent. The members initialise in declaration
// order, and each uses the one before it, so they must not be reordered.
struct FScene
{
    FTestWorld World;
    ATestActor* Actor = World->SpawnActor<ATestActor>();
    USceneComponent* Parent = Actor->Root;

    // Attaches before registering, so the component already has its parent when it registers. A
    // null AttachTo leaves it unattached, with relative and world values the same.
    USceneComponent* Make(const char* Name, USceneComponent* AttachTo)
    {
        auto* C = NewObject<USceneComponent>(Actor, FName(Name));
        if (AttachTo)
            C->SetupAttachment(AttachTo);
        C->RegisterComponent();
        return C;
    }
};

// Maps a child point by scale, then rotation, then translation: (10, 0, 0) doubles to (20, 0, 0),
// yaw 90 turns it to (0, 20, 0), and the offset gives (100, 20, 0).
const FTransform ParentWorld(FRotator(0, 90, 0), FVector(100, 0, 0), FVector(2, 2, 2));
}

TEST(SceneComponentTest, WorldFromRelativeWithAbsoluteFlags)
{
    struct FCase
    {
        const char* Name;
        bool bAbsLocation, bAbsRotation, bAbsScale;
        FVector Location;
        // Yaw is enough to compare, since neither the parent nor the child has pitch or roll.
        double Yaw;
        FVector Scale;
    };
    // Child relative: (10, 0, 0), yaw 10, scale 1; parent: (100, 0, 0), yaw 90, scale 2.
    const std::vector<FCase> Cases = {
        {"relative", false, false, false, {100, 20, 0}, 100, {2, 2, 2}},
        {"absolute location", true, false, false, {10, 0, 0}, 100, {2, 2, 2}},
        {"absolute rotation", false, true, false, {100, 20, 0}, 10, {2, 2, 2}},
        {"absolute scale", false, false, true, {100, 20, 0}, 100, {1, 1, 1}},
        {"all absolute", true, true, true, {10, 0, 0}, 10, {1, 1, 1}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new scene for each row, because the world setters at the end of the loop overwrite the
        // child's relative values.
        FScene S;
        S.Parent->SetWorldTransform(ParentWorld);
        USceneComponent* Child = S.Make("Child", S.Parent);
        Child->SetUsingAbsoluteLocation(Case.bAbsLocation);
        Child->SetUsingAbsoluteRotation(Case.bAbsRotation);
        Child->SetUsingAbsoluteScale(Case.bAbsScale);
        // Relative yaw 10 adds to the parent's 90 for 100, and scale 1 times 2 gives 2. Where a
        // flag is absolute, the relative value is used as the world value and the parent is left
        // out.
        Child->SetRelativeTransform(FTransform(FRotator(0, 10, 0), FVector(10, 0, 0)));
        EXPECT_TRUE(Child->GetComponentLocation().Equals(Case.Location, 1e-6)) << Child->GetComponentLocation().ToString();
        EXPECT_NEAR(Child->GetComponentRotation().Yaw, Case.Yaw, 1e-6);
        EXPECT_TRUE(Child->GetComponentScale().Equals(Case.Scale, 1e-9));

        // Setting a world value lands there whatever the flags.
        Child->SetWorldLocation(FVector(5, 6, 7));
        // With no flags set, the setter has to undo the parent: (5, 6, 7) less the offset is (-95,
        // 6, 7), turned back by 90 degrees it is (6, 95, 7), and halved it is a relative location
        // of (3, 47.5, 3.5). An absolute location takes (5, 6, 7) as it is.
        EXPECT_TRUE(Child->GetComponentLocation().Equals(FVector(5, 6, 7), 1e-6));
        Child->SetWorldRotation(FRotator(0, 45, 0));
        EXPECT_NEAR(Child->GetComponentRotation().Yaw, 45, 1e-6);
        Child->SetWorldScale3D(FVector(4, 4, 4));
        EXPECT_TRUE(Child->GetComponentScale().Equals(FVector(4, 4, 4), 1e-9));
    }
}

// The relative rotation's quaternion is made once per rotation: every change, through a setter or
// straight into the member, reaches the world transform, and a rotation set back is exact again.
TEST(SceneComponentTest, EveryRelativeRotationChangeReachesTheWorldTransform)
{
    FScene S;
    auto* C = NewObject<UDirectRotationComponent>(S.Actor, FName("Turning"));
    C->SetupAttachment(S.Parent);
    C->RegisterComponent();
    // The repeated rotation is still a change: the pass before it ends one degree of yaw further
    // on, so the third pass turns from yaw 31 back to 30.
    const FRotator Rotations[] = {FRotator(0, 30, 0), FRotator(10, 30, 0), FRotator(10, 30, 0), FRotator(0, 0, 0),
                                  FRotator(-45, 120, 5)};
    for (const FRotator& R : Rotations)
    {
        SCOPED_TRACE(R.ToString());
        C->TurnInPlace(R);
        // The expected value is built from the rotator here, so a quaternion left over from an
        // earlier rotation would fail. Parent times child is the order that applies the child's
        // rotation first.
        EXPECT_TRUE(C->GetComponentQuat().Equals(S.Parent->GetComponentQuat() * FQuat(R), 1e-12));
        C->SetRelativeRotation(R + FRotator(0, 1, 0));
        EXPECT_TRUE(C->GetComponentQuat().Equals(S.Parent->GetComponentQuat() * FQuat(R + FRotator(0, 1, 0)), 1e-12));
    }
    C->SetRelativeRotation(FRotator(0, 0, 0));
    // Compared without tolerance: the quaternion must come from the rotation just set, with no
    // error gathered from the turns before it.
    EXPECT_EQ(C->GetRelativeTransform().GetRotation(), FQuat(FRotator(0, 0, 0)));
}

TEST(SceneComponentTest, AttachmentRules)
{
    struct FCase
    {
        const char* Name;
        FAttachmentTransformRules Rules;
        FVector Relative;     // after attaching
        FVector World;
        // Tells the two snap rules apart, since they agree on location. To keep world scale 1
        // under a parent of scale 2, the relative scale has to become 0.5.
        FVector WorldScale;
    };
    // The child stands at world (110, 0, 0) unattached; the parent as in ParentWorld.
    const std::vector<FCase> Cases = {
        {"keep relative", FAttachmentTransformRules::KeepRelativeTransform, {110, 0, 0}, {100, 220, 0}, {2, 2, 2}},
        {"keep world", FAttachmentTransformRules::KeepWorldTransform, {0, -5, 0}, {110, 0, 0}, {1, 1, 1}},
        {"snap to target", FAttachmentTransformRules::SnapToTargetIncludingScale, {0, 0, 0}, {100, 0, 0}, {2, 2, 2}},
        {"snap, keep world scale", FAttachmentTransformRules::SnapToTargetNotIncludingScale, {0, 0, 0}, {100, 0, 0}, {1, 1, 1}},
    };
    // Keep relative reuses (110, 0, 0) under the parent: doubled and turned it is (0, 220, 0),
    // plus the offset (100, 220, 0). Keep world goes the other way: the child is (10, 0, 0) from
    // the parent, (0, -10, 0) once turned back, and (0, -5, 0) after halving.
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FScene S;
        S.Parent->SetWorldTransform(ParentWorld);
        // Unattached at first, so its relative location equals its world location until the attach
        // below.
        USceneComponent* Child = S.Make("Child", nullptr);
        Child->SetWorldLocation(FVector(110, 0, 0));
        ASSERT_TRUE(Child->AttachToComponent(S.Parent, Case.Rules));
        EXPECT_EQ(Child->GetAttachParent(), S.Parent);
        EXPECT_TRUE(Child->GetRelativeLocation().Equals(Case.Relative, 1e-6)) << Child->GetRelativeLocation().ToString();
        EXPECT_TRUE(Child->GetComponentLocation().Equals(Case.World, 1e-6)) << Child->GetComponentLocation().ToString();
        EXPECT_TRUE(Child->GetComponentScale().Equals(Case.WorldScale, 1e-9));

        // Detaching keeps the world transform.
        const FTransform Before = Child->GetComponentTransform();
        // With the parent gone, the relative values must take over the world ones. In the keep
        // relative row the relative scale goes from 1 to 2, or the child would shrink.
        Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
        EXPECT_EQ(Child->GetAttachParent(), nullptr);
        EXPECT_TRUE(Child->GetComponentTransform().Equals(Before, 1e-6));
    }
}

TEST(SceneComponentTest, ParentMovesPropagateToDescendantsAndHooks)
{
    FScene S;
    USceneComponent* Child = S.Make("Child", S.Parent);
    auto* Grandchild = NewObject<UHookCountingComponent>(S.Actor, FName("Grandchild"));
    Grandchild->SetupAttachment(Child);
    Grandchild->SetRelativeLocation(FVector(0, 0, 10));
    Grandchild->RegisterComponent();
    EXPECT_EQ(Grandchild->Registers, 1);
    // Noted after registration, which may already have caused updates, so the check below counts
    // just the move.
    const int32 UpdatesBefore = Grandchild->TransformUpdates;

    S.Actor->SetActorLocation(FVector(0, 0, 100));
    EXPECT_TRUE(Grandchild->GetComponentLocation().Equals(FVector(0, 0, 110)));
    // One move gives one update, although the component sits two levels below the root that moved.
    EXPECT_EQ(Grandchild->TransformUpdates, UpdatesBefore + 1);
    S.Actor->AddActorWorldOffset(FVector(1, 0, 0));
    S.Actor->AddActorWorldRotation(FRotator(0, 90, 0));
    EXPECT_TRUE(S.Actor->GetActorForwardVector().Equals(FVector(0, 1, 0), 1e-9));
    // The actor turns about its own origin, now (1, 0, 100). The grandchild hangs 10 straight
    // above it on the yaw axis, so the turn leaves its location alone.
    EXPECT_TRUE(Grandchild->GetComponentLocation().Equals(FVector(1, 0, 110), 1e-9));

    std::vector<USceneComponent*> All, Direct;
    S.Parent->GetChildrenComponents(true, All);
    S.Parent->GetChildrenComponents(false, Direct);
    // The recursive list puts a parent ahead of its own children, and the comparison depends on
    // that order.
    EXPECT_EQ(All, (std::vector<USceneComponent*>{Child, Grandchild}));
    EXPECT_EQ(Direct, (std::vector<USceneComponent*>{Child}));
    EXPECT_TRUE(Grandchild->IsAttachedTo(S.Parent));
    // The component has no socket of that name, so the query falls back to the component's own
    // location.
    EXPECT_TRUE(Grandchild->GetSocketLocation("Muzzle").Equals(Grandchild->GetComponentLocation()));

    // Grandchild already hangs below Parent, so this attachment would close a loop that transform
    // updates could not finish walking. Attaching a component to itself is the shortest such loop.
    EXPECT_FALSE(S.Parent->AttachToComponent(Grandchild, FAttachmentTransformRules::KeepWorldTransform)) << "cycle";
    EXPECT_FALSE(Child->AttachToComponent(Child, FAttachmentTransformRules::KeepWorldTransform));

    S.Actor->Destroy();
    // The component can still be read here, because a destroyed object's memory stays until the
    // frame ends.
    EXPECT_EQ(Grandchild->Unregisters, 1);
}

// A set to the values the world transform was made from is skipped (no hook, nothing below it
// redone); any real change, a new parent, socket or absolute flag still reaches every descendant.
TEST(SceneComponentTest, SameValueSetsAreSkippedAndChangesStillPropagate)
{
    FScene S;
    USceneComponent* Child = S.Make("Child", S.Parent);
    auto* Grandchild = NewObject<UHookCountingComponent>(S.Actor, FName("Grandchild"));
    Grandchild->SetupAttachment(Child);
    Grandchild->RegisterComponent();
    Child->SetRelativeLocation(FVector(10, 0, 0));
    Child->SetRelativeRotation(FRotator(0, 90, 0));
    Child->SetRelativeScale3D(FVector(2, 2, 2));
    Grandchild->SetRelativeLocation(FVector(5, 0, 0));
    // The grandchild's (5, 0, 0) is doubled to (10, 0, 0), turned to (0, 10, 0) and moved by the
    // child's location to (10, 10, 0).
    const FTransform Before = Grandchild->GetComponentTransform();
    const int32 Updates = Grandchild->TransformUpdates;

    struct FSet
    {
        const char* Name;
        // The lambdas capture the local pointers by reference, so they must run within this test,
        // as the loop below does.
        std::function<void()> Apply;
    };
    const std::vector<FSet> Same = {
        {"relative location", [&] { Child->SetRelativeLocation(FVector(10, 0, 0)); }},
        {"relative rotation", [&] { Child->SetRelativeRotation(FRotator(0, 90, 0)); }},
        {"relative scale", [&] { Child->SetRelativeScale3D(FVector(2, 2, 2)); }},
        {"location and rotation", [&] { Child->SetRelativeLocationAndRotation(FVector(10, 0, 0), FRotator(0, 90, 0)); }},
        {"world location", [&] { Child->SetWorldLocation(Child->GetComponentLocation()); }},
        {"own relative location", [&] { Grandchild->SetRelativeLocation(FVector(5, 0, 0)); }},
    };
    for (const FSet& Set : Same)
    {
        SCOPED_TRACE(Set.Name);
        Set.Apply();
        EXPECT_EQ(Grandchild->TransformUpdates, Updates);
        // Zero tolerance: a skipped set leaves the very same numbers, not merely close ones.
        EXPECT_TRUE(Grandchild->GetComponentTransform().Equals(Before, 0.0));
    }

    // -0 is another value: the set goes through.
    Grandchild->SetRelativeLocation(FVector(5, 0, -0.0));
    // 0.0 == -0.0 is true in floating point, so the test for an unchanged value has to look beyond
    // ordinary equality.
    EXPECT_EQ(Grandchild->TransformUpdates, Updates + 1);
    EXPECT_TRUE(std::signbit(Grandchild->GetRelativeLocation().Z));

    const int32 BeforeChanges = Grandchild->TransformUpdates;
    Child->SetRelativeLocation(FVector(20, 0, 0));
    EXPECT_EQ(Grandchild->TransformUpdates, BeforeChanges + 1);
    // The child's offset grows from 10 to 20 in X, while the grandchild's doubled and turned 10 in
    // Y stays as it was.
    EXPECT_TRUE(Grandchild->GetComponentLocation().Equals(FVector(20, 10, 0), 1e-9)) << Grandchild->GetComponentLocation().ToString();
    Child->SetRelativeLocation(FVector(10, 0, 0));   // back to the first value
    EXPECT_TRUE(Grandchild->GetComponentTransform().Equals(Before, 1e-12));

    // Re-attached to another parent with the same relative values, it takes that parent's world.
    USceneComponent* Other = S.Make("Other", S.Parent);
    Other->SetRelativeLocation(FVector(0, 0, 300));
    ASSERT_TRUE(Grandchild->AttachToComponent(Other, FAttachmentTransformRules::KeepRelativeTransform));
    // The same relative values as before under a different parent. Comparing values alone would
    // leave the old world transform in place; Other is unturned and unscaled, so the result is (5,
    // 0, 0) plus its 300 in Z.
    Grandchild->SetRelativeLocation(FVector(5, 0, -0.0));
    EXPECT_TRUE(Grandchild->GetComponentLocation().Equals(FVector(5, 0, 300), 1e-9)) << Grandchild->GetComponentLocation().ToString();

    // An absolute flag written straight into the member reaches the world at the next set, even
    // of the same values.
    Grandchild->bAbsoluteLocation = true;
    Grandchild->SetRelativeLocation(FVector(5, 0, -0.0));
    // The flag makes the relative location the world location, so the parent's 300 in Z drops out.
    EXPECT_TRUE(Grandchild->GetComponentLocation().Equals(FVector(5, 0, 0), 1e-9)) << Grandchild->GetComponentLocation().ToString();
}

TEST(SceneComponentTest, VisibilityAndHiddenInGamePropagation)
{
    FScene S;
    USceneComponent* Child = S.Make("Child", S.Parent);
    auto* Grandchild = NewObject<UHookCountingComponent>(S.Actor, FName("Grandchild"));
    Grandchild->SetupAttachment(Child);
    Grandchild->RegisterComponent();

    S.Parent->SetVisibility(false);
    EXPECT_FALSE(S.Parent->IsVisible());
    EXPECT_TRUE(Grandchild->IsVisible()) << "no propagation unless asked";
    S.Parent->SetVisibility(false, true);
    EXPECT_FALSE(Child->IsVisible());
    EXPECT_FALSE(Grandchild->IsVisible());
    // One and not two: the first SetVisibility had no propagation and so did not reach this
    // component.
    EXPECT_EQ(Grandchild->VisibilityChanges, 1);
    S.Parent->SetVisibility(true, true);
    EXPECT_TRUE(Grandchild->IsVisible());

    S.Parent->SetHiddenInGame(true, true);
    EXPECT_TRUE(Grandchild->bHiddenInGame);
    EXPECT_FALSE(Grandchild->IsVisible());
    // IsVisible combines the component's own flag with bHiddenInGame, while GetVisibleFlag reports
    // the flag alone, which hiding in game does not touch.
    EXPECT_TRUE(Grandchild->GetVisibleFlag());
    // Cleared again, so that below just the actor's flag hides the component.
    S.Parent->SetHiddenInGame(false, true);

    const int32 Changes = Grandchild->VisibilityChanges;
    S.Actor->SetActorHiddenInGame(true);
    EXPECT_EQ(Grandchild->VisibilityChanges, Changes + 1) << "the renderer hears of the actor's flag";
    // Unlike IsVisible, this query also takes the owning actor's hidden flag into account.
    EXPECT_FALSE(Grandchild->IsVisibleInGame());
}

TEST(SceneComponentTest, AttachedActors)
{
    FTestWorld World;
    ATestActor* Parent = World->SpawnActor<ATestActor>(FVector(100, 0, 0), FRotator(0, 0, 0));
    ATestActor* Child = World->SpawnActor<ATestActor>(FVector(150, 0, 0), FRotator(0, 0, 0));
    ATestActor* Grandchild = World->SpawnActor<ATestActor>(FVector(0, 0, 0), FRotator(0, 0, 0));
    ASSERT_TRUE(Child->AttachToActor(Parent, FAttachmentTransformRules::KeepWorldTransform));
    // Snapping moves the grandchild from the origin onto Child at X 150, so the two share a
    // location from here on.
    ASSERT_TRUE(Grandchild->AttachToActor(Child, FAttachmentTransformRules::SnapToTargetNotIncludingScale));
    EXPECT_EQ(Child->GetAttachParentActor(), Parent);
    // The world location is kept, so the relative one is the distance between the actors: 150 -
    // 100 = 50.
    EXPECT_TRUE(Child->GetRootComponent()->GetRelativeLocation().Equals(FVector(50, 0, 0)));
    std::vector<AActor*> Direct, All;
    Parent->GetAttachedActors(Direct);
    // With these arguments the list goes below the direct children, and Child comes before the
    // actor attached to it.
    Parent->GetAttachedActors(All, true, true);
    EXPECT_EQ(Direct, (std::vector<AActor*>{Child}));
    EXPECT_EQ(All, (std::vector<AActor*>{Child, Grandchild}));

    Parent->SetActorLocation(FVector(0, 0, 0));
    // The parent goes from X 100 to 0, which carries Child from 150 to 50 and the grandchild with
    // it.
    EXPECT_TRUE(Grandchild->GetActorLocation().Equals(FVector(50, 0, 0)));

    // Destroying the parent leaves the children where they are, detached.
    Parent->Destroy();
    EXPECT_EQ(Child->GetAttachParentActor(), nullptr);
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(50, 0, 0)));
    // Child has no parent by now, so this covers a detach with nothing to detach from.
    Child->DetachFromActor(FDetachmentTransformRules::KeepRelativeTransform);
}
