// The dream self-test's walking bot: it runs forward, jumps at walls, pits and when stalled, kicks
// up the wall-jump shaft, waits before the leaf crab and parries its claw, and fires the super at
// the boulder when it stalls with a full gauge.

#include "SelfTests/MorvekDreamTest.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamLevel.h"
#include "Dream/MorvekDreamScene.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"

#include <cmath>

float AMorvekDreamTest::LastWallKickSeconds = -100.0f;
int32 AMorvekDreamTest::SeenKickCount = 0;
float AMorvekDreamTest::LeafHoldStartSeconds = -1.0f;
bool AMorvekDreamTest::bParryHeld = false;
float AMorvekDreamTest::LastSuperSeconds = -100.0f;
bool AMorvekDreamTest::bSuperUsed = false;

namespace
{
// Columns are 16 px wide, so 143 to 149 span x from 2288 up to, but not including, 2400.
constexpr int32 ShaftFirstColumn = 143;
constexpr int32 ShaftLastColumn = 149;
constexpr double ShaftTopPx = 322.0;   // below its lips (y 320) the shaft: the floor jump, then kicks
}

FVector2D AMorvekDreamTest::FeetPixelOf(const FVector& Root, float ScaledHalfHeight, const FVector& DreamOrigin)
{
    // With the origin at X 0, Z 1000, a root at X 400, Z 500 and a half height of 96, the feet are
    // at Z 404, which gives pixel (100, 149).
    return FVector2D((Root.X - DreamOrigin.X) / 4.0, (DreamOrigin.Z - (Root.Z - double(ScaledHalfHeight))) / 4.0);
}

FVector2D AMorvekDreamTest::GetFeetPixel(const AMorvekDreamScene& Scene, const AMorvekPlayerCharacter& Player) const
{
    (void)Scene;
    return FeetPixelOf(Player.GetActorLocation(), Player.GetScaledCapsuleHalfHeight(), GetDreamOrigin());
}

FString AMorvekDreamTest::StuckDetail(const FVector2D& Feet)
{
    return Printf("stuck at tile %.1f, %.1f", Feet.X / 16.0, Feet.Y / 16.0);
}

EMorvekDreamBotJump AMorvekDreamTest::DecideJump(const FMorvekDreamLevel& Level, const FVector2D& Feet, bool bStalled)
{
    const int32 Column = int32(std::floor(Feet.X / 16.0));
    // The 1 px lift keeps feet resting on a tile's top edge in the row above it: y 320 gives 319 /
    // 16, row 19, while the floor itself is row 20.
    const int32 Row = int32(std::floor((Feet.Y - 1.0) / 16.0));
    const int32 Next = Column + 1;
    // Outside the level counts as solid, so the bot jumps at the level's end as at a wall.
    const bool bOutside = Next < 0 || Next >= Level.LevelWidthTiles || Row < 0 || Row >= Level.LevelHeightTiles;
    const bool bSolidAhead = bOutside || Level.IsSolid(Next, Row) || Level.IsSolid(Next, Row - 1);
    // The gap to the next column runs from just over 0 to 16 px. At x 100 the next column starts
    // at 112, a gap of 12, so the bot jumps; at x 97 the gap is 15 and it walks on.
    if (bSolidAhead && 16.0 * Next - Feet.X < 14.0)
        return EMorvekDreamBotJump::Wall;
    // The window reaches from 12 px before the pit's left edge to 2 px past it: for an edge at
    // 500, x 488 to 502.
    for (const FMorvekDreamPit& Pit : Level.Pits)
        if (Feet.X >= Pit.BoxPx.Min.X - 12.0 && Feet.X <= Pit.BoxPx.Min.X + 2.0)
            return EMorvekDreamBotJump::Pit;
    return bStalled ? EMorvekDreamBotJump::Stalled : EMorvekDreamBotJump::None;
}

