// The 3D figures: clips read from slots, pose switches of the blend instance, the attack time
// warp, the visual director's figures and focus, and the player's figure built from the shipped
// slots and rigs.

#include "Boss/MorvekBoss.h"
#include "Figures/MorvekBossVisual.h"
#include "Figures/MorvekPlayerVisual.h"
#include "Figures/MorvekPoseBlendInstance.h"
#include "Figures/MorvekPoseBlendProxy.h"
#include "Figures/MorvekVisualDirector.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"
#include "Support/PropTestWorld.h"

#include "Anim/AnimSequence.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/PoseableMeshComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"

#include <gtest/gtest.h>

namespace
{
// The LoadClip cases below rely on this length: an End left out or set too late must come out as
// 0.6, so a recut animation would change their expected values.
constexpr const char* Slash = "/Game/MorvekDemo/Art/Figures/A_MorvekPlayer_Slash.A_MorvekPlayer_Slash";   // 0.6 s

// Only the tests that need a slot table or a stepped world use this fixture. The blend, arm roll
// and time warp tests run on bare objects, and the director test brings its own player world.
class FigureVisualTest : public FPropTestWorld
{
protected:
    // A figure component on a bare actor, to read clips through.
    UMorvekPlayerVisual* MakeReader()
    {
        // The actor is the component's outer and carries nothing else, so the component serves
        // purely as a way to call LoadClip.
        AActor* Actor = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator());
        auto* Visual = NewObject<UMorvekPlayerVisual>(Actor, FName("Reader"));
        Visual->RegisterComponent();
        return Visual;
    }
};
}

TEST_F(FigureVisualTest, LoadClipClampsTheSlotTimesToTheAnimation)
{
    // Each entry breaks one rule of a slot: A gives no times, B ends past the animation, C has its
    // Time before Start, D lists strikes out of order and out of range, E ends before it starts.
    // Mesh names an asset that is not an animation. The five %s take Slash in order, so a new clip
    // entry needs another argument.
    ASSERT_TRUE(Visuals->ParseTable(Printf(R"({"slots": [
        {"Slot": "A", "Asset": "%s"},
        {"Slot": "B", "Asset": "%s", "Start": 0.1, "End": 9},
        {"Slot": "C", "Asset": "%s", "Start": 0.2, "Time": 0.1},
        {"Slot": "D", "Asset": "%s", "Start": 0.1, "End": 0.5, "StrikeTimes": [0.45, 0.05, 0.3, 0.9]},
        {"Slot": "E", "Asset": "%s", "Start": 0.4, "End": 0.2, "Time": 0.5},
        {"Slot": "Mesh", "Asset": "/Game/MorvekDemo/Art/Figures/SM_MorvekSword.SM_MorvekSword"}
    ]})", Slash, Slash, Slash, Slash, Slash)));
    UMorvekPlayerVisual* Reader = MakeReader();
    struct FCase
    {
        const char* Slot;
        float Start, Time, End;
        std::vector<float> Strikes;
    };
    // Start is kept, End is held between Start and the animation's length, and Time between Start
    // and End. E shows both: End 0.2 rises to 0.4, then Time 0.5 drops to 0.4. D's strikes are
    // clamped to 0.1..0.5 and sorted, so 0.05 becomes 0.1 and 0.9 becomes 0.5. Without listed
    // strikes the clip's Time is the one strike, hence 0.1 for B.
    for (const FCase& C : {FCase{"A", 0.0f, 0.0f, 0.6f, {0.0f}}, FCase{"B", 0.1f, 0.1f, 0.6f, {0.1f}},
                           FCase{"C", 0.2f, 0.2f, 0.6f, {0.2f}}, FCase{"D", 0.1f, 0.1f, 0.5f, {0.1f, 0.3f, 0.45f, 0.5f}},
                           FCase{"E", 0.4f, 0.4f, 0.4f, {0.4f}}})
    {
        const FMorvekClip Clip = Reader->LoadClip(FName(C.Slot));
        ASSERT_NE(Clip.Anim, nullptr) << C.Slot;
        EXPECT_NEAR(Clip.Start, C.Start, 1e-5) << C.Slot;
        EXPECT_NEAR(Clip.Time, C.Time, 1e-5) << C.Slot;
        EXPECT_NEAR(Clip.End, C.End, 1e-5) << C.Slot;
        ASSERT_EQ(Clip.StrikeTimes.size(), C.Strikes.size()) << C.Slot;
        for (size_t I = 0; I < C.Strikes.size(); ++I)
            EXPECT_NEAR(Clip.StrikeTimes[I], C.Strikes[I], 1e-5) << C.Slot;
    }
    // A slot holding a static mesh and a slot that is not in the table give the same empty clip,
    // so callers can test Anim alone.
    for (const char* Missing : {"Mesh", "Nowhere"})
    {
        const FMorvekClip Clip = Reader->LoadClip(FName(Missing));
        EXPECT_EQ(Clip.Anim, nullptr);
        EXPECT_TRUE(Clip.StrikeTimes.empty());
        EXPECT_EQ(Clip.End, 0.0f);
    }
}

