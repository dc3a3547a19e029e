// Player framework: possession, the controller's input phase against actor ticks, mapping
// contexts through the controller, look input, the game mode's player spawn, the camera manager's
// view and fades, the audio listener override and the HUD's draw call.

#include "FrameworkTestTypes.h"

#include "Core/Math/IntPoint.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraActor.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/EnhancedInputLocalPlayerSubsystem.h"
#include "Framework/GameModeBase.h"
#include "Framework/HUD.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/PlayerStart.h"
#include "Input/InputMappingContext.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"
#include "Render/OverlayDrawList.h"
#include "Slate/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

// ---- Test types ---------------------------------------------------------------------------------

class APlayerTestPawn : public APawn
{
    MORVEK_CLASS(APlayerTestPawn, APawn)
public:
    // The tick is switched on so that the pawn writes "Pawn:Tick" each frame, the entry that the
    // input order test compares with "Pawn:Jump".
    APlayerTestPawn()
    {
        PrimaryActorTick.bCanEverTick = true;
        SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName("Root")));
    }
    void Tick(float DeltaSeconds) override
    {
        Super::Tick(DeltaSeconds);
        FrameworkTest::Record("Pawn", "Tick");
    }
    // Runs at each possession. The binding is made here only, so JumpAction has to be set before
    // Possess; a pawn spawned by the game mode has no action and just counts the call.
    void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override
    {
        ++SetupCount;
        LastSetupComponent = PlayerInputComponent;
        if (JumpAction)
            PlayerInputComponent->BindAction(JumpAction, ETriggerEvent::Started, this, &APlayerTestPawn::OnJump);
    }
    // Bound to Started, so one press counts once however many frames the key stays down.
    void OnJump()
    {
        ++JumpCount;
        FrameworkTest::Record("Pawn", "Jump");
    }

    UInputAction* JumpAction = nullptr;
    UInputComponent* LastSetupComponent = nullptr;
    int32 SetupCount = 0;
    int32 JumpCount = 0;
};
MORVEK_IMPLEMENT_CLASS(APlayerTestPawn, CLASS_None) {}

// Counts draws and keeps the canvas width seen during the draw, because the canvas pointer is gone
// again once PostRender returns. A width of -1 means a draw without a canvas, 0 that no draw has
// happened.
class APlayerTestHUD : public AHUD
{
    MORVEK_CLASS(APlayerTestHUD, AHUD)
public:
    void DrawHUD() override
    {
        ++DrawCount;
        SeenClipX = Canvas ? Canvas->ClipX : -1.0f;
        DrawRect(FLinearColor::White, 10.0f, 10.0f, 20.0f, 20.0f);
    }
    int32 DrawCount = 0;
    float SeenClipX = 0.0f;
};
MORVEK_IMPLEMENT_CLASS(APlayerTestHUD, CLASS_None) {}

// Spawns a player start in InitGame when StartLocation is set, as a scene builder would.
class APlayerTestGameMode : public AGameModeBase
{
    MORVEK_CLASS(APlayerTestGameMode, AGameModeBase)
public:
    // The flag is read while the mode is being constructed, so a test must set it before it hands
    // the class to the world.
    APlayerTestGameMode()
    {
        DefaultPawnClass = bDefaultPawn ? APlayerTestPawn::StaticClass() : nullptr;
        HUDClass = APlayerTestHUD::StaticClass();
    }
    // The start has pitch 10 and roll 5 besides its yaw of 90, which lets the test see that only
    // the yaw reaches the pawn.
    void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override
    {
        Super::InitGame(MapName, Options, ErrorMessage);
        if (bSpawnStart)
            GetWorld()->SpawnActor<APlayerStart>(FVector(100.0, 200.0, 300.0), FRotator(10.0, 90.0, 5.0));
    }
    // Static because the world makes the mode from its class, so a test has no instance to
    // configure beforehand. Whoever changes the flags must put them back to true.
    static bool bDefaultPawn;
    static bool bSpawnStart;
};
bool APlayerTestGameMode::bDefaultPawn = true;
bool APlayerTestGameMode::bSpawnStart = true;
MORVEK_IMPLEMENT_CLASS(APlayerTestGameMode, CLASS_None) {}

