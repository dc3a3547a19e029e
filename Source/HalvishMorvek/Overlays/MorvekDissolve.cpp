/*
 * Holds the state of a screen break and moves it along in time, while the overlay only reads that
 * state when it paints. The static calls find the subsystem and hand over to its Start and Stop
 * methods. A screen dissolve runs from StartDissolveScreen through RequestFrame to
 * HandleScreenshot, which stores the picture and starts the clock, and then to Finish, which runs
 * the caller's world change. TickDissolve advances Elapsed, ends the run, gives up on a late
 * picture and makes the one warm-up request. The flag bListening decides whether a picture that
 * arrives is still wanted.
 */
#include "Overlays/MorvekDissolve.h"

#include "Overlays/MorvekDissolveOverlay.h"
#include "Scenes/MorvekGameViewport.h"

#include "Core/CommandLine.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Core/Ticker.h"
#include "Framework/GameInstance.h"
#include "Framework/World.h"
#include "Framework/WorldSettings.h"


MORVEK_IMPLEMENT_CLASS(UMorvekDissolve, CLASS_None)
{
    // Only the tunable settings are listed here; run-time fields such as Elapsed and bRunning are
    // left out.
    MORVEK_PROPERTY(SpreadShare);
    MORVEK_PROPERTY(Drift);
    MORVEK_PROPERTY(FogColor);
    MORVEK_PROPERTY(FogColorB);
    MORVEK_PROPERTY(FogStrength);
    MORVEK_PROPERTY(CrackShare);
    MORVEK_PROPERTY(bFixedEye);
    MORVEK_PROPERTY(FixedEye);
    MORVEK_PROPERTY(EdgeColor);
}

UMorvekDissolve::UMorvekDissolve() = default;

UMorvekDissolve* UMorvekDissolve::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekDissolve>(WorldContext);
}

void UMorvekDissolve::DissolveScreen(const UObject* WorldContext, float Seconds, FVector2D InCenter, FVector2D InDirection,
                                     std::function<void()> OnWorldChange, uint8 InStyle)
{
    // The empty check in the second branch matters because calling an empty std::function throws.
    if (UMorvekDissolve* Dissolve = Get(WorldContext))
        Dissolve->StartDissolveScreen(Seconds, InCenter, InDirection, std::move(OnWorldChange), InStyle);
    else if (OnWorldChange)
        OnWorldChange();
}

void UMorvekDissolve::Play(const UObject* WorldContext, const FLinearColor& InColor, float Seconds, FVector2D InCenter,
                           FVector2D InDirection, uint8 InStyle)
{
    if (UMorvekDissolve* Dissolve = Get(WorldContext))
        Dissolve->StartPlay(InColor, Seconds, InCenter, InDirection, InStyle);
}

void UMorvekDissolve::Cover(const UObject* WorldContext, const FLinearColor& InColor)
{
    if (UMorvekDissolve* Dissolve = Get(WorldContext))
        Dissolve->StartCover(InColor);
}

void UMorvekDissolve::Stop(const UObject* WorldContext)
{
    if (UMorvekDissolve* Dissolve = Get(WorldContext))
        Dissolve->StopAll();
}

void UMorvekDissolve::SetNextCrackShare(const UObject* WorldContext, float Share)
{
    if (UMorvekDissolve* Dissolve = Get(WorldContext))
        Dissolve->SetNextCrackShareValue(Share);
}

void UMorvekDissolve::TakeCrackShare()
{
    // A negative NextCrackShare means no override. Setting 0.9 stores 0.7, the next dissolve uses
    // 0.7, and the one after it is back at CrackShare. The override is used up whatever the style.
    CrackShareNow = NextCrackShare >= 0.0f ? NextCrackShare : CrackShare;
    NextCrackShare = -1.0f;
}

