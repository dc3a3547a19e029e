/*
 * Turns the frame's key state into action values and handler calls. Context changes edit only
 * Contexts and mark a rebuild as pending; Evaluate then flattens the contexts into Mappings, lifts
 * ignore marks, computes values and trigger events, and calls the handlers last. Actions outlives
 * a rebuild, so an action that loses its mappings while actuated can still fire Completed.
 * Handlers work from a copy of the frame's states, so context changes they make wait for a later
 * Evaluate.
 */
#include "Input/InputMappingStack.h"

#include "Input/Keys.h"

#include <algorithm>
#include <unordered_set>

namespace
{
// A key's value as the action's type sees it: digital keys 1 or 0 in X, 2D keys both components.
FInputActionValue KeyValue(const FInputState& State, const FKey& Key, EInputActionValueType Type)
{
    return FInputActionValue(Type, State.GetKeyVector(Key));
}

// Down before this frame's events: a fresh press in this frame counts as coming after any
// change of contexts requested in the previous frame.
bool WasHeldBefore(const FInputState& State, const FKey& Key)
{
    return State.IsKeyDown(Key) && !State.WasKeyPressed(Key);
}
}

// Requests made before the same Evaluate are merged: if one of them asks to ignore held keys, the
// rebuild does so for all of its new mappings.
void FInputMappingStack::RequestRebuild(const FModifyContextOptions& Options)
{
    if (!bRebuildPending)
        bIgnorePressedOnRebuild = false;
    bRebuildPending = true;
    bIgnorePressedOnRebuild |= Options.bIgnoreAllPressedKeysUntilRelease;
}

void FInputMappingStack::AddMappingContext(const UInputMappingContext* Context, int32 Priority,
                                           const FModifyContextOptions& Options)
{
    if (!Context)
        return;
    auto It = std::find_if(Contexts.begin(), Contexts.end(), [&](const FContextEntry& E) { return E.Context.Get() == Context; });
    // A context added again keeps its Order, and with it its place among equal priorities.
    if (It != Contexts.end())
        It->Priority = Priority;
    else
        Contexts.push_back(FContextEntry{Context, Priority, NextOrder++});
    RequestRebuild(Options);
}

void FInputMappingStack::RemoveMappingContext(const UInputMappingContext* Context, const FModifyContextOptions& Options)
{
    const size_t Old = Contexts.size();
    std::erase_if(Contexts, [&](const FContextEntry& E) { return E.Context.Get() == Context; });
    if (Contexts.size() != Old)
        RequestRebuild(Options);
}

void FInputMappingStack::ClearAllMappings()
{
    Contexts.clear();
    // The default options ignore held keys, and that carries over to contexts added before the
    // next Evaluate.
    RequestRebuild(FModifyContextOptions());
}

bool FInputMappingStack::HasMappingContext(const UInputMappingContext* Context) const
{
    return Context && std::any_of(Contexts.begin(), Contexts.end(),
                                  [&](const FContextEntry& E) { return E.Context.Get() == Context; });
}

void FInputMappingStack::RequestRebuildControlMappings(const FModifyContextOptions& Options)
{
    RequestRebuild(Options);
}

// Action must not be null, as its ValueType is read for a new state. Adding a state can move the
// others, so the reference should not be kept across calls.
FInputMappingStack::FActionState& FInputMappingStack::FindOrAddState(const UInputAction* Action)
{
    for (FActionState& S : Actions)
        if (S.Action.Get() == Action)
            return S;
    FActionState& S = Actions.emplace_back();
    S.Action = Action;
    S.Value = FInputActionValue(Action->ValueType, FVector2D());
    return S;
}

