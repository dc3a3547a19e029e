/*
 * Draws the side view's arena as flat pixel-art cards that follow the hazards' state. Setup reads
 * the layout and makes the cards once; if that fails, Tick does nothing and the 3D arena stays.
 * Otherwise Tick first settles the view weight and the eye, then the update methods pick a picture
 * and a rectangle for each layer, claw, arm, wave and tide strip. They place cards through
 * PlaceCard, which relies on that eye. Rectangles are given as seen on the plane Y = 0, with X 0
 * at the deck's middle and Z 0 at its floor.
 */
#include "Arena/MorvekArenaFlat.h"

#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaHazards.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Json/JsonObjectConverter.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekArenaFlat);

MORVEK_IMPLEMENT_CLASS(AMorvekArenaFlat, CLASS_None)
{
    MORVEK_PROPERTY(Director);
    MORVEK_PROPERTY(Hazards);
    MORVEK_PROPERTY(Quads);
    MORVEK_PROPERTY(Materials);
    MORVEK_PROPERTY(Textures);
    MORVEK_PROPERTY(ClawTexture);
    MORVEK_PROPERTY(ClawTextureFlipped);
    MORVEK_PROPERTY(WaveTexture);
    MORVEK_PROPERTY(WaveTextureFlipped);
    MORVEK_PROPERTY(WaveFrontTexture);
    MORVEK_PROPERTY(WaveFrontTextureFlipped);
    MORVEK_PROPERTY(Plane);
}

namespace
{
constexpr const TCHAR* CardMaterialPath = TEXT("/Game/MorvekDemo/Art/Arena/Flat/M_MorvekArena_Card.M_MorvekArena_Card");
constexpr int32 FlatCardStencil = 7;
// Cards at or behind this depth (the sky, the lightning, the far sea) stay out of custom depth:
// nothing the pixel look tags stands behind them, and where they are nearest their stencil would
// only replace "none" with the cards' untagged value. Each is a full-width layer the custom
// depth pass would otherwise shade again.
constexpr float BackdropDepthCm = -1000.0f;
}

AMorvekArenaFlat::AMorvekArenaFlat()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
    // Tick reads the camera, the player and the hazards, so it belongs in a late group, when what
    // moved earlier in the frame is in place.
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);
}

// ---- Setup ---------------------------------------------------------------------------------------

namespace
{
// Sizes, frames and counts below zero mean nothing; frames are picked and cards sized by them.
bool HasNegativeSize(const FMorvekArenaFlatData& D)
{
    // Zero passes, because later steps cope with it: PlaceCard hides a card without width, and an
    // animation without frames is clamped or skipped.
    const auto Sheet = [](const FMorvekArenaFlatSheetRow& S) {
        bool bNegative = S.SheetWidth < 0 || S.SheetHeight < 0 || S.FrameWidth < 0 || S.FrameHeight < 0;
        for (const FMorvekArenaFlatAnimRow& A : S.Anims)
            bNegative = bNegative || A.First < 0 || A.Count < 0;
        return bNegative;
    };
    bool bNegative = Sheet(D.Claw) || Sheet(D.Wave) || D.TideWidthPx < 0.0f || D.TideHeightPx < 0.0f;
    for (const FMorvekArenaFlatLayerRow& L : D.Layers)
        bNegative = bNegative || L.Width < 0.0f || L.Height < 0.0f;
    return bNegative;
}
}

bool AMorvekArenaFlat::ParseData(const FString& Text, const FString& SourceName)
{
    constexpr const char* Consequence = "the side view shows the 3D arena";
    // Parsing into a local leaves Data untouched when the text is rejected.
    FMorvekArenaFlatData Parsed;
    if (!FJsonObjectConverter::DataFileTextToUStruct(Text, &Parsed, SourceName, Consequence))
        return false;
    // Written as a negated comparison so that NaN fails too. Snap and UpdateLayers divide by
    // CmPerPixel.
    if (Parsed.Layers.empty() || !(Parsed.CmPerPixel > 0.0f))
    {
        UE_LOG(LogMorvekArenaFlat, Warning, "%s: no layers, or CmPerPixel is not positive; %s", SourceName.c_str(), Consequence);
        return false;
    }
    if (HasNegativeSize(Parsed))
    {
        UE_LOG(LogMorvekArenaFlat, Warning, "%s: a size, frame or count is negative; %s", SourceName.c_str(), Consequence);
        return false;
    }
    Data = std::move(Parsed);
    return true;
}

