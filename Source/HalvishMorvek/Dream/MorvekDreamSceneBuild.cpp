/*
 * Turns a parsed dream level into world content: collision blocks, upright picture planes,
 * backgrounds, a sun, the level's objects and a vignette. Both public build calls load Level and
 * then share BuildLoadedLevel, which sets the dream origin first because the later steps place
 * their parts from it. Geometry goes through AddBlock, which records it in Parts, and picture
 * materials mostly come from MakeLayerMaterial. Planes and materials that play code changes later
 * are kept in members or written back into Level's own records. Missing materials or pictures
 * mostly leave a part plainer instead of stopping the build.
 */
#include "Dream/MorvekDreamScene.h"

#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamGroundBands.h"
#include "Dream/MorvekDreamMirrorStub.h"
#include "Flow/MorvekMoments.h"
#include "Overlays/MorvekPixelLook.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/Math/MathUtility.h"
#include "Framework/Components/DirectionalLight.h"
#include "Framework/Components/PostProcessVolume.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const CubePath = "/Engine/BasicShapes/Cube.Cube";
const char* const PlanePath = "/Engine/BasicShapes/Plane.Plane";
const char* const SpherePath = "/Engine/BasicShapes/Sphere.Sphere";
const char* const BlockMaterialPath = "/Game/MorvekDemo/Dream/M_Dream_Block.M_Dream_Block";
const char* const LayerMaterialPath = "/Game/MorvekDemo/Dream/M_Dream_Layer.M_Dream_Layer";
const char* const LightMaterialPath = "/Game/MorvekDemo/Dream/M_Dream_Light.M_Dream_Light";
const char* const VignetteMaterialPath = "/Game/MorvekDemo/Dream/M_Dream_Vignette.M_Dream_Vignette";
const char* const WhiteSquarePath = "/Engine/EngineResources/WhiteSquareTexture.WhiteSquareTexture";

// Picture planes stand upright facing the side camera at +Y.
const FRotator Upright(0.0, 0.0, 90.0);
constexpr int32 ArtStencil = 7;

// An empty path gives null without a load attempt, and a failed load is quiet. Callers test for
// null and then leave the material's own texture in place.
UTexture2D* LoadPicture(const FString& Path)
{
    return Path.empty() ? nullptr : LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_Quiet);
}

FLinearColor AsVector(const FVector& V, float W = 0.0f)
{
    return FLinearColor(float(V.X), float(V.Y), float(V.Z), W);
}

// Side-view art: lit on channel 2 only, drawn into custom depth with the art stencil. The
// pictures are see-through planes at fixed depths; they are drawn back to front by their depth
// (cm along Y), not by their centres' distance, which for level-wide planes says nothing.
void MarkAsArt(UPrimitiveComponent* Component, double PlaneY)
{
    if (!Component)
        return;
    // One priority step for every 5 cm, higher drawn later: the back layer at -80 gets -16, the
    // terrain at -60 gets -12 and the foreground at 60 gets 12.
    Component->SetTranslucentSortPriority(int32(std::lround(PlaneY / 5.0)));
    Component->SetLightingChannels(false, false, true);
    Component->SetRenderCustomDepth(true);
    Component->SetCustomDepthStencilValue(ArtStencil);
}

// A span of solid cells in one row that shares one fill range.
struct FSpan
{
    // Both columns are inclusive, so a single cell has X0 equal to X1.
    int32 X0 = 0;
    int32 X1 = 0;
};

// A block of solid cells in tile units with all four bounds inclusive; widths and heights
// therefore need + 1.
struct FRect
{
    int32 X0 = 0;
    int32 X1 = 0;
    int32 Y0 = 0;
    int32 Y1 = 0;
};
}

FTransform AMorvekDreamScene::BuildScene()
{
    bLevelLoaded = LoadLevel();
    return BuildLoadedLevel();
}

