// The player character as a whole: its input actions and keys, placement and facing, freezing,
// death and respawn, the side-view weight and the state queries.

#include "Support/PlayerTestTypes.h"

#include "Framework/CharacterMovementComponent.h"
#include "Framework/PlayerController.h"
#include "Player/GhostHealthComponent.h"
#include "Input/InputMappingContext.h"
#include "Input/Keys.h"
#include "Player/MorvekCameraComponent.h"
#include "Player/MorvekSuperMove.h"
#include "Player/RealityComponent.h"

#include <gtest/gtest.h>

TEST(PlayerInput, ActionsAndTheDefaultContextAreMadeOnceWithTheirKeys)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    UInputMappingContext* Context = W.Player->GetMappingContext();
    ASSERT_NE(Context, nullptr);
    EXPECT_EQ(Context->GetFName(), FName("IMC_MorvekDefault"));
    // The indices checked below run from 0 to 30 and pin the order of the mappings. A key inserted
    // in the middle shifts those after it, so the count and the later indices must change
    // together.
    ASSERT_EQ(Context->GetNumMappings(), 31);
    EXPECT_EQ(Context->GetMapping(0).Action->GetFName(), FName("IA_Move"));
    EXPECT_EQ(Context->GetMapping(0).Key, FKey("D"));
    EXPECT_EQ(Context->GetMapping(15).Action->GetFName(), FName("IA_Jump"));
    EXPECT_EQ(Context->GetMapping(15).Key, EKeys::SpaceBar);
    EXPECT_EQ(Context->GetMapping(24).Action->GetFName(), FName("IA_Cut"));
    EXPECT_EQ(Context->GetMapping(30).Action->GetFName(), FName("IA_Super"));
    for (const FEnhancedActionKeyMapping& Mapping : Context->GetMappings())
        EXPECT_TRUE(Mapping.Key.IsValid()) << Mapping.Key.GetFName().ToString();
    // A second setup must reuse the same context. If it mapped the keys again, the count would
    // rise to 62 and each key would be bound twice.
    W.Player->SetupInput();
    EXPECT_EQ(W.Player->GetMappingContext(), Context);
    EXPECT_EQ(Context->GetNumMappings(), 31);
}

TEST(PlayerInput, KeysDriveTheMoveInputAndItIsNeverLongerThanOne)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    W.Tick();
    struct FCase
    {
        std::vector<const char*> Keys;
        FVector2D Expected;
    };
    // D and W together give (1, 1), whose length is the square root of 2. Dividing by that length
    // leaves about 0.707 on each axis, so moving diagonally is no faster than moving straight.
    const double Diagonal = 1.0 / std::sqrt(2.0);
    const FCase Cases[] = {
        {{"D"}, FVector2D(1.0, 0.0)},
        {{"A"}, FVector2D(-1.0, 0.0)},
        {{"W"}, FVector2D(0.0, 1.0)},
        {{"S"}, FVector2D(0.0, -1.0)},
        {{"Left"}, FVector2D(-1.0, 0.0)},
        {{"D", "W"}, FVector2D(Diagonal, Diagonal)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Keys[0]);
        for (const char* Key : Case.Keys)
            W.Controller->InputKey(FKey(Key), IE_Pressed);
        W.Tick(2);
        EXPECT_NEAR(W.Player->MoveInput.X, Case.Expected.X, 1e-9);
        EXPECT_NEAR(W.Player->MoveInput.Y, Case.Expected.Y, 1e-9);
        // Keys stay down until they are released. A D left over from the first case would cancel
        // the A of the second.
        for (const char* Key : Case.Keys)
            W.Controller->InputKey(FKey(Key), IE_Released);
        W.Tick(2);
        EXPECT_EQ(W.Player->MoveInput, FVector2D(0.0, 0.0));   // Completed clears it
    }
    // The limit also holds for input that does not come from keys: (3, 4) has length 5 and becomes
    // (0.6, 0.8).
    W.Player->SetMoveInput(FVector2D(3.0, 4.0));
    EXPECT_NEAR(W.Player->MoveInput.X, 0.6, 1e-9);
    EXPECT_NEAR(W.Player->MoveInput.Y, 0.8, 1e-9);
}