void AMorvekArenaFlat::Setup(AMorvekArenaDirector* InDirector, AMorvekArenaHazards* InHazards)
{
    if (bSetUp)
        return;
    // Set before anything can fail, so a failed setup is not tried again; bOff then keeps Tick
    // idle.
    bSetUp = true;
    Director = InDirector;
    Hazards = InHazards;
    const FString& Line = FCommandLine::Get();
    bOff = FParse::Param(Line, "Arena2DOff");
    bLiveEye = FParse::Param(Line, "Arena2DLiveEye");
    Plane = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"));
    if (bOff || !Plane)
    {
        bOff = true;
        return;
    }
    const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/arena_2d.json");
    FString Text;
    const bool bRead = FFileHelper::LoadFileToString(Text, Path);
    if (!bRead)
        UE_LOG(LogMorvekArenaFlat, Warning, "Flat arena: %s cannot be read; the side view shows the 3D arena", Path.c_str());
    if (!bRead || !ParseData(Text, Path))
    {
        bOff = true;
        return;
    }
    for (const FMorvekArenaFlatLayerRow& Row : Data.Layers)
    {
        FMorvekFlatLayer Layer;
        Layer.Row = Row;
        // A texture that does not load is left out, which shortens the animation. With none left
        // the layer still gets its card, but UpdateLayers keeps it hidden.
        for (const FString& Texture : Row.Textures)
            if (UTexture* Found = LoadFlatTexture(Texture))
                Layer.Frames.push_back(Found);
        Layer.Card = AddCard(Row.DepthCm);
        LayerCards.push_back(std::move(Layer));
    }
    auto Load = [&](const FString& P) { return P.empty() ? nullptr : LoadFlatTexture(P); };
    ClawTexture = Load(Data.Claw.Texture);
    ClawTextureFlipped = Load(Data.Claw.TextureFlipped);
    WaveTexture = Load(Data.Wave.Texture);
    WaveTextureFlipped = Load(Data.Wave.TextureFlipped);
    WaveFrontTexture = Load(Data.WaveFrontTexture);
    WaveFrontTextureFlipped = Load(Data.WaveFrontTextureFlipped);
    for (const FString& P : Data.TideTextures)
        if (UTexture* Found = LoadFlatTexture(P))
            TideFrames.push_back(Found);
    // UpdateClawSprites uses the first three for slam claws and the last three for barrage stabs.
    // They stand 2 cm apart, from -90 to -100, so that overlapping claws have a fixed order.
    for (int32 I = 0; I < 6; ++I)
        ClawCards.push_back(AddCard(-90.0f - 2.0f * float(I)));
    SlamSpriteStates.assign(3, FMorvekFlatSlamSprite());
    if (Hazards)
        for (const FMorvekClawArm& Arm : Hazards->Arms)
        {
            // UpdateArmSprites skips near arms in the same way and walks both lists in the same
            // order; that is what matches a card to its arm.
            if (Arm.bNear)
                continue;
            FMorvekFlatCard Card = AddCard(-226.0f - 2.0f * float(ArmCards.size()));
            if (Card.Material)
                Card.Material->SetVectorParameterValue("Tint", FLinearColor(0.3f, 0.3f, 0.46f, 1.0f));
            ArmCards.push_back(Card);
        }
    // These depths fall between those of the claw cards, so no two coincide. The last card, at 45,
    // is on the eye's side of the plane Y = 0, and UpdateWaveSprites treats the last entry as the
    // front wave.
    for (float Depth : {-95.0f, -93.0f, -91.0f, 45.0f})
        WaveCards.push_back(AddCard(Depth));
    for (int32 I = 0; I < 3; ++I)
        TideCards.push_back(AddCard(-40.0f));
}

// Makes a hidden card at its depth. Without the material the card still gets its quad, so users of
// Card.Material check it. The depth set here is also the record of it: the claw and wave sprites
// read Y back from the component.
FMorvekFlatCard AMorvekArenaFlat::AddCard(float DepthCm)
{
    FMorvekFlatCard Card;
    // The cards pin their picture to the world and tile it (the tide strip, the sky, the sea and
    // the walls are wider than one copy).
    if (UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, CardMaterialPath))
    {
        Card.Material = UMaterialInstanceDynamic::Create(Parent, this);
        Card.Material->SetScalarParameterValue("SelfLight", 1.0f);
        Materials.push_back(Card.Material);
    }
    UStaticMeshComponent* Quad = NewObject<UStaticMeshComponent>(this);
    Quad->SetMobility(EComponentMobility::Movable);
    Quad->SetupAttachment(Root);
    Quad->SetStaticMesh(Plane);
    // The roll of 90 degrees stands the plane upright facing along Y. Its local X is then the
    // width and its local Y the height, which is how PlaceCard scales it.
    Quad->SetWorldLocationAndRotation(FVector(0.0, DepthCm, -1000.0), FRotator(0.0, 0.0, 90.0));
    if (Card.Material)
        Quad->SetMaterial(0, Card.Material);
    Quad->SetCastShadow(false);
    Quad->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // Only the third lighting channel is on, so lights confined to the first two do not reach the
    // cards.
    Quad->SetLightingChannels(false, false, true);
    Quad->SetRenderCustomDepth(DepthCm > BackdropDepthCm);
    Quad->SetCustomDepthStencilValue(FlatCardStencil);
    // The look reads the cards' stencil as untagged: a card only hides the player and her things
    // where they stand behind it, and the renderer leaves it out where nothing tagged does.
    Quad->SetCustomDepthOnlyHides(true);
    Quad->SetVisibility(false);
    Quad->RegisterComponent();
    Quads.push_back(Quad);
    Card.Quad = Quad;
    return Card;
}

UTexture* AMorvekArenaFlat::LoadFlatTexture(const FString& Path)
{
    UTexture* Texture = LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_Quiet);
    if (Texture)
        Textures.push_back(Texture);
    return Texture;
}

// ---- Per frame -----------------------------------------------------------------------------------

