/*
 * Runs the sword as a state machine driven by presses and by the component's tick. OnAttackPressed
 * starts a swing through SetSwordState or leaves a buffered press, which TickComponent spends
 * later while it moves the phases on. In the Active phase SweepSword builds a box, collects the
 * actors in it, reports the hits and may call Pogo, which changes the phase in mid-sweep, so code
 * after a sweep must read SwordState afresh. StruckActors holds an actor to one strike per phase
 * and bPogoUsed a swing to one bounce. StartHitStop and its timer share StoppedActors to slow
 * actors and release them.
 */
#include "Player/CombatComponent.h"

#include "Framework/Actor.h"
#include "Framework/ActorIterator.h"
#include "Framework/World.h"
#include "Player/MorvekCombatOwner.h"
#include "Player/MorvekSweepTarget.h"
#include "Player/SwordHittable.h"

// At Verbose, one line a swing (see the player character's log).
DEFINE_LOG_CATEGORY_STATIC(LogMorvekPlayer);

namespace
{
// Not zero: a frozen actor still creeps, so a 0.055 s hit-stop advances it by 0.055 × 0.05 =
// 0.00275 s of its own time.
constexpr float HitStopDilation = 0.05f;

void AddUnique(std::vector<TWeakObjectPtr<AActor>>& List, AActor* Actor)
{
    for (const TWeakObjectPtr<AActor>& Entry : List)
        if (Entry.Get() == Actor)
            return;
    List.emplace_back(Actor);
}
}

MORVEK_IMPLEMENT_CLASS(UCombatComponent, CLASS_None)
{
    MORVEK_PROPERTY(AttackStartupSeconds);
    MORVEK_PROPERTY(AttackActiveSeconds);
    MORVEK_PROPERTY(AttackRecoverySeconds);
    MORVEK_PROPERTY(AttackCooldownMult);
    MORVEK_PROPERTY(AttackBufferSeconds);
    MORVEK_PROPERTY(AttackReach);
    MORVEK_PROPERTY(AttackStartOffset);
    MORVEK_PROPERTY(AttackHalfWidth);
    MORVEK_PROPERTY(ThrownPogoReach);
    MORVEK_PROPERTY(SideAttackHalfDepth);
    MORVEK_PROPERTY(AttackHalfHeight);
    MORVEK_PROPERTY(AttackCenterUp);
    MORVEK_PROPERTY(WebAttackReach);
    MORVEK_PROPERTY(WebAttackStartOffset);
    MORVEK_PROPERTY(WebAttackHalfHeight);
    MORVEK_PROPERTY(WebAttackCenterUp);
    MORVEK_PROPERTY(AttackDamage);
    MORVEK_PROPERTY(DownAttackHalfWidth);
    MORVEK_PROPERTY(DownAttackTop);
    MORVEK_PROPERTY(DownAttackBottom);
    MORVEK_PROPERTY(PogoSpeed);
    MORVEK_PROPERTY(SwordHitStopSeconds);
    MORVEK_PROPERTY(ComboEndHitStopSeconds);
    MORVEK_PROPERTY(SwordRecoilSpeed);
    MORVEK_PROPERTY(SwordRecoilSeconds);
    MORVEK_PROPERTY(PerfectParryWindowSeconds);
    MORVEK_PROPERTY(GuardBandSeconds);
    MORVEK_PROPERTY(LateParryGraceSeconds);
    MORVEK_PROPERTY(ParryRepressLockoutSeconds);
    MORVEK_PROPERTY(GuardedGhostFraction);
    MORVEK_PROPERTY(ParryFacingHalfAngleDegrees);
    MORVEK_PROPERTY(HitStopSeconds);
    MORVEK_PROPERTY(GuardHitStopSeconds);
    MORVEK_PROPERTY(HurtHitStopSeconds);
    MORVEK_PROPERTY(ParryRecoilSpeed);
    MORVEK_PROPERTY(GuardRecoilSpeed);
    MORVEK_PROPERTY(DefenseRecoilSeconds);
    MORVEK_PROPERTY(ComboResetSeconds);
    MORVEK_PROPERTY(ParryChainWindowSeconds);
}

UCombatComponent::UCombatComponent()
{
    // Phases, the buffered press and the late-blow deadline move on only in TickComponent, so
    // without ticking a swing would stay in Startup.
    PrimaryComponentTick.bCanEverTick = true;
}

// ---- Context ----

float UCombatComponent::GetWorldTime() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

