/*
 * Draws a pixel-art sprite by cutting one frame out of a sheet texture and placing a plane so that
 * the frame's pivot pixel lands on an anchor near the owner. SetSheet comes first: until it
 * succeeds, ticks leave the card alone. After that a tick turns clip time into a frame,
 * StepToFrame fires the events on the way, and UpdateCard writes the material parameters and the
 * transform. SetPhaseProgress lets outside code choose the frame instead, through a hold flag that
 * the next tick consumes. Sheet and clip are stored as indices into the shared catalog.
 */
#include "Props/MorvekDreamSprite.h"

#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekDreamSpriteData.h"

#include "Assets/AssetPaths.h"
#include "Assets/ConstructorHelpers.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(UMorvekDreamSprite, CLASS_None)
{
    MORVEK_PROPERTY(Facing);
    MORVEK_PROPERTY(Flash);
    MORVEK_PROPERTY(Opacity);
    MORVEK_PROPERTY(Tint);
    MORVEK_PROPERTY(SelfLight);
    MORVEK_PROPERTY(OffsetPixels);
    MORVEK_PROPERTY(WorldOffset);
    MORVEK_PROPERTY(TowardCamera);
    MORVEK_PROPERTY(Magnify);
    MORVEK_PROPERTY(Material);
}

namespace
{
APawn* FirstPlayerPawn(const UWorld* World)
{
    APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    return Controller ? Controller->GetPawn() : nullptr;
}

// The horizontal part of the player camera's right axis; +X without a camera or when it is vertical.
FVector ScreenRight(const UWorld* World)
{
    APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    APlayerCameraManager* Camera = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    if (!Camera)
        return FVector(1.0, 0.0, 0.0);
    // Dropping Z keeps the card upright when the camera rolls. The length test guards the
    // normalisation against a right axis that points straight up or down.
    const FVector Right = Camera->GetCameraRotation().Quaternion().GetRightVector();
    const FVector Flat(Right.X, Right.Y, 0.0);
    return Flat.SizeSquared() > 1e-8 ? Flat.GetSafeNormal() : FVector(1.0, 0.0, 0.0);
}
}

UMorvekDreamSprite::UMorvekDreamSprite()
{
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Plane(TEXT("/Engine/BasicShapes/Plane.Plane"));
    SetStaticMesh(Plane.Object);
    SetCastShadow(false);
    SetCollisionEnabled(ECollisionEnabled::NoCollision);
    SetGenerateOverlapEvents(false);
    SetVisibility(false);
    PrimaryComponentTick.bCanEverTick = true;
    // By this group the physics step has run, so UpdateCard reads the owner location that the step
    // left behind.
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

// Resolves the index again on each call, because the catalog can be replaced or reset while the
// sprite lives; a pointer kept across such a change would dangle. The index is not looked up by
// name again, so a changed sheet order needs a new SetSheet.
const FMorvekDreamSheet* UMorvekDreamSprite::GetSheet() const
{
    const FMorvekDreamSpriteData& Catalog = GetDreamSpriteCatalog();
    if (!bHasSheet || SheetIndex < 0 || SheetIndex >= int32(Catalog.Sheets.size()))
        return nullptr;
    return &Catalog.Sheets[size_t(SheetIndex)];
}

const FMorvekDreamClip* UMorvekDreamSprite::GetClip() const
{
    const FMorvekDreamSheet* Sheet = GetSheet();
    if (!Sheet || ClipIndex < 0 || ClipIndex >= int32(Sheet->Clips.size()))
        return nullptr;
    return &Sheet->Clips[size_t(ClipIndex)];
}

bool UMorvekDreamSprite::HasClip(FName Clip) const
{
    const FMorvekDreamSheet* Sheet = GetSheet();
    return Sheet && Sheet->FindClip(Clip);
}

// Clears the selection before loading anything, so a failure leaves GetSheet null and the tick
// idle, while GetSheetName still reports the requested name. Success does not show the sprite by
// itself: UpdateCard decides that from Opacity and the owner.
bool UMorvekDreamSprite::SetSheet(FName Sheet)
{
    SheetName = Sheet;
    SheetIndex = INDEX_NONE;
    bHasSheet = false;

    const FMorvekDreamSpriteData& Catalog = GetDreamSpriteCatalog();
    const int32 Found = Catalog.FindSheetIndex(Sheet);
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, MorvekMaterialPaths::PlayerSprite, nullptr, LOAD_Quiet);
    UTexture2D* Texture = nullptr;
    const FMorvekDreamSheet* Data = Found == INDEX_NONE ? nullptr : &Catalog.Sheets[size_t(Found)];
    // The texture path comes from a data file: only a checked object path under the content mounts loads.
    if (Data && !FAssetPaths::NormalizeAssetPath(Data->Texture).empty())
        Texture = LoadObject<UTexture2D>(nullptr, Data->Texture, nullptr, LOAD_Quiet);

    // The test for empty clips also protects StartClip(0) below, which indexes the clip list
    // without a bounds check.
    if (!Parent || !Texture || Data->Clips.empty())
    {
        SetVisibility(false);
        return false;
    }
    // The dynamic instance is reused across sheets while its parent stays the same; just the
    // texture and size parameters change.
    if (!Material || Material->GetParent() != Parent)
        Material = UMaterialInstanceDynamic::Create(Parent, this);
    SetMaterial(0, Material);
    Material->SetTextureParameterValue("Sheet", Texture);
    Material->SetVectorParameterValue("SheetSize", FLinearColor(float(Data->SheetWidth), float(Data->SheetHeight), 0.0f, 0.0f));
    SheetIndex = Found;
    bHasSheet = true;
    ClipIndex = INDEX_NONE;
    StartClip(0);
    PlayRate = 1.0f;
    return true;
}