float AMorvekArenaFlat::Snap(float V) const
{
    const float G = Data.CmPerPixel;
    // Rounds to the nearest art pixel, halves upwards for negative values too. With 2 cm per
    // pixel, 5 becomes 6 and -5 becomes -4.
    return std::floor(V / G + 0.5f) * G;
}

void AMorvekArenaFlat::HideCard(FMorvekFlatCard& Card)
{
    if (Card.Quad && Card.Quad->IsVisible())
        Card.Quad->SetVisibility(false, true);
}

void AMorvekArenaFlat::SetCardTexture(FMorvekFlatCard& Card, UTexture* Texture)
{
    // The texture is remembered per card, so an unchanged picture costs no material update.
    if (Card.Material && Texture != Card.ShownTexture.Get())
    {
        Card.Material->SetTextureParameterValue("Tex", Texture);
        Card.ShownTexture = Texture;
    }
}

void AMorvekArenaFlat::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bSetUp || bOff)
        return;
    UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    APlayerCameraManager* Camera = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    if (!Camera)
        return;
    const float Now = float(World->GetTimeSeconds());
    const float W = AMorvekPlayerCharacter::GetSideViewWeight(this);
    const bool bDirectorHidden = Director && Director->IsHidden();
    const bool bActive = W > 0.001f && !bDirectorHidden;
    AMorvekPlayerCharacter* Player = Controller->GetPawn<AMorvekPlayerCharacter>();
    bool bHide = false;
    if (bActive)
    {
        // The capsule's half height is added because an actor's location is the middle of its
        // capsule, while the director's root gives the height of the ground.
        if (Director && Player && Player->Reality)
            Player->Reality->SetHeightTarget(float(Director->GetRootComponent()->GetComponentLocation().Z + Player->GetScaledCapsuleHalfHeight()), 600.0f);
        bFlatActive = true;
        // The 3D arena goes only when the blend is practically complete. Until then both are drawn
        // and the cards fade in over it with W.
        bHide = W > 0.999f;
    }
    else
        bFlatActive = false;
    // Runs on a change only, since it walks through all actors attached to the director.
    if (bHide != bDirectorHiddenFromView && Director)
        SetDirectorHiddenFromView(bHide);
    // Comes before the early return below, so that leaving the side view also switches the hazards
    // out of flat mode.
    if (Hazards)
        UpdateHazardsFlatMode(W);

    if (!bActive)
    {
        for (FMorvekFlatLayer& L : LayerCards)
            HideCard(L.Card);
        for (std::vector<FMorvekFlatCard>* List : {&ClawCards, &ArmCards, &TideCards, &WaveCards})
            for (FMorvekFlatCard& C : *List)
                HideCard(C);
        ClawSpritesShown = ArmSpritesShown = 0;
        bWaveShown = bTideShown = false;
        return;
    }

    FVector E = Camera->GetCameraLocation();
    float Fov = Camera->GetFOVAngle();
    if (Player)
    {
        const URealityComponent* Reality = Player->Reality;
        if (Reality && (Reality->Mode == ERealityMode::FirstPerson3D || Reality->bShifting || Reality->GetShiftBlend() > 0.0001f))
        {
            // In first person and during a shift the camera is elsewhere, so the cards keep the
            // last side-view offset from the player and its field of view. Before a first capture,
            // or with bLiveEye, the live camera is used.
            if (bEyeCaptured && !bLiveEye)
            {
                E = Player->GetActorLocation() + EyeOffset;
                Fov = EyeFOV;
                bEyeCatchingUp = true;
            }
        }
        else
        {
            // After a shift the side camera may stand elsewhere than the kept offset: the eye
            // walks over to it a few art pixels a frame instead of jumping.
            const FVector Live = E - Player->GetActorLocation();
            if (bEyeCatchingUp)
            {
                const FVector Gap = Live - EyeOffset;
                // The step is at least one art pixel, so the walk ends even at tiny frame times.
                // With a gap of 10 and a step of 4, the gap shrinks to 6, then 2, and then the
                // live offset is taken. A gap of zero takes that last path too, so the division
                // never sees it.
                const double Step = std::max(double(Data.CmPerPixel), double(EyeCatchUpCmPerSecond) * DeltaSeconds);
                bEyeCatchingUp = Gap.Size() > Step;
                EyeOffset = bEyeCatchingUp ? EyeOffset + Gap * (Step / Gap.Size()) : Live;
                E = Player->GetActorLocation() + EyeOffset;
            }
            else
                EyeOffset = Live;
            EyeFOV = Fov;
            bEyeCaptured = true;
        }
    }
    Eye = SnapToArtPixelGrid(E);
    // Distance from the eye to the plane Y = 0. The floor of 500 keeps it positive for the
    // divisions and scales built on it.
    EyeDistance = float(std::max(Eye.Y, 500.0));
    FIntPoint Viewport = FMorvekGameViewport::GetSize();
    if (Viewport.X <= 0 || Viewport.Y <= 0)
        Viewport = FIntPoint(1280, 720);
    // Fov is the full horizontal angle in degrees, so PI / 360 turns it into half the angle in
    // radians. At 90 degrees and a distance of 1000 the half width is 1000, and in a 1280 x 720
    // view the half height is 562.5.
    ViewHalfWidth = float(std::tan(Fov * UE_PI / 360.0) * EyeDistance);
    ViewHalfHeight = ViewHalfWidth * float(Viewport.Y) / float(std::max(Viewport.X, 1));

    UpdateLayers(Now, W);
    UpdateClawSprites(Now, W);
    UpdateArmSprites(Now, W);
    UpdateWaveSprites(Now, W);

    bTideShown = false;
    if (Hazards && !TideFrames.empty() && TideCards.size() >= 3)
    {
        // The frames loop on world time: at 8 frames a second and 1.3 seconds, floor(10.4) is 10,
        // which is frame 2 of 4.
        UTexture* Frame = TideFrames[size_t(int32(std::floor(Now * Data.TideFps)) % int32(TideFrames.size()))];
        const float H = (Data.DeckRightPx - Data.DeckLeftPx) / 2.0f * Data.CmPerPixel;
        const float Level = Hazards->bDivideRunning ? Hazards->GetTideLevel() : 0.0f;
        // The first two strips are the water on either side of the dry channel, clamped to the
        // deck's edges; the third is the flood over its whole width. A level of 0 makes
        // DrawTideStrip hide its card.
        DrawTideStrip(TideCards[0], Frame, -H, std::min(Hazards->DivideChannelX - Hazards->DivideHalfWidth, H), Level, W);
        DrawTideStrip(TideCards[1], Frame, std::max(Hazards->DivideChannelX + Hazards->DivideHalfWidth, -H), H, Level, W);
        DrawTideStrip(TideCards[2], Frame, -H, H, Hazards->bFlooding ? Hazards->FloodLevel : 0.0f, W);
    }
}

