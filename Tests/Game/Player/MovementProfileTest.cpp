// The movement profiles: reading the file (units, scaled keys, letter case, non-numbers), the
// selection by console variable, and applying a profile to the player's character movement and
// its own properties, classic and exact, and back.

#include "Support/PlayerTestTypes.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Framework/CharacterMovementComponent.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Player/MorvekMovementProfile.h"
#include "Player/MorvekMovementProfileTable.h"

#include <gtest/gtest.h>

namespace
{
// Gives the same Missing value whether the profile or the key is absent. A profile that really
// held -12345 would therefore look as if the key were not there.
float ValueOf(const FMorvekMovementProfileTable& Table, const char* Profile, const char* Key, float Missing = -12345.0f)
{
    const FMorvekProfileValues* Values = Table.Find(FName(Profile));
    if (!Values)
        return Missing;
    const auto It = Values->find(Key);
    return It == Values->end() ? Missing : It->second;
}
}

TEST(MovementProfileFile, PixelProfilesScaleTheListedKeys)
{
    struct FCase
    {
        const char* Text;
        float RunSpeed;
        float JumpCut;
    };
    // Scaling needs both conditions at once: the unit is px and the key is in scaledKeys. Then 128
    // becomes 128 * 4 = 512; with cm, no unit or no list it stays 128. jumpCut is not listed in
    // any case, so it keeps 0.35 even in a px profile.
    const FCase Cases[] = {
        {R"({"scaledKeys": ["runSpeed"], "profiles": {"P": {"unit": "PX", "runSpeed": 128, "jumpCut": 0.35}}})", 512.0f, 0.35f},
        {R"({"scaledKeys": ["RUNSPEED"], "profiles": {"P": {"unit": "px", "runSpeed": 128, "jumpCut": 0.35}}})", 512.0f, 0.35f},
        {R"({"scaledKeys": ["runSpeed"], "profiles": {"P": {"unit": "cm", "runSpeed": 128, "jumpCut": 0.35}}})", 128.0f, 0.35f},
        {R"({"scaledKeys": ["runSpeed"], "profiles": {"P": {"runSpeed": 128, "jumpCut": 0.35}}})", 128.0f, 0.35f},
        {R"({"profiles": {"P": {"unit": "px", "runSpeed": 128, "jumpCut": 0.35}}})", 128.0f, 0.35f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        FMorvekMovementProfileTable Table;
        ASSERT_TRUE(Table.ReadFromText(Case.Text));
        EXPECT_EQ(ValueOf(Table, "P", "runSpeed"), Case.RunSpeed);
        EXPECT_EQ(ValueOf(Table, "p", "RunSpeed"), Case.RunSpeed);   // names and keys ignore case
        EXPECT_FLOAT_EQ(ValueOf(Table, "P", "jumpCut"), Case.JumpCut);
    }
}

TEST(MovementProfileFile, OnlyNumbersAreKeptAndBrokenTextChangesNothing)
{
    FMorvekMovementProfileTable Table;
    // Values that are not JSON numbers are dropped one key at a time, so runSpeed survives beside
    // them. A profile that is not an object, as Q here, gets no entry, and the read as a whole
    // still succeeds.
    ASSERT_TRUE(Table.ReadFromText(
        R"({"profiles": {"P": {"exact": true, "coyote": "0.2", "dashTime": null, "runSpeed": 300}, "Q": 5}})"));
    EXPECT_EQ(ValueOf(Table, "P", "exact"), -12345.0f);
    EXPECT_EQ(ValueOf(Table, "P", "coyote"), -12345.0f);
    EXPECT_EQ(ValueOf(Table, "P", "dashTime"), -12345.0f);
    EXPECT_EQ(ValueOf(Table, "P", "runSpeed"), 300.0f);
    EXPECT_EQ(Table.Find(FName("Q")), nullptr);

    EXPECT_FALSE(Table.ReadFromText("{ not json"));
    EXPECT_FALSE(Table.ReadFromText("[1, 2]"));
    EXPECT_EQ(ValueOf(Table, "P", "runSpeed"), 300.0f);   // the last good read stays

    // A successful read replaces the whole table. The root is an object, so this counts as good
    // although it holds no profiles, and the earlier 300 is gone.
    EXPECT_TRUE(Table.ReadFromText(R"({"profiles": 3})"));
    EXPECT_TRUE(Table.IsEmpty());
}

// Sets LastTimeStamp by hand instead of relying on the clock, since two saves close together may
// get the same stamp from the file system.
TEST(MovementProfileFile, TheFileIsReadAgainOnlyWhenItsTimeStampChanges)
{
    const FString Dir = FPaths::Combine(FPaths::ProjectSavedDir(), "Tests/MovementProfiles");
    IFileManager::Get().MakeDirectory(Dir, true);
    const FString Path = FPaths::Combine(Dir, "movement_profiles.json");
    ASSERT_TRUE(FFileHelper::SaveStringToFile(R"({"profiles": {"P": {"runSpeed": 100}}})", Path));

    FMorvekMovementProfileTable Table;
    Table.RefreshFromFile(Path);
    EXPECT_EQ(ValueOf(Table, "P", "runSpeed"), 100.0f);

    // Same time stamp: the new text is not read.
    const FDateTime Stamp = IFileManager::Get().GetTimeStamp(Path);
    ASSERT_TRUE(FFileHelper::SaveStringToFile(R"({"profiles": {"P": {"runSpeed": 200}}})", Path));
    // Makes the second save look already read, so the refresh leaves 100 in place although the
    // file now says 200.
    Table.LastTimeStamp = IFileManager::Get().GetTimeStamp(Path);
    Table.RefreshFromFile(Path);
    EXPECT_EQ(ValueOf(Table, "P", "runSpeed"), 100.0f);

    // A new time stamp reads it; a broken file keeps the table and is not read again.
    Table.LastTimeStamp = FDateTime(Stamp.GetTicks() - 1);
    Table.RefreshFromFile(Path);
    EXPECT_EQ(ValueOf(Table, "P", "runSpeed"), 200.0f);
    ASSERT_TRUE(FFileHelper::SaveStringToFile("{ broken", Path));
    Table.LastTimeStamp = FDateTime(0);
    Table.RefreshFromFile(Path);
    EXPECT_EQ(ValueOf(Table, "P", "runSpeed"), 200.0f);
    // The stamp is recorded even when the parse fails. Otherwise the same broken file would be
    // parsed again at each refresh until it was saved anew.
    EXPECT_EQ(Table.LastTimeStamp, IFileManager::Get().GetTimeStamp(Path));

    // A missing file leaves an empty table trying again each time.
    FMorvekMovementProfileTable Empty;
    Empty.RefreshFromFile(FPaths::Combine(Dir, "missing.json"));
    EXPECT_TRUE(Empty.IsEmpty());
}

TEST(MovementProfileFile, ShippedFileHasThreeCompleteProfiles)
{
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FMorvekMovementProfileTable::GetDefaultPath()));
    FMorvekMovementProfileTable Table;
    ASSERT_TRUE(Table.ReadFromText(Text));
    // A key counts as present when its value is a number. Writing exact as true in the file would
    // fail here, because the reader drops it; it has to be a number such as 1.
    const char* Keys[] = {"runSpeed", "groundAccel", "groundDecel", "groundFriction", "airAccel", "airDecel", "jumpVel",
                          "gravityDown", "gravityUp", "maxFall", "jumpCut", "coyote", "jumpBuffer", "dashSpeed", "dashTime",
                          "dashCooldown", "dashIFrameStart", "dashIFrames", "wallJumpVx", "wallJumpVy", "wallJumpLock",
                          "wallSlide", "wallCoyote", "dashStartShare", "dashEndShare", "exact", "dashBuffer", "sprintMult",
                          "knockDrag", "wallJump", "analog3D"};
    for (const char* Profile : UMorvekMovementProfile::ProfileNames)
    {
        SCOPED_TRACE(Profile);
        ASSERT_NE(Table.Find(FName(Profile)), nullptr);
        for (const char* Key : Keys)
            EXPECT_NE(ValueOf(Table, Profile, Key), -12345.0f) << Key;
    }
    // The classic 2D profile is the exact model written in art pixels.
    EXPECT_EQ(ValueOf(Table, "Classic2D", "exact"), 1.0f);
    EXPECT_EQ(ValueOf(Table, "Classic2D", "runSpeed"), 512.0f);
    EXPECT_EQ(ValueOf(Table, "Classic2D", "jumpCut"), 0.35f);
}

