/*
 * Drives the crab as a state machine: Dormant, Wake, Idle, Windup and Swing, then Burst and Gone
 * after a perfect parry, Shed and Regrow after another answer, or Miss when no answer comes.
 * TickBehaviour moves between states by comparing StateTime with the tuned lengths and hands Swing
 * to TickSwing. The result of a blow comes back through OnParried, which parks it in StrikeOutcome
 * for TickSwing to act on. ApplyObjectRecord has to run before BeginPlay, because BeginPlay builds
 * the wall from BlockBox.
 */
#include "Dream/MorvekDreamLeafCrab.h"

#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"
#include "Props/MorvekDreamSpriteData.h"

#include "Core/Math/IntRect.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamLeafCrab, CLASS_None)
{
    MORVEK_PROPERTY(WakeSeconds);
    MORVEK_PROPERTY(IdleSeconds);
    MORVEK_PROPERTY(WindupSeconds);
    MORVEK_PROPERTY(SwingSeconds);
    MORVEK_PROPERTY(SwingLeadSeconds);
    MORVEK_PROPERTY(ShedSeconds);
    MORVEK_PROPERTY(RegrowSeconds);
    MORVEK_PROPERTY(MissSeconds);
    MORVEK_PROPERTY(PopSeconds);
    MORVEK_PROPERTY(WakeDistancePx);
    MORVEK_PROPERTY(PushCm);
    MORVEK_PROPERTY(Block);
}

namespace
{
const FName NDormant("Dormant"), NWake("Wake"), NIdle("Idle"), NWindup("Windup"), NSwing("Swing"), NShed("Shed"),
    NRegrow("Regrow"), NMiss("Miss"), NBurst("Burst"), NGone("Gone");
}

AMorvekDreamLeafCrab::AMorvekDreamLeafCrab()
{
    DepthHalfCm = 120.0f;
    MaxHP = 1;
    Block = CreateDefaultSubobject<UBoxComponent>("Block");
    Block->SetupAttachment(Root);
    Block->SetCollisionProfileName(FName("BlockAll"));
}

void AMorvekDreamLeafCrab::ApplyObjectRecord(const FMorvekDreamSpawnInfo& Info)
{
    AMorvekDreamEnemy::ApplyObjectRecord(Info);
    const FVector O = GetDreamOrigin();
    const FString Wake = FindRecordValue(Info, "wakeDist");
    if (!Wake.empty())
        WakeDistancePx = ParseRecordNumber(Wake);
    const FString X0 = FindRecordValue(Info, "blockX0");
    const FString X1 = FindRecordValue(Info, "blockX1");
    const FString Y0 = FindRecordValue(Info, "blockY0");
    // All three values are needed, or BlockBox stays unset. Pixels become cm at 4 to 1, and pixel
    // Y grows downward, so it is subtracted: with O.Z at 1000, a blockY0 of 50 puts the top at
    // 800. The bottom is the crab's own spawn height.
    if (!X0.empty() && !X1.empty() && !Y0.empty())
        BlockBox = FBox(FVector(ParseRecordNumber(X0) * 4.0 + O.X, -160.0, Info.Location.Z),
                        FVector(ParseRecordNumber(X1) * 4.0 + O.X, 160.0, O.Z - ParseRecordNumber(Y0) * 4.0));
}

