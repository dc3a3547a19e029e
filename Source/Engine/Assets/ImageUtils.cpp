/*
 * Turns a picture file into a texture by decoding it, creating a texture of the same size, handing
 * over the pixels and then updating the resource.
 */
#include "Assets/ImageUtils.h"

#include "Assets/Texture2D.h"
#include "Image/ImageLoader.h"

UTexture2D* FImageUtils::ImportFileAsTexture2D(const FString& Filename, UObject* Outer)
{
    FImage Image;
    if (!FImageLoader::LoadFromFile(Filename, Image))
        return nullptr;
    UTexture2D* Texture = UTexture2D::CreateTransient(Image.Width, Image.Height, PF_B8G8R8A8, NAME_None, Outer);
    if (!Texture)
        return nullptr;
    if (!Texture->InitPlatformDataFromImage(std::move(Image), Filename))
    {
        // The texture object already exists here, so it is marked for collection.
        Texture->MarkAsGarbage();
        return nullptr;
    }
    Texture->UpdateResource();
    return Texture;
}
