/*
 * Runs the spiked crab: a patrol that turns toward a near player, a short hurt state and a death.
 * The tick acts by State, which the sword handler also sets, then moves the body and tests the
 * touch. The tick works in cm, so speeds held in pixels are multiplied by 4.
 */
#include "Dream/MorvekDreamSpikedCrab.h"

#include "Dream/MorvekDreamActorHelpers.h"
#include "Dream/MorvekDreamActorRegistry.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"

#include "Framework/CharacterMovementComponent.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamSpikedCrab, CLASS_None)
{
    MORVEK_PROPERTY(WalkPx);
    MORVEK_PROPERTY(NearWalkPx);
    MORVEK_PROPERTY(ContactDamage);
    MORVEK_PROPERTY(StrikeFromAboveReachCm);
}

namespace
{
const FName NPatrol("Patrol"), NHurt("Hurt"), NDying("Dying");
}

AMorvekDreamSpikedCrab::AMorvekDreamSpikedCrab()
{
    MaxHP = 2;
}

void AMorvekDreamSpikedCrab::ApplyObjectRecord(const FMorvekDreamSpawnInfo& Info)
{
    AMorvekDreamEnemy::ApplyObjectRecord(Info);
    // A fraction is cut off and the result held at 1 or more: "2.9" gives 2 and "0" gives 1.
    // Without the entry MaxHP keeps its value.
    const FString Hp = FindRecordValue(Info, "hp");
    if (!Hp.empty())
        MaxHP = std::max(int32(std::trunc(ParseRecordNumber(Hp))), 1);
}

void AMorvekDreamSpikedCrab::BeginPlay()
{
    SetupBody(FName("crab_spiked"), 24.0f, 14.0f, StrikeFromAboveReachCm);
    PatrolDir = -1.0f;
    Facing = -1.0f;
    AMorvekDreamEnemy::BeginPlay();
    Sprite->PlayClip(FName("scuttle"), true);
}

void AMorvekDreamSpikedCrab::TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player)
{
    const FVector L = GetActorLocation();
    BristleSeconds = std::max(BristleSeconds - DeltaSeconds, 0.0f);
    FacePlayer(Player, 220.0f);

    if (State == NPatrol)
    {
        const double Dx = Player ? Player->GetActorLocation().X - L.X : 0.0;
        const bool bNear = Player && std::abs(Dx) < 360.0 &&
                           std::abs(Player->GetActorLocation().Z - L.Z - 2.0 * HeightPx) < 240.0;
        // Resetting StateTime spaces the turns more than 0.6 s apart, so the crab does not flip on
        // each tick under a jumping player.
        if (bNear && StateTime > 0.6f)
        {
            if (std::abs(Dx) > 1.0)
                PatrolDir = Dx < 0.0 ? -1.0f : 1.0f;
            StateTime = 0.0f;
        }
        VelocityX = 4.0f * PatrolDir * (bNear ? NearWalkPx : WalkPx);
        TurnPatrol(L.X);
        if (BristleSeconds <= 0.0f)
            Sprite->PlayClip(FName("scuttle"));
    }
    else if (State == NHurt)
    {
        // The exponent makes the slowdown independent of frame rate: 0.9 per 1/60 s leaves about a
        // fifth of the speed after 0.25 s.
        VelocityX *= std::pow(0.9f, 60.0f * DeltaSeconds);
        if (StateTime > 0.25f)
            SetState(NPatrol);
    }

    MoveEnemy(DeltaSeconds);
    Sprite->Flash = Flash;
    TouchPlayer(Player, ContactDamage, true);
}

EMorvekDreamHit AMorvekDreamSpikedCrab::ReceiveSwordHit(AMorvekPlayerCharacter* Player)
{
    if (bDying || bDead)
        return EMorvekDreamHit::Ignored;
    const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    const bool bOnGround = Move && Move->IsMovingOnGround();
    // The feet may be up to 24 cm below the top. Without a movement component the player counts as
    // airborne. Other hits fall through to the clank, which takes no HP. Player must not be null.
    if (!bOnGround && DreamFeetZ(Player) >= GetTopZ() - 24.0f)
    {
        HP -= 1;
        Flash = 1.0f;
        BouncePlayer(Player);
        if (HP > 0)
        {
            SetState(NHurt);
            Sprite->PlayClip(FName("hurt"), true, 0.25f);
        }
        else
        {
            bDying = true;
            SetState(NDying);
            VelocityX = 0.0f;
            Sprite->PlayClip(FName("defeat"), true);
            PlayCue(FName("Dream.Crab.Defeat"));
        }
        return EMorvekDreamHit::Hit;
    }
    BristleSeconds = 0.3f;
    Sprite->PlayClip(FName("alert"), true);
    VelocityX = 240.0f * (Player->Facing < 0.0f ? -1.0f : 1.0f);
    return EMorvekDreamHit::Clank;
}