void UMorvekDissolve::StartDissolveScreen(float Seconds, FVector2D InCenter, FVector2D InDirection,
                                          std::function<void()> OnWorldChange, uint8 InStyle)
{
    EnsureOverlay();
    if (bWaitingForFrame)
        Finish(true);   // the earlier caller's world change happens now

    Color = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Raised to at least 0.05 seconds, so a zero or negative time still gives a short dissolve.
    Duration = ClampDuration(Seconds);
    TakeCrackShare();
    ++DissolveCount;
    Center = InCenter;
    Direction = InDirection;
    Elapsed = 0.0f;

    // Whatever shows now (nothing, a cover, a running dissolve) stays until the frame arrives.
    bWaitingForFrame = true;
    WaitClock = 0.0f;
    Listen();
    // A warm-up picture still on its way may now serve as the real frame. With the flag left set,
    // the warm-up branch of HandleScreenshot would still run for it.
    bWarmupPending = false;
    RequestFrame();

    Style = InStyle;
    PendingWorldChange = std::move(OnWorldChange);   // one still held from before goes unrun
}

void UMorvekDissolve::StartPlay(const FLinearColor& InColor, float Seconds, FVector2D InCenter, FVector2D InDirection,
                                uint8 InStyle)
{
    // The earlier world change runs before the fields below are written, so whatever its callback
    // does to them cannot replace this call's values.
    EnsureOverlay();
    if (bWaitingForFrame)
        Finish(true);
    Color = FLinearColor(InColor.R, InColor.G, InColor.B, 1.0f);
    Duration = ClampDuration(Seconds);
    TakeCrackShare();
    ++DissolveCount;
    Center = InCenter;
    Direction = InDirection;
    Style = InStyle;
    Elapsed = 0.0f;
    bRunning = true;
    // Without a frame the overlay paints the pieces in Color, even if an earlier dissolve had a
    // picture.
    bHasFrame = false;
    bCover = false;
}

void UMorvekDissolve::StartCover(const FLinearColor& InColor)
{
    // A frame wait in progress is left alone: the cover shows meanwhile, and a usable frame then
    // takes its place.
    EnsureOverlay();
    Color = FLinearColor(InColor.R, InColor.G, InColor.B, 1.0f);
    bRunning = false;
    bHasFrame = false;
    bCover = true;
}

void UMorvekDissolve::StopAll()
{
    // The flags are cleared before Finish, so a callback that starts a new cover or dissolve is
    // not undone here.
    bCover = false;
    bRunning = false;
    if (bWaitingForFrame)
        Finish(true);
}

void UMorvekDissolve::SetNextCrackShareValue(float Share)
{
    // The lower limit keeps a stored share above zero, so it cannot be mistaken for the -1 that
    // means no override.
    NextCrackShare = FMath::Clamp(Share, 0.02f, 0.7f);
}

float UMorvekDissolve::GetProgress() const
{
    // For example, 0.3 seconds into a 1.2 second dissolve gives 0.25.
    if (bRunning)
        return FMath::Clamp(Elapsed / std::max(Duration, 0.01f), 0.0f, 1.0f);
    return bCover ? 0.0f : 1.0f;
}

void UMorvekDissolve::Finish(bool bRunCallback)
{
    bWaitingForFrame = false;
    StopListening();
    // The callback is moved out and the wait ended before it runs, so it may itself start another
    // dissolve without its new state being wiped afterwards. The member is set to null because a
    // moved-from std::function has no guaranteed content. A second Finish then finds nothing to
    // run.
    std::function<void()> Callback = std::move(PendingWorldChange);
    PendingWorldChange = nullptr;
    if (bRunCallback && Callback)
        Callback();
}

void UMorvekDissolve::HandleScreenshot(int32 Width, int32 Height, const std::vector<FColor>& Pixels)
{
    if (bWarmupPending)
    {
        bWarmupPending = false;
        if (!bWaitingForFrame)
            StopListening();
    }
    if (!bWaitingForFrame)
        return;   // the warm-up frame is thrown away

    // Tiny or short pictures are refused. The product is taken in size_t so it cannot overflow
    // int32, and pixels beyond Width times Height are left out of the copy.
    if (Width > 7 && Height > 7 && Pixels.size() >= size_t(Width) * size_t(Height))
    {
        FramePixels.assign(Pixels.begin(), Pixels.begin() + ptrdiff_t(Width) * Height);
        FrameWidth = Width;
        FrameHeight = Height;
        // The new serial tells the overlay to copy this frame at its next paint. Elapsed starts at
        // zero here, so time spent waiting for the picture does not shorten the dissolve.
        ++FrameSerial;
        bRunning = true;
        bHasFrame = true;
        Elapsed = 0.0f;
        bCover = false;
    }
    // The world changes in the frame the picture froze, so the first frame painted after it
    // already shows the held picture over the changed world. An unusable frame is a plain cut.
    Finish(true);
}

