#pragma once
// UMorvekDummyDirector: dresses every harmless boss (the training dummy of the void and of the
// gray-box room) with a UMorvekDummyVisual, once, the first tick after it has begun play. No
// state of its own; game worlds only.

#include "Framework/TickableWorldSubsystem.h"

class UMorvekDummyDirector : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekDummyDirector, UTickableWorldSubsystem)
public:
    [[nodiscard]] bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Tick(float DeltaSeconds) override;
};
