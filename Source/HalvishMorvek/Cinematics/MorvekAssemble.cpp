/*
 * Runs the fog-and-shards transition as a small state machine. Start works out the phase lengths,
 * picks the picture source and stores the two callbacks; TickTransition then moves from FogIn
 * through Closed and Shards to Release, and Finish returns to Idle. When no picture is given,
 * frames captured from the viewport supply it: the first is requested in Closed and more follow
 * during Shards. Callbacks may start a new transition themselves, so state is always settled
 * before one is run.
 */
#include "Cinematics/MorvekAssemble.h"

#include "Audio/MorvekAudio.h"
#include "Cinematics/MorvekAssembleOverlay.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "OverlayKit/MorvekOverlayImage.h"
#include "Overlays/MorvekDreamShift.h"
#include "Scenes/MorvekGameViewport.h"

#include "Assets/Texture2D.h"
#include "Framework/GameInstance.h"

#include <algorithm>
#include <utility>

namespace
{
// The callback is emptied before it is called, so it cannot run twice. If it calls Start, the
// callbacks stored there survive, because nothing is cleared afterwards.
void Run(UMorvekAssemble::FCallback& Callback)
{
    UMorvekAssemble::FCallback Taken = std::move(Callback);
    Callback = nullptr;
    if (Taken)
        Taken();
}
}

UMorvekAssemble* UMorvekAssemble::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekAssemble>(WorldContext);
}

void UMorvekAssemble::StartAssemble(const UObject* WorldContext, UTexture2D* InTexture, float TotalSeconds, FCallback InOnClosed,
                                    FCallback InOnDone)
{
    if (UMorvekAssemble* Assemble = Get(WorldContext))
    {
        Assemble->Start(InTexture, FString(), TotalSeconds, std::move(InOnClosed), std::move(InOnDone));
        return;
    }
    if (InOnClosed)
        InOnClosed();
    if (InOnDone)
        InOnDone();
}

void UMorvekAssemble::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    OverlayHost.StartTicking(FTickerDelegate::CreateUObject(this, &UMorvekAssemble::TickTransition));
}

void UMorvekAssemble::Deinitialize()
{
    CancelScreenshot();
    OverlayHost.Stop();
    Super::Deinitialize();
}

std::shared_ptr<SMorvekAssembleOverlay> UMorvekAssemble::GetOverlay() const
{
    return OverlayHost.Get<SMorvekAssembleOverlay>();
}

void UMorvekAssemble::EnsureOverlay()
{
    OverlayHost.Show<SMorvekAssembleOverlay>(this, ZOrder);
}

void UMorvekAssemble::Start(UTexture2D* InTexture, const FString& InPictureName, float TotalSeconds, FCallback InOnClosed,
                            FCallback InOnDone)
{
    EnsureOverlay();
    // Completes the running transition before any new value is stored, since Finish clears the
    // texture and the callbacks. OnClosed is empty by now if the fog had already closed, and Run
    // then does nothing.
    if (Phase != EMorvekAssemblePhase::Idle)
    {
        Run(OnClosed);
        Finish();
    }
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    bReducedEffects = Flow && Flow->IsReducedEffects();

    // With the default shares, 2 s splits into 0.54 fog, 1.22 shards and 0.24 release. The
    // minimums can exceed the request: 0.6 s gives 0.162, 0.3 and 0.2, together 0.662 s.
    const float T = std::max(TotalSeconds, 0.6f);
    FogSeconds = std::clamp(FogShare, 0.05f, 0.6f) * T;
    ReleaseSeconds = std::max(std::clamp(ReleaseShare, 0.0f, 0.4f) * T, 0.2f);
    ShardsSeconds = std::max(T - FogSeconds - ReleaseSeconds, 0.3f);
    if (bReducedEffects)
        ShardsSeconds = std::min(ShardsSeconds, 0.45f);

    Texture = InTexture;
    PictureName.clear();
    if (!InTexture && !InPictureName.empty() && FMorvekOverlayImage::PictureExists(InPictureName))
        PictureName = InPictureName;
    if (Texture || !PictureName.empty())
    {
        ++PictureGeneration;
        bHasPicture = true;
        bLiveView = false;
    }
    else
    {
        // Without a picture, Closed holds until the first capture arrives or its time runs out.
        bHasPicture = false;
        bLiveView = true;
    }

    CaptureCount = 0;
    RefreshWaitSeconds = 0.0f;
    bLockPlayed = false;
    OnClosed = std::move(InOnClosed);
    OnDone = std::move(InOnDone);
    ++StartCount;
    Phase = EMorvekAssemblePhase::FogIn;
    PhaseSeconds = ElapsedSeconds = 0.0f;
    UMorvekAudio::PlayCueWithFallback(this, FName("assemble_fog_in"), FName("reality_cut_whoosh"));
}

