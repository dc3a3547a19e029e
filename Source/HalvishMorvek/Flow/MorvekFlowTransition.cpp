/*
 * Steps the fade and makes the scene change at the moment the screen is covered. Begin only sets
 * the target and picks the route; Tick then moves FadeAlpha and calls ReachBlack, which swaps in
 * place or asks the OpenLevel hook to travel. A travel stays pending until WorldBegan resets the
 * state or Tick times it out.
 */
#include "Flow/MorvekFlowTransition.h"

#include "Flow/MorvekSceneOrder.h"

#include "Core/Math/MathUtility.h"

void FMorvekFlowTransition::Begin(FName Scene)
{
    bTransitioning = true;
    bTravelStarted = false;
    PendingScene = Scene;
    FadeTarget = 1.f;
    const bool bListener = Hooks.HasSwapListener && Hooks.HasSwapListener();
    bInPlaceSwap = bListener && FMorvekSceneOrder::IsInPlaceSwap(CurrentScene, Scene);
}

float FMorvekFlowTransition::CurrentFadeSeconds(const FMorvekFlowFadeTimes& Times) const
{
    if (FadeAlpha < FadeTarget)
        return bInPlaceSwap ? Times.MenuFadeOutSeconds : Times.FadeOutSeconds;
    if (bInPlaceSwap)
        return Times.MenuFadeInSeconds;
    return bDitherFadeIn ? Times.DitherFadeInSeconds : Times.FadeInSeconds;
}

float FMorvekFlowTransition::Tick(double Now, const FMorvekFlowFadeTimes& Times)
{
    // The clamp keeps a long frame from finishing a fade in one jump: at 0.28 s for the fade, one
    // tick moves the alpha by at most 0.1 / 0.28, about 0.36.
    const float Dt = float(FMath::Clamp(Now - LastTickSeconds, 0.0, 0.1));
    LastTickSeconds = Now;

    const float Diff = FadeTarget - FadeAlpha;
    if (Diff * Diff >= 1e-8f)
    {
        // The floor of 0.01 s keeps a fade time of zero from dividing by zero.
        const float Step = Dt / FMath::Max(CurrentFadeSeconds(Times), 0.01f);
        FadeAlpha += FMath::Clamp(Diff, -Step, Step);
    }

    if (bTransitioning)
    {
        if (bTravelStarted)
        {
            if (Now - TravelStartSeconds > double(Times.TravelTimeoutSeconds))
            {
                // The new world never came: lift the fade over the scene we are still in.
                bTransitioning = false;
                bTravelStarted = false;
                PendingScene = NAME_None;
                FadeTarget = 0.f;
            }
        }
        else if (FadeAlpha >= 0.999f)
        {
            // Both are set before ReachBlack, which clears the flag again after a swap or a
            // refused travel.
            TravelStartSeconds = Now;
            bTravelStarted = true;
            ReachBlack();
        }
    }

    // The fade settings are reset only once the screen is clear, because CurrentFadeSeconds still
    // reads them while the fade lifts.
    if (!bTransitioning && FadeAlpha <= 0.001f)
    {
        bInPlaceSwap = false;
        bDitherFadeIn = false;
        FadeColor = FLinearColor(0.f, 0.f, 0.f, 1.f);
    }
    return Dt;
}

void FMorvekFlowTransition::ReachBlack()
{
    // The listener is asked for again, since it may have gone during the fade; the change then
    // becomes a travel.
    if (bInPlaceSwap && Hooks.HasSwapListener && Hooks.HasSwapListener())
    {
        // The state is settled before SceneSwapped runs, so a hook that calls Begin is not
        // overwritten here.
        CurrentScene = PendingScene;
        PendingScene = NAME_None;
        bTransitioning = false;
        bTravelStarted = false;
        FadeTarget = 0.f;
        // bInPlaceSwap stays set so the fade lifts over the menu time.
        if (Hooks.SceneSwapped)
            Hooks.SceneSwapped(CurrentScene);
        return;
    }
    bInPlaceSwap = false;
    if (!Hooks.OpenLevel || !Hooks.OpenLevel(PendingScene))
    {
        bTransitioning = false;
        bTravelStarted = false;
        PendingScene = NAME_None;
        FadeTarget = 0.f;
    }
}

void FMorvekFlowTransition::WorldBegan(FName Scene, double Now)
{
    CurrentScene = Scene;
    bTransitioning = false;
    bTravelStarted = false;
    bInPlaceSwap = false;
    PendingScene = NAME_None;
    FadeAlpha = 1.f;
    FadeTarget = 0.f;
    LastTickSeconds = Now;
}