bool UMorvekDissolve::IsWorldAtFullSpeed() const
{
    const UGameInstance* GameInstance = GetGameInstance();
    const UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
    const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
    // Missing world settings count as full speed. In slow motion, say a dilation of 0.5, the
    // warm-up is put off until the speed is back.
    return !Settings || Settings->TimeDilation >= 0.99f;
}

bool UMorvekDissolve::TickDissolve(float DeltaTime)
{
    // One long hitch counts as 0.1 seconds at most, so it can neither skip most of a dissolve nor
    // use up the frame wait alone.
    const float Dt = FMath::Clamp(DeltaTime, 0.0f, 0.1f);

    // The warm-up stays out of the way of a real request: it starts only when nobody is waiting or
    // listening.
    if (!bWarmupDone && FMorvekGameViewport::Exists() && !bWaitingForFrame && !bListening)
    {
        WarmupClock += Dt;
        if (FParse::Param(FCommandLine::Get(), "MorvekNoPreload"))
            bWarmupDone = true;
        else if (WarmupClock > WarmupDelaySeconds && IsWorldAtFullSpeed())
        {
            bWarmupDone = true;
            bWarmupPending = true;
            // The overlay and its shard fields live for the run: made here, in the first scene,
            // they sit with the run's other early blocks rather than in the holes of whichever
            // later scene dissolves first, where they would keep its freed pages resident.
            EnsureOverlay();
            Listen();
            RequestFrame();
        }
    }

    if (bWaitingForFrame)
    {
        WaitClock += Dt;
        if (WaitClock > WaitLimitSeconds)
            Finish(true);   // no picture: the world changes as a plain cut
    }

    if (bRunning)
    {
        Elapsed += Dt;
        if (Elapsed >= Duration)
        {
            bRunning = false;
            // Swapping with an empty vector gives the memory back, which clear() need not do. The
            // pixels are still here if the overlay never took them.
            std::vector<FColor>().swap(FramePixels);
            if (const std::shared_ptr<SMorvekDissolveOverlay> Overlay = GetOverlay())
                Overlay->ReleasePicture();
        }
    }
    // True keeps the ticker calling.
    return true;
}

void UMorvekDissolve::EnsureOverlay()
{
    OverlayHost.Show<SMorvekDissolveOverlay>(this, ZOrder);
}

void UMorvekDissolve::Listen()
{
    bListening = true;
}

void UMorvekDissolve::StopListening()
{
    bListening = false;
}

void UMorvekDissolve::RequestFrame()
{
    // The answer may come after the subsystem has gone, hence the weak pointer. An answer that
    // comes once listening has stopped, such as after the wait limit, is dropped.
    TWeakObjectPtr<UMorvekDissolve> WeakThis(this);
    FMorvekGameViewport::RequestFrameWithoutUI([WeakThis](int32 Width, int32 Height, const std::vector<FColor>& Pixels) {
        UMorvekDissolve* Self = WeakThis.Get();
        if (Self && Self->bListening)
            Self->HandleScreenshot(Width, Height, Pixels);
    });
}

std::shared_ptr<SMorvekDissolveOverlay> UMorvekDissolve::GetOverlay() const
{
    return OverlayHost.Get<SMorvekDissolveOverlay>();
}

void UMorvekDissolve::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    OverlayHost.StartTicking(FTickerDelegate::CreateUObject(this, &UMorvekDissolve::TickDissolve));
}

void UMorvekDissolve::Deinitialize()
{
    OverlayHost.Stop();
    // Dropping the callback keeps a world change from running while the game instance is being
    // taken down.
    if (bWaitingForFrame)
        Finish(false);   // at shutdown a pending world change is dropped
    Super::Deinitialize();
}
