#pragma once
// Mutes the effects field for a scope when asked to and gives it back its previous mute state at
// the end: how effects that the 2D sprite draws itself stay out of the field in the side view.

#include "Effects/MorvekVfxField.h"

class FMorvekVfxMuteScope
{
public:
    FMorvekVfxMuteScope(AMorvekVfxField* InField, bool bMute) : Field(InField)
    {
        if (Field)
        {
            bWasMuted = Field->bMuted;
            if (bMute)
                Field->bMuted = true;
        }
    }
    ~FMorvekVfxMuteScope()
    {
        if (Field)
            Field->bMuted = bWasMuted;
    }
    FMorvekVfxMuteScope(const FMorvekVfxMuteScope&) = delete;
    FMorvekVfxMuteScope& operator=(const FMorvekVfxMuteScope&) = delete;

private:
    AMorvekVfxField* Field = nullptr;
    bool bWasMuted = false;
};
