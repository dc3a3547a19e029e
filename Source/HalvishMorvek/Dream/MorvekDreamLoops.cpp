/*
 * Turns the dream level's JSON text into animated sprite cards and plays them. Tick polls until a
 * scene has loaded its level, then runs BuildLoops once; later ticks advance Clock and hand over
 * to TickCards. BuildLoops appends textures to Frames and then cards that point into it by first
 * index and frame count, so a clip's frames must lie next to each other and exist before its card
 * is added. TickCards derives the frame from Clock alone, which keeps cards of one loop clip in
 * step.
 */
#include "Dream/MorvekDreamLoops.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekPixelBuffer.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/FileHelper.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Json/Json.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamLoops, CLASS_None)
{
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Frames);
    MORVEK_PROPERTY(Materials);
}

namespace
{
const char* const PlanePath = "/Engine/BasicShapes/Plane.Plane";
const char* const LevelFile = "Data/dream_tutorial.json";

struct FLoopPicture
{
    const char* Path;
    int32 Width;
    int32 Height;
    const char* Feature;   // what is left out without it
};
// The sizes here must agree with the source rectangles hard-coded in BuildLoops. The last lantern
// cell, for instance, spans x 320..383 and y 192..255, which a 384 x 320 picture just holds.
const FLoopPicture PackAtlas{"UI/Dream/pk_src_atlas.png", 256, 192, "the pack waterfalls are left out"};
const FLoopPicture WorldAtlas{"UI/Dream/pk_src_world.png", 384, 320, "the lanterns are left out"};
const FLoopPicture FxAtlas{"UI/Dream/pk_src_fx.png", 384, 768, "there is no pollen"};

bool LoadLoopPicture(FMorvekPixelBuffer& Buffer, const FLoopPicture& Picture)
{
    return Buffer.LoadPng(Picture.Path, Picture.Width, Picture.Height);
}

// Only a level that asks for the feature hears about its missing picture.
void WarnMissing(const FLoopPicture& Picture)
{
    UE_LOG(LogMorvekDream, Warning, "Dream loops: %s is missing or not %d x %d; %s", Picture.Path, Picture.Width, Picture.Height,
           Picture.Feature);
}

// Halves round up for negative values too: 2.5 gives 3 and -2.5 gives -2.
int32 Nearest(double V)
{
    return int32(std::floor(V + 0.5));
}

// A number member (name without regard to case); 0 when missing or not a number.
double Number(const FJsonValue& Object, const char* Key)
{
    // NaN fails the comparison below and so reads as 0. The limit also keeps later int32
    // conversions and differences such as Y1 - Y0 in range.
    const FJsonValue* V = FJson::Find(Object, Key);
    // Beyond the level's reach (or not finite) reads as missing, as the level's own load does.
    return V && V->is_number() && std::fabs(V->get<double>()) <= 1.0e7 ? V->get<double>() : 0.0;
}

// Anything but a string reads as empty and so matches none of the names BuildLoops compares it
// with.
FString Text(const FJsonValue& Object, const char* Key)
{
    const FJsonValue* V = FJson::Find(Object, Key);
    return V && V->is_string() ? V->get<FString>() : FString();
}

// TickCards calls this for its cards on each pass, so the visibility is touched only when it
// really changes.
void SetCardVisible(UStaticMeshComponent* Card, bool bVisible)
{
    if (Card->IsVisible() != bVisible)
        Card->SetVisibility(bVisible, true);
}
}

