#pragma once
// The scene-change machine of the flow: the full-screen fade, the pending scene and the travel
// wait. It knows nothing of worlds or saves: its owner drives it with the platform time and
// answers three hooks (is a menu listener there, swap the screens, open the map). Game thread only.
//
//   Idle (fade clear or lifting) --Begin--> Fading out --alpha reaches 1--> swap in place (Idle,
//   fading back over the menu time) or travel; Travelling --WorldBegan--> Idle (from black);
//   Travelling longer than the timeout --> Idle over the unchanged scene.
//
// The fade is a linear ramp of FadeAlpha (0 clear .. 1 covered); the overlay shapes it.

#include "CoreMinimal.h"

#include <functional>

// The fade and travel durations in seconds (the flow's tunables), read at every tick.
struct FMorvekFlowFadeTimes
{
    float FadeOutSeconds = 0.28f;       // to black before a level travel
    float FadeInSeconds = 0.55f;        // back after a level travel
    float DitherFadeInSeconds = 0.9f;   // back after a death retry (dithered)
    float MenuFadeOutSeconds = 0.16f;   // to black before an in-place swap
    float MenuFadeInSeconds = 0.32f;    // back after an in-place swap
    float TravelTimeoutSeconds = 20.f;  // how long a travel may wait for the new world
};

class FMorvekFlowTransition
{
public:
    struct FHooks
    {
        // Someone (the UI director) listens for in-place swaps.
        std::function<bool()> HasSwapListener;
        // The swap happened: CurrentScene already holds the new scene.
        std::function<void(FName Scene)> SceneSwapped;
        // Open the map for Scene (None: the gray-box room). False when there is no world to
        // travel from: the transition is then dropped and the fade lifts.
        std::function<bool(FName Scene)> OpenLevel;
    };

    FHooks Hooks;

    FName CurrentScene;
    FName PendingScene;
    bool bTransitioning = false;
    bool bTravelStarted = false;
    bool bInPlaceSwap = false;
    float FadeAlpha = 1.f;     // the game starts on a black screen
    float FadeTarget = 0.f;
    FLinearColor FadeColor = FLinearColor(0.f, 0.f, 0.f, 1.f);
    bool bDitherFadeIn = false;  // set by the death retry: the next fade-in is the white dither
    double LastTickSeconds = 0.0;
    double TravelStartSeconds = 0.0;

    // Starts a change to Scene: fade to black; decides swap or travel now.
    void Begin(FName Scene);

    // One frame at platform time Now. Returns the frame's step (now minus the last tick, clamped to
    // 0..0.1 s), which the owner counts as play time while the machine is idle.
    float Tick(double Now, const FMorvekFlowFadeTimes& Times);

    // A new world has begun play showing Scene (None for the gray-box room): every new world
    // starts black and fades up; the load's time is not taken as a frame.
    void WorldBegan(FName Scene, double Now);

    // The duration of the fade as it runs now.
    [[nodiscard]] float CurrentFadeSeconds(const FMorvekFlowFadeTimes& Times) const;

private:
    void ReachBlack();
};