void AMorvekDreamTest::SetMoveAlong(AMorvekPlayerCharacter& Player, float Value, bool bForward) const
{
    // The 3D run is forward input on Y, the side view's run is sideways input on X; a caller with
    // the wrong flag would steer across the lane.
    Player.SetMoveInput(bForward ? FVector2D(0.0, Value) : FVector2D(Value, 0.0));
}

bool AMorvekDreamTest::IsWallAhead(const AMorvekPlayerCharacter& Player, float Direction) const
{
    const UWorld* World = GetWorld();
    if (!World || !Player.GetCapsuleComponent())
        return false;
    const FVector Start = Player.GetActorLocation();
    const FVector End = Start + FVector(14.0 * Direction, 0.0, 0.0);
    static const FName Tag("DreamTestWall");
    const FCollisionQueryParams Params(Tag, false, &Player);
    FHitResult Hit;
    // The slimmer, shorter capsule keeps the sweep off the floor and off walls merely brushed. Its
    // side starts 2 cm inside the real one, so 14 cm of travel looks 12 cm ahead.
    const FCollisionShape Shape =
        FCollisionShape::MakeCapsule(Player.GetScaledCapsuleRadius() - 2.0f, Player.GetScaledCapsuleHalfHeight() - 12.0f);
    // A normal with Z below 0.3 belongs to a face within about 17 degrees of upright.
    return World->SweepSingleByChannel(Hit, Start, End, FQuat::Identity, ECC_Pawn, Shape, Params) && Hit.bBlockingHit &&
           std::abs(Hit.ImpactNormal.Z) < 0.3;
}

void AMorvekDreamTest::PressJumpFor(AMorvekPlayerCharacter& Player, float HoldSeconds, bool bWallKick)
{
    // Releasing first makes this a fresh press even when the previous jump is still held.
    Player.ReleaseJump();
    Player.PressJump();
    (bWallKick ? LastWallKickSeconds : LastJumpSeconds) = Now();
    // Both kinds of jump share this one timer, so a new press replaces the release still pending;
    // DriveRun lets go on a later frame.
    JumpReleaseSeconds = Now() + HoldSeconds;
}