namespace
{
// The key state belongs to the router singleton and outlives each test world, hence the resets
// around every FPlayerWorld.
FInputState& PlayerKeys() { return FInputRouter::Get().GetPlayerState(); }

// Releases every key the previous test may have left down and latches that.
void ResetKeys()
{
    // The first BeginFrame latches the releases. The second moves one frame on, so that they no
    // longer count as just released when the test starts.
    PlayerKeys().ReleaseAll();
    PlayerKeys().BeginFrame();
    PlayerKeys().BeginFrame();
}

// A world with a player controller possessing a test pawn, play begun.
struct FPlayerWorld
{
    // The order matters: keys are cleared before anything can read them, and the action is on the
    // pawn before Possess asks it to bind. The mapping context is filled but not added, so a key
    // reaches the pawn only after a test adds the context.
    FPlayerWorld()
    {
        ResetKeys();
        PC = World->SpawnActor<APlayerController>();
        Pawn = World->SpawnActor<APlayerTestPawn>(FVector(0.0, 0.0, 100.0), FRotator(0.0, 30.0, 0.0));
        Jump = NewObject<UInputAction>(Pawn, FName("IA_Jump"));
        Pawn->JumpAction = Jump;
        Context = NewObject<UInputMappingContext>(Pawn, FName("IMC_Test"));
        Context->MapKey(Jump, EKeys::SpaceBar);
        PC->Possess(Pawn);
    }
    // A test may end with a key held down; releasing it here keeps it out of the next test.
    ~FPlayerWorld() { ResetKeys(); }

    // Latches the keys changed since the last frame, then ticks one frame.
    void Frame(double Delta = 1.0 / 60.0)
    {
        // InputKey only queues a change. Latching has to come before the world tick, or the
        // controller would see the key one frame late.
        PlayerKeys().BeginFrame();
        World.Tick(1, Delta);
    }

    // Declared first, so the world exists and play has begun when the constructor body spawns the
    // actors.
    FTestWorld World;
    APlayerController* PC = nullptr;
    APlayerTestPawn* Pawn = nullptr;
    UInputAction* Jump = nullptr;
    UInputMappingContext* Context = nullptr;
};
}

// ---- Possession ---------------------------------------------------------------------------------

TEST(PlayerController, PossessSetsBothSidesAndMakesAnInputComponent)
{
    FPlayerWorld W;
    EXPECT_EQ(W.PC->GetPawn(), W.Pawn);
    EXPECT_EQ(W.Pawn->GetController(), W.PC);
    EXPECT_TRUE(W.Pawn->IsLocallyControlled());
    EXPECT_TRUE(W.Pawn->IsPlayerControlled());
    EXPECT_NEAR(W.PC->GetControlRotation().Yaw, 30.0, 1e-9) << "control rotation starts at the pawn's";
    // Exactly one call: a second would mean that the input was set up twice for one possession.
    EXPECT_EQ(W.Pawn->SetupCount, 1);
    ASSERT_NE(W.Pawn->GetInputComponent(), nullptr);
    EXPECT_EQ(W.Pawn->LastSetupComponent, W.Pawn->GetInputComponent());
    EXPECT_EQ(W.World->GetFirstPlayerController(), W.PC);
    // Nobody called SetViewTarget; possession alone turns the view to the pawn.
    EXPECT_EQ(W.PC->GetViewTarget(), W.Pawn);
}

TEST(PlayerController, PossessionMovesBetweenControllersAndEndsWithThePawn)
{
    FPlayerWorld W;
    APlayerController* Other = W.World->SpawnActor<APlayerController>();
    // Possess is called without an UnPossess first, so the handover itself has to clear the old
    // controller's side.
    Other->Possess(W.Pawn);
    EXPECT_EQ(W.PC->GetPawn(), nullptr) << "the pawn's old controller lets go";
    EXPECT_EQ(W.Pawn->GetController(), Other);
    EXPECT_EQ(W.Pawn->SetupCount, 2) << "a fresh input component at each possession";

    Other->UnPossess();
    EXPECT_EQ(W.Pawn->GetController(), nullptr);
    EXPECT_EQ(W.Pawn->GetInputComponent(), nullptr);

    // Possessed again so that Destroy has a controller to detach from.
    W.PC->Possess(W.Pawn);
    W.Pawn->Destroy();
    EXPECT_EQ(W.PC->GetPawn(), nullptr);
    // No frame has run since Destroy, so no garbage collection either, and the pointer can still
    // be passed in.
    W.PC->Possess(W.Pawn);
    EXPECT_EQ(W.PC->GetPawn(), nullptr) << "a pawn being destroyed cannot be possessed";
}