TEST(MovementProfileSelection, ConsoleVariableIsClampedAndNamesSelect)
{
    struct FCase
    {
        int32 Value;
        int32 Index;
    };
    // The index is clamped to 0..2, one for each profile, so 5 and 7 both give 2, and -1 and -3
    // both give 0.
    for (const FCase Case : {FCase{5, 2}, FCase{-1, 0}, FCase{1, 1}, FCase{7, 2}, FCase{-3, 0}})
    {
        CVarMorvekMovementProfile->Set(Case.Value, ECVF_SetByCode);
        EXPECT_EQ(UMorvekMovementProfile::GetSelectedIndex(), Case.Index) << Case.Value;
    }
    // Selecting by name ignores case and writes the index to the variable: classic2d moves it from
    // the -3 of the last case to 0. Sprint matches no profile and leaves that 0 alone; ThreeD then
    // sets 1.
    UMorvekMovementProfile::SelectProfileByName(FName("classic2d"));
    EXPECT_EQ(CVarMorvekMovementProfile.GetValueOnGameThread(), 0);
    UMorvekMovementProfile::SelectProfileByName(FName("Sprint"));
    EXPECT_EQ(CVarMorvekMovementProfile.GetValueOnGameThread(), 0);
    UMorvekMovementProfile::SelectProfileByName(FName("ThreeD"));
    EXPECT_EQ(CVarMorvekMovementProfile.GetValueOnGameThread(), 1);
    // The variable outlives the test, so it goes back to 2, Balanced, the profile the classic
    // apply test expects right after spawning.
    CVarMorvekMovementProfile->Set(2, ECVF_SetByCode);
}

