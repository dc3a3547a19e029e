// The water: falling in, the time out of play behind a fade or a crack, the return to the safe
// point, where safe points may come from (never mid-air, never inside the hazard, never while
// held), and the surface's flow, streak layout and drift.

#include "Flow/MorvekConsoleVariables.h"
#include "Overlays/MorvekRealityCrack.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropWater.h"
#include "Props/MorvekSeaSwell.h"
#include "Support/PlayerTestTypes.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Paths.h"
#include "Framework/ActorSpawnParameters.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/GameInstance.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/URL.h"
#include "Framework/World.h"
#include "Input/InputRouter.h"
#include "Input/InputState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace
{
void ReleaseKeys()
{
    FInputState& Keys = FInputRouter::Get().GetPlayerState();
    Keys.ReleaseAll();
    Keys.BeginFrame();
    Keys.BeginFrame();
}

// A game instance (the crack lives there) and its world: a ledge whose top is z = 0 for x <= 0,
// a drop beyond it, and a water box below the drop (x 0..2000, top at z = -100, so the hazard
// reaches z = -55). The player stands on the ledge at x = -600.
class FWaterWorld
{
public:
    static constexpr double Step = 0.01;

    FWaterWorld()
    {
        ReleaseKeys();
        FPlayerTestWorld::UseProfiles(FPlayerTestWorld::FixtureProfiles);
        CVarMorvekMovementProfile->Set(2, ECVF_SetByCode);
        const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
        Saved = std::filesystem::temp_directory_path() /
                (FString("MorvekWaterTest_") + Info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        World = UWorld::CreateWorld(EWorldType::Game, GameInstance, FURL("/Game/Test/Maps/M_Water"));
        GameInstance->SetWorld(World);
        World->BeginPlay();
        ATestBlockBox* Ledge = World->SpawnActor<ATestBlockBox>(FVector(-2000.0, 0.0, -50.0), FRotator());
        Ledge->Box->SetBoxExtent(FVector(2000.0, 2000.0, 50.0));
        Controller = World->SpawnActor<APlayerController>(FVector::ZeroVector, FRotator());
        Player = World->SpawnActor<AMorvekPlayerCharacter>(LedgeStand, FRotator());
        Controller->Possess(Player);
    }

    ~FWaterWorld()
    {
        if (World)
            World->DestroyWorld(EEndPlayReason::Quit, true);
        GameInstance->SetWorld(nullptr);
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
        CollectGarbage();
        FPaths::SetSavedDir("");
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
        ReleaseKeys();
    }

    // A water spawned as the scenes do, Setup run before the spawn is finished.
    template <class F>
    AMorvekPropWater* SpawnWater(F Setup, const FVector& Location = FVector(1000.0, 0.0, -300.0),
                                 const FRotator& Rotation = FRotator(0.0, 0.0, 0.0))
    {
        const FTransform Transform(Rotation.Quaternion(), Location, FVector(1.0, 1.0, 1.0));
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        auto* Water = Cast<AMorvekPropWater>(World->SpawnActor(AMorvekPropWater::StaticClass(), &Transform, Params));
        Setup(*Water);
        Water->FinishSpawning(Transform);
        return Water;
    }
    AMorvekPropWater* SpawnWater() { return SpawnWater([](AMorvekPropWater&) {}); }

    void Tick(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            FInputRouter::Get().GetPlayerState().BeginFrame();
            World->Tick(float(Step));
            CollectGarbage();
        }
    }
    void RunFor(double Seconds) { Tick(int32(std::floor(Seconds / Step + 0.5))); }
    template <class F>
    int32 TickUntil(F Done, int32 Limit = 1000)
    {
        for (int32 I = 1; I <= Limit; ++I)
        {
            Tick();
            if (Done())
                return I;
        }
        return -1;
    }

    // Puts the player in the air at Location (its capsule centre), falling.
    void Drop(const FVector& Location)
    {
        Player->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
        Player->GetCharacterMovement()->Velocity = FVector::ZeroVector;
        Player->GetCharacterMovement()->SetMovementMode(MOVE_Falling);
    }
    [[nodiscard]] APlayerCameraManager* Camera() const { return Controller->GetPlayerCameraManager(); }
    [[nodiscard]] bool OnGround() const { return Player->GetCharacterMovement()->IsMovingOnGround(); }

    static inline const FVector LedgeStand = FVector(-600.0, 0.0, 90.0);   // capsule centre standing on the ledge

    FMovementProfilesKept KeptProfiles;   // first: restored after the world is gone
    std::filesystem::path Saved;
    UGameInstance* GameInstance = nullptr;
    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
    APlayerController* Controller = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
};

// The player stands at a place on the ledge long enough for it to become the safe point.
void StandUntilSafe(FWaterWorld& W, AMorvekPropWater* Water)
{
    ASSERT_GT(W.TickUntil([&] { return W.OnGround(); }), 0);
    W.RunFor(1.0);
    ASSERT_TRUE(Water->bSafeKnown);
}
}

