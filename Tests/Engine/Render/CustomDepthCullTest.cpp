// Where the renderer leaves out custom-depth draws that only hide what lies behind them: wholly
// where they lie behind everything else in custom depth, and outside the screen rectangles of what
// can lie behind them.

#include "Render/CustomDepthCull.h"

#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/RenderScene.h"
#include "Render/SceneDrawList.h"
#include "Render/ViewMatrices.h"

#include "Core/Math/RotationMatrix.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
std::shared_ptr<FMaterialInstance> MakeMaterial(bool bPlacesVertices)
{
    static const FMaterialDefinition* Placed = [] {
        FMaterialDefinition D;
        D.Path = FName("/Game/Test/M_CustomDepthPlaced");
        D.VertexSource = "void MaterialVertex(inout FMaterialVertexInputs V) {}\n";
        D.FragmentSource = "void MaterialMain(inout FMaterialInputs M) {}\n";
        return FMaterialRegistry::Get().Register(D);
    }();
    return FMaterialInstance::Create(bPlacesVertices ? Placed
                                                     : FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial"));
}

// A plane of the given kind facing the default camera (at the origin, looking down +X), Size
// centimetres across, at X = Distance, turned by Tilt degrees about the vertical.
struct FPlane
{
    bool bOnlyHides;
    double Distance;
    double Size = 400.0;
    double Tilt = 0.0;
    bool bPlacesVertices = false;
};

struct FCullCase
{
    const char* Name;
    std::vector<FPlane> Planes;
    // Per plane in the order given: '1' drawn into custom depth, '0' left out.
    std::string Expected;
};

const std::vector<FCullCase> CullCases = {
    {"a card behind the tagged plane", {{false, 1000.0}, {true, 1500.0}}, "10"},
    {"a card in front of the tagged plane", {{false, 1000.0}, {true, 800.0}}, "11"},
    {"cards with nothing tagged", {{true, 800.0}, {true, 1500.0}}, "00"},
    {"cards on both sides of two tagged planes", {{true, 500.0}, {false, 700.0}, {true, 1200.0}, {false, 1100.0}}, "1101"},
    // The tagged plane turned edge-on reaches 1000 +- 200 cm: past a card at 1100, short of one at 1300.
    {"a tagged plane that reaches behind a card", {{false, 1000.0, 400.0, 90.0}, {true, 1100.0}, {true, 1300.0}}, "110"},
    // The card turned edge-on reaches from 1400 to 1800 cm: in front of the tagged plane's back at 1500.
    {"a card that reaches in front of the tagged plane", {{false, 1500.0}, {true, 1600.0, 400.0, 90.0}}, "11"},
    // A material that places its own vertices may move them anywhere in the draw's sphere.
    {"a card whose material places its vertices", {{false, 1000.0}, {true, 1500.0, 2000.0, 0.0, true}}, "11"},
    {"the same card without a vertex stage", {{false, 1000.0}, {true, 1500.0, 2000.0, 0.0, false}}, "10"},
};

std::vector<CustomDepthCull::FDraw> Draws(const FCullCase& Case, const FSceneView& View, std::string& OutPicks)
{
    const FViewMatrices Matrices = ViewMatrices::Compute(View, 1920, 1080);
    FRenderScene Scene;
    std::map<uint32, size_t> Order;
    for (size_t I = 0; I < Case.Planes.size(); ++I)
    {
        const FPlane& Plane = Case.Planes[I];
        const FMatrix Facing = FRotationMatrix::MakeFromXY(FVector(0, 1, 0), FVector(0, 0, -1));
        const FMatrix Turn = FRotationMatrix(FRotator(0.0, Plane.Tilt, 0.0));
        FPrimitiveDesc Desc;
        Desc.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
        Desc.LocalToWorld = FMatrix::MakeScale(FVector(Plane.Size / 100.0, Plane.Size / 100.0, 1.0)) * Facing * Turn *
                            FMatrix::MakeTranslation(FVector(Plane.Distance, 0, 0));
        Desc.Materials = {MakeMaterial(Plane.bPlacesVertices)};
        Desc.bRenderCustomDepth = true;
        Desc.CustomDepthStencilValue = Plane.bOnlyHides ? 7 : 1;
        Desc.bCustomDepthOnlyHides = Plane.bOnlyHides;
        Order[Scene.AddPrimitive(Desc).Index] = I;
    }
    const FViewDrawList List = SceneDrawList::Build(Scene, View, Matrices);
    std::vector<const FMeshDrawItem*> Items;
    for (const FMeshDrawItem& Item : List.Items)
        if (Item.Info->Desc.bRenderCustomDepth)
            Items.push_back(&Item);
    const std::vector<CustomDepthCull::FDraw> Picked = CustomDepthCull::PickDraws(Items, Matrices);
    OutPicks.assign(Case.Planes.size(), '?');
    std::vector<CustomDepthCull::FDraw> Out(Case.Planes.size());
    for (size_t I = 0; I < Items.size(); ++I)
    {
        OutPicks[Order[Items[I]->Primitive.Index]] = Picked[I].bDraw ? '1' : '0';
        Out[Order[Items[I]->Primitive.Index]] = Picked[I];
    }
    return Out;
}

std::string Picks(const FCullCase& Case, const FSceneView& View)
{
    std::string Out;
    (void)Draws(Case, View, Out);
    return Out;
}
}

