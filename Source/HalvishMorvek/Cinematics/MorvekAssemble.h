#pragma once
// UMorvekAssemble: the transition that repairs reality. Black fog closes over the screen (FogIn),
// a callback runs under cover (Closed; typically a scene change or a switch of view), the new view
// is rebuilt from glass shards flying in and locking into place (Shards), and the picture gives
// way to the live view (Release). A game-instance subsystem, so it survives level travel: the new
// world loads under the fog and the shards carry a capture of the new view once it has settled
// (or a texture or UI picture given to Start). Ticked by the core ticker in real time; its one
// overlay, SMorvekAssembleOverlay, sits in the game viewport at z-order 6 from the first Start.
//
// Callers may rely on: OnClosed runs exactly once, on the tick the fog has fully covered the
// screen (or at once, before OnDone, when pre-empted or without the subsystem); OnDone runs
// exactly once, when Release ends or when another Start pre-empts the transition.
// Game thread only; the ticker and the capture callback hold the subsystem weakly.

#include "CoreMinimal.h"
#include "Core/Math/Color.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/LinearColor.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Overlays/MorvekOverlayHost.h"

#include <functional>
#include <memory>
#include <vector>

class SMorvekAssembleOverlay;
class UTexture2D;

enum class EMorvekAssemblePhase : uint8
{
    Idle = 0,
    FogIn = 1,
    Closed = 2,
    Shards = 3,
    Release = 4,
};
MORVEK_ENUM(EMorvekAssemblePhase, Idle, FogIn, Closed, Shards, Release)

class UMorvekAssemble : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekAssemble, UGameInstanceSubsystem)
public:
    using FCallback = std::function<void()>;

    static constexpr int32 ZOrder = 6;
    static constexpr int32 MaxPictureLines = 720;

    [[nodiscard]] static UMorvekAssemble* Get(const UObject* WorldContext);
    // Start on the context's subsystem; without one OnClosed and then OnDone run at once.
    static void StartAssemble(const UObject* WorldContext, UTexture2D* InTexture, float TotalSeconds, FCallback InOnClosed,
                              FCallback InOnDone);

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Starts a transition of about TotalSeconds (at least 0.6 s; Closed adds its own wait). The
    // shards show InTexture, else the UI picture Content/UI/<PictureName>.png or .jpg when it
    // exists, else captures of the game's own view. A running transition is completed first.
    void Start(UTexture2D* InTexture, const FString& InPictureName, float TotalSeconds, FCallback InOnClosed, FCallback InOnDone);
    // Progress through FogIn, Shards or Release (0..1); 0 in Idle and Closed.
    [[nodiscard]] float GetPhaseProgress() const;
    // The core-ticker step (real seconds, each at most 0.1); always keeps ticking.
    bool TickTransition(float DeltaSeconds);
    // The engine's capture of the view without UI (BGRA, rows from the top): kept at most 720
    // lines high by taking the top-left pixel of each block.
    void OnScreenshotCaptured(int32 Width, int32 Height, const std::vector<FColor>& Colours);

    [[nodiscard]] std::shared_ptr<SMorvekAssembleOverlay> GetOverlay() const;

    // ---- Reflected ----
    float FogShare = 0.27f;
    float ReleaseShare = 0.12f;
    float FlightShare = 0.36f;     // used clamped to 0.05..0.36
    int32 LastShards = 4;
    float RefreshSeconds = 0.12f;  // 0 or less: the live view is captured once
    int32 SettleFrames = 3;
    FLinearColor VeilColorA = FLinearColor(0.5f, 0.36f, 0.95f, 1.0f);
    FLinearColor VeilColorB = FLinearColor(0.95f, 0.36f, 0.66f, 1.0f);
    float VeilStrength = 0.075f;
    TObjectPtr<UTexture2D> Texture;

    // ---- State (read by the overlay and the tests) ----
    FString PictureName;
    std::vector<FColor> PicturePixels;
    FIntPoint PictureSize = FIntPoint(0, 0);
    int32 PictureGeneration = 0;
    EMorvekAssemblePhase Phase = EMorvekAssemblePhase::Idle;
    float PhaseSeconds = 0.0f;
    float ElapsedSeconds = 0.0f;
    float FogSeconds = 0.6f;
    float ShardsSeconds = 1.4f;
    float ReleaseSeconds = 0.3f;
    int32 ClosedFrames = 0;
    float RefreshWaitSeconds = 0.0f;
    float ScreenshotWaitSeconds = 0.0f;
    int32 CaptureCount = 0;
    int32 StartCount = 0;
    bool bLiveView = false;
    bool bHasPicture = false;
    bool bScreenshotPending = false;
    bool bReducedEffects = false;
    bool bLockPlayed = false;

private:
    void EnsureOverlay();
    void Finish();
    void RequestScreenshot();
    void CancelScreenshot();
    void EnterRelease();
    void PlayLockFlash();

    FMorvekOverlayHost OverlayHost;
    int32 ScreenshotSerial = 0;   // a capture is taken only for the latest request
    FCallback OnClosed;
    FCallback OnDone;
};
