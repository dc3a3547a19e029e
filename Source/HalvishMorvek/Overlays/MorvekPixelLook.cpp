/*
 * Draws the game's pixel-art look as a weighted post-process material on the player's camera and
 * steers it each frame. Tick finds the player, marks meshes with custom depth stencils, polls the
 * tuning, works out how strong the look is and how many screen pixels one art cell covers, then
 * passes it all to SendParameters and sets the material's weight. Those steps share member state
 * such as Look, PixelSize, GridOffsetX and FocusUV, so the parameters must be sent after these are
 * computed. In a settled side view the screen percentage is also nudged so that a cell covers
 * whole rendered pixels.
 */
#include "Overlays/MorvekPixelLook.h"

#include "Effects/MorvekVfxConfig.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekCombatOwner.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Core/ConfigCache.h"
#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/MeshComponent.h"
#include "Framework/Components/PostProcessVolume.h"
#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/GameInstance.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Render/MaterialDefinition.h"

#include <cmath>
#include <algorithm>

MORVEK_IMPLEMENT_STRUCT(FMorvekDissolvePart)
{
    MORVEK_PROPERTY(Mesh);
    MORVEK_PROPERTY(Originals);
    MORVEK_PROPERTY(Fades);
}

MORVEK_IMPLEMENT_CLASS(UMorvekPixelLook, CLASS_None)
{
    MORVEK_PROPERTY(Material);
    MORVEK_PROPERTY(DissolveParts);
}

namespace
{
// The look material's parameters, named once: SendParameters sets every one of them each frame.
struct FLookParameterNames
{
    const FName PixelSize{"PixelSize"};
    const FName ScreenRows{"ScreenRows"};
    const FName Look{"Look"};
    const FName LumaLevels{"LumaLevels"};
    const FName LumaCurve{"LumaCurve"};
    const FName ColorLevels{"ColorLevels"};
    const FName Dither{"Dither"};
    const FName Saturation{"Saturation"};
    const FName Contrast{"Contrast"};
    const FName OutlineStrength{"OutlineStrength"};
    const FName OutlineThreshold{"OutlineThreshold"};
    const FName OutlineWidth{"OutlineWidth"};
    const FName Chroma{"Chroma"};
    const FName RadialBlur{"RadialBlur"};
    const FName Flash{"Flash"};
    const FName HitFlash{"HitFlash"};
    const FName Splice{"Splice"};
    const FName SpliceWidth{"SpliceWidth"};
    const FName SpliceAmount{"SpliceAmount"};
    const FName PlayerFloor{"PlayerFloor"};
    const FName SpriteKeep{"SpriteKeep"};
    const FName SpriteSub{"SpriteSub"};
    const FName SpriteLight{"SpriteLight"};
    const FName WebArtScene{"WebArtScene"};
    const FName SpriteNative{"SpriteNative"};
    const FName HerKeep{"HerKeep"};
    const FName Style{"Style"};
    const FName StyleTime{"StyleTime"};
    const FName StyleCalm{"StyleCalm"};
    const FName OutlineColor{"OutlineColor"};
    const FName FlashColor{"FlashColor"};
    const FName HitColor{"HitColor"};
    const FName GridOffset{"GridOffset"};
    const FName FocusUV{"FocusUV"};
};

// Built on first use rather than at program start, then shared, so the names are made once and not
// on each frame's lookups.
const FLookParameterNames& LookParameterNames()
{
    static const FLookParameterNames Names;
    return Names;
}

constexpr double DegToRad = 3.14159265358979323846 / 180.0;

// Clamped ease from 0 to 1 that is flat at both ends, so blends start and stop without a jerk. For
// example 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 gives 0.5.
float Smooth(float X)
{
    const float C = FMath::Clamp(X, 0.0f, 1.0f);
    return C * C * (3.0f - 2.0f * C);
}

// The sprite's own parts: the sprite component and what hangs directly on it (its cards).
bool IsOrAttachedToSprite(const USceneComponent* Component)
{
    if (!Component)
        return false;
    const UClass* SpriteClass = UMorvekPlayerSprite::StaticClass();
    if (Component->GetClass()->IsChildOf(SpriteClass))
        return true;
    // Looks one level up only. A component hung on a card rather than on the sprite itself is not
    // counted, and TagPlayer then treats it as an ordinary part of the player.
    const USceneComponent* Parent = Component->GetAttachParent();
    return Parent && Parent->GetClass()->IsChildOf(SpriteClass);
}
}

