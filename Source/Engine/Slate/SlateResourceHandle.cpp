/*
 * Turns a brush or texture into a drawable handle; the brush path ends in the texture path, so one
 * registry look-up decides validity for both.
 */
#include "Slate/SlateResourceHandle.h"

#include "Render/TextureRegistry.h"
#include "Slate/SlateBrush.h"

FSlateResourceHandle FSlateResourceHandle::FromBrush(const FSlateBrush* Brush)
{
    if (!Brush || Brush->DrawAs == ESlateBrushDrawType::NoDrawType)
        return FSlateResourceHandle();
    return FromTexture(Brush->GetResourceObject());
}

FSlateResourceHandle FSlateResourceHandle::FromTexture(FTextureHandle Texture)
{
    FSlateResourceHandle Handle;
    FTextureDesc Desc;
    // bValid is still false here, so GetResourceProxy() gives null.
    if (!FTextureRegistry::Get().GetDesc(Texture, Desc))
        return Handle;
    Handle.Texture = Texture;
    Handle.Proxy.ActualSize = FIntPoint(Desc.Width, Desc.Height);
    Handle.bValid = true;
    return Handle;
}