float UMorvekAssemble::GetPhaseProgress() const
{
    float Length;
    switch (Phase)
    {
    case EMorvekAssemblePhase::FogIn: Length = FogSeconds; break;
    case EMorvekAssemblePhase::Shards: Length = ShardsSeconds; break;
    case EMorvekAssemblePhase::Release: Length = ReleaseSeconds; break;
    default: return 0.0f;
    }
    return std::clamp(PhaseSeconds / std::max(Length, 0.01f), 0.0f, 1.0f);
}

bool UMorvekAssemble::TickTransition(float DeltaSeconds)
{
    if (Phase == EMorvekAssemblePhase::Idle)
        return true;
    // A long hitch, such as a level load, counts as 0.1 s at most, so it cannot skip a whole
    // phase.
    const float D = std::clamp(DeltaSeconds, 0.0f, 0.1f);
    ElapsedSeconds += D;
    PhaseSeconds += D;
    if (bScreenshotPending)
        ScreenshotWaitSeconds += D;

    switch (Phase)
    {
    case EMorvekAssemblePhase::FogIn:
        if (PhaseSeconds >= FogSeconds)
        {
            // The phase changes before the callback runs: if the callback calls Start, a later
            // assignment here would overwrite the new transition's FogIn.
            Phase = EMorvekAssemblePhase::Closed;
            PhaseSeconds = 0.0f;
            ClosedFrames = 0;
            Run(OnClosed);
        }
        break;
    case EMorvekAssemblePhase::Closed:
    {
        const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
        if (Flow && Flow->IsTransitioning())
        {
            // The capture waits for the new world.
            CancelScreenshot();
            // Both counters restart on every tick of a level change, so settling is measured from
            // the tick it ends.
            PhaseSeconds = 0.0f;
            ClosedFrames = 0;
            break;
        }
        ++ClosedFrames;
        // A given picture moves on at the first settled tick. Otherwise a capture is requested
        // after SettleFrames ticks; an unusable one clears the pending flag, so requests repeat
        // until 0.6 s. With still no picture at 0.9 s, the shards are skipped and Release begins.
        if (bHasPicture)
        {
            Phase = EMorvekAssemblePhase::Shards;
            PhaseSeconds = 0.0f;
            RefreshWaitSeconds = 0.0f;
            if (!bReducedEffects)
                UMorvekAudio::PlayCueWithFallback(this, FName("assemble_shards_in"), FName("reality_repair"));
        }
        else if (!bScreenshotPending && ClosedFrames >= std::max(SettleFrames, 1) && PhaseSeconds < 0.6f)
            RequestScreenshot();
        else if (PhaseSeconds >= 0.9f)
        {
            CancelScreenshot();
            EnterRelease();
        }
        break;
    }
    case EMorvekAssemblePhase::Shards:
        if (bLiveView)
        {
            RefreshWaitSeconds += D;
            // Gives up on a capture after 0.5 s. The next request still waits until the viewport
            // has none outstanding. RefreshWaitSeconds counts from the last request, not from its
            // arrival.
            if (bScreenshotPending && ScreenshotWaitSeconds > 0.5f)
                CancelScreenshot();
            if (!bScreenshotPending && RefreshSeconds > 0.0f && RefreshWaitSeconds >= RefreshSeconds
                && !FMorvekGameViewport::IsFrameRequestOutstanding())
                RequestScreenshot();
        }
        // Plays the lock just before the shards end: at 1.18 s of 1.22.
        if (!bLockPlayed && !bReducedEffects && PhaseSeconds >= 0.97f * ShardsSeconds)
        {
            bLockPlayed = true;
            if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                Audio->PlayCue(this, FName("breakout_shard_lock"));
            PlayLockFlash();
        }
        if (PhaseSeconds >= ShardsSeconds)
            EnterRelease();
        break;
    case EMorvekAssemblePhase::Release:
        if (PhaseSeconds >= ReleaseSeconds)
            Finish();
        break;
    default:
        break;
    }
    return true;
}