UMorvekPixelLook::UMorvekPixelLook() = default;

UMorvekPixelLook* UMorvekPixelLook::Get(const UObject* WorldContext)
{
    return GetWorldSubsystem<UMorvekPixelLook>(WorldContext);
}

void UMorvekPixelLook::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    SetVfxStyle(0);   // every world starts with the normal picture
    if (IConsoleVariable* CustomDepth = IConsoleManager::Get().FindConsoleVariable("r.CustomDepth"))
        if (CustomDepth->GetInt() != 3)
            CustomDepth->Set(3, ECVF_SetByCode);   // custom depth with stencil values
    // The player's setting for the 3D scene's pixels a cell under the look (Game.ini), 0 for full size.
    int32 SceneCellPixels = 0;
    // Without the key in the config the console variable keeps whatever it had. A negative setting
    // is raised to 0, which means full size.
    if (FConfigCache::Get().GetInt(ConfigSection, "SceneCellPixels", SceneCellPixels, "Game"))
        if (IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.PostCellScene"))
            Var->Set(float(std::max(SceneCellPixels, 0)), ECVF_SetByCode);
}

int32 UMorvekPixelLook::GetVfxStyle()
{
    // The variable can be typed in by hand, so callers get a value from 0 to 3 whatever it holds.
    return FMath::Clamp(CVarMorvekVfxStyle.GetValueOnGameThread(), 0, 3);
}

// Fills Out with what the look needs from the player and returns true only when an actor that has
// begun play has both a camera and a reality component. Out is reset first but may be partly
// filled on failure, so read it only after a true result. A missing sprite is not a failure: the
// sprite fields just keep their defaults.
bool UMorvekPixelLook::FindPlayer(const UWorld* World, FMorvekPixelLookPlayer& Out)
{
    Out = FMorvekPixelLookPlayer();
    if (!World)
        return false;
    AActor* Candidate = AMorvekPlayerCharacter::Get(World);
    if (!Candidate)
    {
        // Without the game's player pawn, any stand-in that answers as the player (tests, tools).
        for (AActor* Actor : TActorRange<AActor>(World))
            if (Cast<IMorvekCombatOwner>(Actor))
            {
                Candidate = Actor;
                break;
            }
    }
    if (!Candidate || !Candidate->HasActorBegunPlay())
        return false;
    Out.Actor = Candidate;
    if (AMorvekPlayerCharacter* Player = Cast<AMorvekPlayerCharacter>(Candidate))
    {
        Out.Camera = Player->Camera;
        Out.Reality = Player->Reality;
        if (UMorvekPlayerSprite* Sprite = Player->Sprite)
        {
            Out.bSpriteLoaded = Sprite->IsSheetLoaded();
            Out.CmPerPixel = Sprite->CmPerPixel;
            Out.LookCells = Sprite->Data.LookCells;
        }
        Out.SideViewWeight = AMorvekPlayerCharacter::GetSideViewWeight(World);
    }
    else
    {
        Out.Camera = Candidate->FindComponentByClass<UCameraComponent>();
        Out.Reality = Candidate->FindComponentByClass<URealityComponent>();
        if (Out.Reality)
        {
            // No sprite of its own: full side view until the blend passes 0.1, none from 0.45.
            const float B = Out.Reality->GetShiftBlend();
            // At a blend of 0.1 the weight is 1, at 0.275 the ease is halfway and gives 0.5, and
            // from 0.45 on it is 0.
            Out.SideViewWeight = 1.0f - Smooth((B - 0.1f) / 0.35f);
        }
    }
    if (!Out.Camera || !Out.Reality)
        return false;
    Out.SideViewWidth = Out.Reality->GetSideViewWidth();
    Out.bSnappedSideView = Out.Reality->bArtSnapped;
    Out.bSmoothSideFollow = Out.Reality->bSmoothSideFollow;
    return true;
}