void AMorvekArenaFlat::SetDirectorHiddenFromView(bool bHide)
{
    // Hides the actors from this player's view alone. Hiding the director itself would make
    // IsHidden true, and the next Tick would take that as a reason to drop the cards.
    bDirectorHiddenFromView = bHide;
    APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
    if (!Controller)
        return;
    std::vector<AActor*> Actors = {Director.Get()};
    // The first flag keeps the director already in the list, the second includes actors attached
    // to attached ones.
    Director->GetAttachedActors(Actors, false, true);
    for (AActor* Actor : Actors)
    {
        if (bHide)
            Controller->AddHiddenActor(Actor);
        else
            Controller->RemoveHiddenActor(Actor);
    }
}

void AMorvekArenaFlat::UpdateHazardsFlatMode(float SideWeight)
{
    const float G = Data.CmPerPixel;
    const std::vector<float>& Hold = Data.ClawHoldPlatform;
    const std::vector<float>& Down = Data.ClawDownPlatform;
    // A platform is three art-pixel numbers: left edge, top and right edge. The widths are written
    // before SetFlatMode, so a switch there finds the current ones, with fixed values standing in
    // when the data has no platform.
    Hazards->FlatStepHalfWidths[0] = Hold.size() >= 3 ? (Hold[2] - Hold[0]) / 2.0f * G : 232.0f;
    Hazards->FlatStepHalfWidths[1] = Down.size() >= 3 ? (Down[2] - Down[0]) / 2.0f * G : 272.0f;
    Hazards->SetFlatMode(SideWeight > 0.5f && !(Director && Director->IsHidden()));
}

void AMorvekArenaFlat::PlaceCard(FMorvekFlatCard& Card, float DepthY, float Left, float Top, float Right, float Bottom, float TexX, float TexZ,
                                 float TexW, float TexH, float Fade)
{
    if (!Card.Quad)
        return;
    // Callers clip their rectangles and may leave nothing of them; this also keeps empty and
    // inverted ones from being drawn.
    if (Right - Left < 1.0f || Top - Bottom < 1.0f)
    {
        HideCard(Card);
        return;
    }
    const FVector A = SnapToArtPixelGrid(FVector(Left, 0.0, Top));
    const FVector B = SnapToArtPixelGrid(FVector(Right, 0.0, Bottom));
    const FVector T = SnapToArtPixelGrid(FVector(TexX, 0.0, TexZ));
    // Scaling about the eye makes a card at any depth cover the same screen area as its rectangle
    // on Y = 0, so depth decides only what hides what. At distance 1000 and depth -500, S is 1.5:
    // a span from 100 to 300 right of the eye becomes one from 150 to 450.
    const double S = (EyeDistance - DepthY) / std::max(double(EyeDistance), 1.0);
    const double Ex = Eye.X;
    const double Ez = Eye.Z;
    Card.Quad->SetWorldLocation(FVector(Ex + ((A.X - Ex) + (B.X - Ex)) * S / 2.0, DepthY, Ez + ((A.Z - Ez) + (B.Z - Ez)) * S / 2.0));
    Card.Quad->SetWorldScale3D(FVector((B.X - A.X) * S / 100.0, (A.Z - B.Z) * S / 100.0, 1.0));
    if (!Card.Quad->IsVisible())
        Card.Quad->SetVisibility(true, true);
    if (Card.Material)
    {
        // The picture's corner and size are scaled like the card but given apart from it. The card
        // is thus a window onto the picture: clipping its edges neither moves nor squeezes what it
        // shows.
        Card.Material->SetVectorParameterValue("TexOrigin", FLinearColor(float(Ex + (T.X - Ex) * S), DepthY, float(Ez + (T.Z - Ez) * S), 0.0f));
        Card.Material->SetVectorParameterValue("TexSize", FLinearColor(float(TexW * S), float(TexH * S), 0.0f, 0.0f));
        Card.Material->SetScalarParameterValue("Fade", Fade);
    }
}