// ---- Input phase --------------------------------------------------------------------------------

TEST(PlayerController, ActionHandlersRunBeforeThePawnTicks)
{
    FPlayerWorld W;
    W.PC->GetLocalPlayerSubsystem()->AddMappingContext(W.Context, 0);
    // A warm-up frame with the context in place and no key down. Its log entries are then cleared,
    // so the comparison covers exactly one frame.
    W.Frame();
    FrameworkTest::Events().clear();

    W.PC->InputKey(EKeys::SpaceBar, IE_Pressed);
    W.Frame();
    const std::vector<FString> Expected{"Pawn:Jump", "Pawn:Tick"};
    EXPECT_EQ(FrameworkTest::Events(), Expected);
}

TEST(PlayerController, MappingContextsDriveThePawnThroughTheController)
{
    FPlayerWorld W;
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(W.PC);
    ASSERT_NE(Input, nullptr);

    // Space stays down from here until after the context is added, which sets up the held-key
    // check that follows.
    W.PC->InputKey(EKeys::SpaceBar, IE_Pressed);
    W.Frame();
    EXPECT_EQ(W.Pawn->JumpCount, 0) << "no context yet";

    Input->AddMappingContext(W.Context, 0);
    W.Frame();
    EXPECT_EQ(W.Pawn->JumpCount, 0) << "a key held when the context arrives waits for its release";
    W.PC->InputKey(EKeys::SpaceBar, IE_Released);
    W.Frame();
    // Only this fresh press, after a latched release, may fire the action.
    W.PC->InputKey(EKeys::SpaceBar, IE_Pressed);
    W.Frame();
    EXPECT_EQ(W.Pawn->JumpCount, 1);
    EXPECT_TRUE(Input->GetActionValue(W.Jump).Get<bool>());

    // Rebinding in place takes effect after the rebuild request.
    W.PC->InputKey(EKeys::SpaceBar, IE_Released);
    W.Frame();
    // Index 0 is the single mapping made by MapKey in the fixture. Space is already up, so the
    // next jump can only come from H.
    W.Context->GetMapping(0).Key = EKeys::H;
    Input->RequestRebuildControlMappings();
    W.PC->InputKey(EKeys::H, IE_Pressed);
    W.Frame();
    EXPECT_EQ(W.Pawn->JumpCount, 2);
    W.PC->InputKey(EKeys::H, IE_Released);
    W.Frame();

    // Disabled pawn input and removed contexts fire nothing.
    W.Pawn->DisableInput(W.PC);
    // The key itself still goes down; the disabled pawn input alone must stop the handler.
    W.PC->InputKey(EKeys::H, IE_Pressed);
    W.Frame();
    EXPECT_EQ(W.Pawn->JumpCount, 2);
    // Input is enabled again and H released before the context goes, so the last check can fail to
    // fire only because of the removed context.
    W.Pawn->EnableInput(W.PC);
    W.PC->InputKey(EKeys::H, IE_Released);
    W.Frame();
    Input->RemoveMappingContext(W.Context);
    EXPECT_FALSE(Input->HasMappingContext(W.Context));
    W.PC->InputKey(EKeys::H, IE_Pressed);
    W.Frame();
    EXPECT_EQ(W.Pawn->JumpCount, 2);
}

