// The player character's input: its actions and default mapping context, the handlers bound to
// them, mouse and stick look, arrow-key look and the super press.

#include "Player/CombatComponent.h"
#include "Framework/EnhancedInputLocalPlayerSubsystem.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/InputAction.h"
#include "Input/InputMappingContext.h"
#include "Input/InputModifiers.h"
#include "Input/Keys.h"
#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekMovementProfile.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekSuperMove.h"
#include "Player/RealityComponent.h"

#include <span>

namespace
{
// Builds the default actions and key mappings, then routes what they report into movement, view
// turning and combat. SetupPlayerInputComponent has SetupInput fill the character's action
// members, registers the mapping context with the local player and binds a handler to each action.
// The handlers mostly check the character's state and forward to the combat, reality, super or
// movement objects. Three lists share one order and must change together: the key rows' indices,
// the action specs and the slots in SetupInput. Arrow-key look polls the keys directly instead,
// and while it is on, Look ignores mouse and stick.
enum class EMod : uint8
{
    None,
    Negate,
    Swizzle,
    SwizzleNegate,
};

struct FDefaultKey
{
    int32 Action;   // index into the action table
    const char* Key;
    // A pressed key arrives as 1 in X, and the modifier places it: D stays (1, 0), A becomes (-1,
    // 0), W (0, 1) and S (0, -1).
    EMod Mod;
};

// Action table order: IA_Move, IA_Look, IA_Jump, IA_Dash, IA_Attack, IA_Parry, IA_Cut, IA_ToggleView, IA_Super.
constexpr FDefaultKey DefaultKeys[] = {
    {0, "D", EMod::None},
    {0, "A", EMod::Negate},
    {0, "W", EMod::Swizzle},
    {0, "S", EMod::SwizzleNegate},
    {0, "Right", EMod::None},
    {0, "Left", EMod::Negate},
    {0, "Up", EMod::Swizzle},
    {0, "Down", EMod::SwizzleNegate},
    {0, "Gamepad_DPad_Right", EMod::None},
    {0, "Gamepad_DPad_Left", EMod::Negate},
    {0, "Gamepad_DPad_Up", EMod::Swizzle},
    {0, "Gamepad_DPad_Down", EMod::SwizzleNegate},
    {0, "Gamepad_Left2D", EMod::None},
    {1, "Mouse2D", EMod::None},
    {1, "Gamepad_Right2D", EMod::None},
    {2, "SpaceBar", EMod::None},
    {2, "Gamepad_FaceButton_Bottom", EMod::None},
    {3, "LeftShift", EMod::None},
    {3, "Gamepad_FaceButton_Right", EMod::None},
    {4, "LeftMouseButton", EMod::None},
    {4, "J", EMod::None},
    {4, "Gamepad_FaceButton_Left", EMod::None},
    {5, "F", EMod::None},
    {5, "Gamepad_LeftShoulder", EMod::None},
    {6, "Gamepad_RightShoulder", EMod::None},
    {7, "V", EMod::None},
    {8, "RightMouseButton", EMod::None},
    {8, "K", EMod::None},
    {8, "Q", EMod::None},
    {8, "E", EMod::None},
    {8, "Gamepad_FaceButton_Top", EMod::None},
};

// The actions in the order of the action table, named and typed.
struct FActionSpec
{
    const char* Name;
    EInputActionValueType Type;
};
// The value type must suit the handler: OnMoveAction and OnLookAction read an FVector2D, so their
// actions are Axis2D, while the others are plain presses.
constexpr FActionSpec ActionSpecs[] = {
    {"IA_Move", EInputActionValueType::Axis2D},      {"IA_Look", EInputActionValueType::Axis2D},
    {"IA_Jump", EInputActionValueType::Boolean},     {"IA_Dash", EInputActionValueType::Boolean},
    {"IA_Attack", EInputActionValueType::Boolean},   {"IA_Parry", EInputActionValueType::Boolean},
    {"IA_Cut", EInputActionValueType::Boolean},      {"IA_ToggleView", EInputActionValueType::Boolean},
    {"IA_Super", EInputActionValueType::Boolean},
};

// Makes a context owned by Outer and the actions (one per entry of Slots) it maps with the
// default keys; the actions belong to ActionOuter, or to the context when that is null.
UInputMappingContext* BuildDefaultInput(UObject* Outer, UObject* ActionOuter, std::span<TObjectPtr<UInputAction>* const> Slots)
{
    UInputMappingContext* Context = NewObject<UInputMappingContext>(Outer, FName("IMC_MorvekDefault"));
    // The shorter of the two lists sets the limit, so a caller may pass fewer slots and get only
    // the leading actions.
    for (size_t I = 0; I < Slots.size() && I < std::size(ActionSpecs); ++I)
    {
        UInputAction* Action = NewObject<UInputAction>(ActionOuter ? ActionOuter : Context, FName(ActionSpecs[I].Name));
        Action->ValueType = ActionSpecs[I].Type;
        *Slots[I] = Action;
    }
    for (const FDefaultKey& Entry : DefaultKeys)
    {
        // Keys whose action got no slot are skipped. The cast also turns a negative index into a
        // huge one, which fails the same test.
        if (size_t(Entry.Action) >= Slots.size())
            continue;
        FEnhancedActionKeyMapping& Mapping = Context->MapKey(Slots[size_t(Entry.Action)]->Get(), FKey(Entry.Key));
        // The swizzle comes first, so the negated value is the one moved into Y.
        if (Entry.Mod == EMod::Swizzle || Entry.Mod == EMod::SwizzleNegate)
            Mapping.Modifiers.push_back(NewObject<UInputModifierSwizzleAxis>(Context));
        // S carries both modifiers: (1, 0) is swizzled to (0, 1) and then negated to (0, -1).
        if (Entry.Mod == EMod::Negate || Entry.Mod == EMod::SwizzleNegate)
            Mapping.Modifiers.push_back(NewObject<UInputModifierNegate>(Context));
    }
    return Context;
}
}

