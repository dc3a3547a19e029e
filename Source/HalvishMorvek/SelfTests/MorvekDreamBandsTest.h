#pragma once
// AMorvekDreamBandsTest: the ground-bands self-test ("-MorvekDreamBandsTest", in ?Scene=Dream).
// It checks that the dream scene's ground bands are loaded, built and shown, carry their three
// parallax factors, equal the reference renders pixel for pixel where those are present, are cheap
// to draw again, and, in three short runs of the player, are drawn again as the camera moves while
// the backdrop layers and the far foreground pieces scroll at their factors. It writes
// <Saved>/DreamBands/results.txt (last line "RESULT: %d passed, %d failed"), move.json and the
// verifier pictures cpp_X_Y.png / cpp_X_Y_bK.png, then asks for the exit. Dream pixels, seconds.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <map>
#include <vector>

class AMorvekDreamScene;
class AMorvekPlayerCharacter;
class UStaticMeshComponent;

struct FMorvekBandsRun
{
    FString Name;
    FVector2D StartPixel;
    float MoveX = 0.0f;
    bool bJump = false;
    int32 ShotCount = 0;
    float ShotInterval = 0.0f;
};

struct FMorvekBandsRefFrame
{
    FString Name;
    int32 CamX = 0;
    int32 CamY = 0;
};

struct FMorvekBandsFrame
{
    FString File;
    int32 CamX = 0;
    int32 CamY = 0;
};

struct FMorvekCardSample
{
    FString Label;
    float Factor = 0.0f;   // 0 for a far foreground piece
    double ScreenX = 0.0;
    double ScreenY = 0.0;
};

class AMorvekDreamBandsTest : public AActor
{
    MORVEK_CLASS(AMorvekDreamBandsTest, AActor)
public:
    AMorvekDreamBandsTest();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    void RecordCheck(bool bPass, const FString& Sentence, const FString& Detail);
    void AddNote(const FString& Text);
    void CompareWithWebRenders(AMorvekDreamScene* Scene);
    void SampleCards(AMorvekDreamScene* Scene, AMorvekPlayerCharacter* Player, std::map<const UStaticMeshComponent*, FMorvekCardSample>& Out) const;
    void MeasureParallax(const FString& RunName, FIntPoint Start, FIntPoint Far,
                         const std::map<const UStaticMeshComponent*, FMorvekCardSample>& FarSamples);
    bool WritePng(const FString& FileName, const std::vector<uint32>& Pixels, int32 Width, int32 Height) const;
    void WriteResults();

    // ---- Pure parts (tests) ----
    [[nodiscard]] static const std::vector<FMorvekBandsRun>& GetRuns();
    [[nodiscard]] static const std::vector<FMorvekBandsRefFrame>& GetRefFrames();
    // The scroll factor a card's texture name promises: 0.25 "_Far", 0.5 "_Mid", else 0.72 for a
    // "T_Dream_Cb_" backdrop, 0 for "T_Dream_FrontPieces"; false for any other name.
    static bool GetCardFactor(const FString& TextureName, float& OutFactor, FString& OutLabel);
    // 1.05 / |e| + 0.004 for a camera move of e dream pixels.
    [[nodiscard]] static double GetTolerance(double CameraMove);
    // "X Y": two integers whose picture corner (X - 240, Y - 135) and far corner fit an int32.
    static bool ParseCamLine(const FString& Line, int32& OutX, int32& OutY);
    // {"runs":[{"name":...,"frames":[{"file":...,"camX":..,"camY":..}]}]} and a line break.
    [[nodiscard]] static FString BuildMoveJson(const std::vector<FString>& RunObjects);
    [[nodiscard]] static FString BuildRunJson(const FString& Name, const std::vector<FMorvekBandsFrame>& Frames);
    [[nodiscard]] static FString GetFolder();
    // The reviewed reference render "ref_<Name>_all.png" in the project's
    // SourceAssets/Dream/GroundBandsRef: baked once, kept in the source tree and baked again only
    // on purpose (the MorvekBakeGroundBandsRef target), so a change of the level, the bands or the
    // painter shows as a difference until someone looks.
    [[nodiscard]] static FString GetRefPicturePath(const FString& Name);

    TWeakObjectPtr<AMorvekDreamScene> DreamScene;
    std::vector<FString> Lines;
    int32 PassedCount = 0;
    int32 FailedCount = 0;
    int32 Step = 0;
    int32 RunIndex = 0;
    float StepSeconds = 0.0f;
    float NextShotSeconds = 0.0f;
    int32 RedrawsAtRunStart = 0;
    bool bShotPending = false;
    bool bFinished = false;
    std::vector<FMorvekBandsFrame> Frames;
    std::vector<FString> RunsJson;
    std::map<const UStaticMeshComponent*, FMorvekCardSample> StartSamples;
    FIntPoint StartCamera = FIntPoint(0, 0);
    std::map<const UStaticMeshComponent*, FMorvekCardSample> FarSamples;
    FIntPoint FarCamera = FIntPoint(0, 0);
};