TEST(PlayerController, ControllerLevelKeysCountFromTheNextFrame)
{
    FPlayerWorld W;
    // The return value tells whether the event was taken: true for this press, false for the
    // repeat event at the end.
    EXPECT_TRUE(W.PC->InputKey(EKeys::Up, IE_Pressed, 1.0f));
    EXPECT_FALSE(W.PC->IsInputKeyDown(EKeys::Up)) << "not before the frame latches it";
    W.Frame();
    EXPECT_TRUE(W.PC->IsInputKeyDown(EKeys::Up));
    EXPECT_TRUE(W.PC->WasInputKeyJustPressed(EKeys::Up));
    // The just-pressed state lasts one frame, while the down state lasts until a release is
    // latched.
    W.Frame();
    EXPECT_TRUE(W.PC->IsInputKeyDown(EKeys::Up));
    EXPECT_FALSE(W.PC->WasInputKeyJustPressed(EKeys::Up));
    W.PC->InputKey(EKeys::Up, IE_Released);
    W.Frame();
    EXPECT_FALSE(W.PC->IsInputKeyDown(EKeys::Up));
    EXPECT_TRUE(W.PC->WasInputKeyJustReleased(EKeys::Up));
    EXPECT_FALSE(W.PC->InputKey(EKeys::Up, IE_Repeat));
}

TEST(PlayerController, LookInputTurnsTheControlRotationAndThePawnFollowsItsAxes)
{
    FPlayerWorld W;
    W.PC->SetControlRotation(FRotator(0.0, 0.0, 0.0));
    // Yaw is followed and pitch is not, so one frame shows both a copied and an ignored axis.
    W.Pawn->bUseControllerRotationYaw = true;
    W.Pawn->bUseControllerRotationPitch = false;
    // Look input is scaled by 2.5, with pitch negated: 4 gives a yaw of 10 and -2 gives a pitch of
    // 5.
    W.PC->AddYawInput(4.0f);
    W.PC->AddPitchInput(-2.0f);
    W.Frame();
    EXPECT_NEAR(W.PC->GetControlRotation().Yaw, 10.0, 1e-9);
    EXPECT_NEAR(W.PC->GetControlRotation().Pitch, 5.0, 1e-9) << "negative pitch input looks up";
    EXPECT_NEAR(W.Pawn->GetActorRotation().Yaw, 10.0, 1e-6);
    EXPECT_NEAR(W.Pawn->GetActorRotation().Pitch, 0.0, 1e-6) << "pitch is not one of the pawn's axes";

    // Unlimited, this would add 100 to the pitch of 5 and reach 105, so the result has to come
    // from the limit.
    W.PC->AddPitchInput(-40.0f);
    W.Frame();
    EXPECT_NEAR(W.PC->GetControlRotation().Pitch, 89.9, 1e-4) << "pitch stays within the camera's limits";

    // Without look input a set control rotation stays exactly as set.
    W.PC->SetControlRotation(FRotator(0.0, -135.0, 0.0));
    W.Frame();
    // Compared exactly, not nearly: an idle frame must not normalise -135 to 225 or add rounding.
    EXPECT_EQ(W.PC->GetControlRotation().Yaw, -135.0);
    // With the yaw axis off, the pawn keeps the -135 it took in the frame before, although the
    // control rotation moves on to 45.
    W.Pawn->bUseControllerRotationYaw = false;
    W.PC->SetControlRotation(FRotator(0.0, 45.0, 0.0));
    W.Frame();
    EXPECT_NEAR(W.Pawn->GetActorRotation().Yaw, -135.0, 1e-6);
}

TEST(Pawn, MovementInputSumsUntilConsumed)
{
    FPlayerWorld W;
    // Each call adds direction times scale: (0.5, 0, 0) plus (0, 1, 0) plus nothing for the zero
    // scale gives (0.5, 1, 0). No frame runs in this test, so only the explicit call consumes it.
    W.Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0), 0.5f);
    W.Pawn->AddMovementInput(FVector(0.0, 1.0, 0.0), 1.0f);
    W.Pawn->AddMovementInput(FVector(0.0, 0.0, 1.0), 0.0f);
    EXPECT_EQ(W.Pawn->GetPendingMovementInputVector(), FVector(0.5, 1.0, 0.0));
    // Consuming returns the sum, clears the pending vector and keeps the value as the last input.
    EXPECT_EQ(W.Pawn->ConsumeMovementInputVector(), FVector(0.5, 1.0, 0.0));
    EXPECT_EQ(W.Pawn->GetPendingMovementInputVector(), FVector::ZeroVector);
    EXPECT_EQ(W.Pawn->GetLastMovementInputVector(), FVector(0.5, 1.0, 0.0));
    W.Pawn->SetIgnoreMoveInput(true);
    W.Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0));
    EXPECT_EQ(W.Pawn->GetPendingMovementInputVector(), FVector::ZeroVector);
    // The third argument forces the input through although move input is being ignored.
    W.Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0), 1.0f, true);
    EXPECT_EQ(W.Pawn->GetPendingMovementInputVector(), FVector(1.0, 0.0, 0.0));
}