TEST_F(FigureVisualTest, ThePlayerFigureReplacesTheShapeBody)
{
    BeginPlay();
    auto* Player = World->SpawnActor<AMorvekPlayerCharacter>(FVector(0.0, 0.0, 90.0), FRotator());
    auto* Visual = NewObject<UMorvekPlayerVisual>(Player, FName("PlayerVisual"));
    Visual->RegisterComponent();
    ASSERT_TRUE(Visual->bReady);
    EXPECT_EQ(Visual->Body.Get(), Player->GetMesh());
    ASSERT_NE(Visual->Blender, nullptr);
    ASSERT_NE(Visual->HandSword, nullptr);
    EXPECT_EQ(Visual->HandSword->GetAttachSocketName(), FName("RightHand"));
    EXPECT_EQ(Visual->FadeParts.size(), 2u);
    ASSERT_NE(Visual->FirstPersonArm, nullptr);
    EXPECT_FALSE(Visual->FirstPersonArm->IsVisible()) << "the arm shows in first person only";
    EXPECT_GT(Visual->UpperArmLength, 0.0f);
    // The old body shapes stay as components but lose their mesh. Kept are the sprite and the
    // meshes attached to it, the sword in the hand and the first person sword.
    for (UStaticMeshComponent* Mesh : Player->GetComponentsByClass<UStaticMeshComponent>())
    {
        const bool bKept = Mesh == Player->Sprite.Get() || Mesh->GetAttachParent() == Player->Sprite.Get() ||
                           Mesh == Visual->HandSword.Get() || Mesh->GetName() == "FirstPersonSwordMesh";
        if (!bKept)
        {
            EXPECT_EQ(Mesh->GetStaticMesh(), nullptr) << Mesh->GetName();
        }
    }
    Step(30, 1.0 / 60.0);
    // No floor here: the player falls, in the jump pose.
    EXPECT_EQ(Visual->LastPoseName, FName("Jump"));
    EXPECT_EQ(Visual->Blender->Anim.Get(), Visual->Jump.Anim.Get());
    // The hand sword hangs from the hand bone.
    const FVector Hand = Visual->Body->GetBoneLocation(FName("RightHand"));
    // The tolerance leaves room for a grip offset from the bone, yet still fails if the sword
    // stays behind at the actor's origin.
    EXPECT_LT((Visual->HandSword->GetComponentLocation() - Hand).Size(), 20.0);
}

TEST(FirstPersonArmTest, HandRollIsSharedOverTheArm)
{
    auto* Visual = NewObject<UMorvekPlayerVisual>();
    const FVector Rest(0.0, 0.0, -1.0), Along(1.0, 0.0, 0.0);
    Visual->RestDown = FVector(1.0, 0.0, 0.0);
    // The roll reference already lies where the bone's "down" turns to: only the extra roll acts.
    const FQuat Swing = FQuat::FindBetweenVectors(Rest, Along);
    const FVector Reference = Swing.RotateVector(Visual->RestDown);
    // The expected angle is the share of the 90 degree roll: 0.35 × 90 = 31.5 and 0.8 × 90 = 72.
    // Comparing against the same call with no roll leaves only the extra roll in the difference.
    for (const auto& [Share, Degrees] : {std::pair{0.35f, 31.5}, std::pair{0.8f, 72.0}, std::pair{1.0f, 90.0}})
    {
        Visual->FirstPersonHandRoll = 0.0f;
        const FQuat Plain = Visual->ArmBoneRotation(Rest, FQuat::Identity, Along, Share, FQuat::Identity, Reference);
        Visual->FirstPersonHandRoll = 90.0f;
        const FQuat Rolled = Visual->ArmBoneRotation(Rest, FQuat::Identity, Along, Share, FQuat::Identity, Reference);
        EXPECT_NEAR(Plain.AngularDistance(Rolled) * 180.0 / 3.14159265358979, Degrees, 1e-4) << Share;
        // The roll must turn about the bone's own axis. Any other axis would swing the arm away
        // from its target.
        EXPECT_NEAR(FVector::DotProduct(Rolled.RotateVector(Rest), Along), 1.0, 1e-9) << "the bone still points along";
    }
}