void AMorvekPlayerCharacter::SetupInput()
{
    // A second call does nothing, so the actions that existing bindings and mappings refer to are
    // not replaced by new objects.
    if (MappingContext)
        return;
    TObjectPtr<UInputAction>* const Slots[] = {&MoveAction, &LookAction, &JumpAction, &DashAction, &AttackAction,
                                               &ParryAction, &CutAction, &ViewAction, &SuperAction};
    MappingContext = BuildDefaultInput(this, this, Slots);
}

// Builds the same mappings without a character. The slots point into a local array that ends with
// the call, so the caller reaches the actions through the returned context, which is also their
// outer.
UInputMappingContext* AMorvekPlayerCharacter::MakeDefaultMappingContext(UObject* Outer)
{
    TObjectPtr<UInputAction> Actions[std::size(ActionSpecs)];
    TObjectPtr<UInputAction>* Slots[std::size(ActionSpecs)];
    for (size_t I = 0; I < std::size(ActionSpecs); ++I)
        Slots[I] = &Actions[I];
    return BuildDefaultInput(Outer, nullptr, Slots);
}

void AMorvekPlayerCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
    Super::SetupPlayerInputComponent(PlayerInputComponent);
    // Must run before the code below, which passes MappingContext and the action members on.
    SetupInput();

    if (APlayerController* PC = GetController<APlayerController>())
        if (UEnhancedInputLocalPlayerSubsystem* Subsystem = PC->GetLocalPlayerSubsystem())
            Subsystem->AddMappingContext(MappingContext, 0);

    UEnhancedInputComponent* Input = PlayerInputComponent;
    if (!Input)
        return;
    // Triggered repeats while the input is held, Started comes once per press and Completed on
    // release.
    Input->BindAction(MoveAction, ETriggerEvent::Triggered, this, &AMorvekPlayerCharacter::OnMoveAction);
    // Triggered stops coming once the keys are up, so without this binding the last MoveInput
    // would stay in force.
    Input->BindAction(MoveAction, ETriggerEvent::Completed, this, &AMorvekPlayerCharacter::OnMoveCompleted);
    Input->BindAction(LookAction, ETriggerEvent::Triggered, this, &AMorvekPlayerCharacter::OnLookAction);
    Input->BindAction(JumpAction, ETriggerEvent::Started, this, &AMorvekPlayerCharacter::PressJump);
    Input->BindAction(JumpAction, ETriggerEvent::Completed, this, &AMorvekPlayerCharacter::ReleaseJump);
    Input->BindAction(DashAction, ETriggerEvent::Started, this, &AMorvekPlayerCharacter::PressDash);
    Input->BindAction(DashAction, ETriggerEvent::Completed, this, &AMorvekPlayerCharacter::ReleaseDash);
    Input->BindAction(AttackAction, ETriggerEvent::Started, this, &AMorvekPlayerCharacter::PressAttack);
    Input->BindAction(ParryAction, ETriggerEvent::Started, this, &AMorvekPlayerCharacter::PressParry);
    Input->BindAction(ParryAction, ETriggerEvent::Completed, this, &AMorvekPlayerCharacter::ReleaseParry);
    Input->BindAction(CutAction, ETriggerEvent::Started, this, &AMorvekPlayerCharacter::OnCutAction);
    Input->BindAction(ViewAction, ETriggerEvent::Started, this, &AMorvekPlayerCharacter::ToggleThirdPerson);
    Input->BindAction(SuperAction, ETriggerEvent::Started, this, &AMorvekPlayerCharacter::PressSuper);
}

void AMorvekPlayerCharacter::OnMoveAction(const FInputActionValue& Value)
{
    SetMoveInput(Value.Get<FVector2D>());
}

void AMorvekPlayerCharacter::OnMoveCompleted(const FInputActionValue& Value)
{
    (void)Value;
    MoveInput = FVector2D(0.0, 0.0);
}