// ---- Game mode ----------------------------------------------------------------------------------

namespace
{
// The two flags are copied into APlayerTestGameMode. The expected location and yaw are read only
// when bExpectPawn is true.
struct FGameModeCase
{
    const char* Name;
    bool bDefaultPawn;
    bool bSpawnStart;
    bool bExpectPawn;
    FVector ExpectedLocation;
    double ExpectedYaw;
};
}

class GameModePlayer : public ::testing::TestWithParam<FGameModeCase>
{
};

TEST_P(GameModePlayer, SpawnsControllerHudAndPawnAtTheStart)
{
    const FGameModeCase& Case = GetParam();
    APlayerTestGameMode::bDefaultPawn = Case.bDefaultPawn;
    APlayerTestGameMode::bSpawnStart = Case.bSpawnStart;
    // Play must not begin in the constructor here, because the world first has to be initialised
    // with the test's own game mode.
    FTestWorld W(false);
    W->InitializeActorsForPlay(APlayerTestGameMode::StaticClass());
    W->BeginPlay();
    // The defaults go back before the first ASSERT. A failing ASSERT returns at once and would
    // otherwise leave this case's flags to later tests.
    APlayerTestGameMode::bDefaultPawn = true;
    APlayerTestGameMode::bSpawnStart = true;

    APlayerController* PC = W->GetFirstPlayerController();
    ASSERT_NE(PC, nullptr);
    EXPECT_TRUE(PC->HasActorBegunPlay());
    ASSERT_NE(PC->GetHUD<APlayerTestHUD>(), nullptr);
    EXPECT_EQ(PC->GetHUD()->GetOwningPlayerController(), PC);
    ASSERT_NE(PC->GetPlayerCameraManager(), nullptr);
    int32 Pawns = 0;
    // Pawns are counted in the world, not through the controller, so a stray one that nobody
    // possesses is found as well.
    for (APawn* P : TActorRange<APawn>(W.Get()))
    {
        (void)P;
        ++Pawns;
    }
    APawn* Pawn = PC->GetPawn();
    if (!Case.bExpectPawn)
    {
        EXPECT_EQ(Pawn, nullptr);
        EXPECT_EQ(Pawns, 0);
        return;
    }
    ASSERT_NE(Pawn, nullptr);
    EXPECT_EQ(Pawns, 1);
    EXPECT_TRUE(Pawn->HasActorBegunPlay());
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(Case.ExpectedLocation, 1e-6));
    EXPECT_NEAR(Pawn->GetActorRotation().Yaw, Case.ExpectedYaw, 1e-6);
    EXPECT_NEAR(Pawn->GetActorRotation().Pitch, 0.0, 1e-6) << "the pawn stands upright";
    EXPECT_NEAR(PC->GetControlRotation().Yaw, Case.ExpectedYaw, 1e-6);
    EXPECT_NEAR(PC->GetControlRotation().Roll, 0.0, 1e-6);
    // The cast holds because the mode's default pawn class is APlayerTestPawn in every case that
    // expects a pawn.
    EXPECT_EQ(static_cast<APlayerTestPawn*>(Pawn)->SetupCount, 1);
}

// The last case has a player start but no pawn class, so the start alone must not produce a pawn.
// Case names become test names and so have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameModePlayer,
    ::testing::Values(FGameModeCase{"AtPlayerStart", true, true, true, FVector(100.0, 200.0, 300.0), 90.0},
                      FGameModeCase{"NoStartMeansOrigin", true, false, true, FVector::ZeroVector, 0.0},
                      FGameModeCase{"NullPawnClassMeansNoPawn", false, true, false, FVector::ZeroVector, 0.0}),
    [](const ::testing::TestParamInfo<FGameModeCase>& Info) { return std::string(Info.param.Name); });