// ---- Falling in and coming back ------------------------------------------------------------------

struct FFallCase
{
    const char* Name;
    ERealityMode Mode;
    bool bCrack;
};
void PrintTo(const FFallCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class PropWaterFall : public testing::TestWithParam<FFallCase>
{
};

TEST_P(PropWaterFall, FallsInIsHeldOutOfPlayAndComesBackOnTheSafePoint)
{
    const FFallCase& Case = GetParam();
    FWaterWorld W;
    AMorvekPropWater* Water = W.SpawnWater([&](AMorvekPropWater& Wt) { Wt.bCrackOnFall = Case.bCrack; });
    W.Player->Reality->SetModeImmediate(Case.Mode);
    const FRotator Look(-10.0, 37.0, 0.0);
    if (Case.Mode != ERealityMode::Side2D)
        W.Controller->SetControlRotation(Look);
    StandUntilSafe(W, Water);
    const FVector Safe = Water->SafeLocation;
    EXPECT_LT(Safe.X, 0.0);
    EXPECT_NEAR(Safe.Z, W.Player->GetActorLocation().Z, 1.0) << "taken standing on the ledge";
    UMorvekRealityCrack* Crack = UMorvekRealityCrack::Get(W.World);
    ASSERT_NE(Crack, nullptr);
    const int32 CracksBefore = Crack->CrackCount;

    // Dropped over the water: nothing until the player is below the top plus the margin.
    W.Drop(FVector(1000.0, 0.0, 400.0));
    double FallSpeed = 0.0;   // the downward speed of the frame before the catch
    ASSERT_GT(W.TickUntil([&] {
        if (Water->bReturning)
            return true;
        FallSpeed = W.Player->GetCharacterMovement()->Velocity.Z;
        return false;
    }),
              0);
    ASSERT_LT(FallSpeed, -800.0);
    EXPECT_LE(W.Player->GetActorLocation().Z, -55.0);
    EXPECT_GT(W.Player->GetActorLocation().Z, -80.0) << "caught as it passed the hazard's top";
    EXPECT_EQ(W.Player->GetHolder(), Water);
    EXPECT_TRUE(W.Player->IsInputBlocked());
    EXPECT_EQ(Water->ReturnCount, 0);
    if (Case.bCrack)
    {
        EXPECT_EQ(Crack->CrackCount, CracksBefore + 1);
        EXPECT_EQ(W.Player->GetCharacterMovement()->MovementMode, MOVE_None);
        EXPECT_TRUE(W.Player->GetCharacterMovement()->Velocity.IsNearlyZero());
    }
    else
    {
        EXPECT_EQ(Crack->CrackCount, CracksBefore);
        // The fall is slowed to a quarter (give or take a frame of gravity), and the screen goes
        // black and stays so.
        EXPECT_NEAR(W.Player->GetCharacterMovement()->Velocity.Z, 0.25 * FallSpeed, 25.0);
        W.RunFor(0.8 * Water->ReturnDelaySeconds + 0.02);
        EXPECT_TRUE(W.Camera()->IsFading());
        EXPECT_FLOAT_EQ(W.Camera()->GetFadeAmount(), 1.0f);
    }

    ASSERT_GT(W.TickUntil([&] { return !Water->bReturning; }), 0);
    EXPECT_EQ(Water->ReturnCount, 1);
    EXPECT_EQ(W.Player->GetHolder(), nullptr);
    EXPECT_FALSE(W.Player->IsInputBlocked());
    EXPECT_EQ(W.Player->GetCharacterMovement()->MovementMode, MOVE_Falling);
    EXPECT_TRUE(W.Player->GetActorLocation().Equals(Safe, 1.0)) << "back on the safe point";
    EXPECT_FLOAT_EQ(Water->GroundedSeconds, 0.0f);
    if (Case.Mode != ERealityMode::Side2D)
    {
        EXPECT_TRUE(W.Controller->GetControlRotation().Equals(Look, 1e-6)) << "the 3D view keeps its look";
    }
    else
    {
        EXPECT_TRUE(W.Controller->GetControlRotation().Equals(FRotator(0.0, 0.0, 0.0), 1e-6));
    }
    if (Case.bCrack)
    {
        EXPECT_FALSE(W.Camera()->IsFading()) << "a crack never fades";
    }
    else
    {
        EXPECT_GT(W.Camera()->GetFadeAmount(), 0.9f);
        W.RunFor(Water->FadeInSeconds + 0.02);
        EXPECT_FALSE(W.Camera()->IsFading()) << "faded back to clear";
    }

    // Back on the ledge and playing: no further falls.
    W.RunFor(1.0);
    EXPECT_TRUE(W.OnGround());
    EXPECT_EQ(Water->ReturnCount, 1);
    EXPECT_FALSE(Water->bReturning);
}

INSTANTIATE_TEST_SUITE_P(Views, PropWaterFall,
                         testing::Values(FFallCase{"SideViewFade", ERealityMode::Side2D, false},
                                         FFallCase{"ThreeDFade", ERealityMode::FirstPerson3D, false},
                                         FFallCase{"SideViewCrack", ERealityMode::Side2D, true}),
                         [](const testing::TestParamInfo<FFallCase>& Info) { return FString(Info.param.Name); });

// ---- Where safe points come from ---------------------------------------------------------------

// A player first seen in mid-air over the water gets no safe point there: the fall returns it
// to its spawn on the ledge, where it stays, instead of into the air above the water again.
TEST(PropWaterSafePoint, FirstSeenInMidAirReturnsToTheSpawnNotIntoAnotherFall)
{
    FWaterWorld W;
    W.Tick(2);
    const FVector Spawn = W.Player->SpawnLocation;
    ASSERT_TRUE(Spawn.Equals(FWaterWorld::LedgeStand, 1e-6));
    W.Drop(FVector(1000.0, 0.0, 600.0));
    AMorvekPropWater* Water = W.SpawnWater();
    W.Tick();
    EXPECT_FALSE(Water->bSafeKnown) << "no safe point in mid-air";

    ASSERT_GT(W.TickUntil([&] { return Water->bReturning; }), 0);
    EXPECT_FALSE(Water->bSafeKnown);
    ASSERT_GT(W.TickUntil([&] { return !Water->bReturning; }), 0);
    EXPECT_TRUE(W.Player->GetActorLocation().Equals(Spawn, 1.0));

    W.RunFor(3.0);
    EXPECT_EQ(Water->ReturnCount, 1) << "no loop of falls";
    ASSERT_TRUE(Water->bSafeKnown);
    EXPECT_FALSE(Water->IsInHazard(Water->SafeLocation));
    EXPECT_NEAR(Water->SafeLocation.X, Spawn.X, 1.0);
}

// A safe point needs ground under the player for SafeGroundedSeconds and trails by one
// candidate: a landing followed at once by a fall returns to the place stood on before.
TEST(PropWaterSafePoint, ABriefLandingIsNotSafeGround)
{
    FWaterWorld W;
    AMorvekPropWater* Water = W.SpawnWater();
    StandUntilSafe(W, Water);
    const FVector First = Water->SafeLocation;

    W.Drop(FVector(-250.0, 0.0, 140.0));
    ASSERT_GT(W.TickUntil([&] { return W.OnGround(); }), 0);
    W.RunFor(0.1);
    EXPECT_TRUE(Water->SafeLocation.Equals(First, 1e-6));
    W.Drop(FVector(1000.0, 0.0, 100.0));
    ASSERT_GT(W.TickUntil([&] { return Water->ReturnCount == 1; }), 0);
    EXPECT_TRUE(W.Player->GetActorLocation().Equals(First, 1.0));

    // Standing at the new place long enough makes it the safe point, one candidate later.
    W.Drop(FVector(-250.0, 0.0, 140.0));
    ASSERT_GT(W.TickUntil([&] { return W.OnGround(); }), 0);
    W.RunFor(1.0);
    EXPECT_NEAR(Water->SafeLocation.X, -250.0, 1.0);
}

// Ground that lies inside the hazard (a shore the water's margin reaches over) never becomes a
// safe point, or the next fall would put the player straight back into the water.
TEST(PropWaterSafePoint, GroundInsideTheHazardIsNeverSafe)
{
    FWaterWorld W;
    // The hazard reaches over the ledge from x = -300 on, up to z = 145: above a standing player.
    AMorvekPropWater* Water = W.SpawnWater(
        [](AMorvekPropWater& Wt) {
            Wt.HazardExtent = FVector(1000.0, 1000.0, 150.0);
            Wt.SafeLagSeconds = 0.0f;   // every grounded frame offers a candidate
        },
        FVector(700.0, 0.0, -50.0));
    StandUntilSafe(W, Water);
    bool bSafeInside = false;
    bool bCandidateInside = false;
    auto Watch = [&] {
        bSafeInside = bSafeInside || Water->IsInHazard(Water->SafeLocation);
        bCandidateInside = bCandidateInside || Water->IsInHazard(Water->CandidateLocation);
    };
    for (int32 Fall = 1; Fall <= 2; ++Fall)
    {
        W.Player->SetMoveInput(FVector2D(1.0, 0.0));
        ASSERT_GT(W.TickUntil([&] {
            Watch();
            return Water->bReturning;
        }),
                  0);
        W.Player->SetMoveInput(FVector2D(0.0, 0.0));
        EXPECT_TRUE(W.OnGround()) << "walked in on the shore";
        ASSERT_GT(W.TickUntil([&] {
            Watch();
            return !Water->bReturning;
        }),
                  0);
        EXPECT_FALSE(Water->IsInHazard(W.Player->GetActorLocation())) << "fall " << Fall;
        for (int32 Frame = 0; Frame < 100; ++Frame)
        {
            W.Tick();
            Watch();
        }
        EXPECT_FALSE(bSafeInside) << "fall " << Fall;
        EXPECT_FALSE(bCandidateInside) << "fall " << Fall;
        EXPECT_EQ(Water->ReturnCount, Fall) << "standing on the safe point causes no fall";
    }
}

// A held player (the crab carrying it over a pit) is neither caught nor given a safe point; let
// go in the water before any safe point, it returns to its spawn.
TEST(PropWaterSafePoint, AHeldPlayerIsLeftAlone)
{
    FWaterWorld W;
    ATestBlockBox* Carrier = W.World->SpawnActor<ATestBlockBox>(FVector(0.0, 3000.0, 0.0), FRotator());
    W.Player->SetHolder(Carrier);
    AMorvekPropWater* Water = W.SpawnWater();
    W.RunFor(0.5);
    EXPECT_TRUE(W.OnGround());
    EXPECT_FALSE(Water->bSafeKnown);
    W.Drop(FVector(1000.0, 0.0, -150.0));
    W.RunFor(0.3);
    EXPECT_FALSE(Water->bReturning);
    EXPECT_EQ(W.Player->GetHolder(), Carrier);
    EXPECT_FLOAT_EQ(Water->GroundedSeconds, 0.0f);

    W.Player->SetHolder(nullptr);
    ASSERT_GT(W.TickUntil([&] { return Water->ReturnCount == 1; }), 0);
    EXPECT_TRUE(W.Player->GetActorLocation().Equals(W.Player->SpawnLocation, 1.0));
}

// The hazard's bounds in the water's own frame: up to the margin above the top, no floor.
TEST(PropWaterSafePoint, HazardBoundsFollowTheWatersFrame)
{
    FWaterWorld W;
    AMorvekPropWater* Water = W.SpawnWater([](AMorvekPropWater& Wt) { Wt.HazardExtent = FVector(1000.0, 300.0, 200.0); },
                                           FVector(1000.0, 0.0, -300.0), FRotator(0.0, 90.0, 0.0));
    struct FProbe
    {
        FVector Local;
        bool bIn;
    } const Probes[] = {
        {{0, 0, 244}, true},     {{0, 0, 246}, false},       {{0, 0, -50000}, true},
        {{999, 0, 0}, true},     {{1001, 0, 0}, false},      {{0, -299, 0}, true},  {{0, -301, 0}, false},
        {{999, 299, 244}, true}, {{999, 301, 244}, false},
    };
    for (const FProbe& P : Probes)
    {
        const FVector WorldLocation = Water->GetActorTransform().TransformPosition(P.Local);
        EXPECT_EQ(Water->IsInHazard(WorldLocation), P.bIn) << P.Local.ToString();
    }
}

// ---- The surface -------------------------------------------------------------------------------

TEST(PropWaterSurface, FlowIsMadeHorizontalAndUnit)
{
    struct FFlowCase
    {
        FVector In;
        FVector Out;
    } const Cases[] = {
        {{0, 0, 1}, {0, 1, 0}}, {{3, 4, 0}, {0.6, 0.8, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{-2, 0, 5}, {-1, 0, 0}},
        {{0.00005, 0.00005, 1}, {0, 1, 0}},
    };
    FWaterWorld W;
    for (const FFlowCase& C : Cases)
    {
        AMorvekPropWater* Water = W.SpawnWater([&](AMorvekPropWater& Wt) {
            Wt.FlowDirection = C.In;
            Wt.StreakCount = 2;
        });
        EXPECT_TRUE(Water->FlowDirection.Equals(C.Out, 1e-9)) << C.In.ToString();
        // Each streak lies along the flow.
        EXPECT_TRUE(Water->Streaks[0].Mesh->GetRelativeRotation().Vector().Equals(C.Out, 1e-6)) << C.In.ToString();
    }
}

TEST(PropWaterSurface, SlabCarriesTheWaterMaterialInTheWorldsFlow)
{
    FWaterWorld W;
    // Turned a quarter: the local flow +Y runs along world -X.
    AMorvekPropWater* Water = W.SpawnWater([](AMorvekPropWater& Wt) { Wt.StreakCount = 0; }, FVector(0, 0, -3000),
                                           FRotator(0.0, 90.0, 0.0));
    ASSERT_NE(Water->Slab, nullptr);
    EXPECT_TRUE(Water->Streaks.empty());
    EXPECT_EQ(Water->Sea, nullptr) << "no sea asked for";
    EXPECT_TRUE(Water->Slab->GetRelativeScale3D().Equals(FVector(20, 20, 4), 1e-9));
    EXPECT_EQ(Water->Slab->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_FALSE(Water->Slab->CastShadow);
    auto* Material = Cast<UMaterialInstanceDynamic>(Water->Slab->GetMaterial(0));
    ASSERT_NE(Material, nullptr);
    FLinearColor Flow, Deep, Shallow, Foam;
    float Speed = 0.0f;
    ASSERT_TRUE(Material->GetVectorParameterValue("Flow", Flow));
    EXPECT_NEAR(Flow.R, -1.0f, 1e-6f);
    EXPECT_NEAR(Flow.G, 0.0f, 1e-6f);
    ASSERT_TRUE(Material->GetScalarParameterValue("Speed", Speed));
    EXPECT_FLOAT_EQ(Speed, 9.0f);
    ASSERT_TRUE(Material->GetVectorParameterValue("Deep", Deep));
    EXPECT_NEAR(Deep.B, 0.3f * 0.42f, 1e-6f);
    EXPECT_NEAR(Deep.A, 0.3f, 1e-6f);
    ASSERT_TRUE(Material->GetVectorParameterValue("Shallow", Shallow));
    EXPECT_FLOAT_EQ(Shallow.G, 0.2f);
    ASSERT_TRUE(Material->GetVectorParameterValue("Foam", Foam));
    EXPECT_FLOAT_EQ(Foam.R, 0.75f);

    AMorvekPropWater* Pit = W.SpawnWater([](AMorvekPropWater& Wt) { Wt.bShowSurface = false; }, FVector(0, 0, -9000));
    EXPECT_EQ(Pit->Slab, nullptr);
    EXPECT_TRUE(Pit->Parts.empty());
}

// Streaks lie on the top within the box, the same layout for equal waters, and drift along the
// flow, coming back in at the upstream end.
TEST(PropWaterSurface, StreaksAreSeededLieOnTheTopAndDriftAlongTheFlow)
{
    FWaterWorld W;
    auto Setup = [](AMorvekPropWater& Wt) {
        Wt.HazardExtent = FVector(1000.0, 190.0, 60.0);
        Wt.FlowDirection = FVector(1.0, 0.0, 0.0);
        Wt.FlowSpeed = 220.0f;
        Wt.StreakCount = 16;
    };
    AMorvekPropWater* A = W.SpawnWater(Setup, FVector(0, 0, -3000));
    AMorvekPropWater* B = W.SpawnWater(Setup, FVector(5000, 0, -3000));
    ASSERT_EQ(A->Streaks.size(), 16u);
    ASSERT_EQ(B->Streaks.size(), 16u);
    EXPECT_EQ(A->Parts.size(), 17u) << "the slab and the streaks";
    bool bAllSame = true;
    bool bSomeDiffer = false;
    float FarthestAlong = 0.0f;
    for (size_t I = 0; I < A->Streaks.size(); ++I)
    {
        const FMorvekWaterStreak& S = A->Streaks[I];
        bAllSame = bAllSame && S.Along == B->Streaks[I].Along && S.Across == B->Streaks[I].Across &&
                   S.Mesh->GetRelativeScale3D() == B->Streaks[I].Mesh->GetRelativeScale3D();
        bSomeDiffer = bSomeDiffer || (I > 0 && S.Along != A->Streaks[0].Along);
        EXPECT_LE(std::abs(S.Across), 190.0f);   // D: across the flow is the box's Y here
        EXPECT_LE(std::abs(S.Along), 1000.0f);   // L: along it its X
        FarthestAlong = std::max(FarthestAlong, std::abs(S.Along));
        EXPECT_GE(S.Speed, 0.75f);
        EXPECT_LE(S.Speed, 1.3f);
        const FVector Scale = S.Mesh->GetRelativeScale3D();
        EXPECT_TRUE(Scale.X >= 0.9 && Scale.X <= 2.2 && Scale.Y >= 0.05 && Scale.Y <= 0.12) << Scale.ToString();
        EXPECT_DOUBLE_EQ(Scale.Z, 0.02);
        EXPECT_TRUE(S.Mesh->GetRelativeLocation().Equals(FVector(S.Along, S.Across, 61.0), 1e-3));
        EXPECT_EQ(S.Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    }
    EXPECT_TRUE(bAllSame) << "every water starts its streaks from the same seed";
    EXPECT_TRUE(bSomeDiffer);
    EXPECT_GT(FarthestAlong, 500.0f) << "spread over the whole run along the flow, not across it";

    // Drift: the first streak moves Speed x FlowSpeed per second, wrapping from +L to -L.
    FMorvekWaterStreak& First = A->Streaks[0];
    First.Along = 999.5f;
    const float Speed = First.Speed;
    W.Tick();
    const float Expected = 999.5f + Speed * 220.0f * float(FWaterWorld::Step) - 2000.0f;
    EXPECT_NEAR(First.Along, Expected, 1e-3f);
    EXPECT_NEAR(First.Mesh->GetRelativeLocation().X, Expected, 1e-3);
}

// The arena sea in place of the slab: the grid on the top with its own material instance, and
// nothing else built.
TEST(PropWaterSurface, ArenaSeaReplacesTheSlabAndStreaks)
{
    struct FMoonCase
    {
        FVector Direction;
        FVector Expected;
    } const Cases[] = {
        {{-0.35, 0.55, 0.75}, FVector(-0.35, 0.55, 0.75).GetSafeNormal()},
        {{0.0, 0.0, 0.0}, FVector::ZeroVector},
        {{0.0, 0.0, 0.00001}, FVector::ZeroVector},   // too short to give a direction
    };
    FWaterWorld W;
    for (const FMoonCase& C : Cases)
    {
        AMorvekPropWater* Water = W.SpawnWater(
            [&](AMorvekPropWater& Wt) {
                Wt.bArenaSea = true;
                Wt.HazardExtent = FVector(1500.0, 1500.0, 100.0);
                Wt.SeaAmplitude = 0.14f;
                Wt.SeaSlosh = 0.0f;
                Wt.SeaMoonDirection = C.Direction;
                Wt.FlowDirection = FVector(0.0, 0.0, 1.0);
            },
            FVector(0, 0, -5000));
        ASSERT_NE(Water->Sea, nullptr);
        EXPECT_EQ(Water->Slab, nullptr);
        EXPECT_TRUE(Water->Streaks.empty());
        EXPECT_TRUE(Water->Parts.empty());
        EXPECT_TRUE(Water->FlowDirection.Equals(FVector(0, 0, 1), 0.0)) << "the flow only matters to the slab";
        // Every wave cresting at once (712 cm at amplitude 1) under the box's top.
        EXPECT_TRUE(Water->Sea->GetRelativeLocation().Equals(FVector(0, 0, 100.0 - 712.0 * double(0.14f)), 1e-4));
        EXPECT_EQ(Water->Sea->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
        EXPECT_FALSE(Water->Sea->CastShadow);
        auto* Material = Cast<UMaterialInstanceDynamic>(Water->Sea->GetMaterial(0));
        ASSERT_NE(Material, nullptr);
        float Amp = 0.0f, Slosh = -1.0f, Body = 0.0f, Ring = -1.0f, Power = 0.0f;
        ASSERT_TRUE(Material->GetScalarParameterValue("Amp", Amp));
        ASSERT_TRUE(Material->GetScalarParameterValue("SloshAmp", Slosh));
        ASSERT_TRUE(Material->GetScalarParameterValue("BodyRadius", Body));
        ASSERT_TRUE(Material->GetScalarParameterValue("RingFoam", Ring));
        ASSERT_TRUE(Material->GetScalarParameterValue("GlitterPower", Power));
        EXPECT_FLOAT_EQ(Amp, 0.14f);
        EXPECT_FLOAT_EQ(Slosh, 0.0f);
        EXPECT_FLOAT_EQ(Body, 200000.0f);
        EXPECT_FLOAT_EQ(Ring, 0.0f);
        EXPECT_FLOAT_EQ(Power, 500.0f);
        FLinearColor Moon, Deep;
        ASSERT_TRUE(Material->GetVectorParameterValue("MoonDir", Moon));
        ASSERT_TRUE(Material->GetVectorParameterValue("DeepColor", Deep));
        EXPECT_FLOAT_EQ(Deep.B, 0.035f);
        EXPECT_TRUE(FVector(Moon.R, Moon.G, Moon.B).Equals(C.Expected, 1e-6)) << C.Direction.ToString();
        EXPECT_FLOAT_EQ(Moon.A, 0.0f);
    }
}

// The sea's crests, sampled over its whole box for the first 30 s, never stand over the box's top:
// the tutorial's sea lies against the stage's earth face, which its top stays below.
TEST(PropWaterSurface, TheSwellNeverStandsOverTheBoxTop)
{
    struct FSeaCase
    {
        const char* Name;
        FVector Extent;
        float Amp, Slosh, Speed;
    } const Cases[] = {
        {"the tutorial's sea", FVector(1500.0, 1500.0, 100.0), 0.14f, 0.0f, 0.8f},
        {"a default sea", FVector(1000.0, 1000.0, 200.0), 0.4f, 25.0f, 0.8f},
        {"a fast rough sea", FVector(800.0, 2000.0, 50.0), 1.6f, 110.0f, 1.5f},
    };
    FWaterWorld W;
    for (const FSeaCase& C : Cases)
    {
        AMorvekPropWater* Water = W.SpawnWater(
            [&](AMorvekPropWater& Wt) {
                Wt.bArenaSea = true;
                Wt.HazardExtent = C.Extent;
                Wt.SeaAmplitude = C.Amp;
                Wt.SeaSlosh = C.Slosh;
                Wt.SeaSpeed = C.Speed;
            },
            FVector(0, 0, -5000));
        ASSERT_NE(Water->Sea, nullptr) << C.Name;
        const double Rest = Water->Sea->GetRelativeLocation().Z;
        double Highest = -1e9;
        for (double T = 0.0; T <= 30.0; T += 0.1)
            for (double X = -C.Extent.X; X <= C.Extent.X; X += C.Extent.X / 12.0)
                for (double Y = -C.Extent.Y; Y <= C.Extent.Y; Y += C.Extent.Y / 12.0)
                    Highest = std::max(Highest, Rest + FMorvekSeaSwell::Height(X, Y, T, C.Amp, C.Speed));
        // The slosh rides on top of the waves wherever the body reaches; count it at its full height.
        Highest += C.Slosh;
        EXPECT_LE(Highest, C.Extent.Z) << C.Name << ": a crest " << Highest - C.Extent.Z << " cm over the box's top";
    }
}
