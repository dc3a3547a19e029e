// The dining room and its scene: the scene's player start, the room's slot parts and light table,
// the fire's flicker, the player's one-time view set-up and fall recovery, and the preload copy.

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekDiningRoom.h"
#include "Boss/MorvekDiningScene.h"
#include "Game/MorvekGameMode.h"
#include "Player/RealityComponent.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/PlayerTestTypes.h"
#include "Support/PropTestWorld.h"

#include "Assets/StaticMesh.h"
#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/PlayerStart.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps the order in which GetComponents lists them. The light test depends on it, as it picks the
// room's lights by index.
template <class T>
std::vector<T*> ComponentsOf(const AActor* Actor)
{
    std::vector<T*> Out;
    Actor->GetComponents(Out);
    return Out;
}

// Null when no mesh has the name. The tests use that to check that a piece was left out, so
// callers that expect a piece assert on the result first.
UStaticMeshComponent* MeshNamed(const AActor* Actor, const char* Name)
{
    for (UStaticMeshComponent* Mesh : ComponentsOf<UStaticMeshComponent>(Actor))
        if (Mesh->GetFName() == FName(Name))
            return Mesh;
    return nullptr;
}

// T occurs in the body but not in the parameters, so callers have to name the class, as in
// CountIn<AMorvekDiningRoom>(World).
template <class T>
int32 CountIn(UWorld* World)
{
    int32 N = 0;
    for (T* Actor : TActorRange<T>(World))
        N += Actor ? 1 : 0;
    return N;
}
}

// ---- The scene ----

class DiningScene : public FPropTestWorld
{
};

TEST_F(DiningScene, BuildsTheRoomAtTheOriginAndStartsThePlayerBehindItOnTheLane)
{
    // The class default object answers for the scene's name and its wish for a pawn without an
    // actor being spawned.
    auto* Builder = AMorvekDiningScene::StaticClass()->GetDefaultObject<AMorvekDiningScene>();
    ASSERT_NE(Builder, nullptr);
    EXPECT_EQ(Builder->GetSceneName(), FName("dining"));
    EXPECT_TRUE(Builder->WantsPlayerPawn());
    // The class default has no world, so no room: the start falls back to the lane of none.
    EXPECT_TRUE(Builder->BuildScene().Equals(FTransform(FQuat::Identity, FVector(-900, 0, 100))));

    auto* Scene = World->SpawnActor<AMorvekDiningScene>(FVector::ZeroVector, FRotator());
    ASSERT_NE(Scene, nullptr);
    const FTransform Start = Scene->BuildScene();
    // Y is 800 here and was 0 above: it is the lane of the room that this call built. X and Z are
    // the same with and without a room.
    EXPECT_TRUE(Start.GetLocation().Equals(FVector(-900, 800, 100), 1e-9));
    EXPECT_TRUE(Start.GetRotation().Equals(FQuat::Identity));
    EXPECT_TRUE(Start.GetScale3D().Equals(FVector(1.0)));
    ASSERT_EQ(CountIn<AMorvekDiningRoom>(World), 1);
    for (AMorvekDiningRoom* Room : TActorRange<AMorvekDiningRoom>(World))
    {
        EXPECT_TRUE(Room->GetActorLocation().Equals(FVector::ZeroVector));
        EXPECT_TRUE(Room->GetActorRotation().Equals(FRotator(0, 0, 0)));
    }
}

class DiningSceneGameMode : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first so that it cannot undo the game mode chosen here. The map is
        // opened later, by Start in the test body, and takes its mode from this setting.
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }
};

