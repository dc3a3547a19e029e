#pragma once
// AMorvekCreditsScene: the "Credits" scene. A long dark floor runs along +X from the start
// O = (0, 0, 100); the credits drop out of the sky one block after another, each block a few rows
// of cuttable words (AMorvekCreditWord) standing on the floor; a cut seam near the start opens the
// view into 3D; walking past EndX leaves the scene (to the Ending through the flow). Blocks: the
// title, "A GAME BY" (only with team names), "MADE FOR", one per credit line of
// Content/UI/credits.txt (three built-in lines without any), "THANK YOU".

#include "Scenes/MorvekSceneBuilder.h"

#include <vector>

class ACutSeam;
class AMorvekCreditsHyper;
class AMorvekCreditWord;
class AMorvekPropActor;
class UStaticMeshComponent;

// What credits.txt gives: team names (upper-cased, in file order) and credit lines.
struct FMorvekCreditsText
{
    std::vector<FString> TeamNames;
    std::vector<FString> Lines;
};

class AMorvekCreditsScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekCreditsScene, AMorvekSceneBuilder)
public:
    AMorvekCreditsScene();

    float BlockSpacing = 1050.0f;
    float FirstBlockDistance = 1000.0f;
    float BottomLineGap = 40.0f;
    int32 LinePixels = 1;
    int32 HeadingPixels = 2;
    int32 TitlePixels = 3;
    float NearClipMargin = 260.0f;
    bool bSmoothFollow = true;
    float ExposureBias = 0.0f;
    float FirstBlockSeconds = 1.2f;
    float BlockGapSeconds = 0.8f;
    float DropSeconds = 1.3f;
    float DropHeight = 1400.0f;
    FName FallbackNextScene = FName("Title");
    std::vector<TObjectPtr<AMorvekCreditWord>> Words;
    TObjectPtr<ACutSeam> Seam;
    TObjectPtr<AMorvekCreditsHyper> Hyper;
    // The audience's crabs, rows of the "Arena.Crab" slot mesh on the stage (none without that mesh).
    std::vector<TObjectPtr<UStaticMeshComponent>> AudienceCrabs;

    FVector Origin = FVector(0.0, 0.0, 100.0);
    float EndX = 0.0f;
    float Clock = 0.0f;
    std::vector<std::vector<float>> RowHeights;
    float CellCm = 5.0f;
    int32 BlockCount = 0;
    int32 BlocksAnnounced = 0;
    int32 WordsDown = 0;
    int32 WordsCut = 0;
    int32 LastShiftCount = 0;
    bool bMusicStarted = false;
    bool bLeaving = false;

    [[nodiscard]] FName GetSceneName() const override { return FName("Credits"); }
    FTransform BuildScene() override;
    void Tick(float DeltaSeconds) override;
    [[nodiscard]] bool HasCompletedScene() const override { return bLeaving; }

    void AddBlock(const FString& Heading, const std::vector<FString>& Lines, bool bTitle);
    // Splits at spaces into lines of at most MaxChars characters; a longer word stands alone.
    [[nodiscard]] static std::vector<FString> WrapLine(const FString& Text, int32 MaxChars);
    // Parses the lines of credits.txt (a BOM and CR line ends allowed).
    [[nodiscard]] static FMorvekCreditsText ParseCredits(const std::vector<FString>& FileLines);
    // The built-in credit lines, used when the file gives none.
    [[nodiscard]] static const std::vector<FString>& GetBuiltInLines();
    void BuildAudience(AMorvekPropActor* Stage, float Length);
    void Leave();

private:
    void BuildStage(float Length);
};