// ---- Camera manager -----------------------------------------------------------------------------

TEST(PlayerCameraManager, ViewFollowsThePawnsEyesThenAnyTargetWithBlend)
{
    FPlayerWorld W;
    // The pawn stands at height 100, so its eyes and the camera are at 150.
    W.Pawn->BaseEyeHeight = 50.0f;
    W.PC->SetControlRotation(FRotator(-10.0, 30.0, 0.0));
    W.Frame();
    APlayerCameraManager* Camera = W.PC->GetPlayerCameraManager();
    EXPECT_TRUE(Camera->GetCameraLocation().Equals(FVector(0.0, 0.0, 150.0), 1e-6));
    EXPECT_TRUE(Camera->GetCameraRotation().Equals(FRotator(-10.0, 30.0, 0.0), 1e-6));
    EXPECT_FLOAT_EQ(Camera->GetFOVAngle(), 90.0f);

    // This actor has no camera component, so its own location and rotation give the view.
    ATestActor* Target = W.World->SpawnActor<ATestActor>(FVector(1000.0, 0.0, 0.0), FRotator(0.0, 180.0, 0.0));
    W.PC->SetViewTarget(Target);
    W.Frame();
    EXPECT_EQ(W.PC->GetViewTarget(), Target);
    EXPECT_TRUE(Camera->GetCameraLocation().Equals(FVector(1000.0, 0.0, 0.0), 1e-6));

    // Back to the pawn over 1 s: half way after 0.5 s.
    W.PC->SetViewTargetWithBlend(W.Pawn, 1.0f);
    // Half of the blend from (1000, 0, 0) to the pawn's eyes at (0, 0, 150) is (500, 0, 75).
    W.Frame(0.5);
    EXPECT_TRUE(Camera->GetCameraLocation().Equals(FVector(500.0, 0.0, 75.0), 1e-6)) << Camera->GetCameraLocation().ToString();
    W.Frame(0.5);
    EXPECT_TRUE(Camera->GetCameraLocation().Equals(FVector(0.0, 0.0, 150.0), 1e-6));

    FVector Location;
    FRotator Rotation;
    W.PC->GetPlayerViewPoint(Location, Rotation);
    EXPECT_TRUE(Location.Equals(FVector(0.0, 0.0, 150.0), 1e-6));

    // A destroyed target falls back to the pawn.
    W.PC->SetViewTarget(Target);
    Target->Destroy();
    EXPECT_EQ(W.PC->GetViewTarget(), W.Pawn);
}

TEST(PlayerCameraManager, ACameraComponentOnTheTargetGivesTheView)
{
    FPlayerWorld W;
    ACameraActor* CameraActor = W.World->SpawnActor<ACameraActor>(FVector(0.0, -500.0, 200.0), FRotator(-20.0, 90.0, 0.0));
    // 62 differs from the default of 90, so the angle tells whether the view came from the
    // component.
    CameraActor->GetCameraComponent()->SetFieldOfView(62.0f);
    W.PC->SetViewTarget(CameraActor);
    W.Frame();
    const FMinimalViewInfo& View = W.PC->GetPlayerCameraManager()->GetCameraCachePOV();
    EXPECT_TRUE(View.Location.Equals(FVector(0.0, -500.0, 200.0), 1e-6));
    EXPECT_TRUE(View.Rotation.Equals(FRotator(-20.0, 90.0, 0.0), 1e-6));
    EXPECT_FLOAT_EQ(View.FOV, 62.0f);

    // An inactive camera is passed over: the actor's own transform answers.
    CameraActor->GetCameraComponent()->Deactivate();
    W.Frame();
    EXPECT_FLOAT_EQ(W.PC->GetPlayerCameraManager()->GetFOVAngle(), 90.0f);
}

