/*
 * Drives a crab that patrols, notices the player, approaches, and attacks through windup, strike,
 * recovery and a pause before approaching again. TickBehaviour picks state and velocity from the
 * position at the frame's start, then moves the body, and last sets the attack frame, star and
 * flash to match the resulting state. OnParried and ReceiveSwordHit break into this cycle from
 * outside with stun, hurt or death. The guard variant shares the whole cycle but shrugs off blows
 * unless it is stunned.
 */
#include "Dream/MorvekDreamCrab.h"

#include "Dream/MorvekDreamActorRegistry.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"
#include "Props/MorvekDreamSpriteData.h"

#include "Core/Strings.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamCrab, CLASS_None)
{
    MORVEK_PROPERTY(bGuard);
    MORVEK_PROPERTY(WalkPx);
    MORVEK_PROPERTY(ChasePx);
    MORVEK_PROPERTY(NoticePx);
    MORVEK_PROPERTY(ReachPx);
    MORVEK_PROPERTY(WindupSeconds);
    MORVEK_PROPERTY(StrikeSeconds);
    MORVEK_PROPERTY(RecoverSeconds);
    MORVEK_PROPERTY(RecoverAnimSeconds);
    MORVEK_PROPERTY(CoolSeconds);
    MORVEK_PROPERTY(LungePx);
    MORVEK_PROPERTY(StrikeDamage);
    MORVEK_PROPERTY(ContactDamage);
    MORVEK_PROPERTY(StunSeconds);
    MORVEK_PROPERTY(HurtSeconds);
    MORVEK_PROPERTY(FaceRangePx);
}

namespace
{
const FName NPatrol("Patrol"), NAlert("Alert"), NApproach("Approach"), NWindup("Windup"), NStrike("Strike"),
    NRecover("Recover"), NCool("Cool"), NHurt("Hurt"), NStun("Stun"), NDying("Dying");
}

AMorvekDreamCrab::AMorvekDreamCrab()
{
    MaxHP = 3;
}

void AMorvekDreamCrab::ApplyObjectRecord(const FMorvekDreamSpawnInfo& Info)
{
    AMorvekDreamEnemy::ApplyObjectRecord(Info);
    const FString Guard = Str::ToLower(Str::Trim(FindRecordValue(Info, "guard")));
    bGuard = Guard == "true" || Guard == "1" || Guard == "yes";
    // The sheet name alone also makes a guard, even where the record's guard value says false.
    // BeginPlay chooses the sheet from bGuard, so the record must be applied before it.
    if (!bGuard)
        bGuard = Str::CompareIgnoreCase(FindRecordValue(Info, "sheet"), "crab_guard") == 0;
    const FString Hp = FindRecordValue(Info, "hp");
    if (!Hp.empty())
        MaxHP = std::max(int32(std::trunc(ParseRecordNumber(Hp))), 1);
}

void AMorvekDreamCrab::BeginPlay()
{
    SetupBody(FName(bGuard ? "crab_guard" : "crab"), 24.0f, 14.0f, 0.0f);
    PatrolDir = -1.0f;
    Facing = -1.0f;
    AMorvekDreamEnemy::BeginPlay();
    Sprite->PlayClip(FName("idle"), true);
}

FName AMorvekDreamCrab::GetRestClip() const
{
    return FName(bGuard ? "guard" : "idle");
}

// Clears the flash, the dip and the star together, so an interrupted windup leaves no warning
// behind.
void AMorvekDreamCrab::PutOutStar()
{
    WindupFlash = 0.0f;
    DipPx = 0;
    Glint->Opacity = 0.0f;
}

