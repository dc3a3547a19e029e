/*
 * Runs the frame of a dream enemy and leaves its decisions to TickBehaviour. Tick first records
 * where enemy and player stood, then either plays out the death hold or lets the kind act, and
 * last settles sprite, body box and shadow. Movement is line traces against static world geometry.
 * Touches and strikes are packed as attack timings with an estimate of how long ago contact began
 * and handed to the player's combat component; outcomes come back through OnDefenseOutcome,
 * matched by HitIndex. State and StateTime change together through SetState, and the dying and
 * dead flags close most paths.
 */
#include "Dream/MorvekDreamEnemy.h"

#include "Dream/MorvekDreamActorHelpers.h"
#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/AttackTiming.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"
#include "Props/MorvekDreamSpriteData.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/IntRect.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/HitResult.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamEnemy, CLASS_None)
{
    MORVEK_PROPERTY(DepthHalfCm);
    MORVEK_PROPERTY(MinX);
    MORVEK_PROPERTY(MaxX);
    MORVEK_PROPERTY(DamageScale);
    MORVEK_PROPERTY(GhostFraction);
    MORVEK_PROPERTY(ContactRepeatSeconds);
    MORVEK_PROPERTY(DeathHoldSeconds);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Body);
    MORVEK_PROPERTY(Sprite);
    MORVEK_PROPERTY(Glint);
    MORVEK_PROPERTY(Shadow);
    MORVEK_PROPERTY(ShadowMaterial);
}

namespace
{
// Zero counts as positive, so the result is always a usable direction and never 0.
float SignOf(double V) { return V < 0.0 ? -1.0f : 1.0f; }

// Where the player stood at WorldTime (s) on his last move.
FVector PlayerAt(const AMorvekPlayerCharacter* Player, double WorldTime)
{
    const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    return Move ? Move->GetLocationAt(WorldTime) : Player->GetActorLocation();
}
}

AMorvekDreamEnemy::AMorvekDreamEnemy()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Feet");
    SetRootComponent(Root);

    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Root);
    // Queries find the box but physics does not, and overlapping on all channels means it never
    // blocks the player; walls and floors are handled by MoveEnemy's traces instead.
    Body->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Body->SetCollisionObjectType(ECC_WorldDynamic);
    Body->SetCollisionResponseToAllChannels(ECR_Overlap);
    Body->SetGenerateOverlapEvents(false);

    Sprite = CreateDefaultSubobject<UMorvekDreamSprite>("Sprite");
    Sprite->SetupAttachment(Root);
    Glint = CreateDefaultSubobject<UMorvekDreamSprite>("Glint");
    Glint->SetupAttachment(Root);
    Glint->TowardCamera = 4.0f;

    Shadow = CreateDefaultSubobject<UStaticMeshComponent>("Shadow");
    Shadow->SetupAttachment(Root);
    static UStaticMesh* const Plane = LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Plane.Plane");
    Shadow->SetStaticMesh(Plane);
    Shadow->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Shadow->SetCastShadow(false);
    Shadow->SetHiddenInGame(true);
}

// Lane ends arrive in dream pixels and become world X: a "minX" of 100 lies 400 cm right of the
// dream origin. An absent field keeps the huge default, which leaves that side of the lane open.
void AMorvekDreamEnemy::ApplyObjectRecord(const FMorvekDreamSpawnInfo& Info)
{
    const FVector O = GetDreamOrigin();
    EnemyId = FindRecordValue(Info, "id");
    const FString Min = FindRecordValue(Info, "minX");
    if (!Min.empty())
        MinX = float(ParseRecordNumber(Min) * 4.0 + O.X);
    const FString Max = FindRecordValue(Info, "maxX");
    if (!Max.empty())
        MaxX = float(ParseRecordNumber(Max) * 4.0 + O.X);
}