// NewClipIndex must be valid for the current sheet. The index and name are set before StepToFrame,
// which reads the clip through them and broadcasts the name. Resetting CurrentFrame to -1 makes
// frame 0 count as newly reached, so its events fire even on a restart from frame 0.
void UMorvekDreamSprite::StartClip(int32 NewClipIndex)
{
    const FMorvekDreamSheet* Sheet = GetSheet();
    ClipIndex = NewClipIndex;
    CurrentClip = Sheet ? FName(Sheet->Clips[size_t(NewClipIndex)].Name) : FName();
    ClipTime = 0.0f;
    bClipFinished = false;
    CurrentFrame = -1;
    StepToFrame(0);
}

void UMorvekDreamSprite::PlayClip(FName Clip, bool bRestart, float Seconds)
{
    const FMorvekDreamSheet* Sheet = GetSheet();
    const int32 Index = Sheet ? Sheet->FindClipIndex(Clip) : INDEX_NONE;
    if (Index == INDEX_NONE)
        return;
    const FMorvekDreamClip& Data = Sheet->Clips[size_t(Index)];
    // A rate above 1 plays faster: a 0.8 s clip asked to last 0.4 s gets rate 2. With no positive
    // Seconds the rate returns to 1, even if the clip is already playing.
    PlayRate = Seconds > 0.0f ? GetDreamClipSeconds(Data) / Seconds : 1.0f;
    if (Index != ClipIndex || bRestart)
        StartClip(Index);
}

// Asking for the frame already shown fires nothing. Otherwise the walk goes forward and wraps: in
// a 4-frame clip, going from 2 to 1 reaches 3, 0 and 1. The first step from -1 lands on 0.
// Listeners run before CurrentFrame is updated, so during the broadcast it still holds the old
// frame.
void UMorvekDreamSprite::StepToFrame(int32 Frame)
{
    const FMorvekDreamClip* Clip = GetClip();
    const int32 N = FMath::Max(Clip ? Clip->NumFrames() : 0, 1);
    if (Frame != CurrentFrame)
    {
        int32 C = CurrentFrame;
        for (int32 Step = 0; Step < N; ++Step)
        {
            C = C < 0 ? 0 : (C + 1) % N;
            if (Clip)
            {
                for (const FMorvekDreamClipEvent& Event : Clip->Events)
                    if (Event.Frame == C)
                        OnClipEvent.Broadcast(CurrentClip, FName(Event.Name));
            }
            if (C == Frame)
                break;
        }
    }
    CurrentFrame = FMath::Clamp(Frame, 0, N - 1);
}

