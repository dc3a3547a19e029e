/*
 * Draws each frame's read-out straight from the live state of the owning pawn and of the bosses in
 * the world, and stores nothing between frames. The static helpers turn enum values into text and
 * colour for DrawHUD. Nothing of its own is drawn unless the pawn is a Morvek player and both
 * canvas and world exist. Within a bar the dark panel comes first, so that the fill lands on top
 * of it.
 */
#include "Flow/MorvekHUD.h"

#include "Boss/MorvekBoss.h"
#include "Player/CombatComponent.h"
#include "Player/DefenseOutcome.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/ActorIterator.h"
#include "Framework/World.h"
#include "Slate/Canvas.h"

const char* AMorvekHUD::GetBossStateLabel(EBossState State)
{
    switch (State)
    {
    case EBossState::Idle: return "idle";
    case EBossState::Windup: return "WINDUP";
    case EBossState::Active: return "STRIKE";
    case EBossState::Recovery: return "recovery";
    case EBossState::Staggered: return "STAGGERED";
    case EBossState::Dead: return "defeated";
    }
    // Reached only by a value outside the listed states, so the caller still gets a printable
    // string.
    return "";
}

const char* AMorvekHUD::GetDefenseOutcomeText(EDefenseOutcome Outcome)
{
    switch (Outcome)
    {
    case EDefenseOutcome::Perfect: return "PERFECT PARRY";
    case EDefenseOutcome::Guarded: return "GUARDED";
    case EDefenseOutcome::Evaded: return "DODGED";
    case EDefenseOutcome::Hit: return "HIT";
    default: return "";
    }
}

FLinearColor AMorvekHUD::GetDefenseOutcomeColor(EDefenseOutcome Outcome)
{
    switch (Outcome)
    {
    case EDefenseOutcome::Perfect: return FLinearColor(0.3f, 1.f, 1.f, 1.f);
    case EDefenseOutcome::Guarded: return FLinearColor(0.4f, 0.6f, 1.f, 1.f);
    case EDefenseOutcome::Evaded: return FLinearColor(0.6f, 1.f, 0.6f, 1.f);
    case EDefenseOutcome::Hit: return FLinearColor(1.f, 0.2f, 0.2f, 1.f);
    default: return FLinearColor(1.f, 1.f, 1.f, 1.f);
    }
}

void AMorvekHUD::DrawHUD()
{
    Super::DrawHUD();
    AMorvekPlayerCharacter* Player = Cast<AMorvekPlayerCharacter>(GetOwningPawn());
    UWorld* World = GetWorld();
    if (!Player || !Canvas || !World)
        return;
    const float W = Canvas->ClipX;
    const float H = Canvas->ClipY;
    const FLinearColor White(1.f, 1.f, 1.f, 1.f);

    if (const UGhostHealthComponent* Health = Player->Health)
    {
        // The floor of 1 keeps the divisions below finite when MaxHP is zero.
        const float M = FMath::Max(Health->MaxHP, 1.f);
        // The 380 pixel track is shared. With MaxHP 100, SecureHP 60 and GhostHP 20, the secure
        // part is 228 pixels wide and the ghost part adds 76 from x = 268. The fill stays inside
        // the track as long as the two sum to no more than MaxHP.
        const float SecureWidth = 380.f * Health->SecureHP / M;
        // The panel reaches 3 pixels past the track on every side: 380 + 6 by 26 + 6.
        DrawRect(FLinearColor(0.f, 0.f, 0.f, 0.6f), 37, 37, 386, 32);
        DrawRect(FLinearColor(0.12f, 0.02f, 0.02f, 1.f), 40, 40, 380, 26);
        DrawRect(FLinearColor(0.85f, 0.08f, 0.10f, 1.f), 40, 40, SecureWidth, 26);
        DrawRect(FLinearColor(1.f, 0.65f, 0.10f, 1.f), 40 + SecureWidth, 40, 380.f * Health->GhostHP / M, 26);
        DrawText(Printf("HP %.1f  ghost %.1f  lost %.1f", Health->SecureHP, Health->GhostHP, Health->LastingLoss), White,
                 40, 72, nullptr, 1.2f);
    }

    // A player without a reality component is shown as being in the 2D side view, and gets no
    // cross-hair.
    const URealityComponent* Reality = Player->Reality;
    const bool b3D = Reality && Reality->Mode == ERealityMode::FirstPerson3D;
    DrawText(Printf("Reality: %s%s", b3D ? "3D" : "2D side view", (Reality && Reality->bShifting) ? "  (CUT)" : ""),
             FLinearColor(0.6f, 0.95f, 1.f, 1.f), 40, 96, nullptr, 1.2f);

    DrawText("Move WASD   Jump Space   Dash Shift   Attack LMB/J   Parry RMB/K   Cut E (or hit the seam)   View V",
             FLinearColor(0.8f, 0.8f, 0.8f, 1.f), 40, H - 40, nullptr, 1.f);

    if (const UCombatComponent* Combat = Player->Combat)
        if (Combat->LastOutcome != EDefenseOutcome::None && World->GetTimeSeconds() - Combat->LastOutcomeTime < 0.9)
            DrawText(GetDefenseOutcomeText(Combat->LastOutcome), GetDefenseOutcomeColor(Combat->LastOutcome),
                     W / 2 - 130, 0.22f * H, nullptr, 3.f);

    if (Player->IsDead())
        DrawText("DEAD", FLinearColor(1.f, 0.1f, 0.1f, 1.f), W / 2 - 60, 0.4f * H, nullptr, 4.f);

    float Y = 40.f;
    // The 300 pixel bars leave a margin of 40 pixels at the right edge.
    const float X = W - 340.f;
    for (AMorvekBoss* Boss : TActorRange<AMorvekBoss>(World))
    {
        const float B = FMath::Max(Boss->MaxHP, 1.f);
        DrawRect(FLinearColor(0.f, 0.f, 0.f, 0.6f), X - 3, Y - 3, 306, 20);
        const FLinearColor HealthColour = Boss->bHarmless ? FLinearColor(0.2f, 0.7f, 0.3f, 1.f) : FLinearColor(0.6f, 0.2f, 0.9f, 1.f);
        DrawRect(HealthColour, X, Y, 300.f * Boss->HP / B, 14);
        // Posture is read as a fraction and clamped, so 0.5 gives 150 pixels and nothing runs past
        // 300.
        DrawRect(FLinearColor(1.f, 0.85f, 0.2f, 1.f), X, Y + 16, 300.f * FMath::Clamp(Boss->Posture, 0.f, 1.f), 4);
        DrawText(Printf("%s: %s", Boss->bHarmless ? "Parry dummy" : "Morvek", GetBossStateLabel(Boss->GetState())), White,
                 X, Y + 24, nullptr, 1.1f);
        // Each boss takes a row of 60 pixels, so several bosses stack downwards in iteration
        // order.
        Y += 60.f;
    }

    if (b3D)
    {
        // Two bars of 2 by 14 and 14 by 2 pixels, each shifted by half its size so that they cross
        // at the canvas centre.
        DrawRect(FLinearColor(1.f, 1.f, 1.f, 0.8f), W / 2 - 1, H / 2 - 7, 2, 14);
        DrawRect(FLinearColor(1.f, 1.f, 1.f, 0.8f), W / 2 - 7, H / 2 - 1, 14, 2);
    }
}

MORVEK_IMPLEMENT_CLASS(AMorvekHUD, CLASS_None) {}