FTransform AMorvekDreamScene::BuildSceneFromText(const FString& Text, const FString& SourceName)
{
    bLevelLoaded = LoadLevelFromText(Text, SourceName);
    return BuildLoadedLevel();
}

// Runs the build in its required order and returns where the player starts.
FTransform AMorvekDreamScene::BuildLoadedLevel()
{
    // Without a level nothing is spawned and no moments are heard; the player still gets a start
    // point 200 cm above the world origin.
    if (!bLevelLoaded)
        return FTransform(FQuat::Identity, FVector(0.0, 0.0, 200.0));

    // The origin is the level's top-left corner. Raising it by the level's full height puts the
    // bottom edge at world Z 0; a level 5000 cm tall has its origin at Z 5000.
    SetDreamOrigin(FVector(0.0, 0.0, double(Level.LevelHeightTiles) * Level.TilePx * DreamCmPerPixel));
    BuildTerrain();
    BuildLayers();
    BuildBackgrounds();

    if (UWorld* World = GetWorld())
        if (ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(FVector(0.0, 2000.0, 6000.0), FRotator(-55.0, -70.0, 0.0)))
            if (UDirectionalLightComponent* Light = Sun->GetComponent())
            {
                Light->SetMobility(EComponentMobility::Movable);
                Light->SetIntensity(2.5f);
                Light->SetLightColor(FLinearColor(1.0f, 0.93f, 0.82f, 1.0f), true);
                Light->SetCastShadows(false);
            }

    SpawnObjects();
    BuildVignette();
    // Subscribed after the objects are spawned, so moments raised while they are being created do
    // not reach OnMoment. EndPlay needs the handle to unsubscribe.
    MomentHandle = FMorvekMoments::Get().AddUObject(this, &AMorvekDreamScene::OnMoment);

    UE_LOG(LogMorvekDream, Display, "Dream level built: %d x %d tiles, %d blocks, %d spawned, %d skipped, %d signs",
           Level.LevelWidthTiles, Level.LevelHeightTiles, int32(Blocks.size()), SpawnedCount, SkippedCount,
           int32(Level.Signs.size()));
    return FTransform(FQuat::Identity, DreamPixelToWorld(float(Level.StartPx.X), float(Level.StartPx.Y), 0.0f) + FVector(0.0, 0.0, 90.0));
}

// X is the width along world X; Y is the height, which runs down world Z from the origin.
FVector2D AMorvekDreamScene::GetLevelSizeCm() const
{
    const double Tile = DreamCmPerPixel * Level.TilePx;
    return FVector2D(Tile * Level.LevelWidthTiles, Tile * Level.LevelHeightTiles);
}

// Creates a component owned by this scene. Mesh, material and collision are set before
// RegisterComponent, so it enters the world complete. The engine's basic shapes are 100 cm across,
// which is why callers divide sizes in cm by 100 for Scale. A null Material keeps the mesh's own.
UStaticMeshComponent* AMorvekDreamScene::AddBlock(UStaticMesh* Mesh, const FVector& Location, const FRotator& Rotation,
                                                  const FVector& Scale, UMaterialInterface* Material, bool bCollide)
{
    UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(this);
    Part->SetupAttachment(Root);
    Part->SetRelativeLocationAndRotation(Location, Rotation);
    Part->SetRelativeScale3D(Scale);
    Part->SetStaticMesh(Mesh);
    if (Material)
        Part->SetMaterial(0, Material);
    Part->SetCastShadow(false);
    if (bCollide)
        Part->SetCollisionProfileName(FName("BlockAll"));
    else
        Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Part->RegisterComponent();
    Parts.push_back(Part);
    return Part;
}

// Gives each caller its own instance, so one layer's tint or texture size cannot change another's.
// Returns null when the parent material is missing, and callers must check before setting
// parameters. A missing picture still gives a usable material.
UMaterialInstanceDynamic* AMorvekDreamScene::MakeLayerMaterial(const FString& PicturePath)
{
    static UMaterialInterface* const Parent = LoadObject<UMaterialInterface>(nullptr, LayerMaterialPath, nullptr, LOAD_NoWarn);
    if (!Parent)
        return nullptr;
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Parent, this);
    if (UTexture2D* Picture = LoadPicture(PicturePath))
        Material->SetTextureParameterValue("Tex", Picture);
    Material->SetScalarParameterValue("SelfLight", LayerSelfLight);
    Materials.push_back(Material);
    return Material;
}