// Pinhole projection to pixels with the origin at the top left. Returns false and leaves OutScreen
// alone when the point is behind the camera or less than 1 unit ahead, which also keeps the
// division by Depth sound. A true result may still lie outside the screen.
bool UMorvekPixelLook::ProjectToScreen(const UCameraComponent& Camera, const FVector& Point, float Width, float Height,
                                       FVector2D& OutScreen)
{
    const FVector C = Camera.GetComponentLocation();
    const FVector Rel = Point - C;
    const double Depth = FVector::DotProduct(Rel, Camera.GetForwardVector());
    if (Depth < 1.0)
        return false;
    const double Fov = FMath::Clamp(double(Camera.FieldOfView), 1.0, 170.0);
    // Pixels per unit of sideways offset at depth 1, from the horizontal field of view. With a
    // width of 1280 and 90 degrees K is 640, so a point 100 ahead and 50 to the right lands at 0.5
    // * 640 + 640 = 960. The same K serves the vertical axis, where up is subtracted because
    // screen Y grows downwards.
    const double K = (Width * 0.5) / std::tan(Fov * 0.5 * DegToRad);
    OutScreen.X = FVector::DotProduct(Rel, Camera.GetRightVector()) / Depth * K + Width * 0.5;
    OutScreen.Y = Height * 0.5 - FVector::DotProduct(Rel, Camera.GetUpVector()) / Depth * K;
    return true;
}

// Writes only what differs, since the tagging calls this for the same components every frame. With
// bOn false the stencil argument is ignored and the old value stays on the component; turning it
// on again compares the stencil anew.
void SetCustomDepth(UPrimitiveComponent* Component, bool bOn, int32 Stencil)
{
    if (!Component)
        return;
    if (Component->bRenderCustomDepth != bOn)
        Component->SetRenderCustomDepth(bOn);
    if (bOn && Component->CustomDepthStencilValue != Stencil)
        Component->SetCustomDepthStencilValue(Stencil);
}

// Judges a mesh by its first material slot alone, and by the name of the definition behind that
// material rather than the material's own name. Renaming either asset means changing the name here
// too, or its meshes are no longer recognised.
bool UsesSpriteMaterial(const UPrimitiveComponent* Component)
{
    const UMeshComponent* Mesh = Cast<UMeshComponent>(const_cast<UPrimitiveComponent*>(Component));
    if (!Mesh || Mesh->GetNumMaterials() < 1)
        return false;
    const UMaterialInterface* First = Mesh->GetMaterial(0);
    const FMaterialDefinition* Definition = First ? First->GetMaterialDefinition() : nullptr;
    if (!Definition)
        return false;
    const FString Name = Definition->GetName();
    return Name == "M_MorvekPlayer_Sprite" || Name == "M_MorvekBreakout_Letter";
}

// Returns null without a world or when the spawn fails, so callers have to check. The volume is
// unbound, so its settings hold everywhere in the scene and not just inside its box.
APostProcessVolume* SpawnScenePostProcess(UWorld* World, float ExposureBias)
{
    if (!World)
        return nullptr;
    APostProcessVolume* Volume = World->SpawnActor<APostProcessVolume>();
    if (!Volume)
        return nullptr;
    // Our renderer has no automatic exposure, physical camera exposure or motion blur, so a
    // fixed bias and no vignette are all there is to set.
    Volume->bUnbound = true;
    Volume->Settings.bOverride_AutoExposureBias = true;
    Volume->Settings.AutoExposureBias = ExposureBias;
    Volume->Settings.bOverride_VignetteIntensity = true;
    Volume->Settings.VignetteIntensity = 0.0f;
    return Volume;
}

// Runs every frame, so components added or hidden during play are picked up. Stencil 1 marks the
// player's parts other than the sprite. Sprite parts get stencil 8 on the mobile feature level and
// no custom depth elsewhere. A component left out of the main pass is left out of custom depth
// too.
void UMorvekPixelLook::TagPlayer(const FMorvekPixelLookPlayer& Player)
{
    for (UPrimitiveComponent* Component : Player.Actor->GetComponentsByClass<UPrimitiveComponent>())
    {
        if (IsOrAttachedToSprite(Component))
        {
            Component->SetNativePixels(true);   // sprite art: sharp even with the scene at the cell size
            if (bMobileFeatureLevel)
                SetCustomDepth(Component, Component->bRenderInMainPass, 8);
            else
                SetCustomDepth(Component, false, 0);
        }
        else
            SetCustomDepth(Component, Component->bRenderInMainPass, 1);
    }
}

