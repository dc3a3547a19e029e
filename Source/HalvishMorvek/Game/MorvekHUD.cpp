/*
 * Paints the play screen afresh on each DrawHUD call from what the character, its components and
 * the bosses hold at that moment, keeping no state of its own between calls. Later shapes cover
 * earlier ones, so each bar draws its backing first and its fill after it. The controls text comes
 * from a small chain of helpers: the desk mappings of an action are gathered, shortened to key
 * names and joined, and BuildControlsLine strings the results together. The label and colour
 * lookups depend on their argument alone.
 */
#include "Game/MorvekHUD.h"

#include "Boss/MorvekBoss.h"
#include "Player/CombatComponent.h"
#include "Player/DefenseOutcome.h"
#include "Player/DefenseOutcomeLabel.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/ActorIterator.h"
#include "Framework/World.h"
#include "Input/InputMappingContext.h"
#include "Input/InputModifiers.h"
#include "Slate/Canvas.h"

namespace
{
// A name missing from the table falls back to the key's display name. Left and right variants
// share one short form and JoinKeys drops no duplicates, so an action mapped to both shift keys
// reads "Shift/Shift".
FString ShortKeyName(const FKey& Key)
{
    static const std::pair<const char*, const char*> Short[] = {
        {"SpaceBar", "Space"},        {"LeftShift", "Shift"},       {"RightShift", "Shift"},
        {"LeftMouseButton", "LMB"},   {"RightMouseButton", "RMB"},  {"MiddleMouseButton", "MMB"},
        {"LeftControl", "Ctrl"},      {"RightControl", "Ctrl"},     {"LeftAlt", "Alt"},
        {"RightAlt", "Alt"},
    };
    const FString Name = Key.ToString();
    for (const auto& [Long, Brief] : Short)
        if (Name == Long)
            return Brief;
    return Key.GetDisplayName();
}

// The keyboard and mouse keys mapped to the action of that object name, in mapping order.
std::vector<const FEnhancedActionKeyMapping*> DeskMappings(const UInputMappingContext* Context, const char* Action)
{
    // The result points at the mappings themselves, so callers use it at once and do not keep it.
    // A null context gives an empty list, which ends up as a bare label in the controls line.
    std::vector<const FEnhancedActionKeyMapping*> Out;
    if (Context)
        for (const FEnhancedActionKeyMapping& Mapping : Context->GetMappings())
            if (Mapping.Action && Mapping.Action->GetName() == Action && Mapping.Key.IsValid() && !Mapping.Key.IsGamepadKey())
                Out.push_back(&Mapping);
    return Out;
}

FString JoinKeys(const std::vector<const FEnhancedActionKeyMapping*>& Mappings)
{
    FString Out;
    for (const FEnhancedActionKeyMapping* Mapping : Mappings)
        Out += (Out.empty() ? "" : "/") + ShortKeyName(Mapping->Key);
    return Out;
}

// Up, left, down, right: the first key of each move direction, told apart by its modifiers
// (swizzled is the vertical axis, negated the minus side).
FString MoveKeys(const UInputMappingContext* Context)
{
    const FEnhancedActionKeyMapping* Directions[4] = {};
    for (const FEnhancedActionKeyMapping* Mapping : DeskMappings(Context, "IA_Move"))
    {
        bool bSwizzle = false, bNegate = false;
        for (const UInputModifier* Modifier : Mapping->Modifiers)
        {
            bSwizzle = bSwizzle || Cast<const UInputModifierSwizzleAxis>(Modifier);
            bNegate = bNegate || Cast<const UInputModifierNegate>(Modifier);
        }
        // With the usual layout W has only the swizzle and lands in slot 0, A only the negate in
        // 1, S both in 2 and D neither in 3. The slots fix the reading order, whatever order the
        // mappings come in.
        const int32 Direction = bSwizzle ? (bNegate ? 2 : 0) : (bNegate ? 1 : 3);
        // The first mapping keeps the slot, so arrow keys mapped after WASD do not show.
        if (!Directions[Direction])
            Directions[Direction] = Mapping;
    }
    std::vector<FString> Names;
    // A single longer name puts slashes between all of them: W, A, S, D give "WASD", while Up,
    // Left, Down, Right give "Up/Left/Down/Right".
    bool bAllSingle = true;
    for (const FEnhancedActionKeyMapping* Mapping : Directions)
        if (Mapping)
        {
            Names.push_back(ShortKeyName(Mapping->Key));
            bAllSingle = bAllSingle && Names.back().size() == 1;
        }
    FString Out;
    for (const FString& Name : Names)
        Out += (Out.empty() || bAllSingle ? "" : "/") + Name;
    return Out;
}

FString Entry(const char* Label, const FString& Keys)
{
    return Keys.empty() ? FString(Label) : FString(Label) + " " + Keys;
}
}

