// The void's household things under the sword: binding by tag, the sweep's two reactions a
// swing, and the pieces a struck thing flies apart into.

#include "Void/MorvekHitPieces.h"
#include "Void/MorvekHitReaction.h"
#include "Void/MorvekVoidDressing.h"
#include "Void/MorvekVoidHitsSubsystem.h"
#include "Void/MorvekVoidScene.h"

#include "Support/MorvekSceneRun.h"

#include "Player/CombatComponent.h"
#include "Player/SwordHittable.h"
#include "Props/MorvekPropActor.h"

#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>

namespace
{
// Opens a scene, lets the hits subsystem bind what is there and hands out boxes to strike. Steps
// are counted at 60 a second throughout, so the waits below read as seconds x 60.
class VoidHits : public FMorvekSceneRun
{
protected:
    UMorvekVoidHitsSubsystem* OpenBound(const FString& URL = "?Scene=Void")
    {
        Open(URL);
        // 40 / 60 is about 0.67 s.
        Step(40);   // past the half second the subsystem waits before binding
        return UMorvekVoidHitsSubsystem::Get(World());
    }

    // A wooden box of the shape props at Location, tagged as the clocks' cases are.
    UStaticMeshComponent* WoodBox(const FVector& Location)
    {
        AMorvekPropActor* Prop = SpawnPropActor(World(), Location, FRotator(0.0, 0.0, 0.0));
        UStaticMeshComponent* Box = Prop->AddBox(FVector::ZeroVector, FVector(20.0), FLinearColor(0.2f, 0.1f, 0.05f, 1.0f), false);
        // Binding finds the box by this tag alone. A box made after OpenBound has missed the first
        // binding, so a test must wait for the next one, call BindTaggedActors or add the reaction
        // itself.
        Box->ComponentTags.push_back(FName("VoidHit.Wood"));
        return Box;
    }

    // Takes the first reaction on the part's owner, or null if there is none. That is the box's
    // own reaction because WoodBox spawns a separate actor for each box.
    static UMorvekHitReaction* ReactionOf(const UStaticMeshComponent* Part)
    {
        AActor* Owner = Part->GetOwner();
        std::vector<UMorvekHitReaction*> Found;
        Owner->GetComponents(Found);
        return Found.empty() ? nullptr : Found[0];
    }
};
}

TEST_F(VoidHits, NothingIsBoundOutsideTheVoid)
{
    UMorvekVoidHitsSubsystem* Hits = OpenBound("?Graybox");
    ASSERT_NE(Hits, nullptr);
    // Two more seconds cover both the first wait and a later binding round, so a binding that
    // merely came late would show.
    Step(120);
    EXPECT_FALSE(Hits->bBound);
    EXPECT_TRUE(Hits->Reactions.empty());
}

TEST_F(VoidHits, TheVoidBindsItsWoodAndPicturesButNeverASwordTarget)
{
    UMorvekVoidHitsSubsystem* Hits = OpenBound();
    ASSERT_NE(Hits, nullptr);
    ASSERT_TRUE(Hits->bBound);
    int32 Wood = 0, Pictures = 0, Dining = 0;
    for (const auto& Weak : Hits->Reactions)
    {
        ASSERT_TRUE(Weak.IsValid());
        // Each comparison adds 0 or 1, so one pass over the reactions counts all three groups.
        Wood += Weak->Tag == FName("Void.Shape.Wood");
        Pictures += Weak->Tag == FName("Void.HangingPicture");
        Dining += Weak->Tag == FName("Void.Plate") || Weak->Tag == FName("Void.Fireplace") || Weak->Tag == FName("Mother.Seated");
        // A thing that already answers the sword through USwordHittable must not carry a reaction
        // as well.
        EXPECT_FALSE(Weak->GetOwner()->Implements<USwordHittable>());
    }
    // The shipped slots build the dining room and the clocks of meshes, so no shape wood is left.
    EXPECT_EQ(Wood, 0);
    EXPECT_EQ(Dining, 5) << "three plates, the fireplace and the seated mother";
    EXPECT_EQ(Pictures, 3);
    for (const auto& Weak : Hits->Reactions)
        if (Weak->Tag == FName("Void.HangingPicture"))
        {
            EXPECT_EQ(Weak->Targets.size(), 2u) << "the picture and its frame's backing board";
            EXPECT_EQ(Weak->AlsoHide.size(), 4u) << "the four bars, not the wires";
        }
}