void AMorvekDreamEnemy::SetupBody(FName Sheet, float InWidthPx, float InHeightPx, float ExtraHeightCm)
{
    SheetName = Sheet;
    WidthPx = InWidthPx;
    HeightPx = InHeightPx;
    Sprite->SetSheet(Sheet);
    Glint->SetSheet(FName("glint"));
    Glint->Opacity = 0.0f;
    // Half of the full height at 4 cm per pixel. A body of 24 by 14 px with no extra height gets
    // half extents of 48 cm in X and 28 cm in Z, and raising the centre by the same 28 cm puts its
    // underside at the feet.
    const double HalfZ = (4.0 * InHeightPx + ExtraHeightCm) / 2.0;
    Body->SetBoxExtent(FVector(2.0 * InWidthPx, DepthHalfCm, HalfZ));
    Body->SetRelativeLocation(FVector(0.0, 0.0, HalfZ));
    // The small lift keeps the flat shadow from sharing a plane with the floor and flickering.
    Shadow->SetRelativeLocation(FVector(0.0, 0.0, 0.6));
    Shadow->SetRelativeScale3D(FVector(InWidthPx * 0.072, DepthHalfCm * 0.03, 1.0));
    ShadowMaterial = MakeVfxMaterial(this, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0.0f, false);
    if (ShadowMaterial)
        Shadow->SetMaterial(0, ShadowMaterial);
}

// Home is wherever the actor stands now, and HP is filled from MaxHP, so a kind has to set MaxHP
// before calling this.
void AMorvekDreamEnemy::BeginPlay()
{
    AActor::BeginPlay();
    HomeLocation = GetActorLocation();
    HP = MaxHP;
    State = GetIdleState();
    StateTime = 0.0f;
    Sprite->Facing = Facing;
}

// Entering the state it is already in still restarts the clock.
void AMorvekDreamEnemy::SetState(FName NewState)
{
    State = NewState;
    StateTime = 0.0f;
}

void AMorvekDreamEnemy::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (bDead)
        return;

    AMorvekPlayerCharacter* Pawn = AMorvekPlayerCharacter::Get(this);
    const bool bPlayerDead = Pawn && Pawn->IsDead();
    // Fires once, on the frame the player stops being dead. It comes before NoteFrameStart so that
    // the contact track begins from the home position and not from where the enemy was.
    if (bPlayerWasDead && !bPlayerDead)
        ResetToHome();
    bPlayerWasDead = bPlayerDead;
    NoteFrameStart(Pawn);

    StateTime += DeltaSeconds;
    // Both are requests for one frame only: a behaviour that wants the windup flash or the dip to
    // last must set them again on each tick.
    WindupFlash = 0.0f;
    DipPx = 0;
    Flash = std::max(Flash - 4.0f * DeltaSeconds, 0.0f);

    if (bDying)
    {
        // The exponent makes the slide independent of frame rate: one step at 60 fps keeps 0.85 of
        // the speed, one at 30 fps keeps 0.85 squared, about 0.72.
        VelocityX *= std::pow(0.85f, 60.0f * DeltaSeconds);
        MoveEnemy(DeltaSeconds);
        // With the default hold of 1.25 s the sprite stays opaque until 0.9 s and fades over the
        // last 0.35 s.
        Sprite->Opacity = std::clamp((DeathHoldSeconds - StateTime) / 0.35f, 0.0f, 1.0f);
        if (StateTime > DeathHoldSeconds)
        {
            bDead = true;
            SetState(FName("Dead"));
            Sprite->Opacity = 0.0f;
            Glint->Opacity = 0.0f;
            SetActorHiddenInGame(true);
            SetActorEnableCollision(false);
        }
        return;
    }

    // Behaviours get null for a dead player, so they need no death check of their own but must
    // accept null.
    AMorvekPlayerCharacter* Player = bPlayerDead ? nullptr : Pawn;
    TickBehaviour(DeltaSeconds, Player);
    Sprite->Facing = Facing;
    Sprite->OffsetPixels.Y = -DipPx;
    Sprite->Flash = std::max(WindupFlash, Sprite->Flash);
    // Reads the extent back, so a box whose height was changed during the behaviour still stands
    // on the feet.
    Body->SetRelativeLocation(FVector(0.0, 0.0, Body->GetUnscaledBoxExtent().Z));
    if (ShadowMaterial)
    {
        // The shadow fades out as the side view takes over, peaks at 0.45, follows the sprite's
        // own opacity and is hidden in the air.
        const float Opacity = (1.0f - AMorvekPlayerCharacter::GetSideViewWeight(this)) * 0.45f * Sprite->Opacity;
        Shadow->SetHiddenInGame(!(Opacity > 0.01f && bGrounded));
        ShadowMaterial->SetScalarParameterValue(FName("Opacity"), Opacity);
    }
}