void UMorvekAssemble::EnterRelease()
{
    Phase = EMorvekAssemblePhase::Release;
    PhaseSeconds = 0.0f;
    // Covers the cases where Shards did not play the lock, namely reduced effects or a jump
    // straight from Closed. Only the flash is played then, without the sound.
    if (!bLockPlayed)
    {
        bLockPlayed = true;
        PlayLockFlash();
    }
}

void UMorvekAssemble::PlayLockFlash()
{
    UMorvekDreamShift::PlayShift(this, 1.0f, false, true);
}

// Everything is reset before OnDone runs, so a Start made from it finds Idle and keeps what it
// sets.
void UMorvekAssemble::Finish()
{
    Phase = EMorvekAssemblePhase::Idle;
    CancelScreenshot();
    Texture = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<FColor>().swap(PicturePixels);
    bHasPicture = false;
    OnClosed = nullptr;
    Run(OnDone);
}

void UMorvekAssemble::RequestScreenshot()
{
    bScreenshotPending = true;
    RefreshWaitSeconds = ScreenshotWaitSeconds = 0.0f;
    // The reply must carry the current serial. If request 5 is cancelled the serial becomes 6, and
    // the reply to 5 is ignored even when it comes late.
    const int32 Serial = ++ScreenshotSerial;
    TWeakObjectPtr<UMorvekAssemble> WeakThis(this);
    FMorvekGameViewport::RequestFrameWithoutUI([WeakThis, Serial](int32 Width, int32 Height, const std::vector<FColor>& Colours) {
        UMorvekAssemble* Self = WeakThis.Get();
        if (Self && Self->ScreenshotSerial == Serial)
            Self->OnScreenshotCaptured(Width, Height, Colours);
    });
}

void UMorvekAssemble::CancelScreenshot()
{
    bScreenshotPending = false;
    ++ScreenshotSerial;   // a capture already asked for is dropped when it arrives
}

void UMorvekAssemble::OnScreenshotCaptured(int32 Width, int32 Height, const std::vector<FColor>& Colours)
{
    if (!bScreenshotPending)
        return;
    // Closes the request even when the frame is rejected below, so another can be made. A rejected
    // frame leaves the previous picture in place.
    CancelScreenshot();
    if (Width < 8 || Height < 8 || Colours.size() < size_t(Width) * size_t(Height) || Phase == EMorvekAssemblePhase::Idle)
        return;
    // Rounds up to the smallest whole step that fits the limit: 1080 lines give 2 and a 960 x 540
    // picture from 1920 x 1080, while 720 lines give 1.
    const int32 F = std::max(1, (Height + MaxPictureLines - 1) / MaxPictureLines);
    // The division drops leftover columns and rows, so F * X and F * Y stay inside the source
    // frame.
    PictureSize = FIntPoint(Width / F, Height / F);
    PicturePixels.resize(size_t(PictureSize.X) * size_t(PictureSize.Y));
    for (int32 Y = 0; Y < PictureSize.Y; ++Y)
        for (int32 X = 0; X < PictureSize.X; ++X)
            PicturePixels[size_t(Y) * size_t(PictureSize.X) + size_t(X)] = Colours[size_t(F * Y) * size_t(Width) + size_t(F * X)];
    ++PictureGeneration;
    ++CaptureCount;
    bHasPicture = true;
}

MORVEK_IMPLEMENT_CLASS(UMorvekAssemble, CLASS_None)
{
    MORVEK_PROPERTY(FogShare);
    MORVEK_PROPERTY(ReleaseShare);
    MORVEK_PROPERTY(FlightShare);
    MORVEK_PROPERTY(LastShards);
    MORVEK_PROPERTY(RefreshSeconds);
    MORVEK_PROPERTY(SettleFrames);
    MORVEK_PROPERTY(VeilColorA);
    MORVEK_PROPERTY(VeilColorB);
    MORVEK_PROPERTY(VeilStrength);
    MORVEK_PROPERTY(Texture);
}
