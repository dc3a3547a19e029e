#pragma once
// UMorvekSelfTestRunSubsystem: exists only when a self-test family's switch is on (see
// FMorvekSelfTestRun::GetFamilies). At start-up it begins that family's run, and its core ticker
// drives the run's watchdog every frame for the rest of the process, across map loads, whether or
// not the family's tool ever starts.

#include "Core/Ticker.h"
#include "Framework/GameInstanceSubsystem.h"

class UMorvekSelfTestRunSubsystem : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekSelfTestRunSubsystem, UGameInstanceSubsystem)
public:
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

private:
    bool OnCoreTick(float DeltaSeconds);

    FTSTicker::FDelegateHandle TickerHandle;
};
