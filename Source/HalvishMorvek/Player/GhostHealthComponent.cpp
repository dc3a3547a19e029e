/*
 * Moves hit points between secure health, ghost health and lasting loss, so that what one gives up
 * another takes. ApplyDamage drains secure health, and TickComponent pays ghost health back into
 * it after a quiet spell. BeginPlay must apply the clause scale before it takes over a carried
 * share, because the share is measured against the rescaled maximum.
 */
#include "Player/GhostHealthComponent.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Player/ContractClauses.h"

MORVEK_IMPLEMENT_CLASS(UGhostHealthComponent, CLASS_None)
{
    MORVEK_PROPERTY(MaxHP);
    MORVEK_PROPERTY(RecoverDelaySeconds);
    MORVEK_PROPERTY(RecoverSharePerSecond);
    MORVEK_PROPERTY(GhostFloorShare);
    MORVEK_PROPERTY(SecureHP);
    MORVEK_PROPERTY(bDamageLocked);
    MORVEK_PROPERTY(GhostHP);
    MORVEK_PROPERTY(bCannotDie);
    MORVEK_PROPERTY(MercyLowShare);
    MORVEK_PROPERTY(LastingLoss);
}

UGhostHealthComponent::UGhostHealthComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

void UGhostHealthComponent::ApplyDamage(float Amount, float GhostShare, bool bHard)
{
    if (bDamageLocked || bDead || Amount <= 0.0f)
        return;

    // Earlier ghost health is sealed before this blow adds its own, which therefore stays
    // recoverable.
    if (bHard && GhostHP > 0.0f)
    {
        LastingLoss += GhostHP;
        GhostHP = 0.0f;
    }

    const bool bGhostWounds = *GetClauseFlag(0) != 0;
    const float Share = bGhostWounds ? FMath::Clamp(GhostShare, 0.0f, 1.0f) : 0.0f;

    // With 10 of 10 HP, a blow of 4 at share 0.5 takes 2 as lasting loss and 2 as ghost, leaving 6
    // secure. The cap keeps secure health from going below zero.
    const float Lasting = FMath::Min((1.0f - Share) * Amount, SecureHP);
    LastingLoss += Lasting;
    SecureHP -= Lasting;

    // The ghost part stops at the floor and the rest is dropped: a ghost share alone never kills.
    const float Floor = FMath::Clamp(GhostFloorShare, 0.0f, 1.0f) * MaxHP;
    if (SecureHP > Floor)
    {
        const float Ghost = FMath::Min(SecureHP - Floor, Share * Amount);
        SecureHP -= Ghost;
        GhostHP += Ghost;
    }

    SecondsSinceDamage = 0.0f;

    // Tested before death, so a blow that would kill refills instead; at the defaults this happens
    // below 2.5 HP.
    if (bCannotDie && SecureHP < FMath::Clamp(MercyLowShare, 0.0f, 1.0f) * MaxHP)
    {
        ++MercyCount;
        HealFull();
        OnMercy.Broadcast();
        return;
    }

    // A tiny rounding remainder counts as death and is moved to the loss, so the three parts still
    // add up.
    if (SecureHP <= 0.0001f)
    {
        LastingLoss += SecureHP;
        SecureHP = 0.0f;
        bDead = true;
        // A negative value means nothing is carried, and both BeginPlay and EndPlay then skip it.
        if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this))
            Flow->CarriedHealth = -1.0f;
        OnDied.Broadcast();
    }
}

void UGhostHealthComponent::HealFull()
{
    SecureHP = MaxHP;
    GhostHP = 0.0f;
    LastingLoss = 0.0f;
    bDead = false;
    SecondsSinceDamage = 1000.0f;
}

void UGhostHealthComponent::ResetHealth()
{
    if (BaseMaxHP <= 0.0f)
        BaseMaxHP = MaxHP;
    MaxHP = BaseMaxHP * GetMaxHealthScale();
    HealFull();
}

void UGhostHealthComponent::SetHealthShare(float Share)
{
    GhostHP = 0.0f;
    bDead = false;
    SecureHP = FMath::Clamp(Share, 0.0f, 1.0f) * MaxHP;
    LastingLoss = MaxHP - SecureHP;
}

bool UGhostHealthComponent::IsConsistent() const
{
    return FMath::Abs(SecureHP + GhostHP + LastingLoss - MaxHP) <= 0.01f;
}

void UGhostHealthComponent::BeginPlay()
{
    Super::BeginPlay();
    ResetHealth();
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    if (Flow && Flow->CarriedHealth >= 0.0f)
    {
        SecureHP = FMath::Clamp(Flow->CarriedHealth, 0.0f, 1.0f) * MaxHP;
        GhostHP = 0.0f;
        bDead = false;
        LastingLoss = MaxHP - SecureHP;
    }
}

void UGhostHealthComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Ghost health counts as won back across scenes.
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    // Written only while a value is already being carried; 5 secure and 3 ghost of 10 HP leave as
    // 0.8.
    if (!bDead && !bCannotDie && Flow && Flow->CarriedHealth >= 0.0f && MaxHP > 0.0f)
        Flow->SetCarriedHealth((SecureHP + GhostHP) / MaxHP);
    Super::EndPlay(EndPlayReason);
}

void UGhostHealthComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (bDead)
        return;
    SecondsSinceDamage += DeltaTime;
    if (GhostHP > 0.0f && SecondsSinceDamage >= RecoverDelaySeconds)
    {
        // At the defaults 4 ghost HP take 6 s to return; the cap stops a long frame from paying
        // back more than is left.
        const float Recovered = FMath::Min(RecoverSharePerSecond * MaxHP * DeltaTime, GhostHP);
        GhostHP -= Recovered;
        SecureHP += Recovered;
    }
}