// Marks the actors that keep their own colours: those of HerClass with whatever is attached to
// them, and those carrying the tag. An actor can qualify in several ways, so AddOnce keeps it from
// being counted twice. SendParameters turns HerKeep on when the returned number of components is
// above zero.
int32 UMorvekPixelLook::TagHerColours(UWorld& World)
{
    // A handful of actors: the list is its own set, in the order they were found.
    std::vector<AActor*>& Keep = KeepScratch;
    Keep.clear();
    auto AddOnce = [&](AActor* Actor) {
        if (Actor && std::find(Keep.begin(), Keep.end(), Actor) == Keep.end())
            Keep.push_back(Actor);
    };
    static const FName KeepTag("MorvekKeepColours");
    for (AActor* Actor : TActorRange<AActor>(&World))
    {
        if (HerClass && Actor->IsA(HerClass))
        {
            AddOnce(Actor);
            Actor->GetAttachedActors(AttachedScratch, true, true);
            for (AActor* A : AttachedScratch)
                AddOnce(A);
        }
        if (Actor->ActorHasTag(KeepTag))
            AddOnce(Actor);
    }
    int32 Count = 0;
    for (AActor* Actor : Keep)
    {
        Actor->GetComponents(PrimitiveScratch);
        for (UPrimitiveComponent* Component : PrimitiveScratch)
        {
            SetCustomDepth(Component, Component->bRenderInMainPass, bMobileFeatureLevel && UsesSpriteMaterial(Component) ? 8 : 2);
            ++Count;
        }
    }
    // The lists are members reused from frame to frame; emptying them here means no actor or
    // component pointers linger until the next call, when they might be stale.
    KeepScratch.clear();
    AttachedScratch.clear();
    PrimitiveScratch.clear();
    return Count;
}

// Gives stencil 8 to visible sprite-material meshes on any actor. Meshes that already render
// custom depth are skipped, so the marks set by TagPlayer and TagHerColours stand and a mesh
// marked here is not counted again by the next scan.
void UMorvekPixelLook::ScanSpriteMaterials(UWorld& World)
{
    for (AActor* Actor : TActorRange<AActor>(&World))
        for (UMeshComponent* Mesh : Actor->GetComponentsByClass<UMeshComponent>())
            if (Mesh->IsRegistered() && Mesh->bRenderInMainPass && !Mesh->bRenderCustomDepth && UsesSpriteMaterial(Mesh))
            {
                SetCustomDepth(Mesh, true, 8);
                ++SpriteStencilCount;
            }
}

// A negative intensity means the tuning has no say in bloom; 0 is a real value and overrides the
// camera with none.
void UMorvekPixelLook::ApplyBloom(UCameraComponent& Camera)
{
    const FMorvekVfxTuning& Tuning = UMorvekVfxConfig::GetTuning(this);
    FPostProcessSettings& Settings = Camera.PostProcessSettings;
    if (Tuning.BloomIntensity < 0.0f)
    {
        // Only overrides switched on here are switched off again, so bloom overrides the camera
        // came with survive. bBloomOverride remembers which case applies.
        if (bBloomOverride)
        {
            Settings.bOverride_BloomIntensity = false;
            Settings.bOverride_BloomThreshold = false;
            bBloomOverride = false;
        }
        return;
    }
    Settings.bOverride_BloomIntensity = true;
    Settings.BloomIntensity = Tuning.BloomIntensity;
    Settings.bOverride_BloomThreshold = true;
    Settings.BloomThreshold = Tuning.BloomThreshold;
    bBloomOverride = true;
}

// Material must exist when this is called. The entry is found by its render instance and added
// only if absent, so repeated calls leave one entry per camera. A weight of 0 keeps the entry in
// the list for later use.
void UMorvekPixelLook::SetBlendableWeight(UCameraComponent& Camera, float Weight)
{
    const std::shared_ptr<FMaterialInstance>& Instance = Material->GetRenderInstance();
    for (FWeightedBlendable& Blendable : Camera.PostProcessSettings.WeightedBlendables)
        if (Blendable.Material == Instance)
        {
            Blendable.Weight = Weight;
            return;
        }
    Camera.PostProcessSettings.WeightedBlendables.push_back({Instance, Weight});
}