UStaticMeshComponent* MakeDreamSpriteCard(AActor* Owner, USceneComponent* Parent, double Width, double Height, UTexture2D* Sheet,
                                          UMaterialInstanceDynamic** OutMaterial)
{
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, PlanePath);
    UMaterialInterface* Sprite = LoadObject<UMaterialInterface>(nullptr, MorvekMaterialPaths::PlayerSprite, nullptr, LOAD_NoWarn);
    // On this path OutMaterial is left unwritten, which is why callers start their pointer at
    // null.
    if (!Owner || !Plane || !Sprite)
        return nullptr;
    UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(Owner);
    Card->SetMobility(EComponentMobility::Movable);
    Card->SetupAttachment(Parent);
    Card->SetStaticMesh(Plane);
    Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Card->SetGenerateOverlapEvents(false);
    Card->SetCastShadow(false);
    Card->SetReceivesDecals(false);
    Card->SetRenderCustomDepth(true);
    Card->SetCustomDepthStencilValue(7);
    Card->SetLightingChannels(false, false, true);
    // The engine plane lies flat, so the roll stands it upright.
    Card->SetRelativeRotation(FRotator(0.0, 0.0, 90.0));
    // The engine plane is 100 cm wide and a dream pixel is 4 cm, hence 0.04: 64 pixels give a
    // scale of 2.56, or 256 cm.
    Card->SetRelativeScale3D(FVector(Width * 0.04, Height * 0.04, 1.0));
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Sprite, Card);
    Material->SetTextureParameterValue(FName("Sheet"), Sheet);
    Material->SetVectorParameterValue(FName("SheetSize"), FLinearColor(float(Width), float(Height), 0.0f, 0.0f));
    Material->SetVectorParameterValue(FName("Frame"), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    Material->SetScalarParameterValue(FName("Flip"), 0.0f);
    Material->SetScalarParameterValue(FName("Flat"), 0.0f);
    Material->SetScalarParameterValue(FName("Fade"), 1.0f);
    Material->SetScalarParameterValue(FName("SelfLight"), 1.0f);
    Material->SetVectorParameterValue(FName("Tint"), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    Card->SetMaterial(0, Material);
    // Registered last, so the component enters the world with its mesh, collision settings and
    // material already in place.
    Card->RegisterComponent();
    if (OutMaterial)
        *OutMaterial = Material;
    return Card;
}

AMorvekDreamLoops::AMorvekDreamLoops()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostPhysics;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
}

int32 AMorvekDreamLoops::AddFrame(const FMorvekPixelBuffer& Buffer)
{
    UTexture2D* Texture = MakePixelTexture(Buffer, this);
    if (!Texture)
        return -1;
    Frames.push_back(Texture);
    return int32(Frames.size()) - 1;
}

void AMorvekDreamLoops::AddCard(FName Clip, int32 X, int32 Y, int32 Width, int32 Height, int32 FirstFrame, int32 FrameCount,
                                float Fps)
{
    // BuildLoops takes the first index before it adds frames. If none could be made, that index
    // still equals Frames.size() and the card is dropped here.
    if (FirstFrame < 0 || FirstFrame >= int32(Frames.size()))
        return;
    UMaterialInstanceDynamic* Material = nullptr;
    UStaticMeshComponent* Card = MakeDreamSpriteCard(this, Root.Get(), Width, Height, Frames[size_t(FirstFrame)].Get(), &Material);
    if (!Card)
        return;
    const double Z0 = GetDreamOrigin().Z;
    // The plane's pivot is its centre, so half the size is added to the top-left corner: X 100
    // with Width 64 gives 400 + 128 = 528 cm.
    Card->SetWorldLocation(FVector(4.0 * X + 2.0 * Width, -79.0, Z0 - (4.0 * Y + 2.0 * Height)));
    Materials.push_back(Material);
    // CurrentFrame keeps its -1, so the first TickCards pass counts as a change and records a
    // frame even though the first texture is already on the card.
    FMorvekLoopCard Record;
    Record.Clip = Clip;
    Record.Component = Card;
    Record.Material = Material;
    Record.FirstFrame = FirstFrame;
    Record.FrameCount = FrameCount;
    Record.FramesPerSecond = Fps;
    Cards.push_back(Record);
}

void AMorvekDreamLoops::AddPollenCard(int32 Column, int32 FirstFrame)
{
    if (FirstFrame < 0 || FirstFrame >= int32(Frames.size()))
        return;
    UMaterialInstanceDynamic* Material = nullptr;
    UStaticMeshComponent* Card = MakeDreamSpriteCard(this, Root.Get(), 64.0, 64.0, Frames[size_t(FirstFrame)].Get(), &Material);
    if (!Card)
        return;
    Card->SetWorldLocation(FVector(0.0, 68.0, 0.0));
    // Hidden from the start, because the location above fixes only the depth. TickCards works out
    // X and Z once the pollen is to be shown.
    Card->SetVisibility(false, true);
    Materials.push_back(Material);
    FMorvekLoopCard Record;
    Record.Clip = FName("pollen");
    Record.Component = Card;
    Record.Material = Material;
    Record.FirstFrame = FirstFrame;
    Record.FrameCount = 6;
    Record.FramesPerSecond = 5.0f;
    Record.Column = Column;
    // R1 shifts the card sideways and offsets its sway and its frame; R2 sets its height. Both
    // stay fixed for the card's life.
    Record.R1 = Hash01(Column, 7);
    Record.R2 = Hash01(Column, 3);
    Cards.push_back(Record);
    ++PollenCount;
}