TEST(PlayerInput, TheCutKeyIsOffByDefaultButPressCutStillShifts)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    W.Tick();
    // The key goes through the controller and gets two ticks to take effect, so the shift staying
    // off is not a matter of timing. PressCut below needs no tick: it starts the shift inside the
    // call.
    W.Controller->InputKey(FKey("Gamepad_RightShoulder"), IE_Pressed, 1.0f, true);
    W.Tick(2);
    EXPECT_FALSE(W.Player->Reality->bShifting);
    W.Player->PressCut();
    EXPECT_TRUE(W.Player->Reality->bShifting);
    EXPECT_TRUE(W.Player->IsInputBlocked());

    // Refused while the manual cut is off or the player is frozen.
    FPlayerTestWorld W2;
    // A new world is needed because the first player is already shifting, and a refused second
    // press could not be told from the shift in progress.
    W2.SpawnPlayer();
    W2.Tick();
    W2.Player->bManualCutEnabled = false;
    W2.Player->PressCut();
    EXPECT_FALSE(W2.Player->Reality->bShifting);
}

TEST(PlayerInput, MouseLookOnlyInFirstPersonThreeD)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    W.Tick();
    W.Player->Look(FVector2D(10.0, 0.0));
    EXPECT_TRUE(W.Controller->GetPendingRotationInput().IsNearlyZero());
    // Switches the mode without running the blend, so the very next Look is already handled as
    // first person.
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Player->Look(FVector2D(10.0, 4.0));
    EXPECT_NE(W.Controller->GetPendingRotationInput().Yaw, 0.0);
    EXPECT_TRUE(W.Player->ToggleThirdPerson() == false);
    EXPECT_TRUE(W.Player->ToggleThirdPerson());
}

TEST(PlayerCharacter, PlaceAtFacesBySignAndAnchorsTheSideView)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    W.Tick();
    // A direction of zero counts as facing right. Below, -0.01 turns the player fully left: the
    // sign decides and the size is dropped.
    W.Player->PlaceAt(FVector(300.0, 40.0, 100.0), 0.0f);
    EXPECT_EQ(W.Player->Facing, 1.0f);
    EXPECT_NEAR(W.Player->GetActorRotation().Yaw, 0.0, 1e-6);
    EXPECT_TRUE(W.Move->bConstrainToPlane);
    // The side view keeps the player on a plane through the Y it was placed at. With the old
    // origin, the constraint would work against the new position.
    EXPECT_EQ(W.Move->GetPlaneConstraintOrigin().Y, 40.0);

    W.Player->PlaceAt(FVector(0.0, 0.0, 100.0), -0.01f);
    EXPECT_EQ(W.Player->Facing, -1.0f);
    // Yaw may come back as 180 or -180, which are the same direction; NormalizeAxis turns both
    // into 180.
    EXPECT_NEAR(FRotator::NormalizeAxis(W.Player->GetActorRotation().Yaw), 180.0, 1e-6);
    EXPECT_NEAR(FRotator::NormalizeAxis(W.Controller->GetControlRotation().Yaw), 180.0, 1e-6);

    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Player->PlaceAt(FVector(0.0, 500.0, 100.0), 1.0f);
    // First person moves in depth as well, so the plane must be released, and the body takes its
    // yaw from the controller.
    EXPECT_FALSE(W.Move->bConstrainToPlane);
    EXPECT_TRUE(W.Player->bUseControllerRotationYaw);
}

TEST(PlayerCharacter, FreezingEndsADashAndReleasingFalls)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    W.Tick(2);
    W.Player->PressDash();
    W.Tick(3);
    ASSERT_TRUE(W.Player->bDashing);
    // Pressed during the dash, this jump may still be waiting in the buffer, so freezing has two
    // things to clear: the dash and the press. A buffer time of -1 means that no jump is waiting.
    W.Player->PressJump();
    W.Player->SetFrozen(true);
    EXPECT_FALSE(W.Player->bDashing);
    EXPECT_EQ(W.Player->JumpBufferedUntil, -1.0f);
    EXPECT_EQ(W.Move->MovementMode, MOVE_None);
    EXPECT_EQ(W.Move->Velocity, FVector::ZeroVector);
    EXPECT_NEAR(W.Move->GravityScale, 1.58f, 1e-3f);
    W.Player->SetFrozen(true);   // twice: nothing more
    W.Player->PressJump();       // forgotten while frozen
    EXPECT_EQ(W.Player->JumpBufferedUntil, -1.0f);
    // Release goes to falling rather than walking, which leaves it to the movement to find the
    // floor again. The ticks after it show that the press made while frozen does not come out as a
    // late jump.
    W.Player->SetFrozen(false);
    EXPECT_EQ(W.Move->MovementMode, MOVE_Falling);
    W.Tick(3);
    EXPECT_FALSE(W.Player->bJumpedSinceGrounded);
}

