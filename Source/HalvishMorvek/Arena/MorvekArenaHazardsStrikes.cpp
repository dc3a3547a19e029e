// Blows on the player: an attack row made from a hazard's strike row, delivered through the
// combat component with the invisible striker as the attacker.

#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include "Arena/MorvekArenaStriker.h"
#include "Boss/MorvekAttackShapes.h"
#include "Player/AttackTiming.h"
#include "Player/BlowContact.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"

// Turns a hazard's strike row into a timed attack and hands it to the player's combat component.
// StrikePlayer and ReportEvade share one gate: a living player with a combat component, a striker,
// and a director that is not hidden. Both then move the striker onto the player and pass the
// address of a local attack built by MakeStrike. StrikePlayer reads the result from the Outcomes
// list, which has to grow during the call for a result to be returned. The shape methods forward
// telegraphs to Shapes and do nothing while it is null.
FAttackTiming AMorvekArenaHazards::MakeStrike(const FMorvekArenaStrikeRow& Row, float Windup) const
{
    FAttackTiming Strike;
    Strike.AttackID = Row.AttackID;
    Strike.AttackName = Row.AttackName;
    Strike.WindupSeconds = Windup;
    Strike.ActiveSeconds = 0.1f;
    Strike.RecoverySeconds = 0.0f;
    Strike.Parryable = Row.Parryable;
    Strike.BaseDamageHP = Row.DamageHP;
    Strike.GhostFraction = Row.GhostFraction;
    Strike.GuardMultiplier = Row.GuardMultiplier;
    Strike.DirectorOnly = true;
    return Strike;
}

EDefenseOutcome AMorvekArenaHazards::StrikePlayer(const FMorvekArenaStrikeRow& Row, float Windup, float ContactTime)
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player || Player->IsDead() || !Striker || bDirectorHidden || !Player->Combat)
        return EDefenseOutcome::None;
    Striker->SetActorLocation(Player->GetActorLocation());
    ++StrikesLanded;
    // The size is taken before the blow so that an earlier result is not returned as this one's:
    // with 3 entries before and 3 after the answer is None, with 4 after it is the last entry.
    const size_t Before = Outcomes.size();
    const FAttackTiming Strike = MakeStrike(Row, Windup);
    const UWorld* World = GetWorld();
    const float Step = World ? World->GetDeltaSeconds() : 0.0f;
    // A negative ContactTime means no moment was given, and the blow then counts as landing 0
    // seconds ago.
    const float Ago = ContactTime >= 0.0f ? FBlowContact::SecondsAgo(Now(), Step, ContactTime, Step) : 0.0f;
    Player->Combat->ResolveIncomingBlow(&Strike, Striker, Row.DamageHP, Ago);
    return Outcomes.size() > Before ? Outcomes.back() : EDefenseOutcome::None;
}

void AMorvekArenaHazards::ReportEvade(const FMorvekArenaStrikeRow& Row, float Windup)
{
    // Unlike StrikePlayer, this leaves StrikesLanded alone and reads no outcome back.
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player || Player->IsDead() || !Striker || bDirectorHidden || !Player->Combat)
        return;
    Striker->SetActorLocation(Player->GetActorLocation());
    const FAttackTiming Strike = MakeStrike(Row, Windup);
    Player->Combat->ReportEvade(&Strike, Striker);
}

// ---- Telegraph shapes ----------------------------------------------------------------------------

void AMorvekArenaHazards::BeginShapesFrame()
{
    if (Shapes)
        Shapes->BeginFrame();
}

void AMorvekArenaHazards::EndShapesFrame()
{
    if (Shapes)
        Shapes->EndFrame();
}

void AMorvekArenaHazards::ShowShapeBox(const FVector& Location, const FRotator& Rotation, const FVector& Size, const FLinearColor& Colour)
{
    if (Shapes)
        Shapes->ShowBox(Location, Rotation.Quaternion(), Size, Colour);
}

void AMorvekArenaHazards::ShowShapeDisc(const FVector& Location, float Radius, float Height, const FLinearColor& Colour)
{
    if (Shapes)
        Shapes->ShowDisc(Location, Radius, Height, Colour);
}

void AMorvekArenaHazards::ShowShapeRing(const FVector& Centre, float Radius, float Thickness, float Height, const FLinearColor& Colour, int32 Segments)
{
    // The (0, 0, 1) normal lays the ring flat on the horizontal plane.
    if (Shapes)
        Shapes->ShowRing(Centre, FVector(0.0, 0.0, 1.0), Radius, Thickness, Height, Colour, Segments, false);
}