int32 AMorvekDreamLoops::GetClipFrame(FName Clip) const
{
    // Lantern cards share one clock and rate, as do waterfalls, so the first match speaks for its
    // clip. Pollen cards are offset by R1, so there it speaks only for itself.
    for (const FMorvekLoopCard& Card : Cards)
        if (Card.Clip == Clip)
            return Card.CurrentFrame;
    return -1;
}

void AMorvekDreamLoops::BuildLoops(const FString& Json, int32 LevelWidthTiles, float TilePx)
{
    // Set before anything can fail: the early returns below then still count as built, and Tick
    // does not parse the level again.
    bBuilt = true;
    FMorvekPixelBuffer Atlas, World, Fx;
    const bool bAtlas = LoadLoopPicture(Atlas, PackAtlas);
    const bool bWorld = LoadLoopPicture(World, WorldAtlas);
    FJsonValue Level;
    if (!FJson::Parse(Json, Level, LevelFile) || !Level.is_object())
        return;

    const FJsonValue* Lanterns = FJson::Find(Level, "lanterns");
    if (!bWorld && Lanterns && Lanterns->is_array() && !Lanterns->empty())
        WarnMissing(WorldAtlas);
    if (bWorld && Lanterns && Lanterns->is_array())
    {
        // The lantern cards share these six textures, however many lanterns the level has.
        const int32 First = int32(Frames.size());
        for (int32 K = 0; K < 6; ++K)
        {
            FMorvekPixelBuffer Frame(64, 64);
            BlitOver(Frame.Pixels, 64, 64, World.Pixels, World.Width, 64 * K, 192, 64, 64, 0, 0);
            AddFrame(Frame);
        }
        // The offsets put the lantern's point in the middle of the card's bottom row: (100, 200)
        // gives a top-left of (68, 137), so the card covers x 68..131 and y 137..200.
        for (const FJsonValue& L : *Lanterns)
            if (L.is_object())
                AddCard(FName("lantern"), int32(std::floor(Number(L, "x") - 31.5)), int32(std::floor(Number(L, "y") - 62.5)), 64, 64,
                        First, 6, 6.0f);
    }

    const bool bPack = Str::EqualsIgnoreCase(Text(Level, "skin"), "pack");
    const FJsonValue* Objects = FJson::Find(Level, "objects");
    bool bPackWarned = false;
    if (Objects && Objects->is_array())
        for (const FJsonValue& O : *Objects)
        {
            if (!O.is_object() || !Str::EqualsIgnoreCase(Text(O, "type"), "waterfall"))
                continue;
            // A pack level without its atlas skips its waterfalls rather than falling back to the
            // drawn ones; the flag keeps this to one warning per build.
            if (bPack && !bAtlas)
            {
                if (!bPackWarned)
                    WarnMissing(PackAtlas);
                bPackWarned = true;
                continue;
            }
            const int32 X = Nearest(Number(O, "x")), Y0 = Nearest(Number(O, "y0")), Y1 = Nearest(Number(O, "y1"));
            const int32 H = Y1 - Y0;
            // Waterfalls do not share frames, since the texture height follows from y0 and y1.
            const int32 First = int32(Frames.size());
            if (!bPack)
            {
                // Also catches y1 at or above y0, so no buffer of zero or negative height is made.
                if (H <= 16)
                    continue;
                for (int32 F = 0; F < 4; ++F)
                {
                    FMorvekPixelBuffer Frame(32, H);
                    DrawWaterfallColumn(Frame.Pixels, 32, H, 8, 0, H, F);
                    DrawWaterfallFoam(Frame.Pixels, 32, H, 0, H - 13, F);
                    AddFrame(Frame);
                }
                AddCard(FName("waterfall"), X - 16, Y0, 32, H, First, 4, 10.0f);
                continue;
            }
            if (H + 4 <= 0)
                continue;   // a pack waterfall with no rows
            for (int32 F = 0; F < 4; ++F)
            {
                FMorvekPixelBuffer Frame(40, H + 4);
                const auto Tile = [&](int32 SX, int32 SY, int32 DX, int32 DY) {
                    BlitOver(Frame.Pixels, 40, H + 4, Atlas.Pixels, Atlas.Width, SX, SY, 16, 16, DX, DY);
                };
                // The cell moves on by one per row and per frame, which makes the water run. With
                // H = 64 the rows start at 0, 16 and 32; in frame 1 they use cells 1, 2 and 3.
                for (int32 R = 0; Y0 + R < Y1 - 16; R += 16)
                    Tile(64 + 16 * ((F + R / 16) % 4), 80, 12, R);
                // Order matters from here on: these tiles go over the column, and the side tiles
                // at x 0 and 24 come last because they overlap its edges at x 12..15 and 24..27.
                Tile(64 + 16 * F, 80, 12, H - 32);
                Tile(64 + 16 * F, 96, 12, H - 15);
                Tile(64 + 16 * F, 112, 0, H - 22);
                // Two cells ahead of the left side, so the two sides never show the same cell at
                // once.
                Tile(64 + 16 * ((F + 2) % 4), 112, 24, H - 20);
                AddFrame(Frame);
            }
            AddCard(FName("waterfall"), X - 20, Y0, 40, H + 4, First, 4, 10.0f);
        }

    const FJsonValue* Sections = FJson::Find(Level, "sections");
    if (!Sections || !Sections->is_array())
        return;
    // Stays negative when no wall-jump section is found, which ends the build before the pollen
    // picture is loaded or missed.
    double StartX = -1.0;
    for (const FJsonValue& S : *Sections)
    {
        if (!S.is_object() || !Str::EqualsIgnoreCase(Text(S, "id"), "walljump"))
            continue;
        // PollenStart is where the player must be for pollen to show, while StartX is where the
        // columns begin; a camPx x0 moves only the latter. With several matching sections the last
        // one wins.
        PollenStart = float(double(TilePx) * Number(S, "x0"));   // x0 counts tiles
        const FJsonValue* Cam = FJson::Find(S, "camPx");
        StartX = Cam && Cam->is_object() && FJson::Find(*Cam, "x0") ? Number(*Cam, "x0") : double(PollenStart);
    }
    if (StartX < 0.0)
        return;
    if (!LoadLoopPicture(Fx, FxAtlas))
    {
        WarnMissing(FxAtlas);
        return;
    }
    const int32 First = int32(Frames.size());
    for (int32 K = 0; K < 6; ++K)
    {
        FMorvekPixelBuffer Frame(64, 64);
        for (int32 Y = 0; Y < 64; ++Y)
            for (int32 X = 0; X < 64; ++X)
            {
                const uint32 P = Fx.At(64 * K + X, 576 + Y);
                // Alpha becomes a blend weight of at most 255 / 300 = 0.85, so even opaque texels
                // keep some of the base colour. Alpha 35 is skipped, 36 is kept.
                const double W = double(P >> 24) / 300.0;
                if (W < 0.12)
                    continue;
                // Blends from the base towards the texel: base 70, channel 255 and weight 0.85
                // give 227.
                const auto Mix = [W](double Base, uint32 C) { return uint8(Nearest(Base + (double(C) - Base) * W)); };
                Frame.Put(X, Y, Mix(70.0, (P >> 16) & 255u), Mix(96.0, (P >> 8) & 255u), Mix(48.0, P & 255u));
            }
        AddFrame(Frame);
    }
    // One column per 150 dream pixels, with a spare at both ends. StartX 1600 and a level 4000
    // pixels wide give columns 9 to 28, all sharing the same six frames.
    for (int32 I = int32(std::floor(StartX / 150.0)) - 1; I <= int32(std::ceil(double(TilePx) * LevelWidthTiles / 150.0)) + 1; ++I)
        AddPollenCard(I, First);
}

