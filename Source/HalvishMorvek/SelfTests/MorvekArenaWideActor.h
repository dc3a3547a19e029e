#pragma once
// AMorvekArenaWideActor: the arena-wide capture ("-MorvekArenaWide"): with the boss held at X 700 and
// the player at X 0, writes the measured sizes to Saved/ArenaWide/sizes.txt (six lines, a frame after
// placing them and before any picture; drawn bounds are those of the visible parts) and then pictures the arena without the UI from sixteen side-view set-ups, each with and
// without the pixel look (Rows), 3 s of game time apiece, and exits. 8 s of game time and a boss
// first. The side-view settings and the pixel look stay changed until the exit.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekCaptureShots.h"

class AMorvekBoss;
class AMorvekPlayerCharacter;

struct FMorvekArenaWideRow
{
    const char* Picture;
    float SideDistance;     // cm
    float SideFOV;          // degrees
    float SidePivotHeight;  // cm
    bool bFocusOnBoss;
    int32 PixelLook;
    float PlayerX;          // cm
};

class AMorvekArenaWideActor : public AActor
{
    MORVEK_CLASS(AMorvekArenaWideActor, AActor)
public:
    AMorvekArenaWideActor();

    static constexpr int32 RowCount = 16;
    static const FMorvekArenaWideRow Rows[RowCount];

    // The six lines of sizes.txt, each ending in a line break.
    [[nodiscard]] static FString FormatSizes(float FloorZ, float DeckRadius, float PlayerTall, float PlayerWide, float PlayerTop,
                                             float PlayerDrawnWide, float BossTop, float BossBottom, float BossDrawnWide,
                                             float BossTall, float BossWide);

    void Tick(float DeltaSeconds) override;

    int32 RowIndex = -1;
    float StepStart = 0.0f;
    bool bSetUp = false;
    bool bRowApplied = false;
    bool bSizesWritten = false;
    FMorvekCaptureShots Shots;

private:
    void WriteSizes(AMorvekBoss& Boss, AMorvekPlayerCharacter& Player);
};