namespace
{
// While a fade runs, its amount is From + (To - From) * elapsed / Duration. Frames may go past the
// duration to test what remains afterwards.
struct FFadeCase
{
    const char* Name;
    float From, To, Duration;
    bool bHold;
    int32 Frames;   // of 0.1 s
    bool bExpectFading;
    float ExpectedAmount;
};
}

class CameraFade : public ::testing::TestWithParam<FFadeCase>
{
};

TEST_P(CameraFade, AmountFollowsWorldTime)
{
    const FFadeCase& Case = GetParam();
    FPlayerWorld W;
    APlayerCameraManager* Camera = W.PC->GetPlayerCameraManager();
    Camera->StartCameraFade(Case.From, Case.To, Case.Duration, FLinearColor::Black, false, Case.bHold);
    // Fading starts with the call itself, even for a zero duration, where the held end value
    // applies without a frame.
    EXPECT_TRUE(Camera->IsFading());
    for (int32 I = 0; I < Case.Frames; ++I)
        W.Frame(0.1);
    EXPECT_EQ(Camera->IsFading(), Case.bExpectFading);
    EXPECT_NEAR(Camera->GetFadeAmount(), Case.ExpectedAmount, 1e-5);
}

// Three frames are 0.3 of 0.6 s, so the amount is 0.5; one frame of a 0.4 s fade from 1 to 0
// leaves 0.75. With hold the fade stays active past its end; without it fading stops, though the
// amount still reads 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFade,
    ::testing::Values(FFadeCase{"ToBlackHalfWay", 0.f, 1.f, 0.6f, true, 3, true, 0.5f},
                      FFadeCase{"ToBlackHolds", 0.f, 1.f, 0.6f, true, 7, true, 1.f},
                      FFadeCase{"ToBlackWithoutHoldEnds", 0.f, 1.f, 0.6f, false, 6, false, 1.f},
                      FFadeCase{"WhiteOutQuarter", 1.f, 0.f, 0.4f, false, 1, true, 0.75f},
                      FFadeCase{"ZeroDurationLandsAtOnce", 0.f, 1.f, 0.f, true, 0, true, 1.f}),
    [](const ::testing::TestParamInfo<FFadeCase>& Info) { return std::string(Info.param.Name); });

TEST(PlayerCameraManager, ManualFadeHoldsUntilStopped)
{
    FPlayerWorld W;
    APlayerCameraManager* Camera = W.PC->GetPlayerCameraManager();
    Camera->SetManualCameraFade(0.7f, FLinearColor::White);
    // Half a second passes to show that a manual fade does not move with time.
    W.Frame(0.5);
    EXPECT_TRUE(Camera->IsFading());
    EXPECT_FLOAT_EQ(Camera->GetFadeAmount(), 0.7f);
    EXPECT_EQ(Camera->GetFadeColor(), FLinearColor::White);
    Camera->StopCameraFade();
    EXPECT_FALSE(Camera->IsFading());
}

// The renderer draws what the view carries: the fade must be in it from the call on, follow the
// animation, and leave it when the fade ends (a fade that is off while its amount is 1 shows nothing).
TEST(PlayerCameraManager, FadeReachesTheRenderersView)
{
    FPlayerWorld W;
    APlayerCameraManager* Camera = W.PC->GetPlayerCameraManager();
    W.Frame(0.1);
    EXPECT_EQ(Camera->GetCameraCachePOV().ToSceneView().FadeAmount, 0.0f);
    Camera->SetManualCameraFade(1.0f, FLinearColor::White);
    FSceneView View = Camera->GetCameraCachePOV().ToSceneView();
    EXPECT_EQ(View.FadeAmount, 1.0f) << "before the next camera update";
    EXPECT_EQ(View.FadeColor, FLinearColor::White);
    // Replaces the manual fade that is still active, colour included. After 0.1 of 0.4 s the
    // amount is 0.25.
    Camera->StartCameraFade(0.0f, 1.0f, 0.4f, FLinearColor::Black, false, false);
    W.Frame(0.1);
    View = Camera->GetCameraCachePOV().ToSceneView();
    EXPECT_NEAR(View.FadeAmount, 0.25f, 1e-5);
    EXPECT_EQ(View.FadeColor, FLinearColor::Black);
    // Four more frames bring the total to 0.5 s, past the end of a fade without hold.
    for (int32 I = 0; I < 4; ++I)
        W.Frame(0.1);
    EXPECT_FALSE(Camera->IsFading());
    // The manager keeps the last amount after the fade has ended, while the view carries 0.
    // Drawing from GetFadeAmount alone would leave the screen black.
    EXPECT_FLOAT_EQ(Camera->GetFadeAmount(), 1.0f);
    EXPECT_EQ(Camera->GetCameraCachePOV().ToSceneView().FadeAmount, 0.0f);
    // NaN must not travel on into the view; it is turned into 0.
    Camera->SetManualCameraFade(std::nanf(""), FLinearColor::Black);
    EXPECT_EQ(Camera->GetCameraCachePOV().FadeAmount, 0.0f) << "an unreadable amount shows nothing";
}