const char* AMorvekHUD::GetBossStateLabel(EBossState State)
{
    // Without a default label, compilers can warn about a state that has no text. The empty string
    // after the switch covers values outside the enumerators and keeps the result non-null for the
    // %s in DrawHUD.
    switch (State)
    {
    case EBossState::Idle: return "idle";
    case EBossState::Windup: return "WINDUP";
    case EBossState::Active: return "STRIKE";
    case EBossState::Recovery: return "recovery";
    case EBossState::Staggered: return "STAGGERED";
    case EBossState::Dead: return "defeated";
    }
    return "";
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

FString AMorvekHUD::BuildControlsLine(const UInputMappingContext* Context)
{
    // Cut is worded apart from the other entries because hitting the seam works as a hint even
    // when no key is mapped.
    const FString CutKeys = JoinKeys(DeskMappings(Context, "IA_Cut"));
    const FString Parts[] = {
        Entry("Move", MoveKeys(Context)),
        Entry("Jump", JoinKeys(DeskMappings(Context, "IA_Jump"))),
        Entry("Dash", JoinKeys(DeskMappings(Context, "IA_Dash"))),
        Entry("Attack", JoinKeys(DeskMappings(Context, "IA_Attack"))),
        Entry("Parry", JoinKeys(DeskMappings(Context, "IA_Parry"))),
        CutKeys.empty() ? FString("Cut (hit the seam)") : "Cut " + CutKeys + " (or hit the seam)",
        Entry("View", JoinKeys(DeskMappings(Context, "IA_ToggleView"))),
    };
    FString Line;
    for (const FString& Part : Parts)
        Line += (Line.empty() ? "" : "   ") + Part;
    return Line;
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
        // The floor of 1 keeps a zero MaxHP from dividing by zero. With MaxHP 100, SecureHP 60 and
        // GhostHP 20 the secure part is 228 wide, the ghost part starts at 268 and is 76 wide, and
        // the last 76 pixels show the dark backing.
        const float M = FMath::Max(Health->MaxHP, 1.f);
        const float SecureWidth = 380.f * Health->SecureHP / M;
        DrawRect(FLinearColor(0.f, 0.f, 0.f, 0.6f), 37, 37, 386, 32);
        DrawRect(FLinearColor(0.12f, 0.02f, 0.02f, 1.f), 40, 40, 380, 26);
        DrawRect(FLinearColor(0.85f, 0.08f, 0.10f, 1.f), 40, 40, SecureWidth, 26);
        DrawRect(FLinearColor(1.f, 0.65f, 0.10f, 1.f), 40 + SecureWidth, 40, 380.f * Health->GhostHP / M, 26);
        DrawText(Printf("HP %.1f  ghost %.1f  lost %.1f", Health->SecureHP, Health->GhostHP, Health->LastingLoss), White,
                 40, 72, nullptr, 1.2f);
    }

    const URealityComponent* Reality = Player->Reality;
    // A character without a reality component counts as 2D, which also leaves out the cross-hair
    // at the end.
    const bool b3D = Reality && Reality->Mode == ERealityMode::FirstPerson3D;
    DrawText(Printf("Reality: %s%s", b3D ? "3D" : "2D side view", (Reality && Reality->bShifting) ? "  (CUT)" : ""),
             FLinearColor(0.6f, 0.95f, 1.f, 1.f), 40, 96, nullptr, 1.2f);

    DrawText(BuildControlsLine(Player->GetMappingContext()), FLinearColor(0.8f, 0.8f, 0.8f, 1.f), 40, H - 40, nullptr, 1.f);

    if (const UCombatComponent* Combat = Player->Combat)
        if (Combat->LastOutcome != EDefenseOutcome::None && World->GetTimeSeconds() - Combat->LastOutcomeTime < 0.9)
            DrawText(DefenseOutcomeLabel(Combat->LastOutcome), GetDefenseOutcomeColor(Combat->LastOutcome),
                     W / 2 - 130, 0.22f * H, nullptr, 3.f);

    if (Player->IsDead())
        DrawText("DEAD", FLinearColor(1.f, 0.1f, 0.1f, 1.f), W / 2 - 60, 0.4f * H, nullptr, 4.f);

    float Y = 40.f;
    // The bars are 300 wide, which leaves a 40 pixel margin at the right edge. Each boss takes a
    // 60 pixel row, so a second one starts at Y 100.
    const float X = W - 340.f;
    for (AMorvekBoss* Boss : TActorRange<AMorvekBoss>(World))
    {
        const float B = FMath::Max(Boss->MaxHP, 1.f);
        DrawRect(FLinearColor(0.f, 0.f, 0.f, 0.6f), X - 3, Y - 3, 306, 20);
        const FLinearColor HealthColour = Boss->bHarmless ? FLinearColor(0.2f, 0.7f, 0.3f, 1.f) : FLinearColor(0.6f, 0.2f, 0.9f, 1.f);
        DrawRect(HealthColour, X, Y, 300.f * Boss->HP / B, 14);
        // Posture is a share from 0 to 1; the clamp keeps the strip within the width of the health
        // bar above it.
        DrawRect(FLinearColor(1.f, 0.85f, 0.2f, 1.f), X, Y + 16, 300.f * FMath::Clamp(Boss->Posture, 0.f, 1.f), 4);
        DrawText(Printf("%s: %s", Boss->bHarmless ? "Parry dummy" : "Morvek", GetBossStateLabel(Boss->GetState())), White,
                 X, Y + 24, nullptr, 1.1f);
        Y += 60.f;
    }

    if (b3D)
    {
        // Each arm is offset by half its own size, so both cross at the canvas centre.
        DrawRect(FLinearColor(1.f, 1.f, 1.f, 0.8f), W / 2 - 1, H / 2 - 7, 2, 14);
        DrawRect(FLinearColor(1.f, 1.f, 1.f, 0.8f), W / 2 - 7, H / 2 - 1, 14, 2);
    }
}

MORVEK_IMPLEMENT_CLASS(AMorvekHUD, CLASS_None) {}