void AMorvekDreamLeafCrab::BeginPlay()
{
    SetupBody(FName("leafcrab"), 72.0f, 62.0f, 0.0f);
    Facing = -1.0f;
    AMorvekDreamEnemy::BeginPlay();
    Sprite->PlayClip(FName("dormant"), true);
    if (BlockBox.IsValid)
    {
        // The absolute values keep the extent positive when a record gives its edges in reverse
        // order; the midpoint is the same either way.
        const FVector Half = (BlockBox.Max - BlockBox.Min) * 0.5;
        Block->SetBoxExtent(FVector(std::abs(Half.X), std::abs(Half.Y), std::abs(Half.Z)));
        Block->SetWorldLocation((BlockBox.Min + BlockBox.Max) * 0.5);
    }
    else
        Block->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

// Takes the frame's art rectangle relative to the sheet's pivot, widened by 3 pixels at each side
// and 6 at the top, at 4 cm per pixel. With PivotX 40 and art from 50 to 90, OutX is 28 to 212.
// The outputs are left untouched when it returns false.
bool AMorvekDreamLeafCrab::GetClawBox(FVector2D& OutX, FVector2D& OutZ, int32 Frame) const
{
    const FMorvekDreamSheet* Sheet = Sprite->GetSheet();
    FIntRect R;
    if (!Sheet || !Sheet->FindRect(FName("claw"), FName("swing"), Frame, R))
        return false;
    OutX = FVector2D(4.0 * (R.Min.X - Sheet->PivotX - 3), 4.0 * (R.Max.X - Sheet->PivotX + 3));
    OutZ = FVector2D(0.0, 4.0 * (Sheet->PivotY - R.Min.Y + 6));
    return true;
}

float AMorvekDreamLeafCrab::GetWindupElapsed() const
{
    const UWorld* World = GetWorld();
    // The stamp outlives Windup, so TickSwing can still read it during the swing; it is cleared
    // when the next windup begins.
    if (WindupStartTime < 0.0f || !World)
        return -1.0f;
    return float(World->GetTimeSeconds()) - WindupStartTime;
}

bool AMorvekDreamLeafCrab::IsCleared() const
{
    return State == NBurst || State == NGone;
}

void AMorvekDreamLeafCrab::TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player)
{
    const FVector L = GetActorLocation();
    const double Dx = Player ? Player->GetActorLocation().X - L.X : 1000000.0;
    // Height is compared with a point 2 cm per pixel of HeightPx above the feet, which is half the
    // body at 4 cm per pixel. Without a player both distances are too large to pass a range test.
    const double Dz = Player ? std::abs(Player->GetActorLocation().Z - L.Z - 2.0 * HeightPx) : 1000000.0;
    const UWorld* World = GetWorld();
    const float Now = World ? float(World->GetTimeSeconds()) : 0.0f;

    Shake = std::max(Shake - 6.0f * DeltaSeconds, 0.0f);

    if (State == NDormant)
    {
        Sprite->PlayClip(FName("dormant"));
        if (Player && std::abs(Dx) < 4.0 * WakeDistancePx && Dz < 320.0)
        {
            // Within 1 cm the old facing is kept, so the crab doesn't flip while the player stands
            // on its centre.
            if (std::abs(Dx) > 1.0)
                Facing = Dx < 0.0 ? -1.0f : 1.0f;
            SetState(NWake);
            Sprite->PlayClip(FName("wake"), true, WakeSeconds);
            PlayCue(FName("Dream.LeafCrab.Wake"));
        }
    }
    else if (State == NWake)
    {
        if (StateTime >= WakeSeconds)
        {
            SetState(NIdle);
            Sprite->PlayClip(FName("idle"), true);
        }
    }
    else if (State == NIdle)
    {
        if (Player && std::abs(Dx) > 1.0)
            Facing = Dx < 0.0 ? -1.0f : 1.0f;
        Sprite->PlayClip(FName("idle"));
        FVector2D ClawX, ClawZ;
        // Facing * Dx is the distance ahead of the crab. Frame 2 of the swing stands for its
        // reach, and the slack is the same one TickSwing adds, so with a claw edge at 212 cm it
        // starts for a player nearer than 404 cm.
        const bool bInReach = Player && GetClawBox(ClawX, ClawZ, 2) && Facing * Dx < ClawX.Y + ReachSlackCm && Dz < 360.0;
        if (StateTime >= IdleSeconds && bInReach)
        {
            SetState(NWindup);
            Sprite->PlayClip(FName("windup"), true, WindupSeconds);
            WindupStartTime = -1.0f;
            PlayCue(FName("Dream.LeafCrab.Windup"));
        }
    }
    else if (State == NShed || State == NRegrow || State == NMiss || State == NBurst)
    {
        // These states just run out their time and share one exit. Gone has no branch here, so
        // nothing in this method leads out of it.
        const float Length = State == NShed ? ShedSeconds : State == NRegrow ? RegrowSeconds : State == NMiss ? MissSeconds : PopSeconds;
        if (StateTime >= Length)
        {
            const FName Next = State == NShed ? NRegrow : State == NBurst ? NGone : NIdle;
            SetState(Next);
            if (Next == NRegrow)
                Sprite->PlayClip(FName("regrow"), true, RegrowSeconds);
            else if (Next == NGone)
                Sprite->PlayClip(FName("pile"), true);
            else
                Sprite->PlayClip(FName("idle"), true);
        }
    }

    // A separate test rather than another else, so a windup begun above is handled in the same
    // tick, as is a swing begun here.
    if (State == NWindup)
    {
        if (WindupStartTime < 0.0f)
        {
            const FMorvekDreamSheet* Sheet = Sprite->GetSheet();
            const FMorvekDreamClip* Clip = Sheet ? Sheet->FindClip(FName("windup")) : nullptr;
            // Stamped once, when the last windup frame is reached (index 7 of 8), or at once if
            // the clip is missing.
            if (!Clip || (Sprite->CurrentClip == FName("windup") && Sprite->CurrentFrame >= Clip->NumFrames() - 1))
                WindupStartTime = Now;
        }
        if (StateTime >= WindupSeconds)
        {
            SetState(NSwing);
            Sprite->PlayClip(FName("swing"), true);
            // Each swing starts with a clean strike: a leftover landed flag would block the claw
            // test, and an old outcome would end the swing at once.
            ++StrikeId;
            bStrikeLanded = false;
            StrikeOutcome = EDefenseOutcome::None;
            PlayCue(FName("Dream.LeafCrab.Swing"));
        }
    }
    if (State == NSwing)
        TickSwing(Player);

    MoveEnemy(DeltaSeconds);
    WindupFlash = 0.0f;
    DipPx = 0;
    Glint->Opacity = 0.0f;
    Sprite->Flash = Flash * 0.5f;
    const double RealTime = World ? World->GetRealTimeSeconds() : 0.0;
    // Adding 0.5 before the floor rounds to whole pixels. At full Shake the offset runs from -1 to
    // 2, and below a third it rounds to 0.
    Sprite->OffsetPixels.X = Shake > 0.0f ? int32(std::floor(1.5 * Shake * std::sin(80.0 * RealTime) + 0.5)) : 0;
    Body->SetCollisionEnabled(IsCleared() ? ECollisionEnabled::NoCollision : ECollisionEnabled::QueryOnly);
}