TEST_F(DiningSceneGameMode, DiningOptionBuildsTheRoomInsteadOfTheGrayboxRoom)
{
    Start("M_Graybox?Scene=Dining");
    ASSERT_NE(Engine, nullptr);
    // Lets one frame run before the world is looked at.
    Step();
    UWorld* World = Engine->GetWorld();
    ASSERT_NE(World, nullptr);
    auto* Mode = World->GetAuthGameMode<AMorvekGameMode>();
    ASSERT_NE(Mode, nullptr);
    ASSERT_NE(Mode->ActiveScene.Get(), nullptr);
    EXPECT_EQ(Mode->ActiveScene->GetClass(), AMorvekDiningScene::StaticClass());
    ASSERT_NE(Mode->GrayboxStart.Get(), nullptr);
    // The same spot that BuildScene returns, so the mode has placed its player start by the
    // scene's transform.
    EXPECT_TRUE(Mode->GrayboxStart->GetActorLocation().Equals(FVector(-900, 800, 100)));
    EXPECT_EQ(CountIn<AMorvekDiningRoom>(World), 1);
    EXPECT_EQ(CountIn<AMorvekBoss>(World), 0);
    APlayerController* PC = World->GetFirstPlayerController();
    ASSERT_NE(PC, nullptr);
    // The pawn is there because the scene says that it wants one.
    EXPECT_NE(PC->GetPawn<AMorvekPlayerCharacter>(), nullptr);
}

// ---- The room's parts and lights ----

class DiningRoomBuild : public FPropTestWorld
{
protected:
    // Spawning is deferred so that RoomScale is in place before the room builds its parts; set
    // after a plain SpawnActor it would come too late for the lights. Play begins with the first
    // room only, since the light test spawns several rooms in one world.
    AMorvekDiningRoom* SpawnRoom(float RoomScale = 25.0f)
    {
        auto* Room = World->SpawnActorDeferred<AMorvekDiningRoom>(nullptr, FTransform::Identity);
        Room->RoomScale = RoomScale;
        Room->FinishSpawning(FTransform::Identity);
        if (!World->HasBegunPlay())
            BeginPlay();
        return Room;
    }
};

TEST_F(DiningRoomBuild, SlotPartsOnlyForStaticMeshesThatLoadAndNoFigure)
{
    // Replaces the fixture's table and therefore has to come before the room is spawned, which is
    // when the slots are read.
    Visuals->ParseTable(R"({"slots": [
        {"Slot": "Dining.Shell", "Asset": "/Engine/BasicShapes/Cube.Cube", "Scale": 3, "Offset": {"Z": 40}},
        {"Slot": "Dining.Furniture", "Asset": "/Game/MorvekDemo/Art/None/SM_None.SM_None"},
        {"Slot": "Dining.Mother", "Asset": "/Engine/BasicShapes/Sphere.Sphere"},
        {"Slot": "Dining.Mother.Anim", "Asset": "/Engine/BasicShapes/Sphere.Sphere"}
    ]})");
    AMorvekDiningRoom* Room = SpawnRoom();

    UStaticMeshComponent* Shell = MeshNamed(Room, "Shell");
    ASSERT_NE(Shell, nullptr);
    ASSERT_NE(Shell->GetStaticMesh(), nullptr);
    EXPECT_EQ(Shell->GetStaticMesh()->GetPathName(), "/Engine/BasicShapes/Cube.Cube");
    EXPECT_EQ(Shell->GetAttachParent(), Room->Root.Get());
    EXPECT_EQ(Shell->GetMobility(), EComponentMobility::Movable);
    EXPECT_TRUE(Shell->IsRegistered());
    // The slot's own 3 and 40 arrive unchanged: the room's scale of 25 is not multiplied into the
    // pieces.
    EXPECT_TRUE(Shell->GetRelativeScale3D().Equals(FVector(3.0)));
    EXPECT_TRUE(Shell->GetRelativeLocation().Equals(FVector(0, 0, 40)));

    EXPECT_EQ(MeshNamed(Room, "Furniture"), nullptr) << "an asset that does not load leaves the piece out";
    EXPECT_EQ(MeshNamed(Room, "Tabletop"), nullptr) << "a missing slot leaves the piece out";
    // The only mesh is the shell: a static "Dining.Mother" is no figure.
    EXPECT_EQ(ComponentsOf<UStaticMeshComponent>(Room).size(), 1u);
    // Counted through the base class as well, so a figure added as another kind of mesh component
    // would not slip past the static mesh count.
    EXPECT_EQ(ComponentsOf<UMeshComponent>(Room).size(), 1u);
}