void AMorvekArenaFlat::UpdateLayers(float Now, float Fade)
{
    const float G = Data.CmPerPixel;
    const float D = (Data.DeckLeftPx + Data.DeckRightPx) / 2.0f;
    for (FMorvekFlatLayer& L : LayerCards)
    {
        const FMorvekArenaFlatLayerRow& R = L.Row;
        const int32 M = int32(L.Frames.size());
        // Several frames without a frame rate mark a lightning layer, which shows one still
        // picture per strike.
        const bool bFlash = M > 1 && R.Fps <= 0.0f;
        const float T0 = Director ? Director->LastStrikeSeconds : -100.0f;
        const float Since = Now - T0;
        // Two flickers, up to 0.1 seconds after the strike and again from 0.16 to 0.22. Without a
        // director the strike lies at -100, long past, so the layer stays dark.
        const bool bLit = Since >= 0.0f && (Since < 0.1f || (Since > 0.16f && Since < 0.22f));
        if (!L.Card.Quad)
            continue;
        if (M == 0 || (bFlash && !bLit))
        {
            HideCard(L.Card);
            continue;
        }
        // A strike's frame depends on its time alone, so both flickers show the same bolt: a
        // strike at 12.3 seconds gives floor(86.1) = 86, frame 2 of 4.
        const int32 Index = bFlash ? int32(std::abs(std::floor(7.0f * T0))) % M : (M < 2 ? 0 : int32(std::floor(Now * R.Fps)) % M);
        if (Index != L.ShownFrame && L.Card.Material)
        {
            L.ShownFrame = Index;
            L.Card.Material->SetTextureParameterValue("Tex", L.Frames[size_t(Index)]);
        }
        const float Ex = float(Eye.X) / G + D;
        const float Ey = Data.FloorPx - float(Eye.Z) / G;
        // ScrollX 1 pins the layer to the world and 0 carries it along with the eye. At 0.25, an
        // eye that moves 100 pixels takes the layer 75 along, so it slides 25 across the view.
        const float Left0 = ((1.0f - R.ScrollX) * Ex + R.OriginX - D) * G;
        // A layer tied to the view's bottom has its lower edge there. For the others pixel rows
        // count downwards, so FloorPx minus the row gives the height above the floor.
        const float Top0 = R.AtViewBottom ? float(Eye.Z) - ViewHalfHeight + G * R.Height : (Data.FloorPx - ((1.0f - R.ScrollY) * Ey + R.OriginY)) * G;
        float Left = Left0, Right = Left0 + G * R.Width;
        // A repeating layer's card covers 1.6 half views each way, while Left0 and Top0 still
        // place the picture, so the tiles stay put as the card follows the eye.
        if (R.RepeatX > 0.0f)
        {
            Left = float(Eye.X) - 1.6f * ViewHalfWidth;
            Right = float(Eye.X) + 1.6f * ViewHalfWidth;
        }
        float Top = Top0, Bottom = Top0 - G * R.Height;
        if (R.RepeatY > 0.0f)
        {
            Top = float(Eye.Z) + 1.6f * ViewHalfHeight;
            Bottom = float(Eye.Z) - 1.6f * ViewHalfHeight;
        }
        PlaceCard(L.Card, R.DepthCm, Left, Top, Right, Bottom, Left0, Top0, G * R.Width, G * R.Height, Fade);
    }
}

void AMorvekArenaFlat::PlaceClawSprite(FMorvekFlatCard& Card, int32 Frame, float X, float ZOffset, bool bLeftSide, float Fade)
{
    const FMorvekArenaFlatSheetRow& S = Data.Claw;
    const float G = Data.CmPerPixel;
    SetCardTexture(Card, bLeftSide ? ClawTexture.Get() : ClawTextureFlipped.Get());
    // The flipped sheet mirrors each frame in place, so the frame number holds for both sheets but
    // the anchor is measured from the frame's other edge.
    const float Ax = float(bLeftSide ? S.AnchorX : S.FrameWidth - S.AnchorX);
    // ZOffset counts downwards: a negative one lifts the claw. The lower edge is clipped a little
    // below the floor, and a claw wholly beneath that leaves nothing for PlaceCard to draw.
    const float Top = float(S.AnchorY) * G - Snap(ZOffset);
    const float Bottom = std::max(Top - float(S.FrameHeight) * G, -Data.ClawClipBelowFloorPx * G);
    const float Left = Snap(X) - Ax * G;
    const float Right = Left + float(S.FrameWidth) * G;
    const float Y = Card.Quad ? float(Card.Quad->GetComponentLocation().Y) : -90.0f;
    PlaceCard(Card, Y, Left, Top, Right, Bottom, Left - float(Frame * S.FrameWidth) * G, Top, float(S.SheetWidth) * G, float(S.SheetHeight) * G, Fade);
}