void FInputMappingStack::Rebuild(const FInputState& State)
{
    // Contexts whose object is gone must leave first, because the loop below dereferences each
    // entry.
    std::erase_if(Contexts, [](const FContextEntry& E) { return !E.Context; });
    std::vector<FContextEntry> Sorted = Contexts;
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const FContextEntry& A, const FContextEntry& B) {
        return A.Priority != B.Priority ? A.Priority > B.Priority : A.Order < B.Order;
    });

    std::vector<FActiveMapping> Next;
    std::unordered_set<FKey> Claimed;
    for (const FContextEntry& Entry : Sorted)
    {
        // Keys are claimed only after the whole context is read, so one context can map Space to
        // two actions and keep both, while a lower context's mapping of Space is skipped.
        std::vector<FKey> ContextKeys;
        for (const FEnhancedActionKeyMapping& M : Entry.Context->GetMappings())
        {
            // A mapping whose action is gone claims nothing, so a lower context can still use its
            // key.
            if (!M.Action || !M.Key.IsValid() || Claimed.count(M.Key))
                continue;
            FActiveMapping& A = Next.emplace_back();
            A.Action = M.Action.Get();
            A.Key = M.Key;
            A.Modifiers = M.Modifiers;
            ContextKeys.push_back(M.Key);
        }
        Claimed.insert(ContextKeys.begin(), ContextKeys.end());
    }

    for (FActiveMapping& A : Next)
    {
        // Compares with the old list, so this must run before Mappings is replaced. A mapping that
        // was already active keeps its mark, and a held key goes on driving it through the
        // rebuild; only new mappings can start out ignored.
        auto Before = std::find_if(Mappings.begin(), Mappings.end(), [&](const FActiveMapping& B) {
            return B.Action.Get() == A.Action.Get() && B.Key == A.Key;
        });
        if (Before != Mappings.end())
            A.bIgnoredUntilRelease = Before->bIgnoredUntilRelease;
        else
            A.bIgnoredUntilRelease = bIgnorePressedOnRebuild && WasHeldBefore(State, A.Key);
        FindOrAddState(A.Action.Get());
    }
    Mappings = std::move(Next);
    bRebuildPending = false;
    bIgnorePressedOnRebuild = false;
}