IMorvekCombatOwner* UCombatComponent::GetOwnerPlayer() const
{
    return Cast<IMorvekCombatOwner>(GetOwner());
}

bool UCombatComponent::IsInDreamScene() const
{
    // Looked up by name: the dream level's scene actor belongs to the level, not to the player.
    static const UClass* DreamSceneClass = UClass::FindClass("AMorvekDreamScene");
    const UWorld* World = GetWorld();
    // The class lookup above runs once and its result is kept, null included; with null every
    // later call answers false.
    if (!World || !DreamSceneClass)
        return false;
    return bool(TActorIterator<AActor>(World, DreamSceneClass));
}

// ---- Sword: phases ----

float UCombatComponent::GetPhaseLength(ESwordState State) const
{
    switch (State)
    {
    case ESwordState::Startup: return AttackStartupSeconds;
    case ESwordState::Active: return AttackActiveSeconds;
    case ESwordState::Recovery: return AttackRecoverySeconds;
    default: return 0.0f;
    }
}

float UCombatComponent::GetPhaseProgress() const
{
    const float Length = GetPhaseLength(SwordState);
    if (SwordState == ESwordState::Idle || Length <= 0.0f)
        return 0.0f;
    return FMath::Clamp(PhaseSeconds / Length, 0.0f, 1.0f);
}

void UCombatComponent::OnAttackPressed()
{
    const IMorvekCombatOwner* Player = GetOwnerPlayer();
    // A press under blocked input is dropped, not buffered, so it cannot fire once the block
    // lifts.
    if (!Player || Player->IsInputBlocked())
        return;
    const float Now = GetWorldTime();
    // Idle alone is not enough, because the cooldown outlasts the recovery. With the defaults a
    // swing started at 0 goes Idle near 0.26 s but the next may start at 0.312 s: a press at 0.2
    // is kept until 0.34 and fires, a press at 0.1 lapses at 0.24.
    if (SwordState == ESwordState::Idle && Now >= NextAttackTime)
        SetSwordState(ESwordState::Startup);
    else
        BufferedUntil = Now + AttackBufferSeconds;
}

void UCombatComponent::CancelAttack()
{
    BufferedUntil = -1.0f;
    if (SwordState == ESwordState::Idle)
        return;
    // Cutting a recovery short counts as its end, so the combo can go on from here. A swing
    // cancelled in Startup or Active leaves the older time, and the next swing's combo gap is
    // measured from that.
    if (SwordState == ESwordState::Recovery)
        LastRecoveryEndTime = GetWorldTime();
    SwordState = ESwordState::Idle;
    PhaseSeconds = 0.0f;
}

void UCombatComponent::SetSwordState(ESwordState NewState)
{
    const float Now = GetWorldTime();
    // Must come before the combo test below: a swing started straight out of Recovery then sees a
    // gap of 0 and continues the combo.
    if (SwordState == ESwordState::Recovery)
        LastRecoveryEndTime = Now;

    if (NewState == ESwordState::Startup)
    {
        // The first swing has no recovery to measure from and starts at 0. Later ones run 0, 1, 2,
        // 0 while each gap stays within ComboResetSeconds; a gap of exactly that length still
        // continues.
        if (SwingCount == 0 || Now - LastRecoveryEndTime > ComboResetSeconds)
            ComboIndex = 0;
        else
            ComboIndex = (ComboIndex + 1) % 3;
        ++SwingCount;

        const IMorvekCombatOwner* Player = GetOwnerPlayer();
        // Decided once, as the swing starts, and kept for the whole swing: landing or letting go
        // of down later does not change the box.
        bDownAttack = Player && Player->GetRealityMode() == ERealityMode::Side2D && !Player->IsMovingOnGround() &&
                      Player->GetMoveInput().Y < -0.5;
        bPogoUsed = false;

        SwordState = ESwordState::Startup;
        PhaseSeconds = 0.0f;
        // Counted from the swing's start in world time: (0.045 + 0.085 + 0.13) × 1.2 = 0.312 s.
        // The floor of 1 keeps a small multiplier from allowing a swing before the phases' summed
        // length has passed.
        NextAttackTime = Now + (AttackStartupSeconds + AttackActiveSeconds + AttackRecoverySeconds) *
                                   FMath::Max(AttackCooldownMult, 1.0f);
        UE_LOG(LogMorvekPlayer, Verbose, "Player swings (combo %d)", ComboIndex);
        return;
    }

    SwordState = NewState;
    PhaseSeconds = 0.0f;
    if (NewState == ESwordState::Active)
    {
        // Cleared before the sweep, or actors struck by the previous swing would be skipped by
        // this one.
        StruckActors.clear();
        SweepSword();  // the first sweep happens in the frame the phase begins
    }
}

void UCombatComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    const float Now = GetWorldTime();

    if (SwordState != ESwordState::Idle)
    {
        PhaseSeconds += DeltaTime;
        // Sweeping before the length test gives the phase's last frame its sweep too. With the
        // sweep made on entry, even a frame longer than the phase leaves two sweeps, unless a pogo
        // or a cancel ends it sooner.
        if (SwordState == ESwordState::Active)
            SweepSword();  // a pogo may move the swing on to Recovery
        // Reads the state again after the sweep, so a phase just begun by a pogo is measured
        // against its own length. At most one step is taken per tick and the overshoot is
        // discarded, so a long frame cannot jump over Active.
        if (PhaseSeconds >= GetPhaseLength(SwordState))
        {
            switch (SwordState)
            {
            case ESwordState::Startup:
                // This call sweeps at once and a pogo in it may already have moved on to Recovery;
                // setting the state or the phase clock after it would undo that.
                SetSwordState(ESwordState::Active);
                break;
            case ESwordState::Active:
                SwordState = ESwordState::Recovery;
                PhaseSeconds = 0.0f;
                break;
            case ESwordState::Recovery:
                // With the default cooldown the recovery usually ends before NextAttackTime. The
                // press then stays buffered and the Idle branch below starts the swing when the
                // cooldown is over.
                if (BufferedUntil >= Now && Now >= NextAttackTime)
                {
                    BufferedUntil = -1.0f;
                    SetSwordState(ESwordState::Startup);
                }
                else
                {
                    LastRecoveryEndTime = Now;
                    SwordState = ESwordState::Idle;
                    PhaseSeconds = 0.0f;
                }
                break;
            // Reached when a strike's callback cancelled the swing during the sweep: Idle has
            // length 0, so the test above passes with nothing left to do.
            default:
                break;
            }
        }
    }
    else if (Now <= BufferedUntil && Now >= NextAttackTime)
    {
        // Spent before the input check, so a press that comes due while input is blocked is lost
        // rather than held.
        BufferedUntil = -1.0f;
        const IMorvekCombatOwner* Player = GetOwnerPlayer();
        if (Player && !Player->IsInputBlocked())
            SetSwordState(ESwordState::Startup);
    }

    // Outside the sword's branches, so it runs every tick, Idle or not, and after the sword's
    // step.
    ResolveLateBlowDeadline();
}

// ---- Sword: sweep ----

FSwordSweepBox UCombatComponent::GetSweepBox() const
{
    FSwordSweepBox Box;
    const IMorvekCombatOwner* Player = GetOwnerPlayer();
    const AActor* Owner = GetOwner();
    if (!Player || !Owner)
        return Box;

    // The reach is tested first, so switching the web box off also spares the search for the scene
    // actor.
    const bool bWeb = WebAttackReach > 0.0f && IsInDreamScene();
    const float Reach = bWeb ? WebAttackReach : AttackReach;
    const float StartOffset = bWeb ? WebAttackStartOffset : AttackStartOffset;
    const float CenterUp = bWeb ? WebAttackCenterUp : AttackCenterUp;

    const FVector P = Owner->GetActorLocation();
    const FVector F = Player->GetFacingVector();
    const bool bSide = Player->GetRealityMode() == ERealityMode::Side2D;

    // In the side view the box reaches far to each side of the screen plane, so depth never saves
    // a target there; the web box keeps its narrow width.
    const float W = (bSide && !bWeb) ? FMath::Max(SideAttackHalfDepth, AttackHalfWidth) : AttackHalfWidth;
    const float H = (bSide && !bWeb) ? AttackHalfHeight : (bWeb ? WebAttackHalfHeight : AttackHalfHeight);

    Box.Rotation = F.ToOrientationQuat();
    if (bDownAttack)
    {
        const double Feet = P.Z - Player->GetScaledCapsuleHalfHeight();
        // The box spans from DownAttackBottom below the feet to DownAttackTop above them. With 24
        // and 104 the centre lies at (24 - 104) / 2 = -40 from the feet and the half height is 64,
        // which gives -104 to +24.
        Box.Center = FVector(P.X, P.Y, Feet + (DownAttackTop - DownAttackBottom) * 0.5);
        Box.HalfExtent = FVector(DownAttackHalfWidth, W, (DownAttackTop + DownAttackBottom) * 0.5);
    }
    else
    {
        // Half the reach is added so that the near end, not the centre, sits at StartOffset: 20 +
        // 230 / 2 = 135 with half length 115 covers 20 to 250 cm ahead.
        Box.Center = P + F * (StartOffset + Reach * 0.5) + FVector(0.0, 0.0, CenterUp);
        Box.HalfExtent = FVector(Reach * 0.5, W, H);
    }
    return Box;
}