void AMorvekArenaFlat::UpdateClawSprites(float Now, float Fade)
{
    ClawSpritesShown = 0;
    const std::vector<float>& Hold = Data.ClawHoldPlatform;
    const std::vector<float>& Down = Data.ClawDownPlatform;
    if (!Hazards || ClawCards.size() < 6 || Hold.size() < 3 || Down.size() < 3)
        return;
    const FMorvekArenaFlatSheetRow& S = Data.Claw;
    const float G = Data.CmPerPixel;
    const float HoldCentre = (Hold[0] + Hold[2]) / 2.0f * G;
    const float HoldTop = Hold[1];
    const float DownCentre = (Down[0] + Down[2]) / 2.0f * G;
    const float DownTop = Down[1];
    const float RiseLen = S.Length("rise");
    const float SlamLen = S.Length("slam");
    const float SinkLen = S.Length("sink");

    bool bSpread = false;
    bool bStairLeft = false;
    FMorvekSlamClawInfo Last;
    if (!Hazards->SlamClaws.empty() && Hazards->GetSlamClaw(int32(Hazards->SlamClaws.size()) - 1, Last))
    {
        const float FirstX = float(Hazards->SlamClaws[0].Target.X);
        // When the first and last claw land more than 1 cm apart, they form a stair and all face
        // the side it leads to. Otherwise each claw faces by its own half of the arena.
        bSpread = std::abs(Last.X - FirstX) > 1.0f;
        bStairLeft = Last.X < FirstX;
    }
    for (int32 I = 0; I < 3; ++I)
    {
        FMorvekFlatSlamSprite& P = SlamSpriteStates[size_t(I)];
        FMorvekFlatCard& Card = ClawCards[size_t(I)];
        const bool bLive = I < int32(Hazards->SlamClaws.size()) && !Hazards->SlamClaws[size_t(I)].bDone && !Hazards->bLifting;
        if (!bLive)
        {
            // The moment the claw ends is stamped once, and the last position stored while it was
            // live is what sinks from here on.
            if (P.bActive)
            {
                P.SinkStartSeconds = Now;
                P.bActive = false;
            }
            const float K = Now - P.SinkStartSeconds;
            // Testing this first also keeps a sheet with no sink time from dividing by zero below.
            if (K >= SinkLen)
            {
                HideCard(Card);
                continue;
            }
            int32 Frame;
            float Z;
            if (P.bLow)
            {
                Frame = S.FrameAt("sink", K);
                Z = P.ZOffset;
            }
            else
            {
                Frame = S.FrameAt("hold", Now);
                // No animation lowers a raised claw, so its hold picture is dropped until the
                // platform is level with the floor. The square makes it gather speed: after half
                // the time it has gone a quarter of the way.
                Z = Snap(P.ZOffset + (K / SinkLen) * (K / SinkLen) * (-G * HoldTop - P.ZOffset));
            }
            PlaceClawSprite(Card, Frame, P.X, Z, P.bLeftSide, Fade);
            ++ClawSpritesShown;
            continue;
        }
        FMorvekSlamClaw& Claw = Hazards->SlamClaws[size_t(I)];
        float X = float(Claw.Target.X);
        const bool bLeft = bSpread ? bStairLeft : X < 0.0f;
        const int8 Facing = bLeft ? 1 : -1;
        if (Claw.Facing != Facing)
        {
            Claw.Facing = Facing;
            const int32 Arm = Claw.ArmIndex;
            // Turning the claw changes the shape the player stands on, so the surface is rebuilt
            // first and the player then pushed out of the new one.
            if (Hazards->bFlatMode && Arm >= 0 && Arm < int32(Hazards->Arms.size()) && Hazards->Arms[size_t(Arm)].bSurfaceBuilt)
            {
                Hazards->RebuildClawSurface(Arm);
                Hazards->PushPlayerOutOfClaw(Arm);
            }
        }
        const bool bHigh = Claw.TopHeight > 130.0f;
        // The platform's middle lies off the sprite's anchor, so the anchor moves outwards by that
        // much. With a target of -600 and a centre of 150, the anchor goes to -750 and the
        // platform's middle lands on -600.
        X += (bLeft ? -1.0f : 1.0f) * (bHigh ? HoldCentre : DownCentre);
        const float N = std::floor(Claw.TopHeight / 4.0f + 0.5f) * 4.0f;
        const float Since = Now - Claw.StartSeconds;
        float Z;
        if (bHigh)
        {
            const float Pr = Claw.bLanded ? 1.0f : std::clamp(Since / std::max(Claw.ImpactSeconds - Claw.StartSeconds, 0.05f), 0.0f, 1.0f);
            const float A = std::clamp(Pr / 0.7f, 0.0f, 1.0f);
            // The first 70 percent of the time covers a third of the height with a soft start and
            // stop, and the rest shoots up with growing speed. At progress 0.35 the factor is
            // 0.165, at 0.85 about 0.5, and at 1 it is 1, so the platform ends exactly at N.
            const float K1 = 0.33f * (3.0f - 2.0f * A) * A * A;
            const float B = std::clamp((Pr - 0.7f) / 0.3f, 0.0f, 1.0f);
            const float Rise = 2.0f * G + (K1 + 0.67f * B * B) * (N - 2.0f * G);
            // The platform's top row is HoldTop pixels below the anchor, or above it when
            // negative. With 2 cm pixels, HoldTop -50 and a rise of 240, Z is -140: the anchor is
            // 140 up and the platform 100 higher, at 240.
            Z = -G * HoldTop - Snap(Rise);
        }
        else
            Z = -G * DownTop - N;
        P = {true, !bHigh, X, Z, bLeft, P.SinkStartSeconds};
        int32 Frame;
        if (bHigh)
            Frame = S.FrameAt("hold", Since);
        else if (Claw.bLanded)
            Frame = S.FrameAt("down", Now - Claw.ImpactSeconds);
        else
        {
            // The slam is timed backwards from the impact and stretched to at least half a second.
            // For a clip of 0.3 seconds, 0.25 before impact gives 0.25 * 0.3 / 0.5 = 0.15, halfway
            // through. Before that window the claw rises and then holds.
            const float L = std::max(SlamLen, 0.5f);
            if (Claw.ImpactSeconds - Now > L)
                Frame = Since >= RiseLen ? S.FrameAt("hold", Since) : S.FrameAt("rise", Since);
            else
                Frame = S.FrameAt("slam", (L - (Claw.ImpactSeconds - Now)) * SlamLen / L);
        }
        if (Frame < 0)
        {
            HideCard(Card);
            continue;
        }
        PlaceClawSprite(Card, Frame, X, Z, bLeft, Fade);
        ++ClawSpritesShown;
    }

    size_t Next = 3;
    if (Hazards->bBarrageRunning)
    {
        const std::vector<FMorvekBarrageStab>& Stabs = Hazards->Stabs;
        // There are three cards for stabs, so only the newest three are considered: of seven,
        // numbers 4 to 6.
        const size_t From = Stabs.size() >= 4 ? Stabs.size() - 3 : 0;
        for (size_t I = From; I < Stabs.size() && Next < ClawCards.size(); ++I)
        {
            const FMorvekBarrageStab& Stab = Stabs[I];
            // Seconds since the stab struck, negative while it is on its way. The slam clip then
            // starts SlamLen early and ends on the strike; afterwards the claw is stuck for a time
            // and sinks.
            const float T = Now - (Hazards->BarrageStartSeconds + Stab.MarkSeconds + Hazards->Tuning.ClawBarrage.MarkSeconds);
            if (T < -SlamLen)
                continue;
            const float Stuck = Hazards->Tuning.ClawBarrage.StuckSeconds;
            int32 Frame;
            if (T >= 0.0f)
            {
                if (T < Stuck)
                    Frame = S.FrameAt("down", T);
                else if (T < Stuck + SinkLen)
                    Frame = S.FrameAt("sink", T - Stuck);
                else
                    continue;
            }
            else
                Frame = S.FrameAt("slam", SlamLen + T);
            if (Frame < 0)
                continue;
            const float X = float(Stab.Target.X);
            PlaceClawSprite(ClawCards[Next++], Frame, X >= 0.0f ? X + DownCentre : X - DownCentre, 0.0f, X < 0.0f, Fade);
            ++ClawSpritesShown;
        }
    }
    for (; Next < ClawCards.size(); ++Next)
        HideCard(ClawCards[Next]);
}

