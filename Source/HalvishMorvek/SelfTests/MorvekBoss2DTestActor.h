#pragma once
// AMorvekBoss2DTestActor: the boss's 2D self-test in the boss scene. Test mode ("-MorvekBoss2DTest")
// checks that she is drawn by her pixel-art sprite in the side view and by her 3D figure in 3D,
// that both follow the cut, that her first attack shows its strike frames as its blows land, that
// the player's feet keep their screen height whether she is far or near, and runs the sprite data
// checks (every attack row drawn all through, every blow on a strike frame). Shots mode
// ("-MorvekBoss2DShots" alone) photographs her poses, every attack's strike pose, three live
// attacks, the cut half-way and the 3D view over the shoulder, with notes on each picture.
// Lines "PASS  text" / "FAIL  text"; notes begin "INFO  ", "shot " or "live " and are not counted;
// last line "RESULT %d passed, %d failed", in <Saved>/Boss2DTest/results.txt or
// <Saved>/Boss2DShots/results.txt, then the exit. World seconds; lengths in cm.
// Implementation: MorvekBoss2DTestActor.cpp (steps), MorvekBoss2DTestData.cpp (data checks),
// MorvekBoss2DTestShots.cpp (shots mode). Ticks after every other actor. Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Player/AttackTiming.h"

#include <functional>
#include <utility>
#include <vector>

class AMorvekBoss;
class AMorvekPlayerCharacter;
class UMorvekBossSprite;
class URealityComponent;
struct FMorvekBossSpriteChoice;

struct FMorvekBoss2DShot
{
    FString Label;    // the picture's name part
    FString Anim;     // the sprite animation shown
    int32 Frame = 0;
    bool bLegs = false;
};

// One live attack of the shots mode, photographed at three times of its timeline.
struct FMorvekBoss2DLiveAttack
{
    const char* AttackID;
    bool bLegs;
    float ShotSeconds[3];
};

class AMorvekBoss2DTestActor : public AActor
{
    MORVEK_CLASS(AMorvekBoss2DTestActor, AActor)
public:
    AMorvekBoss2DTestActor();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // Counts and appends "PASS  Text" or "FAIL  Text".
    void Check(bool bOk, const FString& Text);
    // A line that is not counted.
    void Note(const FString& Text);
    // Writes the file with its RESULT line once, concludes the run and asks for the exit.
    void WriteResults();
    void RunDataChecks();
    void BuildShotList();
    void AddShot(const FString& Label, const FString& Anim, int32 Frame, bool bLegs);

    // ---- Pure parts (tests) ----
    // The sheet that animates AttackID: "fallback" without a sprite entry with steps, else the
    // entry's Source, "own" when that is empty. Reads the loaded sprite cache.
    [[nodiscard]] static FString SheetNameFor(const FString& AttackID);
    // A row's blows: its hits that carry a weapon or are a ring or a fan, and are no feint.
    [[nodiscard]] static bool IsBlow(const FAttackHit& Hit);
    // A picked frame draws something: it has an animation, the frame lies among its cells, and the
    // cell has a page unless none of the animation's cells has one.
    [[nodiscard]] static bool IsDrawnPick(bool bPicked, const FMorvekBossSpriteChoice& Choice);
    // The row, time and total a blow at HitSeconds is picked with: the last part of an expanded
    // sequence that starts at or before it and is in Rows, else the row itself.
    static void ResolveBlowRow(const FAttackTiming& Row, float HitSeconds, const std::vector<FAttackTiming>& Rows,
                               FAttackTiming& OutRow, float& OutSeconds, float& OutTotal);
    // The fight-view verdict: a far share above 0, the near share within 0.03 of it and below 0.93.
    [[nodiscard]] static bool FeetShareHolds(float FarShare, float NearShare);
    // The fixed poses, then one "atk_" entry per row whose pick gives an animation (Pick answers
    // for a row, a time and a total), then the "new_" entries of the frames file's attack
    // animations (Frames per animation name).
    [[nodiscard]] static std::vector<FMorvekBoss2DShot> MakeShotList(
        const std::vector<FAttackTiming>* Rows,
        const std::function<bool(const FAttackTiming&, float, float, FString&, int32&)>& Pick,
        const std::vector<std::pair<FString, int32>>& Animations);
    // A name part of a picture's file: "/" becomes "-", anything but a letter, a digit, "_", "-"
    // or "." becomes "_"; ".." cannot remain.
    [[nodiscard]] static FString SafeNamePart(const FString& Text);
    [[nodiscard]] static const std::vector<FMorvekBoss2DLiveAttack>& GetLiveAttacks();
    [[nodiscard]] FString GetFolder() const;

    bool bShotsOnly = false;
    std::vector<FString> Lines;
    int32 Passed = 0;
    int32 Failed = 0;
    int32 Step = 0;
    float StepTime = 0.0f;
    bool bFlagA = false;
    bool bFlagB = false;
    float FarFeetShare = -1.0f;
    int32 ShotIndex = 0;
    bool bShotPending = false;
    std::vector<FMorvekBoss2DShot> Shots;

private:
    struct FFound
    {
        AMorvekPlayerCharacter* Pawn = nullptr;
        URealityComponent* Reality = nullptr;
        AMorvekBoss* Boss = nullptr;
        UMorvekBossSprite* Sprite = nullptr;
    };
    void RunTestStep(const FFound& F, float T, float E);
    void RunShotStep(const FFound& F, float T, float E);
    void StepSetup(const FFound& F, float T);
    void StepLive(const FFound& F, float T, float E);
    void StepLiveShots(const FFound& F, float T, float E);
    void StepCutShots(const FFound& F, float T, float E);
    // The screen height share of the pawn's feet, -1 without a player controller or viewport.
    [[nodiscard]] float MeasureFeetShare(const AMorvekPlayerCharacter& Pawn) const;
    void TakeShot(const FString& FileName) const;
    void NextStep(int32 NewStep, float T);
};