namespace
{
// There is no unit and no scaledKeys, so the numbers are used as written. The gaps matter too:
// Balanced has no runSpeed and no gravity keys, which lets the tests see what a missing key does.
const char* const ApplyProfiles = R"({
  "profiles": {
    "Classic2D": {"exact": 1, "runSpeed": 512},
    "ThreeD": {"runSpeed": 700, "groundAccel": 2000, "airAccel": 500, "jumpVel": 900, "gravityDown": 1960, "gravityUp": 980, "maxFall": 1200},
    "Balanced": {"groundAccel": 2000, "airAccel": 3000, "wallSlide": 150, "dashTime": 0.3}
  }
})";
}

TEST(MovementProfileApply, ClassicValuesGoToTheMovementAndTheCharacter)
{
    FPlayerTestWorld W(1.0 / 120.0, ApplyProfiles);
    W.SpawnPlayer();
    // Balanced: air control from the accelerations (clamped), missing keys as they were, the
    // wall and share keys at their defaults when missing.
    EXPECT_EQ(W.Move->MaxAcceleration, 2000.0f);
    // Air control is airAccel / groundAccel, held to at most 1: 3000 / 2000 = 1.5 becomes 1 here,
    // and ThreeD further down gives 500 / 2000 = 0.25.
    EXPECT_EQ(W.Move->AirControl, 1.0f);
    EXPECT_EQ(W.Move->MaxWalkSpeed, 600.0f);
    EXPECT_EQ(W.Player->WallSlideSpeed, 150.0f);
    EXPECT_EQ(W.Player->DashSeconds, 0.3f);
    EXPECT_EQ(W.Player->WallJumpAwaySpeed, 560.0f);
    EXPECT_EQ(W.Player->DashStartSpeedShare, 1.0f);
    EXPECT_TRUE(W.Move->bUseSeparateBrakingFriction);
    EXPECT_FALSE(W.Player->bExactMovement);

    // A change of the console variable applies at the next tick.
    CVarMorvekMovementProfile->Set(1, ECVF_SetByCode);
    W.Tick();
    EXPECT_EQ(W.Move->MaxWalkSpeed, 700.0f);
    EXPECT_EQ(W.Move->AirControl, 0.25f);
    EXPECT_EQ(W.Move->JumpZVelocity, 900.0f);

    // Gravity by rising and falling, and the fall cap.
    W.Player->LaunchCharacter(FVector(0.0, 0.0, 900.0), false, true);
    // The launch also puts the character into falling, so the downward speed written by hand
    // afterwards is not discarded by walking. The scale is the profile's gravity over the world's
    // 980, here 980 / 980 = 1.
    W.Tick();
    EXPECT_NEAR(W.Move->GravityScale, 1.0f, 1e-6f);   // rising: gravityUp 980
    W.Move->Velocity.Z = -1500.0;
    // With Z negative, gravityDown applies: 1960 / 980 = 2. The cap has to win over the gravity of
    // the same tick, so -1500 must come out no lower than -1200.
    W.Tick();
    EXPECT_GE(W.Move->Velocity.Z, -1200.0);
    EXPECT_NEAR(W.Move->GravityScale, 2.0f, 1e-6f);
    CVarMorvekMovementProfile->Set(2, ECVF_SetByCode);
}

TEST(MovementProfileApply, AChangeDuringADashWaitsForItsEnd)
{
    FPlayerTestWorld W(1.0 / 120.0, ApplyProfiles);
    W.SpawnPlayer();
    W.Tick(2);
    W.Player->PressDash();
    CVarMorvekMovementProfile->Set(1, ECVF_SetByCode);
    // The new index is already set, but the dash runs on with Balanced's 600. Swapping the values
    // halfway would mix two profiles in one dash.
    W.Tick();
    EXPECT_TRUE(W.Player->bDashing);
    EXPECT_EQ(W.Move->MaxWalkSpeed, 600.0f);
    W.TickUntil([&] { return !W.Player->bDashing; });
    W.Tick();
    EXPECT_EQ(W.Move->MaxWalkSpeed, 700.0f);
    CVarMorvekMovementProfile->Set(2, ECVF_SetByCode);
}

