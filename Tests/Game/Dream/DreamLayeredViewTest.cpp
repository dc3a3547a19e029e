// The dream's layered view: full-level pictures re-fitted about the side camera's line of sight so
// they line up with the level plane from any depth, the blocks and pictures fading against each
// other, and the background zones cross-fading by the camera's place (zone mode's boundary and
// blend, cave mode's cuts).

#include "Support/DreamTestWorld.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/StaticMeshComponent.h"

namespace
{
// A flat level W tiles wide with Extra members appended to the file's root.
FString LayeredLevel(const char* Extra = "")
{
    FString Text = R"({"W": 80, "H": 6, "solid": [)";
    for (int32 Row = 0; Row < 6; ++Row)
        Text += Printf("%s\"%s\"", Row ? ", " : "", FString(80, Row >= 4 ? '#' : '.').c_str());
    return Text + R"(], "start": {"x": 40, "y": 64})" + Extra + "}";
}

float Scalar(const UMaterialInstanceDynamic* M, const char* Name)
{
    float V = -1.0f;
    EXPECT_TRUE(M && M->GetScalarParameterValue(Name, V)) << Name;
    return V;
}

FLinearColor Vector(const UMaterialInstanceDynamic* M, const char* Name)
{
    FLinearColor V(-1.0f, -1.0f, -1.0f, -1.0f);
    EXPECT_TRUE(M && M->GetVectorParameterValue(Name, V)) << Name;
    return V;
}
}

TEST(DreamLayeredView, APictureIsFittedAboutTheSideCamerasLineOfSight)
{
    FDreamTestWorld W(LayeredLevel());
    AMorvekDreamScene& S = *W.Scene;
    ASSERT_NE(S.TerrainLayer, nullptr);
    ASSERT_NE(S.TerrainMaterial, nullptr);
    const FVector O = GetDreamOrigin();
    const FVector2D Level(80 * 64.0, 6 * 64.0);   // 80 x 6 tiles of 16 dream pixels, 4 cm each
    struct FCase
    {
        const char* Name;
        bool bFullySideView;
        double CameraY;   // cm in front of the level plane
        float PlaneY;
        double K;         // the share of the way to the camera: the plane shrinks by 1 - K
    };
    const FCase Cases[] = {
        {"the terrain plane 60 cm behind, camera 18318 cm out", true, 18318.0, -60.0f, -60.0 / 18318.0},
        {"a plane halfway to the camera", true, 18318.0, 9159.0f, 0.5},
        {"the level plane itself", true, 18318.0, 0.0f, 0.0},
        {"outside the full side view", false, 18318.0, -60.0f, 0.0},
        {"a camera at the level plane", true, 0.5, -60.0f, 0.0},
    };
    for (const FCase& C : Cases)
    {
        S.bFullySideView = C.bFullySideView;
        S.SideCameraLocation = FVector(O.X + 900.0, O.Y + C.CameraY, O.Z - 150.0);
        EXPECT_NEAR(S.GetParallaxFraction(C.PlaneY), C.K, 1e-9) << C.Name;
        S.FitPlaneToView(S.TerrainLayer, S.TerrainMaterial, C.PlaneY, "TexSize");
        const double Scale = 1.0 - C.K;
        const double Left = O.X + 900.0 * C.K, Top = O.Z - 150.0 * C.K;
        const FVector Location = S.TerrainLayer->GetRelativeLocation();
        EXPECT_NEAR(S.TerrainLayer->GetRelativeScale3D().X, Scale * Level.X / 100.0, 1e-6) << C.Name;
        EXPECT_NEAR(S.TerrainLayer->GetRelativeScale3D().Y, Scale * Level.Y / 100.0, 1e-6) << C.Name;
        EXPECT_NEAR(Location.X, Left + Scale * Level.X / 2.0, 1e-3) << C.Name;
        EXPECT_NEAR(Location.Y, C.PlaneY, 1e-3) << C.Name;
        EXPECT_NEAR(Location.Z, Top - Scale * Level.Y / 2.0, 1e-3) << C.Name;
        const FLinearColor Origin = Vector(S.TerrainMaterial, "TexOrigin"), Size = Vector(S.TerrainMaterial, "TexSize");
        EXPECT_NEAR(Origin.R, Left, 0.01) << C.Name;
        EXPECT_NEAR(Origin.B, Top, 0.01) << C.Name;
        EXPECT_NEAR(Size.R, Scale * Level.X, 0.01) << C.Name;
        EXPECT_NEAR(Size.G, Scale * Level.Y, 0.01) << C.Name;
    }
    // The worked case: enlarged by exactly 1 + 60 / 18318.
    S.bFullySideView = true;
    S.SideCameraLocation = FVector(O.X, O.Y + 18318.0, O.Z);
    S.FitPlaneToView(S.TerrainLayer, S.TerrainMaterial, -60.0f, "TexSize");
    EXPECT_NEAR(S.TerrainLayer->GetRelativeScale3D().X / (Level.X / 100.0), 1.0 + 60.0 / 18318.0, 1e-9);
}