TEST_F(DiningRoomBuild, LightTableScaledByTheRoomAboveTheModelFloor)
{
    struct FCase
    {
        int32 Index;
        float Scale;
        FVector Location;
        float Radius;
        float Intensity;
        FLinearColor Color;
        bool bShadows;
    };
    // Positions and radii grow with RoomScale; intensity and colour do not. The first light sits
    // 101.2 model units up and reaches 550, which makes 2530 and 13750 cm at scale 25, and 1012
    // and 5500 cm at scale 10. The heights count from a model floor at -76.8 units, which is -1920
    // cm at scale 25, so this light is 178 units above that floor.
    const FCase Cases[] = {
        {0, 25.0f, FVector(0, 0, 2530), 13750.0f, 6.0f, FLinearColor(1.0f, 0.7f, 0.38f), true},
        {2, 25.0f, FVector(0, 5125, -795), 9000.0f, 4.0f, FLinearColor(1.0f, 0.42f, 0.12f), false},
        {3, 25.0f, FVector(0, -7250, 2330), 10500.0f, 3.5f, FLinearColor(0.42f, 0.34f, 0.95f), false},
        {10, 25.0f, FVector(7375, -2875, 3005), 4500.0f, 1.2f, FLinearColor(1.0f, 0.66f, 0.3f), false},
        {12, 25.0f, FVector(0, 0, 4580), 22500.0f, 0.5f, FLinearColor(0.35f, 0.28f, 0.7f), false},
        {0, 10.0f, FVector(0, 0, 1012), 5500.0f, 6.0f, FLinearColor(1.0f, 0.7f, 0.38f), true},
    };
    for (const FCase& C : Cases)
    {
        AMorvekDiningRoom* Room = SpawnRoom(C.Scale);
        const auto Lights = ComponentsOf<UPointLightComponent>(Room);
        // The cases index up to 12, so a shorter list must stop the test here.
        ASSERT_EQ(Lights.size(), 13u);
        const UPointLightComponent* L = Lights[C.Index];
        // Index counts from 0 but the message counts from 1, so index 2 is reported as light 3.
        const FString Row = Printf("light %d at scale %g", C.Index + 1, C.Scale);
        EXPECT_TRUE(L->GetRelativeLocation().Equals(C.Location, 1e-2)) << Row << " " << L->GetRelativeLocation().ToString();
        EXPECT_NEAR(L->AttenuationRadius, C.Radius, 1e-2) << Row;
        EXPECT_FLOAT_EQ(L->Intensity, C.Intensity) << Row;
        // The table's colours are linear while the component stores eight bits a channel, so the
        // expected value goes through the same sRGB conversion.
        EXPECT_EQ(L->LightColor, C.Color.ToFColor(true)) << Row;
        EXPECT_EQ(L->CastShadows, C.bShadows) << Row;
        EXPECT_FALSE(L->bUseInverseSquaredFalloff) << Row;
        EXPECT_FLOAT_EQ(L->LightFalloffExponent, 2.2f) << Row;
        EXPECT_EQ(L->IntensityUnits, ELightUnits::Unitless) << Row;
        EXPECT_EQ(L->GetAttachParent(), Room->Root.Get()) << Row;
        EXPECT_TRUE(L->IsRegistered()) << Row;
        // Compares two truth values, so it checks both that the third light is the fire and that
        // the lights in the other rows are not.
        EXPECT_EQ(Room->FireLight.Get() == L, C.Index == 2) << Row;
        // Removed before the next case, so the rooms of different scale do not pile up in one
        // world.
        Room->Destroy();
    }
}

