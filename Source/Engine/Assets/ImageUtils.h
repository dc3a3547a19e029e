#pragma once
// FImageUtils: picture files imported as run-time textures.

#include "Core/CoreTypes.h"

class UObject;
class UTexture2D;

class FImageUtils
{
public:
    // Decodes a PNG or JPEG file (recognised by its contents) into a new transient texture with
    // the picture as its single CPU mip, resource already updated; the texture remembers Filename,
    // so its CPU pixels can be given back once sent (UTexture2D::ReleaseCpuPixels). Null (logged by the image
    // loader) when the file is missing or cannot be decoded. Owned by Outer (none: lives until
    // destroyed). The caller makes Filename safe; see FPaths::MakeSafeContentPath.
    [[nodiscard]] static UTexture2D* ImportFileAsTexture2D(const FString& Filename, UObject* Outer = nullptr);
};