void AMorvekDreamEnemy::NoteFrameStart(const AMorvekPlayerCharacter* Player)
{
    bMovedThisFrame = false;
    const UWorld* World = GetWorld();
    if (!World || !Player)
    {
        // Without a player the old samples are dropped, so a later contact is not measured against
        // a path with a gap in it.
        ContactTrack.Clear();
        return;
    }
    // World time already stands at the end of this frame, so its start is one delta earlier. This
    // must run before MoveEnemy, while the actor is still at its starting place.
    const double Then = World->GetTimeSeconds() - World->GetDeltaSeconds();
    ContactTrack.Note({Then, GetActorLocation(), PlayerAt(Player, Then)});
}

void AMorvekDreamEnemy::MoveEnemy(float DeltaSeconds)
{
    UWorld* World = GetWorld();
    if (!World)
        return;
    bMovedThisFrame = true;
    FCollisionQueryParams Params(FName("MorvekDreamEnemyMove"), false, this);
    // The player must not count as a wall or a floor, or the enemy would stop against him or stand
    // on him.
    if (AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this))
        Params.AddIgnoredActor(Player);

    bBlockedLeft = bBlockedRight = false;
    // Gravity applies on the ground too, which keeps the speed at or below zero and the floor
    // trace running. From rest the fall limit is reached after two thirds of a second.
    VelocityZ = std::max(VelocityZ - 3600.0f * DeltaSeconds, -2400.0f);
    FVector L = GetActorLocation();
    const double HalfW = 2.0 * WidthPx;

    double Step = double(VelocityX) * DeltaSeconds;
    if (std::abs(Step) > 0.0001)
    {
        const double Dir = SignOf(Step);
        const FVector From(L.X, L.Y, L.Z + 2.0 * HeightPx);
        // The trace runs at half the body's height and reaches past the step by half its width.
        // With a half width of 48 cm and a step of 10 cm it is 58 cm long; a wall at 52 cm cuts
        // the step to 4 cm and marks that side blocked. A wall already inside the half width gives
        // a step of 0, never a push back.
        const FVector To(L.X + (std::abs(Step) + HalfW) * Dir, L.Y, From.Z);
        FHitResult Hit;
        if (World->LineTraceSingleByChannel(Hit, From, To, ECC_WorldStatic, Params))
        {
            (Dir > 0.0 ? bBlockedRight : bBlockedLeft) = true;
            Step = std::max(double(Hit.Distance) - HalfW, 0.0) * Dir;
        }
        L.X += Step;
    }

    // A rising enemy skips the floor trace, which would otherwise snap it back to the ground on
    // the first frame of a jump.
    if (VelocityZ > 0.0f)
    {
        L.Z += VelocityZ * DeltaSeconds;
        bGrounded = false;
    }
    else
    {
        FHitResult Hit;
        // Starting 32 cm above the feet lets it climb ledges up to that height at the new X, and
        // ending 8 cm below the fall keeps it on the ground down small drops.
        const FVector From(L.X, L.Y, L.Z + 32.0);
        const FVector To(L.X, L.Y, L.Z + std::min(VelocityZ * DeltaSeconds, 0.0f) - 8.0);
        if (World->LineTraceSingleByChannel(Hit, From, To, ECC_WorldStatic, Params))
        {
            L.Z = Hit.ImpactPoint.Z;
            VelocityZ = 0.0f;
            bGrounded = true;
        }
        else
        {
            L.Z += VelocityZ * DeltaSeconds;
            bGrounded = false;
        }
    }

    // An enemy that has dropped 50 m below its home is put back there with its speed cleared;
    // health and state stay as they were.
    if (L.Z < HomeLocation.Z - 5000.0)
    {
        L = HomeLocation;
        VelocityX = VelocityZ = 0.0f;
    }
    SetActorLocation(L, false);
}

// Uses the wall flags left by the last MoveEnemy. In a lane from 0 to 400 cm with a half width of
// 48 cm, it turns right below X 48 and left above X 352. When both sides are closed, left wins.
void AMorvekDreamEnemy::TurnPatrol(double X)
{
    const double HalfW = 2.0 * WidthPx;
    if ((PatrolDir < 0.0f && X - HalfW < MinX) || bBlockedLeft)
    {
        PatrolDir = 1.0f;
        if (X + HalfW > MaxX || bBlockedRight)
            PatrolDir = -1.0f;
    }
    else if (PatrolDir > 0.0f && (X + HalfW > MaxX || bBlockedRight))
        PatrolDir = -1.0f;
    else if (bBlockedRight)
        PatrolDir = -1.0f;
}

