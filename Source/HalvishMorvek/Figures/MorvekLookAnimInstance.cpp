/*
 * Has the anim instance run on FMorvekLookAnimProxy, which adds the extra pose passes.
 */
#include "Figures/MorvekLookAnimInstance.h"

#include "Figures/MorvekLookAnimProxy.h"

MORVEK_IMPLEMENT_CLASS(UMorvekLookAnimInstance, CLASS_None)
{
}

FAnimInstanceProxy* UMorvekLookAnimInstance::CreateAnimInstanceProxy()
{
    return new FMorvekLookAnimProxy();
}