void AMorvekDreamLeafCrab::TickSwing(AMorvekPlayerCharacter* Player)
{
    if (StateTime < SwingLeadSeconds)
        Sprite->SetPhase(0, 1.0f);
    else
    {
        // With the default times, 0.15 s into the swing gives (0.15 - 0.06) / 0.18 = 0.5. The
        // floor of 0.01 avoids dividing by zero when the lead takes up the whole swing.
        Sprite->SetPhase(1, (StateTime - SwingLeadSeconds) / std::max(SwingSeconds - SwingLeadSeconds, 0.01f));
        FVector2D ClawX, ClawZ;
        if (!bStrikeLanded && Player && GetClawBox(ClawX, ClawZ, Sprite->CurrentFrame) &&
            OverlapsPlayer(Player, float(ClawX.X), float(ClawX.Y + ReachSlackCm), float(ClawZ.X), float(ClawZ.Y)))
        {
            // Set before StrikePlayer so that it is in place when the blow is dealt: a star at
            // 10.0 s and a claw landing at 10.5 s give 0.5.
            ExtraPerfectWindow = GetWindupElapsed();
            StrikePlayer(Player, 0.0f, true, "Claw");
        }
    }

    if (StrikeOutcome == EDefenseOutcome::Perfect)
    {
        SetState(NBurst);
        StrikeOutcome = EDefenseOutcome::None;
        Sprite->PlayClip(FName("burst"), true, PopSeconds);
        // The wall opens as the burst starts, not when its clip ends.
        Block->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        PlayCue(FName("Dream.LeafCrab.Burst"));
    }
    else if (StrikeOutcome == EDefenseOutcome::Guarded || StrikeOutcome == EDefenseOutcome::Hit)
    {
        ++SwingCount;
        ++ShedCount;
        if (Player)
            Player->LaunchCharacter(FVector(PushCm * Facing, 0.0, 150.0), true, false);
        SetState(NShed);
        StrikeOutcome = EDefenseOutcome::None;
        Sprite->PlayClip(FName("armburst"), true, ShedSeconds);
        PlayCue(FName("Dream.LeafCrab.Shed"));
    }
    else if (StateTime >= SwingSeconds && (!bStrikeLanded || StateTime >= SwingSeconds + 0.06f))
    {
        ++SwingCount;
        SetState(NMiss);
        StrikeOutcome = EDefenseOutcome::None;
        Sprite->PlayClip(FName("idle"), true);
    }
}

// Only records the outcome. An outcome that arrives outside Swing changes no state, and the next
// swing clears it.
void AMorvekDreamLeafCrab::OnParried(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    (void)Attack;
    StrikeOutcome = Outcome;
}

// Takes no health and changes no state, so a hit doesn't wake a dormant crab; it just restarts the
// shake and flash. Once the crab is cleared the hit is ignored and not counted.
EMorvekDreamHit AMorvekDreamLeafCrab::ReceiveSwordHit(AMorvekPlayerCharacter* Player)
{
    (void)Player;
    if (IsCleared())
        return EMorvekDreamHit::Ignored;
    ++SwordHitCount;
    Shake = 1.0f;
    Flash = 0.3f;
    return EMorvekDreamHit::Clank;
}