TEST(PoseBlendInstanceTest, OnlyANewNameOrAnimationIsAPoseSwitch)
{
    auto* Instance = NewObject<UMorvekPoseBlendInstance>();
    auto* A = NewObject<UAnimSequence>();
    auto* B = NewObject<UAnimSequence>();
    Instance->SetPose(FName("Run"), A, 0.1f, 0.2f);
    EXPECT_EQ(Instance->PoseSerial, 1);
    // Repeating the same name and animation only moves the time on, to 0.1 × 4 = 0.4. The new
    // blend length of 0.5 is ignored, so a blend already running keeps its 0.2 s.
    for (int32 I = 0; I < 5; ++I)
        Instance->SetPose(FName("Run"), A, 0.1f * I, 0.5f);
    EXPECT_EQ(Instance->PoseSerial, 1);
    EXPECT_FLOAT_EQ(Instance->BlendSeconds, 0.2f);
    EXPECT_FLOAT_EQ(Instance->Time, 0.4f);
    // The name alone changes here and still counts as a switch; the negative blend length becomes
    // 0. The next call changes the animation alone.
    Instance->SetPose(FName("Idle"), A, 0.0f, -1.0f);
    EXPECT_EQ(Instance->PoseSerial, 2);
    EXPECT_EQ(Instance->BlendSeconds, 0.0f);
    Instance->SetPose(FName("Idle"), B, 0.0f, 0.1f);
    EXPECT_EQ(Instance->PoseSerial, 3);

    // Weights are held to 0..1, and the maximum is taken after that, so 3.0 counts as 1.
    const float Weights[4] = {-1.0f, 0.5f, 3.0f, 0.0005f};
    const FVector Points[4];
    Instance->SetLimbTargets(Weights, Points, Points);
    EXPECT_EQ(Instance->LimbWeights[0], 0.0f);
    EXPECT_EQ(Instance->LimbWeights[2], 1.0f);
    EXPECT_EQ(Instance->MaxLimbWeight, 1.0f);

    // The proxy eases a switch over its blend length and switches at once without one.
    FMorvekPoseBlendProxy Proxy;
    // The proxy notices the switch on its next update and starts from 0. After 0.1 s of 0.2 it is
    // half way, and the further 0.2 s overshoots the end, where the alpha must stop at exactly 1.
    Instance->SetPose(FName("Cut"), A, 0.0f, 0.2f);
    Proxy.PreUpdate(Instance, 0.0f);
    EXPECT_EQ(Proxy.BlendAlpha, 0.0f);
    Proxy.PreUpdate(Instance, 0.1f);
    EXPECT_NEAR(Proxy.BlendAlpha, 0.5f, 1e-6);
    Proxy.PreUpdate(Instance, 0.2f);
    EXPECT_EQ(Proxy.BlendAlpha, 1.0f);
    Instance->SetPose(FName("Snap"), A, 0.0f, 0.0f);
    Proxy.PreUpdate(Instance, 0.0f);
    EXPECT_EQ(Proxy.BlendAlpha, 1.0f);
}