TEST(CustomDepthCullTest, LeavesOutWhatOnlyHidesWhereNothingElseLiesBehindIt)
{
    FSceneView Perspective;
    Perspective.FOV = 90.0f;
    FSceneView Orthographic = Perspective;
    Orthographic.OrthoWidth = 4000.0f;
    for (const FCullCase& Case : CullCases)
    {
        EXPECT_EQ(Picks(Case, Perspective), Case.Expected) << Case.Name << " (perspective)";
        EXPECT_EQ(Picks(Case, Orthographic), Case.Expected) << Case.Name << " (orthographic)";
    }
}

// A card in front of a small tagged plane matters only over the plane's rectangle; one in front of
// a tagged plane the camera stands in, everywhere.
TEST(CustomDepthCullTest, ACardInFrontDrawsOnlyOverWhatLiesBehindIt)
{
    FSceneView Perspective;
    Perspective.FOV = 90.0f;
    FSceneView Orthographic = Perspective;
    Orthographic.OrthoWidth = 4000.0f;
    // The 1 m plane at 10 m spans 0.05 of the half width (0.0889 of the half height at 16:9) in
    // perspective, 0.025 (0.0444) in the 40 m wide orthographic view.
    const FCullCase Small{"a card before a small plane", {{false, 1000.0, 100.0}, {true, 800.0, 4000.0}}, "11"};
    for (const auto& [View, HalfX] : {std::pair{Perspective, 0.05}, std::pair{Orthographic, 0.025}})
    {
        std::string Picked;
        const CustomDepthCull::FDraw Card = Draws(Small, View, Picked)[1];
        const double HalfY = HalfX * 1920.0 / 1080.0;
        EXPECT_EQ(Picked, Small.Expected);
        EXPECT_FALSE(Card.bWhole);
        EXPECT_NEAR(Card.MinX, -HalfX, 1e-6);
        EXPECT_NEAR(Card.MaxX, HalfX, 1e-6);
        EXPECT_NEAR(Card.MinY, -HalfY, 1e-6);
        EXPECT_NEAR(Card.MaxY, HalfY, 1e-6);
    }
    // The tagged plane reaches from in front of the camera to behind it.
    const FCullCase Around{"a card before a plane round the camera", {{false, 0.0, 400.0, 90.0}, {true, 100.0, 4000.0}}, "11"};
    std::string Picked;
    const CustomDepthCull::FDraw Card = Draws(Around, Perspective, Picked)[1];
    EXPECT_EQ(Picked, Around.Expected);
    EXPECT_TRUE(Card.bWhole);
}