// Stands a plane over the whole level at depth PlaneY. OutMaterial is overwritten even when no
// material could be made, and may then be null.
UStaticMeshComponent* AMorvekDreamScene::MakeLayerPlane(const FString& PicturePath, float PlaneY,
                                                        TObjectPtr<UMaterialInstanceDynamic>& OutMaterial)
{
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, PlanePath);
    const FVector O = GetDreamOrigin();
    const FVector2D Size = GetLevelSizeCm();
    UMaterialInstanceDynamic* Material = MakeLayerMaterial(PicturePath);
    if (Material)
    {
        Material->SetVectorParameterValue("TexOrigin", AsVector(O));
        Material->SetVectorParameterValue("TexSize", FLinearColor(float(Size.X), float(Size.Y), 0.0f, 0.0f));
    }
    OutMaterial = Material;
    // A plane is placed by its centre, so it sits half the level's width right of the origin and
    // half its height below it.
    UStaticMeshComponent* Part = AddBlock(Plane, FVector(O.X + Size.X / 2.0, PlaneY, O.Z - Size.Y / 2.0), Upright,
                                          FVector(Size.X / 100.0, Size.Y / 100.0, 1.0), Material, false);
    MarkAsArt(Part, PlaneY);
    return Part;
}

UStaticMeshComponent* AMorvekDreamScene::AddInvisibleWall(const FVector& Center, const FVector& SizeCm)
{
    UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, CubePath);
    UStaticMeshComponent* Wall = AddBlock(Cube, Center, FRotator(0.0, 0.0, 0.0), SizeCm / 100.0, nullptr, true);
    // Only the drawing is turned off; the BlockAll profile set by AddBlock still stops the player.
    Wall->SetVisibility(false);
    Wall->SetHiddenInGame(true);
    const FName Tag("NoWallKick");
    if (std::find(Wall->ComponentTags.begin(), Wall->ComponentTags.end(), Tag) == Wall->ComponentTags.end())
        Wall->ComponentTags.push_back(Tag);
    return Wall;
}

