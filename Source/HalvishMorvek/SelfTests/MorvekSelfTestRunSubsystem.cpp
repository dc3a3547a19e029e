/*
 * Ties the self-test run to the game instance's lifetime. The command line decides whether the
 * subsystem exists, Initialize begins the matching run and registers a ticker, and each tick feeds
 * the watchdog until Deinitialize ends the run.
 */
#include "SelfTests/MorvekSelfTestRunSubsystem.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Core/CommandLine.h"
#include "Core/PlatformTime.h"
#include "Object/DelegateWeakCheck.h"

MORVEK_IMPLEMENT_CLASS(UMorvekSelfTestRunSubsystem, CLASS_None) {}

bool UMorvekSelfTestRunSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    (void)Outer;
    return FMorvekSelfTestRun::FindFamily(FCommandLine::Get()) != nullptr;
}

void UMorvekSelfTestRunSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    if (const FMorvekSelfTestFamily* Family = FMorvekSelfTestRun::FindFamily(FCommandLine::Get()))
        FMorvekSelfTestRun::Get().Begin(*Family);
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UMorvekSelfTestRunSubsystem::OnCoreTick));
}

void UMorvekSelfTestRunSubsystem::Deinitialize()
{
    if (TickerHandle.IsValid())
    {
        // Removed before the run ends, so no further tick reaches this object during teardown.
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
        TickerHandle.Reset();
    }
    FMorvekSelfTestRun::Get().End();
    Super::Deinitialize();
}

bool UMorvekSelfTestRunSubsystem::OnCoreTick(float DeltaSeconds)
{
    // Game time comes from the tick's delta, wall time from the platform clock, as the two limits
    // are separate.
    FMorvekSelfTestRun::Get().Watch(DeltaSeconds, FPlatformTime::WallSeconds());
    // Returning true keeps the ticker registered; false would stop the watchdog after one frame.
    return true;
}