void UMorvekPixelLook::Tick(float DeltaTime)
{
    UWorld* World = GetWorld();
    FMorvekPixelLookPlayer Player;
    if (!World || !FindPlayer(World, Player))
        return;
    // Binding is redone only when the found actor differs from the one already bound.
    if (BoundPlayer.Get() != Player.Actor)
        BindPlayer(Player.Actor, Player.Reality);

    // Order matters: a component reached by both calls ends up with the stencil from
    // TagHerColours, and the scan below fills in only meshes that neither has marked.
    TagPlayer(Player);
    HerComponents = TagHerColours(*World);
    if (bMobileFeatureLevel)
    {
        // The scan walks the meshes of all actors, so it runs about ten times a second instead of
        // each frame. A newly spawned sprite may wait up to a tenth of a second for its stencil.
        ScanClock += DeltaTime;
        if (ScanClock >= 0.1f)
        {
            ScanClock = 0.0f;
            ScanSpriteMaterials(*World);
        }
    }

    // The tuning file is polled here once a second, so edits show while playing.
    if (UMorvekVfxConfig* Config = UMorvekVfxConfig::Get(World->GetGameInstance()))
    {
        Config->bPollsOnItsOwn = false;
        ReloadClock += DeltaTime;
        if (ReloadClock >= 1.0f)
        {
            ReloadClock = 0.0f;
            Config->ReloadIfChanged();
        }
    }
    // Fetched after the reload above, so an edited file takes effect in this same frame.
    const FMorvekVfxTuning& Tuning = UMorvekVfxConfig::GetTuning(this);
    UCameraComponent& Camera = *Player.Camera;
    ApplyBloom(Camera);

    if (!Material)
    {
        // Tried again each frame until it succeeds. After the first failure the load is asked to
        // be quiet, so that the log is not flooded.
        UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, MaterialPath, nullptr, bMaterialMissing ? LOAD_Quiet : LOAD_None);
        if (Parent)
            Material = UMaterialInstanceDynamic::Create(Parent, this);
        bMaterialMissing = Material == nullptr;
    }

    // Comes before the material check, so camera feedback still runs when the look material cannot
    // be loaded.
    ApplyCameraFeedback(Camera, DeltaTime);

    if (!Material)
        return;
    FIntPoint Size = FMorvekGameViewport::Exists() ? FMorvekGameViewport::GetSize() : FIntPoint(1280, 720);
    // A tiny window, such as a minimised one, gives no useful cell size. The frame is skipped and
    // the blendable keeps its previous weight.
    if (Size.X < 8 || Size.Y < 8)
        return;
    const float W = float(Size.X), H = float(Size.Y);

    URealityComponent& Reality = *Player.Reality;
    const float B = Reality.GetShiftBlend();
    // Keeps the end at least 0.01 past the start, so the division below cannot be by zero even if
    // the tuning has both equal or swapped.
    const float E = std::max(Tuning.ResolveStart + 0.01f, Tuning.ResolveEnd);
    // How far the shift to 3D has taken the look away from full strength. With start 0.2, end 0.8
    // and B at 0.5, M is 0.5; a Look3D of 0.4 then gives Look = 1 - 0.6 * 0.5 = 0.7.
    const float M = B < Tuning.ResolveStart ? 0.0f : (B >= E ? 1.0f : Smooth((B - Tuning.ResolveStart) / (E - Tuning.ResolveStart)));

    // LookMode 0 forces the look off and 1 forces it fully on, both regardless of this gate. A
    // negative mode obeys the gate and, when it is open, follows the blend.
    const bool bGate = Tuning.PixelLookEnabled && CVarMorvekPixelLook.GetValueOnGameThread() != 0;
    if (LookMode == 0 || (LookMode < 0 && !bGate))
        Look = 0.0f;
    else if (LookMode == 1)
        Look = 1.0f;
    else
        Look = 1.0f + (FMath::Clamp(Tuning.Look3D, 0.0f, 1.0f) - 1.0f) * M;

    const bool bSideView = Reality.Mode != ERealityMode::FirstPerson3D && !Reality.bShifting;
    const float CellWorld = Player.bSpriteLoaded ? Player.CmPerPixel * float(std::max(Player.LookCells, 1)) : 8.0f;
    const FVector CameraAt = Camera.GetComponentLocation();
    const FVector PlayerAt = Player.Actor->GetActorLocation();
    const float Fov = FMath::Clamp(Camera.FieldOfView, 1.0f, 170.0f);
    const float Depth = std::max(float(std::fabs(FVector::DotProduct(PlayerAt - CameraAt, Camera.GetForwardVector()))), 10.0f);
    const float HalfTan = float(std::tan(double(Fov) * 0.5 * DegToRad));
    float CellPixels;
    if (CellWorld > 0.0f)
    {
        float G;
        if (bSideView)
        {
            // 2 * HalfTan * Depth is the width of world seen at the player's depth. With W 1280, a
            // 90 degree view, depth 640 and cells of 8 units, that width is 1280 and a cell covers
            // 8 pixels.
            G = CellWorld * W / (2.0f * HalfTan * Depth);
            // Remembered so that leaving the side view can go on with the same cell size, rather
            // than have it change with the moving camera.
            LastSideCellPixels = G;
        }
        else if (LastSideCellPixels > 0.0f && !bShiftingToSide)
            G = LastSideCellPixels;
        else
        {
            // On the way back to the side view, or before any side view was seen, the size comes
            // from the width that view is set to show: 8 units at W 1280 over 1600 units gives 6.4
            // pixels.
            const float SideWidth = Player.SideViewWidth > 0.0f ? Player.SideViewWidth : 2.0f * Depth * HalfTan;
            G = CellWorld * W / std::max(SideWidth, 100.0f);
        }
        CellPixels = FMath::Clamp(G, 1.0f, 64.0f);
        // Absorbs small rounding noise, so 3.99 becomes 4 while 3.9 stays as it is.
        const float Whole = std::round(CellPixels);
        if (std::fabs(CellPixels - Whole) <= 0.02f)
            CellPixels = Whole;
    }
    else
        CellPixels = std::max(std::floor(H / std::max(Tuning.PixelRows, 16.0f) + 0.5f), 1.0f);

    // The power fades the cell size smoothly down to single pixels: a cell of 4 is 4 at Look 1, 2
    // at Look 0.5 and 1 at Look 0.
    PixelSize = std::pow(CellPixels, Look);
    // Only in a settled side view at full look, because during a shift or fade the cell size is
    // still on the move.
    if (bSideView && Look > 0.999f)
        SnapScreenPercentage(CellPixels, Player.bSpriteLoaded ? std::max(Player.LookCells, 1) : 2);
    const float LevelBoost = std::exp2((1.0f - Look) * 4.0f);   // levels 16 times finer as the look fades

    // The grid hangs on the world at the player's depth, so it does not crawl as the camera scrolls.
    FVector2D Screen;
    if (bSideView && ProjectToScreen(Camera, FVector(0.0, PlayerAt.Y, 0.0), W, H, Screen))
    {
        // The offset is counted in cells from the screen centre and only the fraction is kept.
        // Using floor keeps it from 0 up to 1 on either side of the centre: 10 pixels left with
        // cells of 4 is -2.5, which gives 0.5. Outside the side view the last offset stays in use.
        const double X = (Screen.X - W * 0.5) / PixelSize, Y = (Screen.Y - H * 0.5) / PixelSize;
        GridOffsetX = X - std::floor(X);
        GridOffsetY = Y - std::floor(Y);
    }
    if (ProjectToScreen(Camera, PlayerAt + FVector(0.0, 0.0, 30.0), W, H, Screen))
        FocusUV = FVector2D(FMath::Clamp(Screen.X / W, 0.0, 1.0), FMath::Clamp(Screen.Y / H, 0.0, 1.0));
    else
        FocusUV = FVector2D(0.5, 0.5);

    // Zero at both ends of a shift and 1 in the middle, with 0.75 at a blend of 0.25, so the cut
    // effects swell and fade with no jump.
    const float ShiftPulse = Reality.bShifting ? 4.0f * B * (1.0f - B) : 0.0f;
    const float Comfort = IsReducedEffects() ? 0.33f : 1.0f;
    DecayFeedback(DeltaTime);

    const int32 Style = GetVfxStyle();
    // The clock restarts from zero once the style has been 0, but runs on when switching directly
    // between two other styles.
    StyleTime = Style >= 1 ? StyleTime + DeltaTime : 0.0f;
    SendParameters(Player, B, ShiftPulse, Comfort, Style, LevelBoost, H);

    // Chroma, RadialBlur and PlayerFloor repeat the formulas in SendParameters to decide whether
    // the pass has anything to show. Change them in both places, or the weight may drop to 0 while
    // an effect should be visible.
    const float Chroma = ShiftPulse * Tuning.CutChroma * Comfort + FlashAmount;
    const float RadialBlur = ShiftPulse * Tuning.CutRadialBlur * Comfort;
    const float PlayerFloor = std::max(Tuning.PlayerFloorSide + (Tuning.PlayerFloor3D - Tuning.PlayerFloorSide) * B, 0.0f);
    bLookActive = LookMode != 0 &&
        (Look > 0.001f || Style != 0 || CVarMorvekPixelLookOnWebArt.GetValueOnGameThread() == 0 || PlayerFloor > 0.001f ||
         TintAmount > 0.001f || std::max(HitAmount, ColorFlashValue) > 0.001f || Chroma > 1e-5f || RadialBlur > 1e-5f ||
         SpliceAmount > 0.001f);
    BoundCamera = &Camera;
    SetBlendableWeight(Camera, bLookActive ? 1.0f : 0.0f);
}