// Scans the solid cells row by row into rectangles, gives each a visible block and, for ceilings,
// a separate collider, then closes the level in with four unseen walls. Merging keeps the number
// of components low and avoids seams between neighbouring tiles.
void AMorvekDreamScene::BuildTerrain()
{
    UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, CubePath);
    UMaterialInterface* BlockParent = LoadObject<UMaterialInterface>(nullptr, BlockMaterialPath, nullptr, LOAD_NoWarn);
    UTexture2D* TerrainPicture = LoadPicture(Level.Layers.Terrain);
    UTexture2D* FillPicture = LoadPicture(Level.Layers.Fill);

    const int32 W = Level.LevelWidthTiles;
    const int32 H = Level.LevelHeightTiles;
    const auto RangeOf = [this](int32 Col) { return Level.FindFillRange(double(Col)); };

    // Merge runs of solid cells into rectangles: a span continues the rectangle above it only
    // when it covers exactly the same columns.
    std::vector<FRect> Open;
    // Open holds the rectangles that reach the row just scanned; Finished holds those that can no
    // longer grow.
    std::vector<FRect> Finished;
    for (int32 Row = 0; Row < H; ++Row)
    {
        std::vector<FSpan> Spans;
        for (int32 Col = 0; Col < W;)
        {
            if (!Level.IsSolid(Col, Row))
            {
                ++Col;
                continue;
            }
            const FMorvekDreamFillRange* Range = RangeOf(Col);
            const int32 First = Col;
            // Ranges are compared by address, so a span also ends where the fill range changes and
            // each block needs only one material. Neighbouring columns without a range share null
            // and still merge.
            while (Col + 1 < W && Level.IsSolid(Col + 1, Row) && RangeOf(Col + 1) == Range)
                ++Col;
            Spans.push_back({First, Col});
            // Col is on the span's last cell here; step past it or the same span would be found
            // again.
            ++Col;
        }
        // Columns 3 to 7 solid in rows 4 and 5 become one rectangle. If row 6 is solid from 3 to
        // 8, the first one is finished and a new one starts at row 6.
        std::vector<FRect> Next;
        // Marks the open rectangles this row has extended. An extended one cannot be matched
        // twice, and those left unmarked are finished below.
        std::vector<bool> Continued(Open.size(), false);
        for (const FSpan& S : Spans)
        {
            bool bFound = false;
            for (size_t I = 0; I < Open.size(); ++I)
                if (!Continued[I] && Open[I].X0 == S.X0 && Open[I].X1 == S.X1)
                {
                    Continued[I] = true;
                    FRect R = Open[I];
                    R.Y1 = Row;
                    Next.push_back(R);
                    bFound = true;
                    break;
                }
            if (!bFound)
                Next.push_back({S.X0, S.X1, Row, Row});
        }
        for (size_t I = 0; I < Open.size(); ++I)
            if (!Continued[I])
                Finished.push_back(Open[I]);
        Open = std::move(Next);
    }
    // Rectangles touching the bottom row are still open when the loop ends; without this the
    // level's lowest ground would be missing.
    Finished.insert(Finished.end(), Open.begin(), Open.end());

    const FVector O = GetDreamOrigin();
    const FVector2D LevelSize = GetLevelSizeCm();
    const double Tile = DreamCmPerPixel * Level.TilePx;
    const double Depth = Tile * BlockDepthTiles;
    // Blocks with the same top and side fill share one material instance through this list.
    std::vector<std::pair<int32, UMaterialInstanceDynamic*>> KeyMaterials;
    for (const FRect& R : Finished)
    {
        // Asks at the rectangle's centre: columns 3 to 7 give 5.5.
        const FMorvekDreamFillRange* Range = Level.FindFillRange(double(R.X0 + R.X1 + 1) / 2.0);
        const int32 TopIndex = Range ? Range->TopIndex : 0;
        const int32 SideIndex = Range ? Range->SideIndex : 0;
        // Top 2 and side 5 give 205. Keys stay distinct only while SideIndex is within 0 to 99.
        const int32 Key = SideIndex + 100 * TopIndex;
        UMaterialInstanceDynamic* Material = nullptr;
        for (const auto& [K, M] : KeyMaterials)
            if (K == Key)
                Material = M;
        // Without the parent material the blocks are still built and still collide, in the cube's
        // own material.
        if (!Material && BlockParent)
        {
            Material = UMaterialInstanceDynamic::Create(BlockParent, this);
            Material->SetVectorParameterValue("Origin", AsVector(O));
            Material->SetScalarParameterValue("CmPerPx", float(DreamCmPerPixel));
            Material->SetVectorParameterValue("MapSize", FLinearColor(float(W * Level.TilePx), float(H * Level.TilePx), 0.0f, 0.0f));
            if (TerrainPicture)
                Material->SetTextureParameterValue("Terrain", TerrainPicture);
            if (FillPicture)
                Material->SetTextureParameterValue("Fill", FillPicture);
            Material->SetScalarParameterValue("TopIndex", float(TopIndex));
            Material->SetScalarParameterValue("SideIndex", float(SideIndex));
            Material->SetScalarParameterValue("FillCount", float(Level.FillCount));
            Material->SetScalarParameterValue("SelfLight", BlockSelfLight);
            Material->SetScalarParameterValue("Fade", 0.0f);
            Material->SetScalarParameterValue("Invert", 1.0f);
            BlockMaterials.push_back(Material);
            KeyMaterials.emplace_back(Key, Material);
        }

        const double Width = (R.X1 - R.X0 + 1) * Tile;
        const double Height = (R.Y1 - R.Y0 + 1) * Tile;
        const FVector Corner = DreamPixelToWorld(float(R.X0 * Level.TilePx), float(R.Y0 * Level.TilePx), 0.0f);
        // Corner is the top-left one, so the centre lies right and down from it. Y 0 puts half of
        // the block's depth on each side of the level plane.
        const FVector Center(Corner.X + Width / 2.0, 0.0, Corner.Z - Height / 2.0);

        // A ceiling over open space collides up to CeilingHeadroomCm above its drawn underside,
        // so a jump under it does not catch on the art's bottom edge.
        double Headroom = 0.0;
        // A rectangle on the bottom row has nothing beneath it to jump from, so it keeps its full
        // collision.
        if (R.Y1 < H - 1)
        {
            bool bOpenBelow = false;
            // One open cell under the rectangle is enough to treat all of it as a ceiling.
            for (int32 Col = R.X0; Col <= R.X1 && !bOpenBelow; ++Col)
                bOpenBelow = !Level.IsSolid(Col, R.Y1 + 1);
            // At least 12 cm of collider remains. With the default of 72, a block 64 cm high gets
            // 52 of headroom, and one 128 cm high gets 72.
            if (bOpenBelow)
                Headroom = FMath::Clamp(Height - 12.0, 0.0, double(CeilingHeadroomCm));
        }
        // The drawn block collides only when it needs no headroom; otherwise the collider below
        // takes over, and leaving both on would undo the headroom.
        UStaticMeshComponent* Block = AddBlock(Cube, Center, FRotator(0.0, 0.0, 0.0), FVector(Width, Depth, Height) / 100.0,
                                               Material, Headroom == 0.0);
        Blocks.push_back(Block);
        if (Headroom > 0.0)
        {
            // Raising the centre by half the headroom while shortening the box keeps its top level
            // with the block's and lifts only the underside.
            UStaticMeshComponent* Collider = AddBlock(Cube, Center + FVector(0.0, 0.0, Headroom / 2.0), FRotator(0.0, 0.0, 0.0),
                                                      FVector(Width, Depth, Height - Headroom) / 100.0, nullptr, true);
            Collider->SetVisibility(false);
            Collider->SetHiddenInGame(true);
        }
    }

    // The extra 4000 cm is shared equally above and below the level, since the walls are centred
    // on its middle.
    const double WallHeight = LevelSize.Y + 4000.0;
    const double MidZ = O.Z - LevelSize.Y / 2.0;
    // The walls are 100 cm thick and centred 50 cm outside, so their inner faces meet the level's
    // ends and the blocks' front and back faces exactly.
    AddInvisibleWall(FVector(O.X - 50.0, 0.0, MidZ), FVector(100.0, Depth + 400.0, WallHeight));
    AddInvisibleWall(FVector(O.X + LevelSize.X + 50.0, 0.0, MidZ), FVector(100.0, Depth + 400.0, WallHeight));
    AddInvisibleWall(FVector(O.X + LevelSize.X / 2.0, Depth / 2.0 + 50.0, MidZ), FVector(LevelSize.X, 100.0, WallHeight));
    AddInvisibleWall(FVector(O.X + LevelSize.X / 2.0, -(Depth / 2.0) - 50.0, MidZ), FVector(LevelSize.X, 100.0, WallHeight));
}