std::vector<AActor*> UCombatComponent::QueryStruckActors(const FSwordSweepBox& Box) const
{
    if (SweepQuery)
        return SweepQuery(*this, Box);
    const UWorld* World = GetWorld();
    if (!World)
        return {};

    std::vector<FOverlapResult> Overlaps;
    const FCollisionObjectQueryParams Objects{ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn};
    static const FName Tag("MorvekSwordSweep");
    const FCollisionQueryParams Params(Tag, false, GetOwner());
    World->OverlapMultiByObjectType(Overlaps, Box.Center, Box.Rotation, Objects, FCollisionShape::MakeBox(Box.HalfExtent),
                                    Params);
    // An actor with several bodies comes once per body; the struck set keeps it to one hit.
    std::vector<AActor*> Actors;
    Actors.reserve(Overlaps.size());
    for (const FOverlapResult& Overlap : Overlaps)
        if (AActor* Actor = Overlap.GetActor())
            Actors.push_back(Actor);
    return Actors;
}

bool UCombatComponent::WasStruck(const AActor* Actor) const
{
    for (const TWeakObjectPtr<AActor>& Entry : StruckActors)
        if (Entry.Get() == Actor)
            return true;
    return false;
}

void UCombatComponent::SweepSword()
{
    IMorvekCombatOwner* Player = GetOwnerPlayer();
    AActor* Owner = GetOwner();
    if (!Player || !Owner || !GetWorld())
        return;

    const bool bWeb = WebAttackReach > 0.0f && IsInDreamScene();
    const FSwordSweepBox Box = GetSweepBox();

    for (AActor* Actor : QueryStruckActors(Box))
    {
        // The first bounce ends a down attack, so actors later in the query order are not struck
        // by it.
        if (bDownAttack && bPogoUsed)
            break;
        // The list was taken before any strike, so an earlier OnSwordHit may have destroyed an
        // actor in it.
        if (!IsValid(Actor) || Actor == Owner || WasStruck(Actor))
            continue;

        IMorvekSweepTarget* Target = Cast<IMorvekSweepTarget>(Actor);
        const EMorvekSweepTargetKind Kind = Target ? Target->GetSweepTargetKind() : EMorvekSweepTargetKind::Other;

        if (bDownAttack && !bPogoUsed && Kind == EMorvekSweepTargetKind::DreamShells)
        {
            // Armed shells are bounced on, never struck.
            if (Target->IsArmed())
            {
                StruckActors.emplace_back(Actor);
                Pogo(Player, Player->GetVelocity());
            }
            // Unarmed shells are not recorded, so a later sweep of the same phase can still bounce
            // on them if they arm in time.
            continue;
        }

        ISwordHittable* Hittable = Cast<ISwordHittable>(Actor);
        if (!Hittable)
            continue;
        StruckActors.emplace_back(Actor);
        ++SwordHitCount;
        // Taken before the strike, whose callback may change the player's velocity; the bounce
        // keeps the horizontal motion the player came in with.
        const FVector VelocityBefore = Player->GetVelocity();
        Hittable->OnSwordHit(Owner, AttackDamage);

        if (bDownAttack && !bPogoUsed)
        {
            // Read after OnSwordHit so that it is the answer to this strike. Target is not null
            // here, since the kind came from it; other kinds always count as a hit.
            const EMorvekDreamHit Answer = Kind == EMorvekSweepTargetKind::DreamEnemy ? Target->GetLastDreamHit()
                                                                                      : EMorvekDreamHit::Hit;
            if (Answer == EMorvekDreamHit::Hit || Answer == EMorvekDreamHit::Clank)
                Pogo(Player, VelocityBefore);
        }

        Player->AddSuperHitCharge();

        // The boss test comes first, so a boss struck with the web box gives a hit-stop but no
        // recoil. Other targets outside the dream scene give neither, and down attacks skip the
        // recoil.
        if (Kind == EMorvekSweepTargetKind::Boss)
            StartHitStop(Actor, ComboIndex == 2 ? ComboEndHitStopSeconds : SwordHitStopSeconds);
        else if (bWeb && !bDownAttack)
        {
            StartHitStop(Actor, SwordHitStopSeconds);
            Player->StartRecoil(SwordRecoilSpeed, SwordRecoilSeconds);
        }
    }

    // Thrown weapons are tried only when no actor in the box gave a bounce.
    if (bDownAttack && !bPogoUsed)
        PogoOnThrownWeapons(Box);
}