bool AMorvekDreamEnemy::OverlapsPlayer(const AMorvekPlayerCharacter* Player, float X0, float X1, float Z0, float Z1) const
{
    if (!Player)
        return false;
    double R = 0.0, H = 0.0;
    GetDreamPlayerCapsule(Player, R, H);
    const FVector P = Player->GetActorLocation();
    const FVector E = GetActorLocation();
    // Multiplying by Facing mirrors the offset, so one set of ranges serves both directions: a
    // player 60 cm to the left of an enemy facing left is at +60. The capsule is tested as a box
    // around its centre, and edges that merely touch do not count.
    const double Lx = (P.X - E.X) * Facing;
    const double Dz = P.Z - E.Z;
    return X0 < Lx + R && X1 > Lx - R && Z0 < Dz + H && Z1 > Dz - H && std::abs(P.Y - E.Y) < R + DepthHalfCm;
}

bool AMorvekDreamEnemy::FindSheetRect(FName Name, FIntRect& Out) const
{
    if (Sprite->FindRect(Name, Out))
        return true;
    const FMorvekDreamSheet* Sheet = Sprite->GetSheet();
    if (!Sheet)
        return false;
    // Second chance when the sprite's own lookup finds nothing: the first rect of that name which
    // belongs to no clip or to the clip now playing. Entries hold left, top, width and height, so
    // 10, 4, 20, 8 becomes corners 10, 4 and 30, 12.
    for (const FMorvekDreamRect& R : Sheet->Rects)
    {
        if (R.Rect.size() != 4 || FName(R.Name) != Name)
            continue;
        if (!R.Clip.empty() && FName(R.Clip) != Sprite->CurrentClip)
            continue;
        Out = FIntRect(R.Rect[0], R.Rect[1], R.Rect[0] + R.Rect[2], R.Rect[1] + R.Rect[3]);
        return true;
    }
    return false;
}

bool AMorvekDreamEnemy::OverlapsPlayerWithRect(const AMorvekPlayerCharacter* Player, FName Rect, float PadPx) const
{
    FIntRect R;
    if (!Player || !FindSheetRect(Rect, R))
        return false;
    FVector2D X, Z;
    Sprite->RectToLocalCm(R, X, Z, PadPx);
    return OverlapsPlayer(Player, float(X.X), float(X.Y), float(Z.X), float(Z.Y));
}

float AMorvekDreamEnemy::GetContactSecondsAgo(const AMorvekPlayerCharacter* Player, float X0, float X1, float Z0, float Z1, double LiveSeconds) const
{
    const UWorld* World = GetWorld();
    if (!Player || !World)
        return 0.0f;
    double R = 0.0, H = 0.0;
    GetDreamPlayerCapsule(Player, R, H);
    // Tested before its move, it stands where the frame began: its end is where the move takes it.
    const double Now = World->GetTimeSeconds();
    // If MoveEnemy has not run yet, the end of the frame is predicted from VelocityX alone; walls
    // and falling are not considered.
    const FVector Owner = GetActorLocation() + (bMovedThisFrame ? FVector::ZeroVector : FVector(VelocityX * World->GetDeltaSeconds(), 0.0, 0.0));
    // The ranges grow by the capsule's radius and half height, which lets the track treat the
    // player as a single point.
    return ContactTrack.SecondsAgo({Now, Owner, PlayerAt(Player, Now)}, Facing, FVector2D(X0 - R, X1 + R), FVector2D(Z0 - H, Z1 + H), LiveSeconds);
}

float AMorvekDreamEnemy::GetRectContactSecondsAgo(const AMorvekPlayerCharacter* Player, FName Rect, float PadPx, double LiveSeconds) const
{
    FIntRect R;
    if (!Player || !FindSheetRect(Rect, R))
        return 0.0f;
    FVector2D X, Z;
    Sprite->RectToLocalCm(R, X, Z, PadPx);
    return GetContactSecondsAgo(Player, float(X.X), float(X.Y), float(Z.X), float(Z.Y), LiveSeconds);
}