TEST(MovementProfileApply, ExactNeutralisesTheMovementAndClassicKeysComeFromTheNewProfile)
{
    FPlayerTestWorld W(1.0 / 120.0, ApplyProfiles);
    W.SpawnPlayer();
    CVarMorvekMovementProfile->Set(0, ECVF_SetByCode);
    W.Tick();
    UMorvekMovementProfile* Profile = W.Player->GetMovementProfile();
    ASSERT_NE(Profile, nullptr);
    EXPECT_TRUE(Profile->bExact);
    EXPECT_TRUE(W.Player->bExactMovement);
    // The model works out the velocity itself, so the movement component must add nothing: no
    // acceleration, friction, air control or gravity, and a walking limit so high that it does not
    // trim the model's speeds.
    EXPECT_EQ(W.Move->MaxWalkSpeed, 100000.0f);
    EXPECT_EQ(W.Move->MaxAcceleration, 0.0f);
    EXPECT_EQ(W.Move->GroundFriction, 0.0f);
    EXPECT_EQ(W.Move->AirControl, 0.0f);
    EXPECT_EQ(W.Move->GravityScale, 0.0f);

    // Back to a classic profile: its keys are applied, and a key it lacks keeps what the exact
    // mode left.
    CVarMorvekMovementProfile->Set(2, ECVF_SetByCode);
    W.Tick();
    EXPECT_FALSE(W.Player->bExactMovement);
    EXPECT_EQ(W.Move->MaxAcceleration, 2000.0f);
    EXPECT_EQ(W.Move->AirControl, 1.0f);
    EXPECT_TRUE(W.Move->bUseSeparateBrakingFriction);
    // Balanced has no runSpeed, so the 100000 from exact mode stays, where a player spawned
    // straight into Balanced has 600. The outcome for a missing key thus depends on the profile
    // applied before, but the gravity scale is set again even without its keys.
    EXPECT_EQ(W.Move->MaxWalkSpeed, 100000.0f);
    EXPECT_EQ(W.Move->BrakingDecelerationWalking, 0.0f);
    EXPECT_EQ(W.Move->GroundFriction, 0.0f);
    EXPECT_EQ(W.Move->GravityScale, 1.0f);   // no gravity keys: the world's gravity
}

TEST(MovementProfileApply, ExactModelRunsTheCharacterWithItsNumbers)
{
    FPlayerTestWorld W(1.0 / 120.0, ApplyProfiles);
    CVarMorvekMovementProfile->Set(0, ECVF_SetByCode);
    W.SpawnPlayer();
    W.Tick(3);
    UMorvekMovementProfile* Profile = W.Player->GetMovementProfile();
    ASSERT_TRUE(Profile && Profile->bExact);
    W.Player->SetMoveInput(FVector2D(1.0, 0.0));
    // Half a second is enough to reach full speed, so the next half covers 512 * 0.5 = 256 cm,
    // which shows that the actor really travels at the model's velocity.
    W.RunFor(0.5);
    EXPECT_NEAR(Profile->Velocity2D.X, 512.0, 1e-3);
    EXPECT_NEAR(W.Move->Velocity.X, 512.0, 1.0);
    const double X0 = W.Player->GetActorLocation().X;
    W.RunFor(0.5);
    EXPECT_NEAR(W.Player->GetActorLocation().X - X0, 256.0, 2.0);

    // Presses go to the model: a jump leaves the ground at the model's take-off speed, and the
    // classic dash never starts.
    W.Player->PressJump();
    W.Tick();
    EXPECT_FALSE(W.Move->IsMovingOnGround());
    // Neither this take-off speed nor the 1620 of the dash below is in ApplyProfiles, so both come
    // from outside the profile text.
    EXPECT_GT(Profile->VerticalSpeed, 1300.0f);
    W.Player->PressDash();
    EXPECT_EQ(W.Player->DashDistanceLeftCm, 0.0f);
    W.Tick();
    EXPECT_TRUE(W.Player->bDashing);   // the model's air dash, mirrored on the player
    EXPECT_NEAR(W.Move->Velocity.X, 1620.0, 1.0);

    // A launch with its horizontal speed overridden blocks steering for 0.25 s.
    W.RunFor(1.0);
    // Rightward input is still held, so -300 shows that the launch replaces the model's velocity
    // at once, without waiting for a tick.
    W.Player->LaunchCharacter(FVector(-300.0, 0.0, 400.0), true, true);
    EXPECT_NEAR(Profile->KnockTime, 0.25f, 1e-6f);
    EXPECT_EQ(Profile->Velocity2D.X, -300.0);
    CVarMorvekMovementProfile->Set(2, ECVF_SetByCode);
}