// Stands the level-wide pictures and the foreground pieces at their depths. The ground bands are
// tried before the terrain plane because their result decides which terrain picture it shows.
void AMorvekDreamScene::BuildLayers()
{
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, PlanePath);
    const FVector O = GetDreamOrigin();
    const FVector2D Size = GetLevelSizeCm();

    BackLayer = MakeLayerPlane(Level.Layers.Back, BackLayerY, BackMaterial);
    // The painted ground bands come with their own card over the bare terrain picture; without
    // them the full terrain picture carries the whole ground.
    bGroundBandsBuilt = false;
    GroundBands = NewObject<UMorvekDreamGroundBands>(this);
    GroundBands->RegisterComponent();
    // The bands are tried only when the bare picture really loads, as the terrain plane has to
    // switch to it once they are built.
    if (!Level.Layers.TerrainBare.empty() && LoadPicture(Level.Layers.TerrainBare))
    {
        FString Why;
        bGroundBandsBuilt = GroundBands->Build(Root.Get(), float(DreamPixelToWorld(0.0f, 0.0f, -GroundBandsY).Y), LayerSelfLight, &Why);
        if (!bGroundBandsBuilt)
            UE_LOG(LogMorvekDream, Warning, "Data/dream_ground_bands.json: %s; the full terrain picture shows", Why.c_str());
    }
    TerrainLayer = MakeLayerPlane(bGroundBandsBuilt ? Level.Layers.TerrainBare : Level.Layers.Terrain, TerrainLayerY, TerrainMaterial);

    if (UMaterialInterface* LightParent = LoadObject<UMaterialInterface>(nullptr, LightMaterialPath, nullptr, LOAD_NoWarn))
    {
        LightMaterial = UMaterialInstanceDynamic::Create(LightParent, this);
        if (UTexture2D* Picture = LoadPicture(Level.Layers.Light))
            LightMaterial->SetTextureParameterValue("Tex", Picture);
        LightMaterial->SetVectorParameterValue("TexOrigin", AsVector(O));
        LightMaterial->SetVectorParameterValue("TexSize", FLinearColor(float(Size.X), float(Size.Y), 0.0f, 0.0f));
        LightLayer = AddBlock(Plane, FVector(O.X + Size.X / 2.0, FrontLayerY + 10.0, O.Z - Size.Y / 2.0), Upright,
                              FVector(Size.X / 100.0, Size.Y / 100.0, 1.0), LightMaterial, false);
        // Light and sort order are set by hand because this plane skips MarkAsArt and so stays out
        // of custom depth. At the default depth of 60 + 10 its priority is 14, drawn after the
        // foreground's 12.
        LightLayer->SetLightingChannels(false, false, true);
        LightLayer->SetTranslucentSortPriority(int32(std::lround((FrontLayerY + 10.0) / 5.0)));
    }

    const FVector2D Atlas = Level.ForegroundAtlasPx;
    // Each piece gets its own material and plane, stored back in its Level record so that later
    // code can reach them through the piece.
    for (FMorvekDreamForegroundPiece& Piece : Level.ForegroundPieces)
    {
        UMaterialInstanceDynamic* Material = MakeLayerMaterial(Level.Layers.FrontPieces);
        if (Material)
        {
            // The pictures are drawn at 4 cm per pixel: an atlas 512 pixels wide spans 2048 cm,
            // and a box 50 pixels wide becomes a plane scaled by 2.
            Material->SetVectorParameterValue("TexSize", FLinearColor(float(4.0 * Atlas.X), float(4.0 * Atlas.Y), 0.0f, 0.0f));
            Material->SetScalarParameterValue("NearFade", 1.0f);
            Material->SetScalarParameterValue("NearLow", 0.28f);
            Material->SetVectorParameterValue("NearBox", FLinearColor(28.0f, 84.0f, 112.0f, 0.0f));
        }
        Piece.Material = Material;
        const FMorvekDreamBox& B = Piece.BoxPx;
        Piece.Plane = AddBlock(Plane,
                               DreamPixelToWorld(float((B.Min.X + B.Max.X) / 2.0), float((B.Min.Y + B.Max.Y) / 2.0), -FrontLayerY),
                               Upright, FVector(4.0 * (B.Max.X - B.Min.X) / 100.0, 4.0 * (B.Max.Y - B.Min.Y) / 100.0, 1.0), Material, false);
        MarkAsArt(Piece.Plane, FrontLayerY);
    }
}