TEST_F(VoidHits, OneSwingStartsTheTwoNearestStraightAheadAndLateThingsAreBound)
{
    UMorvekVoidHitsSubsystem* Hits = OpenBound();
    ASSERT_NE(Hits, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    // The player stands at (0, -1900) looking along +Y; keys 82, 101 and 99 cm.
    UStaticMeshComponent* Near = WoodBox(FVector(0.0, -1780.0, 92.0));
    UStaticMeshComponent* Aside = WoodBox(FVector(30.0, -1700.0, 92.0));
    // Far is 230 cm from the player and Aside only about 202, yet Far has the smaller key, 99
    // against 101, because Aside lies 30 cm off the line of sight. Picking by plain distance would
    // fail here.
    UStaticMeshComponent* Far = WoodBox(FVector(0.0, -1670.0, 92.0));
    // 95 / 60 is about 1.58 s, just past that interval.
    Step(95);   // the next binding comes within 1.5 s
    ASSERT_NE(ReactionOf(Near), nullptr);
    ASSERT_NE(ReactionOf(Aside), nullptr);
    ASSERT_NE(ReactionOf(Far), nullptr);

    const int32 Swings = Hits->SwingCount;
    Pawn->PressAttack();
    // Waits for the swing to be counted and for the sword to leave its active state. Reading the
    // hit counts sooner could miss a hit that the sweep still has to make.
    ASSERT_GT(StepUntil([&] { return Hits->SwingCount > Swings && Pawn->Combat->SwordState != ESwordState::Active; }, 120), 0);
    EXPECT_EQ(ReactionOf(Near)->HitCount, 1);
    EXPECT_EQ(ReactionOf(Far)->HitCount, 1);
    EXPECT_EQ(ReactionOf(Aside)->HitCount, 0) << "touched but beyond the two a swing may start";
    EXPECT_EQ(Hits->HitsThisSwing, 2);
}

TEST_F(VoidHits, ADestroyedComponentNeverStandsForANewOne)
{
    UMorvekVoidHitsSubsystem* Hits = OpenBound();
    ASSERT_NE(Hits, nullptr);
    UStaticMeshComponent* Box = WoodBox(FVector(0.0, 0.0, 0.0));
    // Binds at once instead of waiting for the next round.
    Hits->BindTaggedActors();
    EXPECT_TRUE(Hits->IsBound(Box));
    // Kept only as an address to look up: the test never reads through it once the component is
    // destroyed. A new component could be given the same address, so the old entry must not answer
    // for it.
    const UPrimitiveComponent* Address = Box;
    Box->DestroyComponent();
    Step();
    EXPECT_FALSE(Hits->IsBound(Address));
}

TEST_F(VoidHits, PiecesCountSeedAndSliceAsOne)
{
    UMorvekVoidHitsSubsystem* Hits = OpenBound();
    ASSERT_NE(Hits, nullptr);
    UStaticMeshComponent* A = WoodBox(FVector(500.0, 0.0, 100.0));
    UStaticMeshComponent* B = WoodBox(FVector(600.0, 0.0, 100.0));
    struct FCase
    {
        EMorvekHitReact React;
        size_t Pieces;
    };
    // The counts are for a single struck part; a second part brings its own set, as the picture
    // below shows.
    for (const FCase& Case : {FCase{EMorvekHitReact::Slice, 4}, FCase{EMorvekHitReact::Shatter, 16}, FCase{EMorvekHitReact::Break, 12}})
    {
        AMorvekHitPieces* One = World()->SpawnActor<AMorvekHitPieces>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
        AMorvekHitPieces* Same = World()->SpawnActor<AMorvekHitPieces>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
        AMorvekHitPieces* Next = World()->SpawnActor<AMorvekHitPieces>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
        One->Cut({A}, Case.React, FVector(0.0, 1.0, 0.0), 1234u);
        Same->Cut({A}, Case.React, FVector(0.0, 1.0, 0.0), 1234u);
        // Seed 2211 instead of 1234, with part, reaction and direction unchanged, so a different
        // offset can only come from the seed.
        Next->Cut({A}, Case.React, FVector(0.0, 1.0, 0.0), 1234u + 977u);
        ASSERT_EQ(One->Pieces.size(), Case.Pieces);
        EXPECT_EQ(One->Pieces[1].Offset, Same->Pieces[1].Offset) << "the seed alone decides";
        EXPECT_NE(One->Pieces[1].Offset, Next->Pieces[1].Offset) << "each further hit breaks anew";
    }
    // Picture and frame board: slab n of each moves the same way.
    AMorvekHitPieces* Picture = World()->SpawnActor<AMorvekHitPieces>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
    // The pieces of A come first, 0 to 3, then those of B, 4 to 7, so N and N + 4 are the same
    // slab of each. Their offsets match although the boxes stand 100 cm apart, so an offset is not
    // a world position.
    Picture->Cut({A, B}, EMorvekHitReact::Slice, FVector(0.0, 1.0, 0.0), 77u);
    ASSERT_EQ(Picture->Pieces.size(), 8u);
    for (size_t N = 0; N < 4; ++N)
    {
        EXPECT_EQ(Picture->Pieces[N].Offset, Picture->Pieces[N + 4].Offset);
        EXPECT_FLOAT_EQ(Picture->Pieces[N].SpinRate, Picture->Pieces[N + 4].SpinRate);
    }
}

TEST_F(VoidHits, AStruckThingReformsAfterItsPiecesAndIgnoresTheSwordMeanwhile)
{
    UMorvekVoidHitsSubsystem* Hits = OpenBound();
    ASSERT_NE(Hits, nullptr);
    UStaticMeshComponent* Box = WoodBox(FVector(500.0, 0.0, 100.0));
    // Adds the reaction directly under a chosen tag, and that tag decides how the thing reacts: a
    // chair breaks.
    UMorvekHitReaction* Reaction = Hits->AddReaction(Box->GetOwner(), Box, FName("Void.Chair"));
    ASSERT_NE(Reaction, nullptr);
    ASSERT_EQ(Reaction->React, EMorvekHitReact::Break);
    EXPECT_EQ(Reaction->OnSwordHit(FVector(500.0, 0.0, 100.0), FVector(1.0, 0.0, 0.0)), FName("void_hit_wood"));
    ASSERT_TRUE(Reaction->IsInPieces());
    EXPECT_FALSE(Box->IsVisible());
    // A thing in pieces turns the strike down: the name comes back as NAME_None and the hit is not
    // counted.
    EXPECT_EQ(Reaction->OnSwordHit(FVector(500.0, 0.0, 100.0), FVector(1.0, 0.0, 0.0)), NAME_None);
    EXPECT_EQ(Reaction->HitCount, 1);
    // 222 frames, still in pieces; the 12 after them make 234, or 3.9 s. The thing must therefore
    // reform between 3.7 and 3.9 s after the strike.
    Step(int32(3.7 * 60.0));
    EXPECT_TRUE(Reaction->IsInPieces());
    Step(12);
    EXPECT_FALSE(Reaction->IsInPieces());
    EXPECT_TRUE(Box->IsVisible());
    EXPECT_EQ(Reaction->ReformCount, 1);
}

TEST_F(VoidHits, CandlesRelightAndAStrikeRestartsTheirWait)
{
    UMorvekVoidHitsSubsystem* Hits = OpenBound();
    ASSERT_NE(Hits, nullptr);
    UStaticMeshComponent* Box = WoodBox(FVector(500.0, 0.0, 100.0));
    UMorvekHitReaction* Reaction = Hits->AddReaction(Box->GetOwner(), Box, FName("Void.CandleTriple"));
    ASSERT_NE(Reaction, nullptr);
    // Comes before the first strike, so that there are wicks to put out.
    Reaction->SetUpCandles();
    EXPECT_EQ(Reaction->WickCount, 3);
    Reaction->OnSwordHit(FVector(500.0, 0.0, 100.0), FVector(1.0, 0.0, 0.0));
    EXPECT_TRUE(Reaction->bCandlesOut);
    Step(4 * 60);
    // Unlike a thing in pieces, candles that are already out still take a strike, and it starts
    // their wait afresh.
    Reaction->OnSwordHit(FVector(500.0, 0.0, 100.0), FVector(1.0, 0.0, 0.0));
    // Now 8 s after the first strike but only 4 s after the second.
    Step(4 * 60);
    EXPECT_TRUE(Reaction->bCandlesOut) << "the second strike started the five seconds again";
    // 240 + 62 = 302 frames since the second strike, just over five seconds.
    Step(62);
    EXPECT_FALSE(Reaction->bCandlesOut);
    // One relight for two strikes: the first strike's wait was replaced and did not run out on its
    // own.
    EXPECT_EQ(Reaction->RelightCount, 1);
}
