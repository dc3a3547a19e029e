#pragma once
// AMorvekDreamTest: the dream self-test ("-MorvekDreamTest", in ?Scene=Dream). A walking bot plays
// the dream level under the Classic2D movement profile: the 2D run from the camp to the mirror,
// the Cut into 3D at the wall-jump shaft and the 3D run up it, back to 2D, the jungle's exit door
// still shut, then strikes at the mirror until the camera moment opens the third dimension. One
// line per check ("PASS  sentence  detail", section lines uncounted), last "RESULT: %d passed,
// %d failed", in <Saved>/DreamTest/dream_results.txt; then the exit.
// With "-MorvekDreamShots" (bShots) it takes the shots tour instead (MorvekDreamTestShots.cpp):
// nine places of the level, each pictured in 2D and in 3D in <Saved>/DreamShots, no results.
// The bot and its pure parts: MorvekDreamTestBot.cpp. Dream pixels (4 cm, y down), world seconds.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <unordered_set>
#include <vector>

class AMorvekDreamScene;
class AMorvekPlayerCharacter;
struct FMorvekDreamLevel;

// Why the bot jumps on the ground (DecideJump).
enum class EMorvekDreamBotJump : uint8
{
    None,
    Wall,      // a solid cell in the next column, at the feet's row or the one above, close ahead
    Pit,       // over the lip of one of the level's pits
    Stalled,   // not moving and no progress for a while
};

class AMorvekDreamTest : public AActor
{
    MORVEK_CLASS(AMorvekDreamTest, AActor)
public:
    AMorvekDreamTest();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // ---- Reflected ----
    float StuckSeconds = 8.0f;   // a run phase fails after this long without progress

    bool bShots = false;

    void ReportCheck(bool bPass, const FString& Sentence, const FString& Detail = FString());
    void SetPhase(uint8 NewPhase);
    [[nodiscard]] float GetPhaseSeconds() const;
    [[nodiscard]] FVector2D GetFeetPixel(const AMorvekDreamScene& Scene, const AMorvekPlayerCharacter& Player) const;
    void SetMoveAlong(AMorvekPlayerCharacter& Player, float Value, bool bForward) const;
    // A capsule sweep 14 cm along world X * Direction hits a wall (not a floor or a ceiling).
    [[nodiscard]] bool IsWallAhead(const AMorvekPlayerCharacter& Player, float Direction) const;
    // One frame of the walking bot.
    void DriveRun(AMorvekPlayerCharacter& Player, bool bThreeD);
    void TickShots(AMorvekPlayerCharacter& Player);
    // <Saved>/DreamShots/<Name>.png without the UI; false without a renderer.
    bool TakeShot(const FString& Name) const;
    [[nodiscard]] static FString GetShotsFolder();
    void Finish();

    // ---- Pure parts (tests) ----
    // (root X - origin X) / 4, (origin Z - (root Z - scaled half height)) / 4.
    [[nodiscard]] static FVector2D FeetPixelOf(const FVector& Root, float ScaledHalfHeight, const FVector& DreamOrigin);
    // The reason the bot on the ground at Feet wants to jump: Wall before Pit before Stalled.
    // bStalled: the player's X speed is below 30 cm/s and no progress was counted for 0.6 s.
    [[nodiscard]] static EMorvekDreamBotJump DecideJump(const FMorvekDreamLevel& Level, const FVector2D& Feet, bool bStalled);
    // "stuck at tile %.1f, %.1f".
    [[nodiscard]] static FString StuckDetail(const FVector2D& Feet);
    // "%s  %s%s%s": the word, two spaces, the sentence, two spaces and the detail when not empty.
    [[nodiscard]] static FString FormatLine(bool bPass, const FString& Sentence, const FString& Detail);
    // The shots tour's places: picture name and warp, in order.
    struct FShotPlace
    {
        const char* Name;
        const char* Warp;
    };
    [[nodiscard]] static const std::vector<FShotPlace>& GetShotPlaces();

    TWeakObjectPtr<AMorvekDreamScene> DreamScene;
    uint8 Phase = 0;
    float PhaseStartSeconds = 0.0f;
    float BestX = -1.0f;
    float LastProgressSeconds = 0.0f;
    float JumpReleaseSeconds = -1.0f;
    float LastJumpSeconds = -100.0f;
    float LastKickFlipSeconds = -100.0f;
    float KickDirection = 1.0f;
    std::unordered_set<FName> ReachedSections;
    std::vector<FString> Lines;
    int32 Passed = 0;
    int32 Failed = 0;
    int32 Strikes = 0;
    float LastStrikeSeconds = -100.0f;
    float CameraMomentSeconds = -1.0f;
    bool bFinished = false;
    bool bDarkChecked = false;
    bool bResultWritten = false;
    float FinishSeconds = 0.0f;
    int32 ShotIndex = 0;
    int32 ShotStage = 0;
    float ShotStageSeconds = 0.0f;

    // The bot's values kept across the worlds of one process (each reset where its world clock is
    // behind it).
    static float LastWallKickSeconds;
    static int32 SeenKickCount;
    static float LeafHoldStartSeconds;
    static bool bParryHeld;
    static float LastSuperSeconds;
    static bool bSuperUsed;

private:
    [[nodiscard]] float Now() const;
    void RunPhase(AMorvekDreamScene& Scene, AMorvekPlayerCharacter& Player, const FVector2D& Feet);
    void RunSetUp(AMorvekDreamScene& Scene, AMorvekPlayerCharacter& Player);
    void RunMirror(AMorvekDreamScene& Scene, AMorvekPlayerCharacter& Player);
    void CheckDark(const FString& Sentence, bool bAfterMove);
    void PressJumpFor(AMorvekPlayerCharacter& Player, float HoldSeconds, bool bWallKick);
    [[nodiscard]] bool IsThreeDSettled(const AMorvekPlayerCharacter& Player) const;
    [[nodiscard]] bool IsSideSettled(const AMorvekPlayerCharacter& Player) const;
    void SetViewRotation(AMorvekPlayerCharacter& Player, double Pitch) const;
};