TEST_F(DiningRoomBuild, FireFlickersWithGameTimeWithinItsBounds)
{
    AMorvekDiningRoom* Room = SpawnRoom();
    ASSERT_NE(Room->FireLight.Get(), nullptr);
    // The base is the intensity of the third light in the table; the flicker multiplies it.
    EXPECT_FLOAT_EQ(Room->FireBaseIntensity, 4.0f);

    float Low = 1e9f, High = -1e9f;
    // Steps of 0.0005 s cover 100 s of game time. That is long and fine enough for the flicker to
    // come within 0.01 of both its limits, as the checks below demand.
    for (int32 I = 0; I < 200000; ++I)
    {
        const float V = Room->GetFireIntensity(I * 0.0005f);
        Low = std::min(Low, V);
        High = std::max(High, V);
    }
    // The factor swings 0.18 to either side of 0.82, so it runs from 0.64 to 1.0. With a base of 4
    // the light stays between 2.56 and 4.0, and the small margin allows for float rounding.
    EXPECT_GE(Low, 4.0f * 0.64f - 1e-4f);
    EXPECT_LE(High, 4.0f * 1.0f + 1e-4f);
    EXPECT_LT(Low, 4.0f * 0.64f + 0.01f) << "the flicker reaches down to its floor";
    EXPECT_GT(High, 4.0f * 1.0f - 0.01f) << "and up to its peak";
    // At time 0 a single wave of the flicker adds anything: 0.06 * sin(1.3) is about 0.058, so the
    // factor is 0.878 and the light about 3.51.
    EXPECT_NEAR(Room->GetFireIntensity(0.0f), (0.82f + 0.06f * std::sin(1.3f)) * 4.0f, 1e-5f);

    std::vector<float> Seen;
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        Step(1, 0.037);
        const float T = float(World->GetTimeSeconds());
        // The light has to follow the world's clock, so the intensity set during the step equals
        // the formula at the time read after it.
        EXPECT_FLOAT_EQ(Room->FireLight->Intensity, Room->GetFireIntensity(T));
        Seen.push_back(Room->FireLight->Intensity);
    }
    // std::unique finds equal values only when they are neighbours, hence the sort.
    std::sort(Seen.begin(), Seen.end());
    EXPECT_EQ(std::unique(Seen.begin(), Seen.end()), Seen.end()) << "every frame a new brightness";
}

TEST(DiningRoom, LanePointIsTheRoomLocationPlusTheLaneOffset)
{
    struct FCase
    {
        FVector Room;
        float LaneY;
        float X, Z;
        FVector Expected;
    };
    // The offsets add axis by axis. In the second case -200 - 50 = -250, 300 + 800 = 1100 and 40 +
    // 0 = 40.
    const FCase Cases[] = {
        {FVector(1000, 0, 0), 800.0f, 100.0f, 50.0f, FVector(1100, 800, 50)},
        {FVector(-200, 300, 40), 800.0f, -50.0f, 0.0f, FVector(-250, 1100, 40)},
        {FVector(0, 0, 0), -120.0f, 0.0f, 100.0f, FVector(0, -120, 100)},
    };
    FPlayerTestWorld W;
    for (const FCase& C : Cases)
    {
        auto* Room = W->SpawnActor<AMorvekDiningRoom>(C.Room, FRotator());
        // May be changed after spawning, unlike RoomScale in the tests above, because GetLanePoint
        // reads it at the time of the call.
        Room->LaneY = C.LaneY;
        EXPECT_TRUE(Room->GetLanePoint(C.X, C.Z).Equals(C.Expected, 1e-9)) << Room->GetLanePoint(C.X, C.Z).ToString();
        Room->Destroy();
    }
}

// ---- The room and the player ----

namespace
{
struct FDiningPlayerWorld
{
    // Player and Room below are plain pointers to actors of this world, so they are good only as
    // long as W is.
    FPlayerTestWorld W;
    AMorvekPlayerCharacter* Player = nullptr;
    AMorvekDiningRoom* Room = nullptr;
    FVector Standing;

