/*
 * Manages the one render texture a texture object owns, freeing it on destruction or replacement.
 */
#include "Assets/Texture.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Object/Class.h"
#include "Render/TextureRegistry.h"

MORVEK_IMPLEMENT_CLASS(UTexture, CLASS_Abstract)
{
}

void UTexture::BeginDestroy()
{
    if (TextureHandle.IsValid())
        FTextureRegistry::Get().DestroyTexture(TextureHandle);
    TextureHandle.Reset();
    UObject::BeginDestroy();
}

void UTexture::SetTextureHandle(FTextureHandle NewHandle)
{
    // Setting the same handle again must stop here, or the texture still in use would be destroyed
    // below.
    if (NewHandle == TextureHandle)
        return;
    if (TextureHandle.IsValid())
        FTextureRegistry::Get().DestroyTexture(TextureHandle);
    TextureHandle = NewHandle;
    UMaterialInstanceDynamic::RefreshTextureParameters(this);
}