// Makes one plane for each background layer, plus a huge sphere behind them so that no view
// direction is left empty.
void AMorvekDreamScene::BuildBackgrounds()
{
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, PlanePath);
    UStaticMesh* Sphere = LoadObject<UStaticMesh>(nullptr, SpherePath);
    const FMorvekDreamBackgrounds& B = Level.Backgrounds;
    for (FMorvekDreamBackgroundLayer& Layer : Level.Backgrounds.Layers)
    {
        UMaterialInstanceDynamic* Material = MakeLayerMaterial(Layer.Texture);
        if (Material)
        {
            // A lift takes precedence over the level's tint, which is used only for layers without
            // a lift outside cave mode.
            FLinearColor Tint = (Layer.bHasLift || B.bCaveMode) ? FLinearColor(1.0f, 1.0f, 1.0f, 1.0f) : B.Tint;
            // Lift is added on top of white, and its alpha counts double: a lift alpha of 0.25
            // gives 1.5.
            if (Layer.bHasLift)
                Tint = FLinearColor(1.0f + Layer.Lift.R, 1.0f + Layer.Lift.G, 1.0f + Layer.Lift.B, 1.0f + 2.0f * Layer.Lift.A);
            Material->SetVectorParameterValue("Tint", Tint);
        }
        Layer.Material = Material;
        // Only the depth is final here; the plane starts at unit scale with X and Z at zero.
        Layer.Plane = AddBlock(Plane, FVector(0.0, -BackgroundDepth, 0.0), Upright, FVector(1.0, 1.0, 1.0), Material, false);
        // These planes share one depth in the world, so Layer.Depth orders them instead, two
        // priority steps per unit: depth 0 gets -604 and depth 2 gets -600 at the default
        // distance.
        MarkAsArt(Layer.Plane, -BackgroundDepth - 20.0 + 10.0 * Layer.Depth);
    }

    const FVector O = GetDreamOrigin();
    const FVector2D Size = GetLevelSizeCm();
    BackdropMaterial = MakeLayerMaterial(WhiteSquarePath);
    if (BackdropMaterial)
    {
        // The texture size is far larger than the level, so the white square is stretched over all
        // of it and the tint alone sets the colour.
        BackdropMaterial->SetVectorParameterValue("TexSize", FLinearColor(10000000.0f, 10000000.0f, 0.0f, 0.0f));
        BackdropMaterial->SetVectorParameterValue(
            "Tint", B.Layers.empty() ? FLinearColor(0.05f, 0.03f, 0.02f, 1.0f) : B.Layers.front().Color);
    }
    // The 100 cm sphere scaled by 4000 is 4 km across and centred on the level, which leaves the
    // level and its side view well inside. Its sort depth puts it behind the other art.
    UStaticMeshComponent* Backdrop = AddBlock(Sphere, FVector(O.X + Size.X / 2.0, 0.0, O.Z / 2.0), FRotator(0.0, 0.0, 0.0),
                                              FVector(4000.0, 4000.0, 4000.0), BackdropMaterial, false);
    MarkAsArt(Backdrop, -1000000.0);
}

