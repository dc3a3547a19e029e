/*
 * Draws the ground bands into a picture in memory and shows it on a card that follows the camera.
 * Build loads the assets and creates texture, material and card once; Update then runs per frame,
 * redraws the picture only when the camera reaches another whole pixel, and places the card so
 * that the bands stay lined up with the world. Update does nothing until Build has succeeded.
 */
#include "Dream/MorvekDreamGroundBands.h"

#include "Dream/MorvekDreamCoordinates.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Framework/Actor.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

MORVEK_IMPLEMENT_CLASS(UMorvekDreamGroundBands, CLASS_None)
{
    MORVEK_PROPERTY(MarginPx);
    MORVEK_PROPERTY(Quad);
    MORVEK_PROPERTY(Material);
    MORVEK_PROPERTY(Picture);
}

namespace
{
const char* const PlanePath = "/Engine/BasicShapes/Plane.Plane";
const char* const LayerMaterialPath = "/Game/MorvekDemo/Dream/M_Dream_Layer.M_Dream_Layer";
}

// The texture update may finish after this returns, so it is given its own copy of the pixels and
// the region, and the callback frees both. A buffer too small for the size is refused, which keeps
// the copy inside it.
void UploadPixels(UTexture2D* Texture, const std::vector<uint32>& Pixels, int32 Width, int32 Height)
{
    if (!Texture || Width <= 0 || Height <= 0 || Pixels.size() < size_t(Width) * size_t(Height))
        return;
    const size_t Bytes = size_t(Width) * size_t(Height) * 4;
    uint8* Copy = new uint8[Bytes];
    std::memcpy(Copy, Pixels.data(), Bytes);
    auto* Region = new FUpdateTextureRegion2D{0, 0, 0, 0, Width, Height};
    Texture->UpdateTextureRegions(0, 1, Region, uint32(Width) * 4u, 4u, Copy, [](uint8* Data, const FUpdateTextureRegion2D* R) {
        delete[] Data;
        delete R;
    });
}

bool UMorvekDreamGroundBands::Build(USceneComponent* Parent, float InDepth, float SelfLight, FString* OutReason)
{
    AActor* Owner = GetOwner();
    // A second call changes nothing and reports success, even with other arguments. Quad is set
    // last, so a Build that failed can be tried again.
    if (!Owner || Quad.Get())
        return Quad.Get() != nullptr;
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, PlanePath);
    UMaterialInterface* Parent0 = LoadObject<UMaterialInterface>(nullptr, LayerMaterialPath, nullptr, LOAD_NoWarn);
    if (!Plane || !Parent0)
    {
        if (OutReason)
            *OutReason = "the card's plane or material is missing";
        return false;
    }
    if (!Bands.Load(OutReason))
        return false;
    Depth = InDepth;
    // The margin surrounds a 480 by 270 view: 16 px gives a picture of 512 by 302.
    const int32 M = std::clamp(MarginPx, 0, 256);
    PictureSize = FIntPoint(480 + 2 * M, 270 + 2 * M);
    UTexture2D* Texture = UTexture2D::CreateTransient(PictureSize.X, PictureSize.Y, PF_B8G8R8A8, NAME_None, this);
    if (!Texture)
        return false;
    Texture->Filter = TF_Nearest;
    Texture->SRGB = true;
    Texture->AddressX = TA_Clamp;
    Texture->AddressY = TA_Clamp;
    Texture->UpdateResource();
    Picture = Texture;
    // Starts the texture as zeroes, so it has defined contents before the first redraw.
    Pixels.assign(size_t(PictureSize.X) * size_t(PictureSize.Y), 0u);
    UploadPixels(Texture, Pixels, PictureSize.X, PictureSize.Y);

    Material = UMaterialInstanceDynamic::Create(Parent0, this);
    Material->SetTextureParameterValue(FName("Tex"), Texture);
    Material->SetScalarParameterValue(FName("SelfLight"), SelfLight);
    Material->SetScalarParameterValue(FName("Fade"), 0.0f);

    UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(Owner);
    Card->SetMobility(EComponentMobility::Movable);
    Card->SetupAttachment(Parent ? Parent : Owner->GetRootComponent());
    Card->SetStaticMesh(Plane);
    Card->SetMaterial(0, Material);
    Card->SetRelativeLocation(FVector(0.0, Depth, 0.0));
    // The engine plane lies flat; the roll stands it up in X and Z, facing along Y.
    Card->SetRelativeRotation(FRotator(0.0, 0.0, 90.0));
    Card->SetCastShadow(false);
    Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Card->SetLightingChannels(false, false, true);
    Card->SetRenderCustomDepth(true);
    Card->SetCustomDepthStencilValue(7);
    // Stays hidden until Update is given a visible fade.
    Card->SetVisibility(false, true);
    Card->RegisterComponent();
    Quad = Card;
    return true;
}