TEST(BossVisualTest, TimeWarpPutsEachStrikeOnAHit)
{
    FMorvekClip Clip;
    Clip.Start = 0.0f;
    Clip.End = 1.2f;
    Clip.StrikeTimes = {0.7f};
    struct FCase
    {
        std::vector<float> Hits;
        float TelegraphStart, Length, Time, Expected;
    };
    // Time is mapped piece by piece between fixed points: telegraph start to clip start, hit to
    // strike, attack length to clip end. At 1.5 s, half way from the hit at 1.0 to the end at 2.0,
    // the clip stands at 0.7 + 0.5 × (1.2 - 0.7) = 0.95.
    for (const FCase& C : {
             FCase{{1.0f}, 0.0f, 2.0f, 1.0f, 0.7f},    // the hit lands on the strike
             FCase{{1.0f}, 0.0f, 2.0f, 0.5f, 0.35f},   // half way to it
             FCase{{1.0f}, 0.0f, 2.0f, 1.5f, 0.95f},   // half way from it to the end
             FCase{{1.0f}, 0.0f, 2.0f, 0.0f, 0.0f},    // the first frame: the clip's start
             FCase{{1.0f}, 0.4f, 2.0f, 0.4f, 0.0f},    // at the telegraph start, with a lead
             FCase{{1.0f}, 0.0f, 2.0f, 5.0f, 1.2f},    // past the end
             // Two hits, one strike: the second strike is spread between the first and the end.
             FCase{{0.5f, 1.0f}, 0.0f, 2.0f, 1.0f, 0.95f},
             FCase{{0.5f, 1.0f}, 0.0f, 2.0f, 0.5f, 0.7f},
         })
    {
        FMorvekBossAnimTimeline Span;
        Span.HitTimes = C.Hits;
        Span.TelegraphStartSeconds = C.TelegraphStart;
        Span.LengthSeconds = C.Length;
        Span.TimeSeconds = C.Time;
        EXPECT_NEAR(UMorvekBossVisual::WarpClipTime(Span, Clip), C.Expected, 1e-5) << C.Time;
    }
    // A clip without strikes spreads the hits evenly between its start and end.
    FMorvekClip Plain;
    // One hit and no strike puts the made-up strike in the middle of the clip, at 0.5.
    Plain.End = 1.0f;
    FMorvekBossAnimTimeline Span;
    Span.HitTimes = {1.0f};
    Span.LengthSeconds = 2.0f;
    Span.TimeSeconds = 1.0f;
    EXPECT_NEAR(UMorvekBossVisual::WarpClipTime(Span, Plain), 0.5f, 1e-5);
}

TEST(VisualDirectorTest, FiguresForEveryoneAndFocusOnTheNearestBossThatCanFight)
{
    FPlayerTestWorld W;
    W.SpawnPlayer(FVector(0.0, 0.0, 0.0));
    auto* Far = W->SpawnActor<AMorvekBoss>(FVector(0.0, 900.0, 0.0), FRotator());
    auto* Near = W->SpawnActor<AMorvekBoss>(FVector(600.0, 0.0, 2000.0), FRotator());   // height ignored
    auto* Tie = W->SpawnActor<AMorvekBoss>(FVector(-600.0, 0.0, 0.0), FRotator());
    auto* Dummy = W->SpawnActor<AMorvekBoss>(FVector(50.0, 0.0, 0.0), FRotator());
    // Set before the first tick, because the director hands out the figures while the world ticks.
    Dummy->bHarmless = true;
    auto* Director = W->GetSubsystem<UMorvekVisualDirector>();
    ASSERT_NE(Director, nullptr);
    W.Tick();
    EXPECT_NE(W.Player->FindComponentByClass<UMorvekPlayerVisual>(), nullptr);
    for (AMorvekBoss* Boss : {Far, Near, Tie})
        EXPECT_NE(Boss->FindComponentByClass<UMorvekBossVisual>(), nullptr);
    EXPECT_EQ(Dummy->FindComponentByClass<UMorvekBossVisual>(), nullptr);
    // Bosses walk on their own: place them again and ask the director now.
    W.Player->SetActorLocation(FVector(0.0, 0.0, 90.0));
    Far->SetActorLocation(FVector(0.0, 900.0, 150.0));
    Near->SetActorLocation(FVector(600.0, 0.0, 2000.0));
    Tie->SetActorLocation(FVector(-600.0, 0.0, 150.0));
    Dummy->SetActorLocation(FVector(50.0, 0.0, 150.0));
    // Ticked directly with no time passing, so the bosses cannot walk off the equal distances just
    // set up.
    Director->Tick(0.0f);
    AMorvekBoss* First = nullptr;
    // On the ground Near and Tie are both 600 away, Far is 900, and the dummy at 50 does not
    // count. The winner of the tie is looked up with the same kind of iterator instead of assuming
    // an order of spawning.
    for (TActorIterator<AMorvekBoss> It(W.World.Get()); It; ++It)
        if (*It == Near || *It == Tie)
        {
            First = *It;
            break;
        }
    EXPECT_EQ(W.Player->Reality->FocusTarget.Get(), First) << "the first found of two at equal distance";
    // Further ticks must not give the player a second figure.
    W.Tick(3);
    EXPECT_EQ(W.Player->GetComponentsByClass<UMorvekPlayerVisual>().size(), 1u);

    for (AMorvekBoss* Boss : {Far, Near, Tie})
        Boss->Destroy();
    // The focus has to be cleared when its boss is gone, not left on the old one or passed to the
    // dummy.
    W.Tick();
    Director->Tick(0.0f);
    EXPECT_EQ(W.Player->Reality->FocusTarget.Get(), nullptr) << "only the harmless one is left";
}