void AMorvekDreamTest::DriveRun(AMorvekPlayerCharacter& Player, bool bThreeD)
{
    const float T = Now();
    const AMorvekDreamScene* Scene = DreamScene.Get();
    if (!Scene)
        return;
    // This runs before the shaft and crab branches, which return early and would otherwise leave
    // the jump held.
    if (JumpReleaseSeconds > 0.0f && T >= JumpReleaseSeconds)
    {
        Player.ReleaseJump();
        JumpReleaseSeconds = -1.0f;
    }
    const FVector2D Feet = GetFeetPixel(*Scene, Player);
    const int32 Column = int32(std::floor(Feet.X / 16.0));
    const UCharacterMovementComponent* Move = Player.GetCharacterMovement();
    const bool bOnGround = Move && Move->IsMovingOnGround();
    const FVector Velocity = Player.GetVelocity();

    // The wall-jump shaft: kick from wall to wall, turning round after each kick.
    if (Column >= ShaftFirstColumn && Column <= ShaftLastColumn && Feet.Y > ShaftTopPx)
    {
        if (bOnGround)
        {
            // Each climb starts toward +X, whatever direction the last kick left behind.
            KickDirection = 1.0f;
            SetMoveAlong(Player, 1.0f, bThreeD);
            // The floor jump waits for column 145, so the bot is well inside the shaft when it
            // leaves the ground.
            if (T - LastJumpSeconds > 0.35f && Column >= ShaftFirstColumn + 2)
                PressJumpFor(Player, 0.4f, false);
            return;
        }
        const int32 Kicks = Player.GetWallJumpCount();
        // A clock behind the last kick means a new world, and a smaller count means the player's
        // counter restarted. Either way the count is taken over without turning round.
        if (T < LastWallKickSeconds || Kicks < SeenKickCount)
        {
            SeenKickCount = Kicks;
            LastWallKickSeconds = -100.0f;
        }
        else if (Kicks > SeenKickCount)
        {
            // The turn follows the player's counted kick, not the button press, so a press that
            // gave no kick leaves the bot pushing at the same wall.
            KickDirection = -KickDirection;
            LastKickFlipSeconds = T;
            SeenKickCount = Kicks;
        }
        SetMoveAlong(Player, KickDirection, bThreeD);
        // The waits leave time to cross after a turn and space out repeated presses; above 900
        // cm/s upward the bot lets the rise slow first.
        if (IsWallAhead(Player, KickDirection) && T - LastKickFlipSeconds > 0.2f && T - LastWallKickSeconds > 0.1f &&
            Velocity.Z < 900.0)
            PressJumpFor(Player, 0.2f, true);
        return;
    }

    // The leaf crab: hold before its wall and parry the claw as it comes.
    if (T < LeafHoldStartSeconds)
    {
        LeafHoldStartSeconds = -1.0f;
        bParryHeld = false;
    }
    AMorvekDreamLeafCrab* Crab = nullptr;
    for (AMorvekDreamLeafCrab* C : TActorRange<AMorvekDreamLeafCrab>(GetWorld()))
    {
        Crab = C;
        break;
    }
    if (Crab && Crab->Block && Crab->BlockBox.IsValid && !Crab->IsCleared())
    {
        // World centimetres: for a block starting at X 1000 the hold point is 940. The bot takes
        // over past 880, walks right below 932, back above 948 and stands still between.
        const double Hold = Crab->BlockBox.Min.X - 60.0;
        const double X = Player.GetActorLocation().X;
        if (X > Hold - 60.0 && X < Crab->BlockBox.GetCenter().X)
        {
            if (LeafHoldStartSeconds < 0.0f)
                LeafHoldStartSeconds = T;
            SetMoveAlong(Player, X < Hold - 8.0 ? 1.0f : X > Hold + 8.0 ? -1.0f : 0.0f, bThreeD);
            if (bParryHeld && Crab->State == FName("Shed"))
            {
                Player.ReleaseParry();
                bParryHeld = false;
            }
            else if (Crab->State == FName("Windup") && Crab->StateTime >= Crab->WindupSeconds - 0.02f)
            {
                // The press comes in the last 0.02 s of the windup and repeats on later frames
                // while that state lasts; Shed ends it.
                Player.PressParry();
                bParryHeld = true;
            }
            // Waiting counts as progress for 30 s from the first hold in this world, so the stuck
            // limit cannot fail the run meanwhile. After that the limit counts again.
            if (T - LeafHoldStartSeconds < 30.0f)
                LastProgressSeconds = T;
            return;
        }
    }
    else if (bParryHeld)
    {
        // With the crab cleared or gone, the branch above no longer runs, so the held parry is let
        // go here.
        Player.ReleaseParry();
        bParryHeld = false;
    }

    SetMoveAlong(Player, 1.0f, bThreeD);
    if (!bOnGround || T - LastJumpSeconds < 0.3f)
        return;
    if (T < LastSuperSeconds)
        LastSuperSeconds = -100.0f;
    const bool bStalled = Velocity.X < 30.0 && T - LastProgressSeconds > 0.6f;
    const EMorvekDreamBotJump Why = DecideJump(Scene->Level, Feet, bStalled);
    if (Why == EMorvekDreamBotJump::None)
        return;
    // A stall in 2D with a full gauge spends the super instead of jumping. For the next 1.5 s a
    // further stall falls through to the jump, so the two take turns.
    if (Why == EMorvekDreamBotJump::Stalled && !bThreeD && Player.GetSuperGauge() >= 0.99f && T - LastSuperSeconds > 1.5f)
    {
        LastSuperSeconds = T;
        bSuperUsed = true;
        Player.PressSuper();
        return;
    }
    PressJumpFor(Player, 0.45f, false);
}