// Needs Material and Player.Reality to be set, and reads the members Tick has just computed for
// this frame.
void UMorvekPixelLook::SendParameters(const FMorvekPixelLookPlayer& Player, float Blend, float ShiftPulse, float Comfort,
                                      int32 Style, float LevelBoost, float Height)
{
    const FLookParameterNames& N = LookParameterNames();
    const FMorvekVfxTuning& T = UMorvekVfxConfig::GetTuning(this);
    UMaterialInstanceDynamic& Mat = *Material;
    const bool bSideView = Player.Reality->Mode != ERealityMode::FirstPerson3D && !Player.Reality->bShifting;
    Mat.SetScalarParameterValue(N.PixelSize, PixelSize);
    Mat.SetScalarParameterValue(N.ScreenRows, Height);
    Mat.SetScalarParameterValue(N.Look, Look);
    // At least 2 levels, since fewer would leave no steps between dark and light. The boost is 1
    // at full look, 4 at Look 0.5 and 16 at Look 0, so the banding melts away.
    Mat.SetScalarParameterValue(N.LumaLevels, std::max(T.LumaLevels, 2.0f) * LevelBoost);
    Mat.SetScalarParameterValue(N.LumaCurve, T.LumaCurve);
    Mat.SetScalarParameterValue(N.ColorLevels, std::max(T.ColorLevels, 2.0f) * LevelBoost);
    Mat.SetScalarParameterValue(N.Dither, T.Dither);
    Mat.SetScalarParameterValue(N.Saturation, T.Saturation);
    Mat.SetScalarParameterValue(N.Contrast, T.Contrast);
    Mat.SetScalarParameterValue(N.OutlineStrength, T.OutlineStrength);
    Mat.SetScalarParameterValue(N.OutlineThreshold, T.OutlineThreshold);
    Mat.SetScalarParameterValue(N.OutlineWidth, T.OutlineWidth);
    Mat.SetScalarParameterValue(N.Chroma, ShiftPulse * T.CutChroma * Comfort + FlashAmount);
    Mat.SetScalarParameterValue(N.RadialBlur, ShiftPulse * T.CutRadialBlur * Comfort);
    Mat.SetScalarParameterValue(N.Flash, TintAmount);
    // The stronger of the two flashes wins instead of their sum, and HitColor below uses the same
    // comparison so that strength and colour belong to the same flash. A tie takes the tuning's
    // hit colour.
    Mat.SetScalarParameterValue(N.HitFlash, std::max(HitAmount, ColorFlashValue));
    Mat.SetScalarParameterValue(N.Splice, SplicePosition);
    Mat.SetScalarParameterValue(N.SpliceWidth, 0.06f);
    Mat.SetScalarParameterValue(N.SpliceAmount, SpliceAmount);
    Mat.SetScalarParameterValue(N.PlayerFloor, std::max(T.PlayerFloorSide + (T.PlayerFloor3D - T.PlayerFloorSide) * Blend, 0.0f));
    Mat.SetScalarParameterValue(N.SpriteKeep, CVarMorvekPixelLookOnWebArt.GetValueOnGameThread() != 0 ? 0.0f : Player.SideViewWeight);
    Mat.SetScalarParameterValue(N.SpriteSub, Player.bSpriteLoaded ? float(std::max(Player.LookCells, 1)) : 2.0f);
    Mat.SetScalarParameterValue(N.SpriteLight, T.SpriteLight);
    Mat.SetScalarParameterValue(N.WebArtScene, T.WebArtScene);
    // On outside the side view and during shifts; in a settled side view it needs both the snapped
    // art and the smooth follow.
    Mat.SetScalarParameterValue(N.SpriteNative, !bSideView ? 1.0f : (Player.bSnappedSideView && Player.bSmoothSideFollow ? 1.0f : 0.0f));
    Mat.SetScalarParameterValue(N.HerKeep, HerComponents > 0 ? 1.0f : 0.0f);
    Mat.SetScalarParameterValue(N.Style, float(Style));
    Mat.SetScalarParameterValue(N.StyleTime, StyleTime);
    Mat.SetScalarParameterValue(N.StyleCalm, IsReducedEffects() ? 0.0f : 1.0f);
    Mat.SetVectorParameterValue(N.OutlineColor, T.OutlineColor);
    Mat.SetVectorParameterValue(N.FlashColor, TintColor);
    Mat.SetVectorParameterValue(N.HitColor, HitAmount >= ColorFlashValue ? T.HitColor : ColorFlashColor);
    Mat.SetVectorParameterValue(N.GridOffset, FLinearColor(float(GridOffsetX), float(GridOffsetY), 0.0f, 0.0f));
    Mat.SetVectorParameterValue(N.FocusUV, FLinearColor(float(FocusUV.X), float(FocusUV.Y), 0.0f, 0.0f));
}

