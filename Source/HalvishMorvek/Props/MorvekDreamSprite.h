#pragma once
// UMorvekDreamSprite: a pixel-art sprite on the engine's plane. It shows one frame of a catalog
// sheet (MorvekDreamSpriteData.h), plays named clips with per-frame durations, stands facing across
// the player camera's right axis, mirrors itself when seen from the other side, snaps its anchor
// to the 4 cm art grid in the side view, and turns named rects into hit boxes. One sheet pixel is
// 4 x Magnify cm. Created hidden; it shows from the first frame in which a sheet is set and its
// Opacity is above 0.004. Ticks after physics (and after the player's reality component).

#include "CoreMinimal.h"
#include "Framework/Components/StaticMeshComponent.h"

DECLARE_MULTICAST_DELEGATE_TwoParams(FMorvekDreamClipEventSignature, FName /*Clip*/, FName /*Event*/);

struct FMorvekDreamClip;
struct FMorvekDreamSheet;
class UMaterialInstanceDynamic;

class UMorvekDreamSprite : public UStaticMeshComponent
{
    MORVEK_CLASS(UMorvekDreamSprite, UStaticMeshComponent)
public:
    UMorvekDreamSprite();

    // ---- Reflected, set by the users every frame as they like ----
    float Facing = 1.0f;                  // +1 right, -1 left (before the view mirror)
    float Flash = 0.0f;                   // 0..1, material "Flat"
    float Opacity = 1.0f;                 // material "Fade"; at or below 0.004 the sprite hides
    FLinearColor Tint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float SelfLight = 0.35f;
    FIntPoint OffsetPixels = FIntPoint(0, 0);   // anchor offset in sheet pixels: x along the facing, y up
    FVector WorldOffset = FVector::ZeroVector;  // anchor offset in world cm
    float TowardCamera = 0.0f;            // cm the plane is moved toward the camera
    float Magnify = 1.0f;                 // size factor (at least 0.01)
    TObjectPtr<UMaterialInstanceDynamic> Material;

    // Fired for every event of every frame the clip reaches, skipped frames included, in order.
    FMorvekDreamClipEventSignature OnClipEvent;

    // ---- Read by the users ----
    FName CurrentClip;                    // the clip playing (None before the first)
    int32 CurrentFrame = -1;              // the frame shown (-1 before the first)
    bool bClipFinished = false;           // a non-looping clip reached its end

    // Selects the catalog sheet, makes the material and starts the sheet's first clip. False, and
    // hidden, when the sheet is unknown or its material, texture or clips are missing.
    bool SetSheet(FName Sheet);
    // Plays a clip of the current sheet; Seconds > 0 stretches the whole clip to that length.
    // A new clip, or bRestart, starts it from frame 0; the same clip only changes its rate. A clip
    // the sheet lacks is ignored.
    void PlayClip(FName Clip, bool bRestart = false, float Seconds = -1.0f);
    // Shows the frame at Fraction (0..1) through phase Phase of the clip's Phases and holds it
    // for this frame (the clip's own time does not advance in the next tick).
    void SetPhaseProgress(int32 Phase, float Fraction);
    void SetPhase(int32 Phase, float Fraction) { SetPhaseProgress(Phase, Fraction); }

    [[nodiscard]] bool HasClip(FName Clip) const;
    [[nodiscard]] const FMorvekDreamSheet* GetSheet() const;
    [[nodiscard]] const FMorvekDreamSheet* GetCurrentSheet() const { return GetSheet(); }
    [[nodiscard]] FName GetSheetName() const { return SheetName; }
    [[nodiscard]] bool IsFlipped() const { return bFlipped; }
    [[nodiscard]] const FVector& GetLastAnchor() const { return LastAnchor; }

    // The best rect of that name for the current clip and frame (FMorvekDreamSheet::FindRect).
    bool FindRect(FName Name, FIntRect& Out) const;
    // A sheet rect in cm from the anchor, padded by PadPixels: x to the right of an unmirrored
    // sprite, y up. Without a sheet the pivot counts as (0, 0).
    void RectToLocal(const FIntRect& Rect, FVector2D& OutHorizontal, FVector2D& OutVertical, float PadPixels) const;
    void RectToLocalCm(const FIntRect& Rect, FVector2D& OutX, FVector2D& OutZ, float PadPixels) const
    {
        RectToLocal(Rect, OutX, OutZ, PadPixels);
    }

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    // Placement and material from the current state; the end of every tick.
    void UpdateCard();

private:
    [[nodiscard]] const FMorvekDreamClip* GetClip() const;
    void StartClip(int32 ClipIndex);
    // Walks frame by frame to Frame, firing the events of every frame reached.
    void StepToFrame(int32 Frame);
    void SetTickOrderOnce();

    FName SheetName;
    int32 SheetIndex = INDEX_NONE;
    bool bHasSheet = false;
    int32 ClipIndex = INDEX_NONE;
    float ClipTime = 0.0f;
    float PlayRate = 1.0f;
    bool bHeld = false;
    bool bFlipped = false;
    bool bTickOrderSet = false;
    FVector LastAnchor = FVector::ZeroVector;
};
