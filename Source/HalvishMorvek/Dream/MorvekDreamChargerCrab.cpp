/*
 * Runs an enemy through a cycle of rest, windup, charge and dizziness, then either a new windup or
 * a walk home. TickBehaviour sets the state and the velocity first, then moves the body, and last
 * applies the touch damage. The charge keeps the facing chosen in StartWindup, so the player can
 * get out of its line. Sword blows change neither its health nor its state.
 */
#include "Dream/MorvekDreamChargerCrab.h"

#include "Dream/MorvekDreamActorHelpers.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamChargerCrab, CLASS_None)
{
    MORVEK_PROPERTY(WindupSeconds);
    MORVEK_PROPERTY(SpeedPx);
    MORVEK_PROPERTY(MaxRunPx);
    MORVEK_PROPERTY(DizzySeconds);
    MORVEK_PROPERTY(ChargeDamage);
    MORVEK_PROPERTY(RestContactDamage);
    MORVEK_PROPERTY(ReturnPx);
}

namespace
{
const FName NRest("Rest"), NReturn("Return"), NWindup("Windup"), NCharge("Charge"), NDizzy("Dizzy");
}

AMorvekDreamChargerCrab::AMorvekDreamChargerCrab()
{
    DepthHalfCm = 64.0f;
    MaxHP = 1;
}

void AMorvekDreamChargerCrab::BeginPlay()
{
    SetupBody(FName("crab_charger"), 36.0f, 26.0f, 0.0f);
    Facing = -1.0f;
    AMorvekDreamEnemy::BeginPlay();
    Sprite->PlayClip(FName("idle"), true);
}

bool AMorvekDreamChargerCrab::CanSeePlayer(const AMorvekPlayerCharacter* Player) const
{
    if (!Player)
        return false;
    const double X = Player->GetActorLocation().X;
    // The right end has no slack, and the heights are compared feet to feet, so a player 96 cm or
    // more above or below goes unnoticed.
    return X >= MinX - 96.0 && X < MaxX && std::abs(DreamFeetZ(Player) - GetActorLocation().Z) < 96.0;
}

void AMorvekDreamChargerCrab::StartWindup(const AMorvekPlayerCharacter* Player)
{
    if (Player)
    {
        const double Dx = Player->GetActorLocation().X - GetActorLocation().X;
        // Within 1 cm the side is unclear, so the old facing stays.
        if (std::abs(Dx) > 1.0)
            Facing = Dx < 0.0 ? -1.0f : 1.0f;
    }
    SetState(NWindup);
    VelocityX = 0.0f;
    Sprite->PlayClip(FName("dash_windup"), true, WindupSeconds);
    PlayCue(FName("Dream.Charger.Windup"));
}

void AMorvekDreamChargerCrab::TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player)
{
    const double X = GetActorLocation().X;
    if (State == NRest)
    {
        VelocityX = 0.0f;
        Sprite->PlayClip(FName("idle"));
        FacePlayer(Player, 260.0f);
        if (CanSeePlayer(Player) && StateTime > 0.3f)
            StartWindup(Player);
    }
    else if (State == NReturn)
    {
        const double ToHome = HomeLocation.X - X;
        VelocityX = 4.0f * ReturnPx * (ToHome >= 0.0 ? 1.0f : -1.0f);
        Sprite->PlayClip(FName("scuttle"));
        FacePlayer(Player, 260.0f);
        // The 16 cm tolerance keeps it from stepping back and forth over its home: at 160 cm/s a
        // 30 fps step is about 5 cm.
        if (std::abs(ToHome) < 16.0)
        {
            SetState(NRest);
            VelocityX = 0.0f;
        }
        else if (CanSeePlayer(Player) && StateTime > 0.3f)
            StartWindup(Player);
    }
    else if (State == NWindup)
    {
        VelocityX = 0.0f;
        if (StateTime >= WindupSeconds)
        {
            SetState(NCharge);
            // A new strike number, a zeroed distance and a cleared landed mark keep the last
            // charge from affecting this one.
            ++StrikeId;
            RunCm = 0.0f;
            bStrikeLanded = false;
            Sprite->PlayClip(FName("dash"), true);
            PlayCue(FName("Dream.Charger.Dash"));
        }
    }
    else if (State == NCharge)
    {
        VelocityX = 4.0f * SpeedPx * Facing;
        // The distance is summed from the commanded speed, not from the actual movement. At 175
        // px/s, or 700 cm/s, the limit of 260 px, or 1040 cm, is reached after about 1.5 s.
        RunCm += std::abs(VelocityX) * DeltaSeconds;
        // StateTime caps the contact time, since the blow can't have landed before the charge
        // began.
        if (Player && OverlapsPlayerWithRect(Player, FName("attack"), 0.0f))
            StrikePlayer(Player, ChargeDamage, false, "Charge", GetRectContactSecondsAgo(Player, FName("attack"), 0.0f, StateTime));
        const bool bBlocked = Facing > 0.0f ? bBlockedRight : bBlockedLeft;
        // A wall on the leading side, the run limit or the lane's end stops the charge. The
        // leading edge may pass the right end by 16 cm and the left end by 120 cm.
        const bool bStop = bBlocked || RunCm > 4.0f * MaxRunPx || (Facing > 0.0f && X + 2.0 * WidthPx > MaxX + 16.0) ||
                           (Facing < 0.0f && X - 2.0 * WidthPx < MinX - 120.0);
        if (bStop)
        {
            SetState(NDizzy);
            VelocityX = -160.0f * Facing;
            Sprite->PlayClip(FName("dash_recover"), true);
            PlayCue(FName("Dream.Charger.Brake"));
        }
    }
    else if (State == NDizzy)
    {
        // Raising the factor to 60 times the step makes the recoil fade alike at any frame rate:
        // after 0.1 s, 160 cm/s has dropped to about 85.
        VelocityX *= std::pow(0.9f, 60.0f * DeltaSeconds);
        if (Sprite->CurrentClip != FName("dash_recover") || Sprite->bClipFinished)
        {
            Sprite->PlayClip(FName("idle"));
            FacePlayer(Player, 260.0f);
        }
        if (StateTime >= DizzySeconds)
        {
            if (CanSeePlayer(Player))
                StartWindup(Player);
            else
                SetState(NReturn);
        }
    }

    MoveEnemy(DeltaSeconds);
    WindupFlash = 0.0f;
    DipPx = 0;
    Glint->Opacity = 0.0f;
    Sprite->Flash = Flash;
    // The last argument is false just while charging, when the attack box deals ChargeDamage
    // instead.
    TouchPlayer(Player, RestContactDamage, State != NCharge);
}

EMorvekDreamHit AMorvekDreamChargerCrab::ReceiveSwordHit(AMorvekPlayerCharacter* Player)
{
    Flash = 0.5f;
    if (IsStrikeFromAbove(Player, 4.0f * HeightPx))
        BouncePlayer(Player);
    return EMorvekDreamHit::Clank;
}