TEST(DreamLayeredView, TheFullSideViewHidesTheBlocksAndTheBackPictureRetreatsInThreeD)
{
    FDreamTestWorld W(LayeredLevel());
    W.BeginPlay();
    AMorvekDreamScene& S = *W.Scene;
    ASSERT_FALSE(S.Blocks.empty());
    ASSERT_FALSE(S.BlockMaterials.empty());
    ASSERT_NE(S.BackLayer, nullptr);
    ASSERT_FLOAT_EQ(AMorvekPlayerCharacter::GetSideViewWeight(W.Player), 1.0f);

    S.UpdateLayers(W.Player, 0.0f);
    EXPECT_FALSE(S.Blocks.front()->IsVisible());
    EXPECT_TRUE(S.TerrainLayer->IsVisible());
    EXPECT_FLOAT_EQ(Scalar(S.BlockMaterials.front(), "Fade"), 0.0f);
    EXPECT_FLOAT_EQ(Scalar(S.TerrainMaterial, "Fade"), 1.0f);
    EXPECT_DOUBLE_EQ(S.BackLayer->GetRelativeLocation().Y, -80.0);

    // Halfway through the shift the blocks show and the back picture stands halfway (by
    // smoothstep) toward 5 cm in front of the blocks' back faces: -80 + (5 - 192 + 80) / 2.
    S.UpdateLayers(W.Player, 0.5f);
    EXPECT_TRUE(S.Blocks.front()->IsVisible());
    EXPECT_NEAR(S.BackLayer->GetRelativeLocation().Y, -133.5, 1e-4);
    S.UpdateLayers(W.Player, 1.0f);
    EXPECT_NEAR(S.BackLayer->GetRelativeLocation().Y, -187.0, 1e-4);
}

TEST(DreamLayeredView, ZoneBackgroundsCrossFadeAroundTheBoundaryBetweenTheirCameraBoxes)
{
    // Listed out of order: zones go by their middles. No "cutX": the boundary is halfway between
    // the first zone's camera box end (300) and the second's start (500).
    FDreamTestWorld W(LayeredLevel(R"(, "backgrounds": {"BLEND": 120, "zones": [
        {"id": "far", "mx": 600, "cx0": 500, "cx1": 900, "stripW": 64, "stripH": 32, "base": "#405060"},
        {"id": "near", "mx": 100, "cx0": 0, "cx1": 300, "stripW": 64, "stripH": 32, "base": "#102030"}]})"));
    W.BeginPlay();
    AMorvekDreamScene& S = *W.Scene;
    ASSERT_EQ(S.Level.Backgrounds.Layers.size(), 2u);
    const FMorvekDreamBackgroundLayer& First = S.Level.Backgrounds.Layers[1];
    const FMorvekDreamBackgroundLayer& Second = S.Level.Backgrounds.Layers[0];
    ASSERT_NE(First.Plane, nullptr);
    ASSERT_NE(Second.Plane, nullptr);
    struct FCase
    {
        double Cx;
        float FirstFade, SecondFade;   // -1: hidden (weight 0)
        bool bSecondDominant;
    };
    const FCase Cases[] = {
        {200.0, 1.0f, -1.0f, false},
        {340.0, 1.0f, -1.0f, false},   // the blend starts 60 px before the boundary
        {400.0, 1.0f, 0.5f, false},    // even weights: the first stays dominant
        {401.0, 59.0f / 120.0f, 1.0f, true},
        {430.0, 0.25f, 1.0f, true},
        {460.0, -1.0f, 1.0f, true},    // and ends 60 px after it
        {800.0, -1.0f, 1.0f, true},
    };
    const double BackY = -double(S.BackgroundDepth);
    for (const FCase& C : Cases)
    {
        S.CameraTargetPx = FVector2D(C.Cx, 40.0);
        S.UpdateBackgrounds();
        EXPECT_EQ(First.Plane->IsVisible(), C.FirstFade >= 0.0f) << C.Cx;
        EXPECT_EQ(Second.Plane->IsVisible(), C.SecondFade >= 0.0f) << C.Cx;
        if (C.FirstFade >= 0.0f)
        {
            EXPECT_NEAR(Scalar(First.Material, "Fade"), C.FirstFade, 1e-4) << C.Cx;
        }
        if (C.SecondFade >= 0.0f)
        {
            EXPECT_NEAR(Scalar(Second.Material, "Fade"), C.SecondFade, 1e-4) << C.Cx;
        }
        const FMorvekDreamBackgroundLayer& Dominant = C.bSecondDominant ? Second : First;
        EXPECT_EQ(Vector(S.BackdropMaterial, "Tint"), Dominant.Color) << C.Cx;
        EXPECT_NEAR(Dominant.Plane->GetRelativeLocation().Y, BackY, 1e-6) << C.Cx;   // the other stands 15 cm nearer
        const FMorvekDreamBackgroundLayer& Other = C.bSecondDominant ? First : Second;
        if (Other.Plane->IsVisible())
        {
            EXPECT_NEAR(Other.Plane->GetRelativeLocation().Y, BackY + 15.0, 1e-6) << C.Cx;
        }
    }
}