// Sums the frame counts of the earlier phases to find the phase's first frame, then walks its
// durations. With phases of 2 and 3 frames at 0.1 s each, phase 1 at 0.5 starts at frame 2 with
// 0.15 s to spend; frame 2 uses 0.1 s, which leaves frame 3. A negative phase shows frame 0, and
// one past the end shows the last frame.
void UMorvekDreamSprite::SetPhaseProgress(int32 Phase, float Fraction)
{
    const FMorvekDreamClip* Clip = GetClip();
    if (!Clip || Clip->Phases.empty())
        return;
    const int32 NumPhases = int32(Clip->Phases.size());
    const int32 N = FMath::Max(Clip->NumFrames(), 1);
    int32 S = 0;
    for (int32 I = 0; I < FMath::Min(FMath::Max(Phase, 0), NumPhases); ++I)
        S += Clip->Phases[size_t(I)];
    if (Phase >= 0 && Phase < NumPhases && Clip->Phases[size_t(Phase)] > 0)
    {
        // A frame beyond the durations list counts 0.1 s.
        auto Duration = [Clip](int32 Frame) { return Frame < Clip->NumFrames() ? GetDreamFrameSeconds(*Clip, Frame) : 0.1f; };
        const int32 Last = S + Clip->Phases[size_t(Phase)] - 1;
        float Length = 0.0f;
        for (int32 F = S; F <= Last; ++F)
            Length += Duration(F);
        // Staying just below 1 keeps the time inside the phase, and the S < Last bound stops
        // rounding from carrying it into the next one.
        float D = FMath::Clamp(Fraction, 0.0f, 0.9999f) * Length;
        while (S < Last && Duration(S) <= D)
        {
            D -= Duration(S);
            ++S;
        }
    }
    StepToFrame(FMath::Clamp(S, 0, N - 1));
    // ClipTime is left alone, so once the holding stops the clip continues from its own time, not
    // from the held frame.
    bClipFinished = false;
    bHeld = true;
}

// UpdateCard reads the view mode from the player's reality component, so that component has to
// tick first. The attempt repeats on later ticks until a player character exists, then stops for
// good, even if that player has no reality component.
void UMorvekDreamSprite::SetTickOrderOnce()
{
    if (bTickOrderSet)
        return;
    auto* Player = Cast<AMorvekPlayerCharacter>(FirstPlayerPawn(GetWorld()));
    if (!Player)
        return;
    bTickOrderSet = true;
    if (Player->Reality)
        AddTickPrerequisiteComponent(Player->Reality);
}

void UMorvekDreamSprite::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    const FMorvekDreamClip* Clip = GetClip();
    if (!Clip)
        return;
    SetTickOrderOnce();
    const int32 N = Clip->NumFrames();
    if (!bHeld && !bClipFinished && N > 0)
    {
        ClipTime += DeltaTime * PlayRate;
        const float Length = GetDreamClipSeconds(*Clip);
        float T = ClipTime;
        if (Clip->Loop)
            T = std::fmod(ClipTime, FMath::Max(Length, 0.001f));
        else if (ClipTime >= Length)
        {
            bClipFinished = true;
            T = Length - 0.0001f;
        }
        // Spends T on frame durations until one is not used up. With frames of 0.1 s and 0.2 s, a
        // time of 0.25 s leaves 0.15 s after frame 0, so frame 1 shows; a loop at 0.65 s first
        // wraps to 0.05 s and shows frame 0.
        int32 I = 0;
        while (I < N - 1 && GetDreamFrameSeconds(*Clip, I) <= T)
        {
            T -= GetDreamFrameSeconds(*Clip, I);
            ++I;
        }
        StepToFrame(I);
    }
    // The hold lasts one tick, so a caller that drives the phase calls SetPhaseProgress again
    // before each tick. The card is still updated while held.
    bHeld = false;
    UpdateCard();
}