// ---- Audio listener and HUD ---------------------------------------------------------------------

TEST(PlayerController, AudioListenerOverrideFollowsItsComponent)
{
    FPlayerWorld W;
    W.PC->SetControlRotation(FRotator(0.0, 30.0, 0.0));
    // The camera takes the new control rotation during the frame, so one has to run before the two
    // positions are compared.
    W.Frame();
    FVector Location, Front, Right;
    W.PC->GetAudioListenerPosition(Location, Front, Right);
    EXPECT_TRUE(Location.Equals(W.PC->GetPlayerCameraManager()->GetCameraLocation(), 1e-6)) << "the camera without an override";

    W.PC->SetAudioListenerOverride(W.Pawn->GetRootComponent(), FVector(100.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0));
    // Turned by 30 degrees, the offset of 100 puts the listener at about (86.6, 50, 100).
    W.PC->GetAudioListenerPosition(Location, Front, Right);
    // The pawn stands at (0, 0, 100) facing yaw 30: the offset turns with it.
    EXPECT_TRUE(Location.Equals(FVector(100.0 * std::cos(30.0 * UE_PI / 180.0), 100.0 * std::sin(30.0 * UE_PI / 180.0), 100.0), 1e-6));
    EXPECT_TRUE(Front.Equals(FRotator(0.0, 30.0, 0.0).Vector(), 1e-6));
    // No frame follows the move: the listener position is worked out from the component's current
    // transform at each call.
    W.Pawn->SetActorLocation(FVector(0.0, 0.0, 500.0));
    W.PC->GetAudioListenerPosition(Location, Front, Right);
    EXPECT_NEAR(Location.Z, 500.0, 1e-6);

    W.PC->ClearAudioListenerOverride();
    EXPECT_FALSE(W.PC->HasAudioListenerOverride());
}

TEST(HUD, DrawsOnlyWhileShownAndOnlyWithACanvas)
{
    FPlayerWorld W;
    W.PC->ClientSetHUD(APlayerTestHUD::StaticClass());
    APlayerTestHUD* HUD = W.PC->GetHUD<APlayerTestHUD>();
    ASSERT_NE(HUD, nullptr);
    EXPECT_EQ(HUD->GetOwningPawn(), W.Pawn);

    FOverlayDrawList List;
    FCanvas Canvas(List, FIntPoint(1280, 720));
    HUD->PostRender(&Canvas);
    EXPECT_EQ(HUD->DrawCount, 1);
    EXPECT_FLOAT_EQ(HUD->SeenClipX, 1280.0f);
    EXPECT_EQ(HUD->Canvas, nullptr) << "the canvas is only lent for the call";
    // Without a canvas nothing may be drawn, even while the HUD is shown.
    HUD->PostRender(nullptr);
    // ShowHUD toggles, so this hides the HUD, and the next call draws nothing despite a valid
    // canvas. The count of 1 covers both skipped calls.
    HUD->ShowHUD();
    HUD->PostRender(&Canvas);
    EXPECT_EQ(HUD->DrawCount, 1);

    // A null class removes the HUD and destroys the old actor. No frame has run since, so the old
    // pointer can still be read below.
    W.PC->ClientSetHUD(nullptr);
    EXPECT_EQ(W.PC->GetHUD(), nullptr);
    EXPECT_TRUE(HUD->IsActorBeingDestroyed());
}
