#pragma once
// AMorvekCrackGallery: the crack gallery ("-MorvekCrackGallery"): the full-screen break effects one
// after the other on a fixed timetable (Entries, seconds counted from the frames' deltas since its
// spawn, also while paused): the screen crack, the star crack, the broken glass, the dissolve in its
// four styles, the assemble and the full dream shift, each pictured with the UI in
// Saved/CrackGallery (13 pictures), then the exit at 38 s. The list of pictures goes to
// Saved/CrackGallery/shots.txt. Records no checks.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekCaptureShots.h"

#include <vector>

class UWorld;

struct FMorvekGalleryEntry
{
    float AtSeconds = 0.0f;
    void (*Run)(const UObject* WorldContext) = nullptr;
    const char* ShotName = nullptr;   // without ".png"
};

class AMorvekCrackGallery : public AActor
{
    MORVEK_CLASS(AMorvekCrackGallery, AActor)
public:
    AMorvekCrackGallery();

    // The 23 entries in time order; the last (at 38 s) ends the run.
    [[nodiscard]] static const std::vector<FMorvekGalleryEntry>& Entries();
    // The world's begin-play hook: spawns the gallery under "-MorvekCrackGallery".
    static void SpawnIfAsked(UWorld& World);

    void Tick(float DeltaSeconds) override;

    float Elapsed = 0.0f;
    int32 NextEntry = 0;
    FMorvekCaptureShots Shots;
};

// The full dream shift: the overlay in full with its edge crack and its sound (the prop door's too).
void RequestFullDreamShift(const UObject* WorldContext);