void FInputMappingStack::Evaluate(const FInputState& State, float DeltaTime, bool bGamePaused,
                                  const std::vector<UEnhancedInputComponent*>& Components)
{
    // A context can be destroyed without being removed here, which also forces a rebuild. With no
    // request pending, held keys are not ignored then, so a lower context that regains a key acts
    // on it at once.
    const bool bLostContext = std::any_of(Contexts.begin(), Contexts.end(), [](const FContextEntry& E) { return !E.Context; });
    if (bRebuildPending || bLostContext)
        Rebuild(State);

    for (FActiveMapping& M : Mappings)
        if (M.bIgnoredUntilRelease && (!State.IsKeyDown(M.Key) || State.WasKeyReleased(M.Key)))
            M.bIgnoredUntilRelease = false;

    // The loop below dereferences Action, so states of destroyed actions go first.
    std::erase_if(Actions, [](const FActionState& S) { return !S.Action; });
    // Each mapping's action resolved once for the frame, not once per action it is compared with.
    MappingActions.clear();
    for (const FActiveMapping& M : Mappings)
        MappingActions.push_back(M.Action.Get());
    const auto IsMapped = [this](const UInputAction* Action) {
        return std::find(MappingActions.begin(), MappingActions.end(), Action) != MappingActions.end();
    };
    for (FActionState& S : Actions)
    {
        // Cleared before the pause check, so a paused action fires nothing while Value and
        // bActuated stay. If its key is released during the pause, Completed fires in the first
        // evaluation afterwards.
        std::fill(std::begin(S.bFired), std::end(S.bFired), false);
        const UInputAction* Action = S.Action.Get();
        if (bGamePaused && !Action->bTriggerWhenPaused)
            continue;

        FVector2D Sum;
        for (size_t I = 0; I < Mappings.size(); ++I)
        {
            const FActiveMapping& M = Mappings[I];
            if (MappingActions[I] != Action || M.bIgnoredUntilRelease)
                continue;
            FInputActionValue V = KeyValue(State, M.Key, Action->ValueType);
            for (const TObjectPtr<UInputModifier>& Modifier : M.Modifiers)
                if (Modifier)
                    V = Modifier->ModifyRaw(V, DeltaTime);
            // Opposite inputs cancel: 1 from one key and -1 from another sum to 0, and the action
            // counts as not actuated though both keys are held.
            Sum += V.GetRaw();
        }
        // Shapes the sum again, so two held keys on a Boolean action give 1, not 2.
        S.Value = FInputActionValue(Action->ValueType, Sum);
        // The old flag must be read before it is overwritten. Values 0, 1, 1, 0 over four frames
        // fire nothing, then Started and Triggered, then Triggered, then Completed.
        const bool bWasActuated = S.bActuated;
        S.bActuated = S.Value.IsNonZero();
        S.bFired[int32(ETriggerEvent::Started)] = S.bActuated && !bWasActuated;
        S.bFired[int32(ETriggerEvent::Triggered)] = S.bActuated;
        S.bFired[int32(ETriggerEvent::Completed)] = !S.bActuated && bWasActuated;
    }

    // Unmapped actions that have settled are no longer tracked.
    std::erase_if(Actions, [&](const FActionState& S) {
        // An action that just lost its mappings sums to 0 and fires Completed; bFired keeps its
        // state for that frame's handlers, and the next evaluation drops it.
        return !S.bActuated && !IsMapped(S.Action.Get()) && std::none_of(std::begin(S.bFired), std::end(S.bFired), [](bool b) { return b; });
    });

    // Handlers may bind, unbind or change contexts; bindings added now wait for the next frame.
    // The frame's states are copied into a kept buffer (taken out while in use, so a handler that
    // evaluates again gets its own), and a binding is copied only when it is about to be called.
    std::vector<FActionState> Fired;
    Fired.swap(FiredScratch);
    Fired.assign(Actions.begin(), Actions.end());
    std::vector<const UInputAction*> FiredActions;
    FiredActions.swap(FiredActionScratch);
    FiredActions.clear();
    for (const FActionState& S : Fired)
        FiredActions.push_back(S.Action.Get());
    for (UEnhancedInputComponent* Component : Components)
    {
        if (!IsValid(Component))
            continue;
        const size_t Count = Component->GetActionEventBindings().size();
        // Count leaves out bindings added by handlers, while the size and the component are
        // checked again on each pass because a handler may remove either.
        for (size_t I = 0; I < Count && I < Component->GetActionEventBindings().size() && IsValid(Component); ++I)
        {
            const FEnhancedInputActionEventBinding& Bound = Component->GetActionEventBindings()[I];
            const UInputAction* BoundAction = Bound.Action.Get();
            // A binding made without an owner still runs; one whose owner is gone is skipped.
            if (!BoundAction || (Bound.bHasOwner && !Bound.Owner.IsValid()))
                continue;
            for (size_t J = 0; J < Fired.size(); ++J)
            {
                if (FiredActions[J] != BoundAction || !Fired[J].bFired[int32(Bound.Event)])
                    continue;
                const FEnhancedInputActionEventBinding B = Bound;   // the handler may change the bindings
                B.Handler(Fired[J].Value);
                // FindOrAddState keeps one state per action, so no later entry can match.
                break;
            }
        }
    }
    // Hands the buffers back so the next frame reuses their capacity.
    FiredScratch.swap(Fired);
    FiredActionScratch.swap(FiredActions);
}

FInputActionValue FInputMappingStack::GetActionValue(const UInputAction* Action) const
{
    for (const FActionState& S : Actions)
        if (S.Action.Get() == Action && Action)
            return S.Value;
    return FInputActionValue(Action ? Action->ValueType : EInputActionValueType::Boolean, FVector2D());
}