void AMorvekArenaFlat::UpdateArmSprites(float Now, float Fade)
{
    ArmSpritesShown = 0;
    if (!Hazards || Hazards->Arms.empty())
        return;
    const FMorvekArenaFlatSheetRow& S = Data.Claw;
    const FMorvekArenaFlatAnimRow* Rise = S.FindAnim("rise");
    size_t Card = 0;
    for (int32 J = 0; J < int32(Hazards->Arms.size()) && Card < ArmCards.size(); ++J)
    {
        const FMorvekClawArm& Arm = Hazards->Arms[size_t(J)];
        if (Arm.bNear)
            continue;
        // The card is used up even when the arm is hidden, so a hidden arm does not shift the
        // following arms to other cards.
        FMorvekFlatCard& C = ArmCards[Card++];
        const bool bCandidate = Arm.bUp && Hazards->ClawPhase != EMorvekClawPhase::UnderSea
                                && (Arm.State == EMorvekClawState::Idle || Arm.EmergeStage == 1);
        const float Z = float(Hazards->GetClawArmPoint(J, Arm.Pose, Hazards->Tuning.Claws.ArmLengthCm - 1000.0f).Z);
        // The height of a point near the arm's end, as a share of 800 cm, drives the picture: with
        // six rise frames, 0.5 shows the fourth. The sprite itself stays at the floor, because the
        // frames contain the rise.
        const float H = std::clamp(Z / 800.0f, 0.0f, 1.0f);
        if (!bCandidate || H < 0.03f || !Rise || Rise->Count <= 0)
        {
            HideCard(C);
            continue;
        }
        // A fully raised arm loops its hold clip, shifted by 0.37 seconds per arm so that the arms
        // do not sway in step.
        const int32 Frame = H >= 0.999f ? (S.FindAnim("hold") ? S.FrameAt("hold", Now + 0.37f * float(J)) : 0)
                                        : Rise->First + std::min(int32(std::floor(H * float(Rise->Count))), Rise->Count - 1);
        PlaceClawSprite(C, Frame, float(Arm.BaseX), 0.0f, Arm.BaseX < 0.0, Fade);
        ++ArmSpritesShown;
    }
}