    // The player standing on the floor; the room RoomAbove cm above the player's centre.
    explicit FDiningPlayerWorld(double RoomAbove, bool bPreloadOnly = false)
    {
        Player = W.SpawnPlayer(FVector::ZeroVector);
        // The player has to come to rest first. Standing is then the true height of the centre,
        // and the room can be placed to the centimetre relative to it.
        W.Tick(20);
        Standing = Player->GetActorLocation();
        // 2000 cm away along X, so a player who is moved to the room ends far from where he stood.
        Room = W->SpawnActor<AMorvekDiningRoom>(FVector(2000, 0, Standing.Z + RoomAbove), FRotator());
        // Early enough after the spawn, because the room deals with the player in its tick and
        // none has run since.
        Room->bPreloadOnly = bPreloadOnly;
    }
};

// Looks at the override flags and not at the values, because a setting whose flag is off has no
// effect on the picture.
void ExpectDefaultGrade(const FPostProcessSettings& P)
{
    EXPECT_FALSE(P.bOverride_ColorSaturation);
    EXPECT_FALSE(P.bOverride_ColorGain);
    EXPECT_FALSE(P.bOverride_BloomIntensity);
    EXPECT_FALSE(P.bOverride_AutoExposureBias);
    EXPECT_FALSE(P.bOverride_VignetteIntensity);
}
}

TEST(DiningRoomPlayer, FallRecoveryOnlyMoreThan500cmBelowTheRoom)
{
    struct FCase
    {
        double RoomAbove;
        bool bRecovered;
    };
    // One centimetre to either side of the limit: 501 cm below the room is a fall, 499 cm is not.
    for (const FCase C : {FCase{501.0, true}, FCase{499.0, false}})
    {
        FDiningPlayerWorld D(C.RoomAbove);
        // Turned to the left, so that recovery, which faces the player right again, can be told
        // from a player left alone.
        D.Player->SetFacing(-1.0f);
        D.W.Tick();
        const FVector At = D.Player->GetActorLocation();
        const FVector Room = D.Room->GetActorLocation();
        if (C.bRecovered)
        {
            // The player is put back on the lane 600 cm before the room's centre and 100 cm above
            // its height. With the room at X 2000 that is X 1400. Z has the wider tolerance
            // because gravity may act for a frame.
            EXPECT_NEAR(At.X, Room.X - 600.0, 1.0) << C.RoomAbove;
            EXPECT_NEAR(At.Y, Room.Y + 800.0, 1.0) << C.RoomAbove;
            EXPECT_NEAR(At.Z, Room.Z + 100.0, 2.0) << C.RoomAbove;
            EXPECT_FLOAT_EQ(D.Player->GetFacing(), 1.0f);
            EXPECT_LT(D.Player->GetVelocity().Size(), 50.0) << "placed at rest; at most one frame of gravity";
        }
        else
        {
            EXPECT_TRUE(At.Equals(D.Standing, 1.0)) << C.RoomAbove << " " << At.ToString();
            EXPECT_FLOAT_EQ(D.Player->GetFacing(), -1.0f);
        }
    }
}