void UMorvekDreamSprite::UpdateCard()
{
    const FMorvekDreamSheet* Sheet = GetSheet();
    AActor* Owner = GetOwner();
    if (!Sheet || !Owner || !Material)
        return;
    const bool bShow = Opacity > 0.004f && !Owner->IsHidden();
    if (bShow != GetVisibleFlag())
        SetVisibility(bShow);
    // While hidden, neither the placement nor LastAnchor is refreshed, so GetLastAnchor returns
    // the last visible position.
    if (!bShow)
        return;

    UWorld* World = GetWorld();
    const FVector Right = ScreenRight(World);
    const FVector Up(0.0, 0.0, 1.0);
    // The camera's side cancels out of the offset: facing +1 seen from behind gives Mirror -1, and
    // -1 along a right axis of -X still moves the anchor toward +X. A Facing of 0 gives no
    // sideways offset and no flip.
    const float Mirror = Facing * (Right.X >= 0.0 ? 1.0f : -1.0f);
    bFlipped = Mirror < 0.0f;
    const double Sign = Mirror > 0.0f ? 1.0 : (Mirror < 0.0f ? -1.0 : 0.0);

    const double Pixel = 4.0 * FMath::Max(Magnify, 0.01f);
    FVector Anchor = Owner->GetActorLocation() + WorldOffset + Right * (Sign * OffsetPixels.X * Pixel) + Up * (OffsetPixels.Y * Pixel);
    const auto* Player = Cast<AMorvekPlayerCharacter>(FirstPlayerPawn(World));
    const URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    // With no player to ask, the side view is assumed. Snapping is off in 3D and during a shift
    // between the views, where the anchor moves freely.
    const bool bSideView = !Reality || (Reality->Mode != ERealityMode::FirstPerson3D && !Reality->bShifting);
    if (bSideView)
        Anchor = SnapToArtPixelGrid(Anchor);
    LastAnchor = Anchor;

    const FMorvekDreamClip* Clip = GetClip();
    const double SheetW = FMath::Max(Sheet->SheetWidth, 1);
    const double SheetH = FMath::Max(Sheet->SheetHeight, 1);
    const int32 Frame = FMath::Max(CurrentFrame, 0);
    const int32 Col0 = Clip ? Clip->Col0 : 0;
    const int32 Row = Clip ? Clip->Row : 0;
    // Passes the frame's left, top, width and height as fractions of the sheet. Frames of a clip
    // run to the right along one row: width 32, frame 2 and Col0 64 on a 256-pixel sheet give a
    // left edge of 128 / 256 = 0.5. The lower limit of 1 on the sheet size prevents division by
    // zero.
    Material->SetVectorParameterValue("Frame", FLinearColor(float((Sheet->FrameWidth * Frame + Col0) / SheetW),
                                                            float(Sheet->FrameHeight * Row / SheetH),
                                                            float(Sheet->FrameWidth / SheetW), float(Sheet->FrameHeight / SheetH)));
    Material->SetScalarParameterValue("Flip", bFlipped ? 1.0f : 0.0f);
    Material->SetScalarParameterValue("Flat", FMath::Clamp(Flash, 0.0f, 1.0f));
    Material->SetScalarParameterValue("Fade", FMath::Clamp(Opacity, 0.0f, 1.0f));
    Material->SetScalarParameterValue("SelfLight", SelfLight);
    Material->SetVectorParameterValue("Tint", Tint);

    // The pivot pixel sits on the anchor and the frame mirrors about it.
    const double W = Sheet->FrameWidth * Pixel;
    const double H = Sheet->FrameHeight * Pixel;
    // Mirroring moves the pivot to the other side of the frame: 10 of 32 becomes 22. At 4 cm per
    // pixel the card's centre then sits 64 - 88 = -24 cm along Right instead of 64 - 40 = +24, so
    // the pivot stays on the anchor.
    const double PivotX = bFlipped ? Sheet->FrameWidth - Sheet->PivotX : Sheet->PivotX;
    const FVector TowardViewer = Right ^ (-Up);
    const FVector Centre = Anchor + Right * (W * 0.5 - PivotX * Pixel) + Up * (Sheet->PivotY * Pixel - H * 0.5) +
                           TowardViewer * double(TowardCamera);
    // Local X follows screen right and local Y points down like the sheet's rows, which turns the
    // plane's normal toward the viewer. The engine plane is 100 cm wide, hence the division by 100
    // in the scale.
    const FQuat Rotation = FRotationMatrix::MakeFromXY(Right, -Up).ToQuat();
    SetWorldTransform(FTransform(Rotation, Centre, FVector(W / 100.0, H / 100.0, 1.0)));
}

bool UMorvekDreamSprite::FindRect(FName Name, FIntRect& Out) const
{
    const FMorvekDreamSheet* Sheet = GetSheet();
    return Sheet && Sheet->FindRect(Name, CurrentClip, CurrentFrame, Out);
}

// The vertical bounds swap because sheet y counts down. With pivot (16, 30) and Magnify 1, a rect
// from (10, 4) to (22, 20) gives -24 to 24 across and 40 to 104 up; a pad of 1 widens each side by
// 4 cm. Mirroring is not applied here, so the caller combines the result with IsFlipped.
void UMorvekDreamSprite::RectToLocal(const FIntRect& Rect, FVector2D& OutHorizontal, FVector2D& OutVertical, float PadPixels) const
{
    const FMorvekDreamSheet* Sheet = GetSheet();
    const double PivotX = Sheet ? Sheet->PivotX : 0;
    const double PivotY = Sheet ? Sheet->PivotY : 0;
    const double S = 4.0 * FMath::Max(Magnify, 0.01f);
    OutHorizontal = FVector2D((Rect.Min.X - PivotX - PadPixels) * S, (Rect.Max.X - PivotX + PadPixels) * S);
    OutVertical = FVector2D((PivotY - Rect.Max.Y - PadPixels) * S, (PivotY - Rect.Min.Y + PadPixels) * S);
}