void AMorvekArenaFlat::UpdateWaveSprites(float Now, float Fade)
{
    bWaveShown = false;
    float X = 0.0f, Dir = 1.0f, Alpha = 0.0f;
    if (!Hazards || !Hazards->GetWaveFront(X, Dir, Alpha) || !WaveTexture)
    {
        for (FMorvekFlatCard& C : WaveCards)
            HideCard(C);
        return;
    }
    const FMorvekArenaFlatSheetRow& V = Data.Wave;
    const float G = Data.CmPerPixel;
    // True once the wave has passed the arena's middle in its own direction; it decides between
    // rising and crashing.
    const bool bPast = Dir * X > 0.0f;
    const float Ax = float(Dir > 0.0f ? V.FrameWidth - V.AnchorX : V.AnchorX);
    const float Left = Snap(X - Dir * Data.WaveFaceAheadPx * G) - Ax * G;
    const float H = (Data.DeckRightPx - Data.DeckLeftPx) / 2.0f * G;
    for (size_t I = 0; I < WaveCards.size(); ++I)
    {
        FMorvekFlatCard& Card = WaveCards[I];
        const bool bFront = I + 1 == WaveCards.size();
        UTexture* Texture = bFront ? (Dir > 0.0f ? WaveFrontTextureFlipped.Get() : WaveFrontTexture.Get())
                                   : (Dir > 0.0f ? WaveTextureFlipped.Get() : WaveTexture.Get());
        if (!Texture)
        {
            HideCard(Card);
            continue;
        }
        SetCardTexture(Card, Texture);
        int32 Frame = 0;
        auto Roll = [&](const FMorvekArenaFlatAnimRow& A) {
            // Each card runs 0.13 seconds ahead of the one before, so the layers of the wave do
            // not move as one. A clip with no frames counts as one, which avoids a modulo by zero.
            return A.First + int32(std::floor((Now + 0.13f * float(I)) * A.Fps)) % std::max(A.Count, 1);
        };
        if (const FMorvekArenaFlatAnimRow* Travel = V.FindAnim("travel"))
            Frame = Roll(*Travel);
        else
        {
            const char* Name = Alpha >= 0.999f ? "roll" : (bPast ? "crash" : "rise");
            const FMorvekArenaFlatAnimRow* A = V.FindAnim(Name);
            if (A && A->Count >= 1)
            {
                if (Alpha >= 0.999f)
                    Frame = Roll(*A);
                else
                    Frame = A->First + std::min(int32(std::floor((bPast ? 1.0f - Alpha : Alpha) * float(A->Count))), A->Count - 1);
            }
        }
        const float Sink = Data.WaveSinkPx + (bFront ? Data.WaveFrontSinkPx : 0.0f);
        // A faint wave also lies deeper, by whole pixels. At Alpha 0 its top is at or below the
        // floor for sinks of zero or more, and the clipping below leaves nothing.
        const float Top = float(V.AnchorY) * G - std::floor((1.0f - Alpha) * float(V.AnchorY) + Sink + 0.5f) * G;
        const float Depth = Card.Quad ? float(Card.Quad->GetComponentLocation().Y) : 0.0f;
        // The card is cut at the deck's edges and at the floor, while the picture keeps the
        // unclipped left edge, so the wave enters and leaves without being squeezed.
        PlaceCard(Card, Depth, std::max(-H, Left), Top, std::min(Left + float(V.FrameWidth) * G, H), std::max(Top - float(V.FrameHeight) * G, 0.0f),
                  Left - float(Frame * V.FrameWidth) * G, Top, float(V.SheetWidth) * G, float(V.SheetHeight) * G, Fade);
        // Asks the quad, since PlaceCard may have hidden a card that was clipped away.
        bWaveShown |= Card.Quad && Card.Quad->IsVisible();
    }
}

void AMorvekArenaFlat::DrawTideStrip(FMorvekFlatCard& Card, UTexture* Frame, float Left, float Right, float Level, float Fade)
{
    const float G = Data.CmPerPixel;
    // The level moves in whole pixels, rounded down. Water less than five pixels deep is not
    // drawn: with 4 cm pixels, 23 gives 20 and shows, while 19 gives 16 and hides.
    const float E = std::floor(Level / G) * G;
    if (E >= 5.0f * G && Snap(Right) - Snap(Left) >= 8.0f)
    {
        SetCardTexture(Card, Frame);
        const float Top = Data.TideSurfacePx * G + E;
        const float H = (Data.DeckRightPx - Data.DeckLeftPx) / 2.0f * G;
        // The strips start their picture at the deck's left edge, not at their own, so the pattern
        // runs on unbroken from one side of the channel to the other. TideSurfacePx is the part of
        // the picture above the water line, which puts that line at E.
        PlaceCard(Card, -40.0f, Snap(Left), Top, Snap(Right), 0.0f, -H, Top, Data.TideWidthPx * G, Data.TideHeightPx * G, Fade);
        bTideShown = true;
    }
    else
        HideCard(Card);
}