// Works out a position for each object record, passes the record to the actor registry and keeps
// what was spawned. Later position fields override earlier ones, so the order of the reads
// matters.
void AMorvekDreamScene::SpawnObjects()
{
    UWorld* World = GetWorld();
    const FName Flask("flask");
    const FName Mirror("mirror");
    for (const FJsonValue& Entry : Level.Objects)
    {
        if (!Entry.is_object())
            continue;
        // Leaves Out untouched and returns false when the field is unusable, so the defaults
        // survive. The negated comparison also rejects NaN, which fails every ordered comparison.
        const auto Number = [&Entry](const char* Key, double& Out) {
            const auto It = Entry.find(Key);
            // Beyond the level's reach (or not finite) reads as missing, as the level's own load does.
            if (It == Entry.end() || !It->is_number() || !(std::fabs(It->get<double>()) <= 1.0e7))
                return false;
            Out = float(It->get<double>());
            return true;
        };
        double X = 0.0, Y = 0.0, X0 = 0.0, X1 = 0.0, Y1 = 0.0, TriggerX = 0.0, CeilY = 0.0;
        Number("x", X);
        const bool bHasY = Number("y", Y);
        // An object that covers a stretch is placed at its middle: x0 100 and x1 300 give 200,
        // replacing any x.
        if (Number("x0", X0) && Number("x1", X1))
            X = (X0 + X1) / 2.0;
        // y1 is only a fallback and never replaces a given y.
        if (!bHasY && Number("y1", Y1))
            Y = Y1;
        // A trigger position wins over x and over the stretch. ceilY is read only along with it,
        // and then replaces y too.
        if (Number("triggerX", TriggerX))
        {
            X = TriggerX;
            if (Number("ceilY", CeilY))
                Y = CeilY;
        }

        FMorvekDreamSpawnInfo Info;
        const auto Type = Entry.find("type");
        // A missing or non-text type gives an empty kind; the record still goes to the registry
        // and counts as skipped if nothing is spawned.
        const FString Kind = Type != Entry.end() && Type->is_string() ? Type->get<FString>() : FString();
        Info.Kind = Kind.empty() ? FName() : FName(Kind);
        Info.Location = DreamPixelToWorld(float(X), float(Y), 0.0f);
        // The whole record travels along as text, so an actor can read fields that this function
        // knows nothing about.
        for (auto It = Entry.begin(); It != Entry.end(); ++It)
            Info.Record[It.key()] = JsonValueToString(It.value());

        // Flasks never reach the registry; they only add to the skipped count in the build's log
        // line.
        if (Info.Kind == Flask)
        {
            ++SkippedCount;
            continue;
        }
        if (AActor* Actor = FMorvekDreamActorRegistry::Spawn(World, Info))
        {
            SpawnedActors.push_back(Actor);
            ++SpawnedCount;
            continue;
        }
        // A mirror replaced by the pane still counts as skipped, so SpawnedActors can hold more
        // entries than SpawnedCount.
        ++SkippedCount;
        // Without a mirror the level would lack its way out, so the plain pane takes its place. It
        // is 256 cm high and placed by its centre; the 128 cm raise stands its foot on the
        // mirror's point.
        if (Info.Kind == Mirror && World)
            if (AMorvekDreamMirrorStub* Stub =
                    World->SpawnActor<AMorvekDreamMirrorStub>(Info.Location + FVector(0.0, 0.0, 128.0), FRotator(0.0, 0.0, 0.0)))
            {
                // The pane reports hits through this pointer; left unset, its hits would be lost.
                Stub->Scene = this;
                SpawnedActors.push_back(Stub);
            }
    }
}

void AMorvekDreamScene::BuildVignette()
{
    APostProcessVolume* Volume = SpawnScenePostProcess(GetWorld(), 0.0f);
    if (!Volume)
        return;
    // Bloom is switched off before the vignette material is looked for, so it stays off even if
    // that material is missing.
    Volume->Settings.bOverride_BloomIntensity = true;
    Volume->Settings.BloomIntensity = 0.0f;
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, VignetteMaterialPath, nullptr, LOAD_NoWarn);
    if (!Parent)
        return;
    VignetteMaterial = UMaterialInstanceDynamic::Create(Parent, this);
    if (UTexture2D* Picture = LoadPicture(Level.Layers.Vignette))
    {
        VignetteMaterial->SetTextureParameterValue("Tex", Picture);
        VignetteMaterial->SetVectorParameterValue(
            "ImageSize", FLinearColor(float(Picture->GetSizeX()), float(Picture->GetSizeY()), 0.0f, 0.0f));
    }
    // The vignette starts invisible. The instance is kept in VignetteMaterial so that its strength
    // can be changed after the build.
    VignetteMaterial->SetScalarParameterValue("Vis", 0.0f);
    Volume->AddOrUpdateBlendable(VignetteMaterial, 1.0f);
}