void AMorvekDreamEnemy::FacePlayer(const AMorvekPlayerCharacter* Player, float RangePx)
{
    if (!Player)
        return;
    const FVector P = Player->GetActorLocation();
    const FVector E = GetActorLocation();
    const double Dx = P.X - E.X;
    // A range of 220 px reaches 880 cm. The height is compared with the middle of the body, and
    // within 1 cm sideways the facing is kept, so it does not flip back and forth when the player
    // is directly overhead.
    if (std::abs(Dx) < 4.0 * RangePx && std::abs(P.Z - E.Z - 2.0 * HeightPx) < 360.0 && std::abs(Dx) > 1.0)
        Facing = SignOf(Dx);
}

bool AMorvekDreamEnemy::IsStrikeFromAbove(const AMorvekPlayerCharacter* Player, float HeightCm) const
{
    if (!Player)
        return false;
    const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    const bool bOnGround = Move && Move->IsMovingOnGround();
    // Feet may be up to 12 cm under the given height: for 56 cm, anything from 44 cm up counts. A
    // player without a movement component is taken as airborne.
    return !bOnGround && DreamFeetZ(Player) >= GetActorLocation().Z + HeightCm - 12.0;
}

float AMorvekDreamEnemy::GetTopZ() const
{
    FIntRect Cap;
    const FMorvekDreamSheet* Sheet = Sprite->GetSheet();
    if (Sheet && FindSheetRect(FName("cap"), Cap))
        return float(GetActorLocation().Z + 4.0 * (Sheet->PivotY - Cap.Min.Y + 3));
    // Sheet rows count downward, so the height is the pivot row less the cap's top row, plus 3 px;
    // without a cap the body height is used.
    return float(GetActorLocation().Z + 4.0 * HeightPx);
}

void AMorvekDreamEnemy::PlayCue(FName Cue) const
{
    PlayCueAtActor(this, Cue);
}

void AMorvekDreamEnemy::BouncePlayer(AMorvekPlayerCharacter* Player)
{
    if (!Player)
        return;
    const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    const float Jump = Move ? Move->JumpZVelocity : 420.0f;
    // Vertical speed is replaced and not added to, so a fast fall does not weaken the bounce.
    Player->LaunchCharacter(FVector(0.0, 0.0, 1.1 * Jump), false, true);
}

// Has to be called each frame, also with bActive false, because the cooldown runs down here and
// the barred time is noted here.
void AMorvekDreamEnemy::TouchPlayer(AMorvekPlayerCharacter* Player, float Damage, bool bActive)
{
    const UWorld* World = GetWorld();
    const float CooldownBefore = ContactCooldown;
    ContactCooldown -= World ? World->GetDeltaSeconds() : 0.0f;
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    if (!Player || !bActive || bDying || bDead)
    {
        ContactCooldown = 0.0f;
        TouchBarredAt = Now;
        return;
    }
    // A player moving up with his feet above the body's top less 8 px is jumping off it and takes
    // no contact blow.
    if (Player->GetVelocity().Z > 0.0 && DreamFeetZ(Player) > GetActorLocation().Z + 4.0 * (HeightPx - 8.0f))
    {
        ContactCooldown = 0.0f;
        TouchBarredAt = Now;
        return;
    }
    // The touching box is narrower than the body by 8 cm on each side: 40 cm instead of 48 for a
    // width of 24 px.
    const float Reach = 2.0f * WidthPx - 8.0f;
    if (!OverlapsPlayer(Player, -Reach, Reach, 0.0f, 4.0f * (HeightPx - 2.0f)))
    {
        // Parting clears the cooldown, so the next touch hurts at once; it does not count as
        // barred, since the track itself finds when they met.
        ContactCooldown = 0.0f;
        return;
    }
    if (ContactCooldown > 0.0f)
        return;
    // A repeat is live from the instant its cooldown ran out; a first touch from the boxes' meeting,
    // though not before the last frame that barred it.
    const double Live = std::min(CooldownBefore > 0.0f ? -double(ContactCooldown) : 1e9, Now - TouchBarredAt);
    // For a repeat, a cooldown of 0.010 s before a 0.016 s frame ends at -0.006, so the contact
    // can be at most 0.006 s old.
    const float Ago = GetContactSecondsAgo(Player, -Reach, Reach, 0.0f, 4.0f * (HeightPx - 2.0f), Live);
    ContactCooldown = ContactRepeatSeconds;
    ++ContactCount;
    FAttackTiming Attack;
    Attack.AttackID = Attack.AttackName = "Dream." + SheetName.ToString() + ".Contact";
    Attack.Parryable = false;
    Attack.BaseDamageHP = Damage * DamageScale;
    Attack.GhostFraction = GhostFraction;
    // Marks a contact blow, whose outcome OnDefenseOutcome drops; strikes carry StrikeId here.
    Attack.HitIndex = -1;
    if (Player->Combat)
        Player->Combat->ResolveIncomingBlow(&Attack, this, Damage * DamageScale, Ago);
}