void UMorvekPixelLook::SnapScreenPercentage(float CellPixels, int32 SpriteSubdivisions)
{
    SnapScreenPercentageAt(CellPixels, SpriteSubdivisions, FPlatformTime::Seconds());
}

// Moves r.ScreenPercentage to a nearby value at which one cell is a whole number of rendered
// pixels. The time comes in as an argument, so the waiting below depends only on what the caller
// passes.
void UMorvekPixelLook::SnapScreenPercentageAt(float CellPixels, int32 SpriteSubdivisions, double Now)
{
    const int32 Mode = CVarMorvekPixelSnapResolution.GetValueOnGameThread();
    IConsoleVariable* Percentage = IConsoleManager::Get().FindConsoleVariable("r.ScreenPercentage");
    if (Mode < 1 || !Percentage)
        return;
    const float Current = Percentage->GetFloat();
    // The tolerance covers the rounding of the written text, so this code's own value is not
    // mistaken for a new base. Snapping always starts from BasePercentage, which stops repeated
    // snaps from drifting.
    if (std::fabs(Current - LastWrittenPercentage) > 0.001f)
        BasePercentage = Current;   // someone else set it: that is the new base
    // Here the unit to fit is one sprite subdivision rather than the whole cell: a cell of 8
    // pixels with 4 subdivisions is fitted as 2.
    if (Mode >= 2)
        CellPixels /= float(std::max(SpriteSubdivisions, 1));
    // A base of 100 or more is left alone, as is a cell no larger than one pixel.
    if (!(BasePercentage > 0.0f && BasePercentage < 100.0f) || CellPixels <= 1.0f)
        return;
    // With a cell of 4 and a base of 60, 2.4 rendered pixels round to 2 and the target is 50
    // percent. The floor of 1 keeps a small base from giving a target of 0.
    const float RenderPixels = std::max(std::floor(CellPixels * BasePercentage * 0.01f + 0.5f), 1.0f);
    const float Target = std::min(RenderPixels * 100.0f / CellPixels, 100.0f);
    if (std::fabs(Target - Current) <= 0.01f || std::fabs(Target - LastWrittenPercentage) <= 0.001f)
    {
        // Targets are above zero, so -1 matches none of them and the next change has to wait its
        // full time.
        PendingPercentage = -1.0f;
        return;
    }
    // A new target starts the wait over. Only one that holds for 0.3 seconds is written, so a
    // zooming camera does not change the render resolution every frame.
    if (std::fabs(Target - PendingPercentage) > 0.001f)
    {
        PendingPercentage = Target;
        PendingSince = Now;
        return;
    }
    if (Now - PendingSince >= 0.3)
    {
        Percentage->Set(std::string_view(Printf("%g", double(Target))), ECVF_SetByCode);
        LastWrittenPercentage = Target;
    }
}