TEST(PlayerCharacter, DeathRespawnsAtTheStartInTheSideViewWithFullHealth)
{
    FPlayerTestWorld W;
    W.SpawnPlayer(FVector(100.0, 0.0, 0.0));
    W.Tick(2);
    const FVector Start = W.Player->SpawnLocation;
    // Each of these steps moves the player away from its starting state: mode, place, facing and
    // freezing. The respawn has to undo them all, or the checks at the end would pass without
    // proving anything.
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Player->PlaceAt(FVector(900.0, 0.0, 100.0), -1.0f);
    W.Player->SetFrozen(true);
    W.Player->SetMoveInput(FVector2D(1.0, 0.0));
    W.Player->Health->ApplyDamage(1000.0f, 0.0f, true);
    ASSERT_TRUE(W.Player->IsDead());
    EXPECT_TRUE(W.Player->IsInputBlocked());
    EXPECT_EQ(W.Player->MoveInput, FVector2D(0.0, 0.0));
    // Checked at 1.4 s and again at 1.6 s, so the respawn must fall between the two. It also has
    // to count down while the player is frozen.
    W.RunFor(1.4);
    EXPECT_TRUE(W.Player->IsDead());
    W.RunFor(0.2);
    EXPECT_FALSE(W.Player->IsDead());
    EXPECT_FALSE(W.Player->bFrozen);
    EXPECT_EQ(W.Player->GetRealityMode(), ERealityMode::Side2D);
    EXPECT_EQ(W.Player->Facing, 1.0f);
    EXPECT_NEAR(W.Player->GetActorLocation().X, Start.X, 1.0);
    EXPECT_EQ(W.Player->Health->SecureHP, W.Player->Health->MaxHP);
}

TEST(PlayerCharacter, SideViewWeightFollowsTheShiftBlend)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    EXPECT_EQ(AMorvekPlayerCharacter::GetSideViewWeight(nullptr), 1.0f);
    struct FCase
    {
        float Blend;   // the shift blend wanted (smoothstep of RealityBlend)
        float Weight;
    };
    // The weight stays 1 up to a blend of 0.1 and is 0 from 0.45 on. The middle case is halfway,
    // (0.275 - 0.1) / 0.35 = 0.5, and gives half the weight.
    for (const FCase Case : {FCase{0.0f, 1.0f}, FCase{0.1f, 1.0f}, FCase{0.275f, 0.5f}, FCase{0.45f, 0.0f}, FCase{1.0f, 0.0f}})
    {
        SCOPED_TRACE(Case.Blend);
        // Invert the smoothstep by bisection to reach the wanted blend.
        float Lo = 0.0f, Hi = 1.0f;
        // Lo stays where the blend is below the wanted value and Hi where it has reached it, which
        // works because the smoothstep rises steadily. Sixty halvings are more than a float can
        // resolve near these values.
        for (int32 I = 0; I < 60; ++I)
        {
            const float Mid = 0.5f * (Lo + Hi);
            W.Player->Reality->RealityBlend = Mid;
            (W.Player->Reality->GetShiftBlend() < Case.Blend ? Lo : Hi) = Mid;
        }
        // The curve is flat near its end, so the search for 1 can stop a little short of it; that
        // case sets exactly 1.
        W.Player->Reality->RealityBlend = Case.Blend >= 1.0f ? 1.0f : Hi;
        EXPECT_NEAR(AMorvekPlayerCharacter::GetSideViewWeight(W.Player), Case.Weight, 1e-4f);
    }
}

TEST(PlayerCharacter, DashProgressAndInvulnerability)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    W.Tick(2);
    EXPECT_EQ(W.Player->GetDashProgress(), 0.0f);
    // A dash of zero length must give a progress of 0 instead of dividing by zero.
    W.Player->DashSeconds = 0.0f;
    W.Player->bDashing = true;
    EXPECT_EQ(W.Player->GetDashProgress(), 0.0f);
    W.Player->bDashing = false;

    EXPECT_FALSE(W.Player->IsInvulnerable());
    UMorvekSuperMove* Super = W.Player->SuperMove;
    // Protection covers the raise and the strike but ends with the recovery, so the player can be
    // hurt before the move is fully over.
    for (const auto& [Phase, bInvulnerable] : std::vector<std::pair<ESuperPhase, bool>>{
             {ESuperPhase::Raise, true}, {ESuperPhase::Strike, true}, {ESuperPhase::Recover, false}})
    {
        Super->SuperPhase = Phase;
        EXPECT_EQ(W.Player->IsInvulnerable(), bInvulnerable) << int(Phase);
    }
    Super->SuperPhase = ESuperPhase::None;
    EXPECT_EQ(AMorvekPlayerCharacter::Get(W.Player), W.Player);
}