void AMorvekDreamLoops::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bBuilt)
    {
        AMorvekDreamScene* Scene = nullptr;
        for (AMorvekDreamScene* Found : TActorRange<AMorvekDreamScene>(GetWorld()))
        {
            Scene = Found;
            break;
        }
        // The level's width and tile size are read from the scene below, so nothing is built
        // before it has loaded; until then this is tried again each tick.
        if (!Scene || !Scene->bLevelLoaded)
            return;
        FString Json;
        const FString File = FindPictureFile(LevelFile);
        if (File.empty() || !FFileHelper::LoadFileToString(Json, File))
        {
            // An unreadable file is final: marking the build done stops further searches, and no
            // cards appear.
            bBuilt = true;
            return;
        }
        BuildLoops(Json, Scene->Level.LevelWidthTiles, Scene->Level.TilePx);
        return;
    }
    // Runs on while the cards are hidden, so the loops are in mid-cycle when the side view
    // returns.
    Clock += DeltaSeconds;
    TickCards(AMorvekPlayerCharacter::GetSideViewWeight(this));
}

void AMorvekDreamLoops::TickCards(float SideWeight)
{
    const APawn* Pawn = AMorvekPlayerCharacter::Get(this);
    // World X over 4 is the pawn's dream pixel. There is only a left bound: past PollenStart the
    // pollen stays on to the end of the level.
    bPollenShown = SideWeight > 0.5f && PollenCount > 0 && Pawn && Pawn->GetActorLocation().X / 4.0 >= PollenStart;
    const double Z0 = GetDreamOrigin().Z;
    bool bFirstPollen = true;
    for (FMorvekLoopCard& Card : Cards)
    {
        // The records hold weak pointers, so a card whose component or material is gone is passed
        // over.
        UStaticMeshComponent* Component = Card.Component.Get();
        UMaterialInstanceDynamic* Material = Card.Material.Get();
        if (!Component || !Material)
            continue;
        if (Card.Column < 0)
        {
            SetCardVisible(Component, SideWeight > 0.5f);
            // At 6 frames per second and 1.25 s this is floor(7.5) % 6 = 1. The max keeps a frame
            // count of 0 from dividing by zero.
            const int32 Frame = int32(std::floor(Card.FramesPerSecond * Clock)) % std::max(Card.FrameCount, 1);
            if (Frame != Card.CurrentFrame && Card.FirstFrame + Frame < int32(Frames.size()))
            {
                Card.CurrentFrame = Frame;
                Material->SetTextureParameterValue(FName("Sheet"), Frames[size_t(Card.FirstFrame + Frame)].Get());
            }
            continue;
        }
        SetCardVisible(Component, bPollenShown);
        const int32 I = Card.Column;
        // The card's left edge: its column's place, shifted by up to 90 pixels per unit of R1,
        // swaying 14 pixels either way in about 21 s. At Clock 0, column 10 with R1 = 0 gives
        // 1468, which centres the card on 1500. The floor keeps motion on whole dream pixels.
        const float HX = std::floor(std::sin(6.0f * Card.R1 + 0.3f * Clock) * 14.0f + 150.0f * I + 90.0f * Card.R1 - 31.5f);
        // Bobs 8 pixels either way in about 12.6 s, with the column number as phase so that
        // neighbours do not rise together.
        const float HY = std::floor(std::sin(0.5f * Clock + float(I)) * 8.0f + 150.0f * Card.R2 + 158.5f);
        // Done before the hidden check below, so FirstPollenCentre stays current even while no
        // pollen shows.
        if (bFirstPollen)
        {
            FirstPollenCentre = FVector2D(HX + 32.0, HY + 32.0);
            bFirstPollen = false;
        }
        if (!bPollenShown)
            continue;
        Component->SetWorldLocation(FVector(4.0 * HX + 128.0, 68.0, Z0 - (4.0 * HY + 128.0)));
        // R1 shifts the phase by up to a whole cycle per unit, so the cards do not all change
        // frame together.
        const int32 Frame = int32(std::floor(5.0f * Clock + 6.0f * Card.R1)) % 6;
        if (Frame != Card.CurrentFrame && Card.FirstFrame + Frame < int32(Frames.size()))
        {
            Card.CurrentFrame = Frame;
            Material->SetTextureParameterValue(FName("Sheet"), Frames[size_t(Card.FirstFrame + Frame)].Get());
        }
    }
}