TEST(DiningRoomPlayer, SetsTheSideViewAndTheCameraGradeOnceAndLeavesThem)
{
    // The room is level with the player's centre, so the fall rule stays out of this test.
    FDiningPlayerWorld D(0.0);
    UCameraComponent* Camera = D.Player->Camera;
    ASSERT_NE(Camera, nullptr);
    // Nothing is graded before the room's first tick, so the values checked below come from that
    // tick.
    ExpectDefaultGrade(Camera->PostProcessSettings);
    D.W.Tick();
    EXPECT_TRUE(D.Room->bPlayerSetUp);
    EXPECT_FLOAT_EQ(D.Player->Reality->SideNearClipMargin, 1500.0f);
    EXPECT_FLOAT_EQ(D.Player->Reality->SidePivotHeight, 330.0f);
    const FPostProcessSettings& P = Camera->PostProcessSettings;
    EXPECT_TRUE(P.bOverride_ColorSaturation && P.bOverride_ColorGain && P.bOverride_BloomIntensity &&
                P.bOverride_AutoExposureBias && P.bOverride_VignetteIntensity);
    EXPECT_TRUE(P.ColorSaturation.Equals(FLinearColor(1.1f, 1.1f, 1.1f, 1.0f)));
    EXPECT_TRUE(P.ColorGain.Equals(FLinearColor(1.12f, 0.93f, 0.7f, 1.0f)));
    EXPECT_FLOAT_EQ(P.BloomIntensity, 1.1f);
    EXPECT_FLOAT_EQ(P.AutoExposureBias, -1.1f);
    EXPECT_FLOAT_EQ(P.VignetteIntensity, 0.75f);
    EXPECT_FALSE(P.bOverride_BloomThreshold) << "only the grade's values";
    EXPECT_TRUE(D.Player->GetActorLocation().Equals(D.Standing, 1.0)) << "standing in the room is no fall";

    // Changed afterwards (another room, a cut scene): the room does not set them again.
    D.Player->Reality->SidePivotHeight = 150.0f;
    Camera->PostProcessSettings.BloomIntensity = 0.2f;
    // bPlayerSetUp was set in the first tick and keeps the set-up from running again. Without it
    // these ticks would bring back 330 and 1.1.
    D.W.Tick(3);
    EXPECT_FLOAT_EQ(D.Player->Reality->SidePivotHeight, 150.0f);
    EXPECT_FLOAT_EQ(Camera->PostProcessSettings.BloomIntensity, 0.2f);

    // Leaving the room keeps the grade on the camera.
    D.Room->Destroy();
    D.W.Tick();
    EXPECT_TRUE(Camera->PostProcessSettings.bOverride_ColorGain);
    EXPECT_FLOAT_EQ(D.Player->Reality->SideNearClipMargin, 1500.0f);
}

TEST(DiningRoomPlayer, PreloadCopyNeverTouchesThePlayerButStillFlickers)
{
    // An ordinary room 501 cm up would fetch the player, as the fall test shows, so staying put
    // proves that the preload flag holds it back.
    FDiningPlayerWorld D(501.0, true);
    // Read from the player before the ticks, so the test does not depend on what the defaults are.
    const float Margin = D.Player->Reality->SideNearClipMargin;
    const float Pivot = D.Player->Reality->SidePivotHeight;
    D.W.Tick(10);
    EXPECT_FALSE(D.Room->bPlayerSetUp);
    EXPECT_TRUE(D.Player->GetActorLocation().Equals(D.Standing, 1.0)) << D.Player->GetActorLocation().ToString();
    EXPECT_FLOAT_EQ(D.Player->Reality->SideNearClipMargin, Margin);
    EXPECT_FLOAT_EQ(D.Player->Reality->SidePivotHeight, Pivot);
    ExpectDefaultGrade(D.Player->Camera->PostProcessSettings);
    ASSERT_NE(D.Room->FireLight.Get(), nullptr);
    // The fire is kept up to date in the same ticks that leave the player alone, so the flag must
    // not switch off the whole tick.
    EXPECT_FLOAT_EQ(D.Room->FireLight->Intensity, D.Room->GetFireIntensity(D.W.Now()));
}

TEST(DiningRoomPlayer, NoPlayerCharacterNothingHappens)
{
    FPlayerTestWorld W;
    auto* Room = W->SpawnActor<AMorvekDiningRoom>(FVector(0, 0, 5000), FRotator());
    W.Tick(3);
    // SpawnPlayer was not called, so the ticks find no character. The flag has to stay false, or a
    // character who came later would go without the set-up.
    EXPECT_FALSE(Room->bPlayerSetUp);
}
