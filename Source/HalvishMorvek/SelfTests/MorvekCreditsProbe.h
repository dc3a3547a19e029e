#pragma once
// UMorvekCreditsProbe ("-MorvekCreditsProbe", in ?Scene=Credits): measures how evenly the credits
// move. It walks the player right in the side view for 40 frames, turns into 3D, walks 40 frames
// along the stage, then looks at each far four-dimensional object in turn. Every walking frame
// adds a row to <Saved>/CreditsProbe/frames.csv and a picture; each walk gets a verdict (the camera
// steps by the same amount every frame, to 0.5 cm), the far objects one (shown in 3D, hidden in the
// side view); the verdicts and statistics go to summary.txt. It deletes only its own folder at
// start and exits once the files are written, 0 only with three PASS verdicts; stuck for 90 s (of
// clamped frame time) it writes a FAIL line naming its step and exits 1.

#include "CoreMinimal.h"
#include "Core/Ticker.h"
#include "Framework/GameInstanceSubsystem.h"

#include <vector>

class AMorvekCreditWord;
class UCameraComponent;

class UMorvekCreditsProbe : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekCreditsProbe, UGameInstanceSubsystem)
public:
    static constexpr int32 WalkFrames = 40;
    static constexpr float StuckSeconds = 90.0f;
    static constexpr const char* Header = "phase,frame,app_dt,world_dt,mode,blend,cam_x,cam_y,cam_z,yaw,pitch,fov,art_step,"
                                          "pixel_size,player_x,feet_x,word_screen_x,word_step,player_screen_x,player_step";

    FTSTicker::FDelegateHandle TickerHandle;
    std::vector<FString> Rows;
    std::vector<FString> Lines;
    std::vector<double> WordScreenX;
    std::vector<double> PlayerScreenX;
    std::vector<double> CameraX;
    TWeakObjectPtr<AMorvekCreditWord> TargetWord;
    int32 Step = 0;
    int32 PhaseFrame = 0;
    int32 CutShot = 0;
    int32 HyperIndex = 0;
    int32 HyperShot = 0;
    float HyperClock = 0.0f;
    double RebuildMaxSeconds = 0.0;
    double RebuildSumSeconds = 0.0;
    int32 RebuildFrames = 0;
    float SideShownMax = 0.0f;
    float StepClock = 0.0f;
    float TotalClock = 0.0f;
    bool bDone = false;

    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    bool TickProbe(float DeltaSeconds);
    void RecordRow(const FString& Phase);
    // The verdict and statistics lines of one walk; empties the histories.
    void FinishPhase(const FString& Description);
    [[nodiscard]] static FString FormatStepStats(const std::vector<double>& Values, const FString& Label);
    void WriteFiles();
    // Screen point of World seen by a camera at Location with unit axes Forward, Right and Up and a
    // horizontal field of view (degrees) on a Size viewport (both axes scaled by the horizontal
    // field); (-1, -1) when the point is less than 1 cm in front of the camera.
    [[nodiscard]] static FVector2D ProjectToScreen(const FVector& Location, const FVector& Forward, const FVector& Right,
                                                   const FVector& Up, float FieldOfViewDegrees, FVector2D Size, const FVector& World);
    [[nodiscard]] static FVector2D ProjectToScreen(const UCameraComponent& Camera, FVector2D Size, const FVector& World);
    // <Saved>/CreditsProbe.
    [[nodiscard]] static FString GetFolder();

private:
    void TakePicture(const FString& Name) const;
    void RunStep(float Dt);
    void RunFarObjects(float Dt);
    void NextStep();
};