void AMorvekDreamEnemy::StrikePlayer(AMorvekPlayerCharacter* Player, float Damage, bool bParryable, const FString& AttackName, float ContactSecondsAgo)
{
    if (!Player || bStrikeLanded)
        return;
    ++StrikeCount;
    // Latches the strike so that calls on later frames do nothing. It is set even if there is no
    // combat component, and must be cleared before another strike can land.
    bStrikeLanded = true;
    FAttackTiming Attack;
    Attack.AttackID = Attack.AttackName = "Dream." + SheetName.ToString() + "." + AttackName;
    Attack.Parryable = bParryable;
    Attack.BaseDamageHP = Damage * DamageScale;
    Attack.GhostFraction = GhostFraction;
    Attack.HitIndex = StrikeId;
    Attack.ExtraPerfectWindowSeconds = bParryable ? ExtraPerfectWindow : -1.0f;
    if (Player->Combat)
        Player->Combat->ResolveIncomingBlow(&Attack, this, Damage * DamageScale, ContactSecondsAgo);
}

void AMorvekDreamEnemy::OnSwordHit(AActor* Striker, float Damage)
{
    AMorvekPlayerCharacter* Player = Cast<AMorvekPlayerCharacter>(Striker);
    if (!Player || bDead)
    {
        LastHitResult = EMorvekDreamHit::Ignored;
        return;
    }
    // Stored first because ReceiveSwordHit is not given the damage and can only read it from here.
    // A dying enemy still gets that call; only a dead one is shut out.
    LastSwordDamage = Damage;
    LastHitResult = ReceiveSwordHit(Player);
    if (LastHitResult == EMorvekDreamHit::Clank)
        PlayCue(FName("Dream.Crab.Clank"));
    else if (LastHitResult == EMorvekDreamHit::Hit)
        PlayCue(FName("Dream.Crab.Hit"));
}

void AMorvekDreamEnemy::OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    if (!Attack || Attack->HitIndex == -1)
        return;
    LastDefenseOutcome = Outcome;
    // A report for an older strike, such as HitIndex 4 when StrikeId is 5, is recorded above but
    // does not reach the kind.
    if (Attack->HitIndex == StrikeId && !bDying && !bDead)
        OnParried(Outcome, Attack);
}

void AMorvekDreamEnemy::ResetToHome()
{
    if (bDying || bDead)
        return;
    SetActorLocation(HomeLocation, false);
    // Otherwise the jump home would be read as movement and could date a contact wrongly.
    ContactTrack.Clear();
    HP = MaxHP;
    VelocityX = VelocityZ = 0.0f;
    Flash = 0.0f;
    // Cancels a strike in progress, so it cannot land on the player who has just come back.
    bStrikeLanded = true;
    SetState(GetIdleState());
    WindupFlash = 0.0f;
    DipPx = 0;
    Glint->Opacity = 0.0f;
    Sprite->PlayClip(FName("idle"), true);
}

EMorvekDreamHit AMorvekDreamEnemy::ReceiveSwordHit(AMorvekPlayerCharacter* Player)
{
    (void)Player;
    return EMorvekDreamHit::Ignored;
}

void AMorvekDreamEnemy::OnParried(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    (void)Outcome;
    (void)Attack;
}

// A kind must call MoveEnemy from its override; with this empty version a living enemy neither
// walks nor falls.
void AMorvekDreamEnemy::TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player)
{
    (void)DeltaSeconds;
    (void)Player;
}