void AMorvekDreamCrab::TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player)
{
    const FVector L = GetActorLocation();
    const double Dx = Player ? Player->GetActorLocation().X - L.X : 0.0;
    // The height is measured from a point 2 * HeightPx cm above the crab's location, half its
    // height, and may differ by less than 224 cm.
    const bool bNotice = Player && std::abs(Dx) < 4.0 * NoticePx &&
                         std::abs(Player->GetActorLocation().Z - L.Z - 2.0 * HeightPx) < 224.0;
    const auto FaceDx = [&] {
        // The 1 cm dead zone keeps the crab from flipping sides while the player is right above
        // it.
        if (Player && std::abs(Dx) > 1.0)
            Facing = Dx < 0.0 ? -1.0f : 1.0f;
    };

    GuardFlash = std::max(GuardFlash - 3.0f * DeltaSeconds, 0.0f);

    if (State == NPatrol)
    {
        FacePlayer(Player, FaceRangePx);
        VelocityX = 4.0f * WalkPx * PatrolDir;
        Sprite->PlayClip(FName("scuttle"));
        TurnPatrol(L.X);
        // The alert plays on the first sighting; bAlerted then stays set here, so later sightings
        // go straight to the approach.
        if (bNotice && !bAlerted)
        {
            bAlerted = true;
            SetState(NAlert);
            Sprite->PlayClip(FName("alert"), true);
            PlayCue(FName("Dream.Crab.Alert"));
        }
        else if (bNotice)
            SetState(NApproach);
    }
    else if (State == NAlert)
    {
        VelocityX = 0.0f;
        FacePlayer(Player, FaceRangePx);
        // The time limit moves the crab on even if the alert clip is replaced or runs longer than
        // 0.4 s.
        if ((Sprite->CurrentClip == FName("alert") && Sprite->bClipFinished) || StateTime > 0.4f)
            SetState(NApproach);
    }
    else if (State == NApproach)
    {
        FaceDx();
        if (!bNotice)
            SetState(NPatrol);
        else if (std::abs(Dx) <= 4.0 * ReachPx)
        {
            SetState(NWindup);
            VelocityX = 0.0f;
            Sprite->PlayClip(FName(bGuard ? "swipe" : "pinch"), true);
            Sprite->SetPhase(0, 0.0f);
            PlayCue(FName("Dream.Crab.Windup"));
        }
        else
        {
            const float V = 4.0f * ChasePx * Facing;
            const double Next = L.X + V * DeltaSeconds;
            // Looks one step ahead and stops when an edge of the body would pass the lane's end by
            // more than 32 cm. The crab stays in Approach there, so it can still attack a player
            // who comes within reach.
            if (Next - 2.0 * WidthPx < MinX - 32.0 || Next + 2.0 * WidthPx > MaxX + 32.0 || V == 0.0f)
            {
                VelocityX = 0.0f;
                Sprite->PlayClip(GetRestClip());
            }
            else
            {
                VelocityX = V;
                Sprite->PlayClip(FName("scuttle"));
            }
            // If the player is lost, the patrol goes on in the direction of the chase.
            PatrolDir = Facing;
        }
    }
    else if (State == NWindup)
    {
        VelocityX = 0.0f;
        if (StateTime >= WindupSeconds)
        {
            SetState(NStrike);
            ++StrikeId;
            bStrikeLanded = false;
            PlayCue(FName(bGuard ? "Dream.Crab.Swipe" : "Dream.Crab.Pinch"));
        }
    }
    else if (State == NStrike)
    {
        VelocityX = 4.0f * LungePx * Facing;
        // Both calls use the same rectangle and margin, so the contact time belongs to the box
        // that decided the hit.
        if (Player && OverlapsPlayerWithRect(Player, FName("attack"), 2.0f))
            StrikePlayer(Player, StrikeDamage, true, bGuard ? "Swipe" : "Pinch", GetRectContactSecondsAgo(Player, FName("attack"), 2.0f, StateTime));
        if (StateTime >= StrikeSeconds)
            SetState(NRecover);
    }
    else if (State == NRecover)
    {
        VelocityX = 0.0f;
        if (StateTime >= RecoverAnimSeconds)
            Sprite->PlayClip(GetRestClip());
        if (StateTime >= RecoverSeconds)
        {
            SetState(NCool);
            Sprite->PlayClip(GetRestClip());
        }
    }
    else if (State == NCool)
    {
        VelocityX = 0.0f;
        FaceDx();
        if (StateTime >= CoolSeconds)
            SetState(NApproach);
    }
    else if (State == NHurt || State == NStun)
    {
        // Knockback fades by a factor per 60th of a second, independent of the frame rate: in
        // Hurt, 440 cm/s is about 204 after 0.1 s.
        VelocityX *= std::pow(State == NHurt ? 0.88f : 0.9f, 60.0f * DeltaSeconds);
        if (StateTime >= (State == NHurt ? HurtSeconds : StunSeconds))
        {
            SetState(NApproach);
            Sprite->PlayClip(GetRestClip());
        }
    }

    MoveEnemy(DeltaSeconds);

    // The attack clip follows the state's clock instead of its own, so the frames stay in step
    // when the durations are tuned. This comes after the state changes, so a strike shows its
    // frames at once, and the lower bound of 0.001 avoids dividing by zero.
    if (State == NWindup)
        Sprite->SetPhase(0, StateTime / std::max(WindupSeconds, 0.001f));
    else if (State == NStrike)
        Sprite->SetPhase(1, StateTime / std::max(StrikeSeconds, 0.001f));
    else if (State == NRecover && StateTime < RecoverAnimSeconds)
        Sprite->SetPhase(2, StateTime / std::max(RecoverAnimSeconds, 0.001f));

    UpdateStar();
    Sprite->Flash = std::max({GuardFlash * 0.6f, Flash, 0.0f});
    TouchPlayer(Player, ContactDamage, true);
}