void AMorvekPlayerCharacter::OnLookAction(const FInputActionValue& Value)
{
    Look(Value.Get<FVector2D>());
}

void AMorvekPlayerCharacter::Look(const FVector2D& Value)
{
    // No free look in the side view, during a shift, or while the arrows turn the view.
    if (bArrowKeyLook || GetRealityMode() != ERealityMode::FirstPerson3D || IsShifting())
        return;
    AddControllerYawInput(LookSensitivity * float(Value.X));
    // Pitch takes the opposite sign to the input: with a sensitivity of 0.5, a Y of 2 adds -1.
    AddControllerPitchInput(-(LookSensitivity * float(Value.Y)));
}

// Turns the control rotation from the arrow keys held right now, scaled by frame time.
void AMorvekPlayerCharacter::UpdateArrowLook(float DeltaSeconds)
{
    // Refreshed ahead of the early return because Look reads this flag too. With no flow subsystem
    // the previous value stays.
    if (const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this))
        bArrowKeyLook = Flow->IsArrowKeyLook();
    APlayerController* PC = GetController<APlayerController>();
    if (!bArrowKeyLook || !PC || GetRealityMode() != ERealityMode::FirstPerson3D || IsShifting())
        return;
    // Opposite keys cancel to 0. The arrows are also mapped to IA_Move, so G is taken back out of
    // MoveInput.X below: with Right held, 1 - 1 leaves 0. That relies on MoveInput being fresh,
    // since a second pass over the same value would give -1.
    const float G = (PC->IsInputKeyDown(EKeys::Right) ? 1.0f : 0.0f) - (PC->IsInputKeyDown(EKeys::Left) ? 1.0f : 0.0f);
    const float H = (PC->IsInputKeyDown(EKeys::Up) ? 1.0f : 0.0f) - (PC->IsInputKeyDown(EKeys::Down) ? 1.0f : 0.0f);
    // The left and right arrows turn without stepping sideways; up and down still walk.
    MoveInput.X = FMath::Clamp(MoveInput.X - G, -1.0, 1.0);
    if (G == 0.0f && H == 0.0f)
        return;
    // A negative frame time counts as zero. At 100 degrees per second, a 0.02 s frame turns 2
    // degrees.
    const double Step = double(FMath::Max(DeltaSeconds, 0.0f) * ArrowLookDegreesPerSecond);
    FRotator Control = PC->GetControlRotation();
    // Wraps at the half turn: 179 + 2 becomes -179.
    Control.Yaw = FRotator::NormalizeAxis(Control.Yaw + Step * G);
    // Normalised before the clamp because a pitch held as 350 means -10; clamped as it stands, it
    // would jump to 80.
    Control.Pitch = FMath::Clamp(FRotator::NormalizeAxis(Control.Pitch) + Step * H, -80.0, 80.0);
    PC->SetControlRotation(Control);
}

void AMorvekPlayerCharacter::PressJump()
{
    if (bFrozen || IsSuperRunning())
        return;
    JumpBufferedUntil = GetWorldTime() + JumpBufferSeconds;
    if (bExactMovement)
        if (UMorvekMovementProfile* Profile = GetMovementProfile())
            Profile->PressButtons(true, false);
}

// Not gated on the frozen or super state, so a release still reaches the profile if either began
// while the button was down.
void AMorvekPlayerCharacter::ReleaseDash()
{
    if (!bExactMovement)
        return;
    if (UMorvekMovementProfile* Profile = GetMovementProfile())
        Profile->ReleaseButtons(false, true);
}

void AMorvekPlayerCharacter::PressAttack()
{
    if (IsSuperRunning() || !Combat)
        return;
    Combat->OnAttackPressed();
}

void AMorvekPlayerCharacter::PressParry()
{
    if (bFrozen || IsSuperRunning() || !Combat)
        return;
    Combat->OnParryPressed();
}

// Ungated, unlike the press, so a parry held when a freeze or super begins can still be let go.
void AMorvekPlayerCharacter::ReleaseParry()
{
    if (Combat)
        Combat->OnParryReleased();
}

void AMorvekPlayerCharacter::OnCutAction()
{
    // This flag gates only the key; a direct call to PressCut does not consult it.
    if (bCutKeyEnabled)
        PressCut();
}

void AMorvekPlayerCharacter::PressCut()
{
    if (IsDead() || !bManualCutEnabled || IsHeld() || bFrozen || IsSuperRunning() || !Reality)
        return;
    Reality->ToggleMode();
}

// Returns the new setting. False can mean either that third person was just turned off or that
// there is no reality component.
bool AMorvekPlayerCharacter::ToggleThirdPerson()
{
    if (!Reality)
        return false;
    Reality->bThirdPerson = !Reality->bThirdPerson;
    return Reality->bThirdPerson;
}

// Checks no state of its own and leaves it to TryStart whether the super begins.
void AMorvekPlayerCharacter::PressSuper()
{
    if (SuperMove)
        SuperMove->TryStart();
}