TEST(DreamLayeredView, CaveZonesCrossFadeOverTheWidthOfTheirCut)
{
    FDreamTestWorld W(LayeredLevel(R"(, "backgrounds": {"mode": "cave",
        "zones": [{"id": "camp", "top": "#2b3a3f"}, {"id": "grove", "top": "#24402e"}],
        "cuts": [[1000, 200]],
        "layers": [{"image": "a", "zone": "camp", "f": 0.25, "depth": "far", "w": 64, "h": 32},
                   {"image": "b", "zone": "grove", "f": 0.5, "depth": "mid", "w": 64, "h": 32}]})"));
    W.BeginPlay();
    AMorvekDreamScene& S = *W.Scene;
    const FMorvekDreamBackgrounds& Bg = S.Level.Backgrounds;
    ASSERT_TRUE(Bg.bCaveMode);
    ASSERT_EQ(Bg.Layers.size(), 2u);
    const FMorvekDreamBackgroundLayer& Camp = Bg.Layers[0];
    const FMorvekDreamBackgroundLayer& Grove = Bg.Layers[1];
    ASSERT_NE(Camp.Plane, nullptr);
    ASSERT_NE(Grove.Plane, nullptr);
    struct FCase
    {
        double Cx;
        float CampFade, GroveFade;   // -1: hidden
        bool bGroveDominant;
    };
    const FCase Cases[] = {
        {500.0, 1.0f, -1.0f, false},
        {900.0, 1.0f, -1.0f, false},   // the cut's 200 px start here
        {950.0, 1.0f, 0.25f, false},
        {1000.0, 1.0f, 0.5f, false},   // even: the lower zone stays dominant
        {1050.0, 0.25f, 1.0f, true},
        {1100.0, -1.0f, 1.0f, true},
        {1600.0, -1.0f, 1.0f, true},
    };
    const double BackY = -double(S.BackgroundDepth);
    for (const FCase& C : Cases)
    {
        S.CameraTargetPx = FVector2D(C.Cx, 40.0);
        S.UpdateBackgrounds();
        EXPECT_EQ(Camp.Plane->IsVisible(), C.CampFade >= 0.0f) << C.Cx;
        EXPECT_EQ(Grove.Plane->IsVisible(), C.GroveFade >= 0.0f) << C.Cx;
        if (C.CampFade >= 0.0f)
        {
            EXPECT_NEAR(Scalar(Camp.Material, "Fade"), C.CampFade, 1e-4) << C.Cx;
        }
        if (C.GroveFade >= 0.0f)
        {
            EXPECT_NEAR(Scalar(Grove.Material, "Fade"), C.GroveFade, 1e-4) << C.Cx;
        }
        EXPECT_EQ(Vector(S.BackdropMaterial, "Tint"), Bg.CaveZoneColors[C.bGroveDominant ? 1 : 0]) << C.Cx;
        // Far layers stand 20 cm and mid layers 10 cm behind near ones; a fading zone's 40 cm nearer.
        if (Camp.Plane->IsVisible())
        {
            EXPECT_NEAR(Camp.Plane->GetRelativeLocation().Y, BackY - 20.0 + (C.bGroveDominant ? 40.0 : 0.0), 1e-6) << C.Cx;
        }
        if (Grove.Plane->IsVisible())
        {
            EXPECT_NEAR(Grove.Plane->GetRelativeLocation().Y, BackY - 10.0 + (C.bGroveDominant ? 0.0 : 40.0), 1e-6) << C.Cx;
        }
    }
}