void AMorvekDreamCrab::UpdateStar()
{
    FIntPoint GlintPx;
    // O counts from 0.3 s before the strike: with a windup of 0.5 s it is 0 at 0.2 s. A windup
    // shorter than 0.3 s shows the star from its start.
    const float O = StateTime - (WindupSeconds - 0.3f);
    const FMorvekDreamSheet* Sheet = Sprite->GetSheet();
    if (State != NWindup || O < 0.0f || !Sheet || !FindDreamGlint(SheetName, GlintPx))
    {
        PutOutStar();
        return;
    }
    DipPx = 1;
    // The flash starts at 0.45 and is gone after about 0.11 s, while the star stays until the
    // strike, large between 0.06 and 0.2 s and small otherwise.
    WindupFlash = std::max(0.45f - 4.0f * O, 0.0f);
    Glint->PlayClip(FName(O > 0.06f && O < 0.2f ? "full" : "small"));
    Glint->Facing = Facing;
    Glint->Opacity = 1.0f;
    // The sheet counts y downward and the offset upward, so Y is turned over, and the star sinks
    // with the dipped body. Pivot (32, 60), glint (40, 44) and a dip of 1 give (8, 15).
    Glint->OffsetPixels = FIntPoint(GlintPx.X - Sheet->PivotX, Sheet->PivotY - GlintPx.Y - DipPx);
}

void AMorvekDreamCrab::OnParried(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    (void)Attack;
    // The first 0.1 s of recovery still counts, so a parry reported just after the strike ended
    // isn't lost.
    if (!(State == NStrike || (State == NRecover && StateTime < 0.1f)))
        return;
    if (Outcome == EDefenseOutcome::Perfect)
    {
        SetState(NStun);
        VelocityX = -360.0f * Facing;
        Flash = 1.0f;
        Sprite->PlayClip(FName(Sprite->HasClip(FName("dizzy")) ? "dizzy" : "hurt"), true);
        PutOutStar();
        PlayCue(FName("Dream.Crab.Stunned"));
    }
    else if (Outcome == EDefenseOutcome::Guarded)
    {
        // State and clock are written directly because recovery begins partway, past its
        // animation. With 0.3 s of animation in a recovery of 0.8 s, 0.5 s remain.
        State = NRecover;
        StateTime = RecoverAnimSeconds;
        VelocityX = -160.0f * Facing;
        Sprite->PlayClip(GetRestClip());
    }
}

EMorvekDreamHit AMorvekDreamCrab::ReceiveSwordHit(AMorvekPlayerCharacter* Player)
{
    if (bDying || bDead)
        return EMorvekDreamHit::Ignored;
    const bool bFromAbove = IsStrikeFromAbove(Player, 4.0f * HeightPx);
    // A perfect parry is what opens a guard, since only Stun lets the blow through to its health.
    if (bGuard && State != NStun)
    {
        GuardFlash = 1.0f;
        // During windup and strike the attack clip must stay, because SetPhase picks its frames.
        if (State != NWindup && State != NStrike)
            Sprite->PlayClip(FName("guard"));
        if (bFromAbove)
            BouncePlayer(Player);
        return EMorvekDreamHit::Clank;
    }
    Flash = 1.0f;
    // A blow of 2.5 or more takes 3 points, enough to defeat a crab with the default health at
    // once.
    HP -= LastSwordDamage < 2.5f ? 1 : 3;
    const double Gap = GetActorLocation().X - Player->GetActorLocation().X;
    const float Away = Gap < 0.0 ? -1.0f : 1.0f;
    if (bFromAbove)
        BouncePlayer(Player);
    if (HP > 0)
    {
        // A stunned crab is pushed and loses health but keeps its state and clock, so blows
        // neither shorten nor extend the stun.
        if (State != NStun)
        {
            SetState(NHurt);
            Sprite->PlayClip(FName("hurt"), true, HurtSeconds);
            PutOutStar();
        }
        VelocityX = 440.0f * Away;
        return EMorvekDreamHit::Hit;
    }
    // From here on further blows return Ignored, so the defeat can't start twice.
    bDying = true;
    SetState(NDying);
    VelocityX = 160.0f * Away;
    Sprite->PlayClip(FName(Sprite->HasClip(FName("defeat")) ? "defeat" : "hurt"), true);
    PutOutStar();
    PlayCue(FName("Dream.Crab.Defeat"));
    return EMorvekDreamHit::Hit;
}