void UCombatComponent::PogoOnThrownWeapons(const FSwordSweepBox& Box)
{
    IMorvekCombatOwner* Player = GetOwnerPlayer();
    const UWorld* World = GetWorld();
    if (!Player || !World)
        return;
    std::vector<FMorvekThrownWeapon> Weapons;
    for (TActorIterator<AActor> It(World); It && !bPogoUsed; ++It)
    {
        IMorvekSweepTarget* Boss = Cast<IMorvekSweepTarget>(*It);
        if (!Boss || Boss->GetSweepTargetKind() != EMorvekSweepTargetKind::Boss)
            continue;
        Boss->GetTravellingProjectiles(Weapons);
        for (const FMorvekThrownWeapon& Weapon : Weapons)
        {
            // Turned into the box's own axes, so each test is a plain distance along one axis. For
            // the default down attack the limits are 56 + 50 = 106 along the facing and 64 + 50 =
            // 114 vertically: a weapon 110 below the box's centre still counts.
            const FVector Local = Box.Rotation.UnrotateVector(Weapon.Center - Box.Center);
            if (FMath::Abs(Local.X) <= Box.HalfExtent.X + ThrownPogoReach &&
                FMath::Abs(Local.Y) <= Box.HalfExtent.Y + ThrownPogoReach &&
                FMath::Abs(Local.Z) <= Box.HalfExtent.Z + ThrownPogoReach)
            {
                Boss->OnAxeClash(Weapon.HitIndex);
                Pogo(Player, Player->GetVelocity());
                // Leaves this boss's weapons; the bounce has set bPogoUsed, which ends the outer
                // loop as well.
                break;
            }
        }
    }
}

void UCombatComponent::Pogo(IMorvekCombatOwner* Player, const FVector& HorizontalVelocity)
{
    if (bPogoUsed || !Player)
        return;
    ++PogoCount;
    bPogoUsed = true;
    Player->LaunchPogo(FVector(HorizontalVelocity.X, HorizontalVelocity.Y, PogoSpeed));
    // Only an Active swing moves on: if the strike's callback cancelled the attack, the state is
    // Idle and must not be revived as a recovery.
    if (SwordState == ESwordState::Active)
        SetSwordState(ESwordState::Recovery);  // a pogo ends the strike at once
}

// ---- Hit-stop ----

void UCombatComponent::StartHitStop(AActor* Target, float Seconds)
{
    // Negative asks for the default length, while exactly 0 means no freeze and returns below.
    if (Seconds < 0.0f)
        Seconds = HitStopSeconds;
    UWorld* World = GetWorld();
    AActor* Owner = GetOwner();
    if (!World || !Owner || Seconds <= 0.0f)
        return;

    Owner->CustomTimeDilation = HitStopDilation;
    AddUnique(StoppedActors, Owner);
    if (IsValid(Target))
    {
        Target->CustomTimeDilation = HitStopDilation;
        AddUnique(StoppedActors, Target);
    }

    // A second hit-stop extends the running one, never shortens it.
    FTimerManager& Timers = World->GetTimerManager();
    const float Remaining = Timers.GetTimerRemaining(HitStopTimer);
    // With 0.08 s left a new 0.055 s stop still ends in 0.08 s; with 0.03 s left it ends in 0.055
    // s. The one timer releases every actor in StoppedActors, so those of the earlier stop wait
    // for the later end too.
    Timers.SetTimer(HitStopTimer, this, &UCombatComponent::OnHitStopEnd, FMath::Max(Remaining, Seconds), false);
}

void UCombatComponent::OnHitStopEnd()
{
    for (const TWeakObjectPtr<AActor>& Entry : StoppedActors)
        if (AActor* Actor = Entry.Get())
            Actor->CustomTimeDilation = 1.0f;
    StoppedActors.clear();
}