void UMorvekDreamGroundBands::Update(const FVector2D& CameraPixel, float Fade, const FVector& CameraLocation, bool bPerspective)
{
    UStaticMeshComponent* Card = Quad.Get();
    if (!Card)
        return;
    const bool bVisible = Fade > 0.001f;
    if (Card->IsVisible() != bVisible)
        Card->SetVisibility(bVisible, true);
    // No drawing while hidden. The last drawn pixel is kept, so the picture catches up on the
    // first visible frame if the camera has moved.
    if (!bVisible)
        return;
    const int32 Width = PictureSize.X, Height = PictureSize.Y;
    // A camera far outside any level (or not finite) is held at a point the picture's sums can take.
    const auto ToPixel = [](double V) { return std::isfinite(V) ? int32(std::clamp(std::floor(V + 0.5), -1.0e8, 1.0e8)) : 0; };
    const int32 Cx = ToPixel(CameraPixel.X), Cy = ToPixel(CameraPixel.Y);
    // Puts the camera's pixel in the middle of the picture.
    const int32 Left = Cx - Width / 2, Top = Cy - Height / 2;
    if (Cx != LastCameraPixel.X || Cy != LastCameraPixel.Y)
    {
        ++RedrawCount;
        LastCameraPixel = FIntPoint(Cx, Cy);
        DrawGroundBands(Bands, Cx, Cy, Left, Top, Width, Height, Pixels, -1);
        UploadPixels(Picture.Get(), Pixels, Width, Height);
    }
    const FVector O = GetDreamOrigin();
    const double LeftX = O.X + 4.0 * Left, TopZ = O.Z - 4.0 * Top;
    // Share of the way from the dream plane to the camera at which the card stands. With the
    // camera 1000 cm out and the card 200 cm out it is 0.2, so a width of 1920 cm shrinks to 1536
    // and covers the same part of the view. It is 0 without perspective, or when the camera is
    // within 1 cm of the plane or behind it, which also avoids dividing by zero.
    const double O2 = bPerspective && CameraLocation.Y - O.Y > 1.0 ? (Depth - O.Y) / (CameraLocation.Y - O.Y) : 0.0;
    const double EdgeX = LeftX + (CameraLocation.X - LeftX) * O2, EdgeZ = TopZ + (CameraLocation.Z - TopZ) * O2;
    const double WorldW = 4.0 * Width * (1.0 - O2), WorldH = 4.0 * Height * (1.0 - O2);
    // The edge values are the picture's top left corner, while the card is placed by its centre.
    Card->SetWorldLocation(FVector(EdgeX + WorldW / 2.0, Depth, EdgeZ - WorldH / 2.0));
    // The plane mesh is 100 cm wide, so a scale of 1 means 100 cm.
    Card->SetWorldScale3D(FVector(WorldW / 100.0, WorldH / 100.0, 1.0));
    if (UMaterialInstanceDynamic* M = Material.Get())
    {
        // The material gets the same corner and size as the card; change both together or the
        // picture slides against its card.
        M->SetVectorParameterValue(FName("TexOrigin"), FLinearColor(float(EdgeX), Depth, float(EdgeZ), 0.0f));
        M->SetVectorParameterValue(FName("TexSize"), FLinearColor(float(WorldW), float(WorldH), 0.0f, 0.0f));
        M->SetScalarParameterValue(FName("Fade"), Fade);
    }
}
