// The furniture that drifts through the void, built in code at start-up and registered under
// /Game paths so the visual slots can name them. Life size, each standing on the origin with its
// front toward +X (the window, its curtains: a wall piece in the X-Z plane, facing +Y):
//   Void.Drift.ArmChair   an armchair 88 cm deep, 86 wide, 106 high;
//   Void.Drift.Bookshelf  a bookshelf 90 cm wide, 34 deep, 190 high, four shelves of books;
//   Void.Chair            a dining chair, its seat 46 cm up, its back 96 cm high;
//   Void.Drift.Window     a window 120 cm wide and 150 high, its frame 12 cm deep;
//   Void.Drift.Curtains   two curtains and their rail, for a window of that size;
//   Void.Drift.Sideboard  a sideboard 150 cm wide, 46 deep, 86 high;
//   Void.Drift.Vase       a vase 26 cm across and 42 high;
//   Void.Drift.Books      a leaning stack of four books about 30 x 24 x 20 cm;
//   Void.Cabinet          a cabinet 80 cm wide, 46 deep, 182 high.

#include "Meshes/MorvekShapeMeshBuilder.h"

#include "Render/MeshRegistry.h"

namespace
{
using EShape = FMorvekShapeMeshBuilder::EShape;

const FColor Walnut(92, 58, 36);
const FColor WalnutLight(122, 82, 52);
const FColor Oak(150, 108, 64);
const FColor Velvet(132, 36, 40);
const FColor VelvetDark(96, 26, 30);
const FColor Brass(206, 164, 74);
const FColor Glass(150, 180, 200);
const FColor Linen(210, 196, 168);
const FColor Curtain(86, 52, 96);
const FColor Porcelain(226, 228, 236);
const FColor Glaze(64, 96, 156);
const FColor BookColors[] = {FColor(140, 40, 36), FColor(40, 76, 120), FColor(56, 104, 60), FColor(170, 130, 60), FColor(90, 60, 110)};
const FColor Paper(232, 222, 196);

// Four legs of Height cm under a top Depth (X) by Width (Y), set in by Inset.
void AddLegs(FMorvekShapeMeshBuilder& B, double Depth, double Width, double Height, double Inset, double Thickness,
             const FColor& Color)
{
    for (const double X : {-1.0, 1.0})
        for (const double Y : {-1.0, 1.0})
            B.Add(EShape::Cube, FVector(X * (Depth / 2.0 - Inset), Y * (Width / 2.0 - Inset), Height / 2.0),
                  FVector(Thickness, Thickness, Height), Color);
}

std::shared_ptr<FMeshData> MakeArmChair()
{
    FMorvekShapeMeshBuilder B;
    AddLegs(B, 80.0, 76.0, 14.0, 6.0, 6.0, Walnut);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 28.0), FVector(88.0, 84.0, 28.0), VelvetDark);
    B.Add(EShape::Cube, FVector(6.0, 0.0, 46.0), FVector(72.0, 64.0, 12.0), Velvet);
    B.Add(EShape::Cube, FVector(-36.0, 0.0, 68.0), FVector(18.0, 84.0, 64.0), Velvet);
    B.Add(EShape::Sphere, FVector(-36.0, 0.0, 98.0), FVector(20.0, 84.0, 16.0), Velvet);
    for (const double Y : {-36.0, 36.0})
    {
        B.Add(EShape::Cube, FVector(2.0, Y, 54.0), FVector(82.0, 14.0, 24.0), Velvet);
        B.Add(EShape::Cylinder, FVector(2.0, Y, 66.0), FVector(16.0, 16.0, 82.0), Velvet, FRotator(90.0, 0.0, 0.0));
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeBookshelf()
{
    FMorvekShapeMeshBuilder B;
    for (const double Y : {-43.0, 43.0})
        B.Add(EShape::Cube, FVector(0.0, Y, 95.0), FVector(34.0, 4.0, 190.0), Walnut);
    B.Add(EShape::Cube, FVector(-15.0, 0.0, 95.0), FVector(2.0, 86.0, 190.0), WalnutLight);
    for (int32 K = 0; K < 5; ++K)
        B.Add(EShape::Cube, FVector(0.0, 0.0, 4.0 + 45.5 * K), FVector(34.0, 86.0, 4.0), Walnut);
    // Books on the four lower shelves, of varying thickness and height.
    for (int32 Shelf = 0; Shelf < 4; ++Shelf)
    {
        double Y = -40.0;
        for (int32 K = 0; Y < 36.0; ++K)
        {
            const double Thick = 4.0 + double((K * 7 + Shelf * 3) % 4);
            const double Tall = 24.0 + double((K * 5 + Shelf) % 4) * 3.5;
            B.Add(EShape::Cube, FVector(1.0, Y + Thick / 2.0, 6.0 + 45.5 * Shelf + Tall / 2.0), FVector(24.0, Thick - 0.5, Tall),
                  BookColors[(K + Shelf * 2) % 5]);
            Y += Thick;
        }
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeChair()
{
    FMorvekShapeMeshBuilder B;
    AddLegs(B, 44.0, 44.0, 42.0, 3.0, 4.0, Oak);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 44.0), FVector(46.0, 46.0, 4.0), Oak);
    B.Add(EShape::Cube, FVector(1.0, 0.0, 47.0), FVector(40.0, 40.0, 3.0), Velvet);
    for (const double Y : {-20.0, 20.0})
        B.Add(EShape::Cube, FVector(-21.0, Y, 71.0), FVector(4.0, 4.0, 50.0), Oak);
    B.Add(EShape::Cube, FVector(-21.0, 0.0, 90.0), FVector(4.0, 44.0, 12.0), Oak);
    B.Add(EShape::Cube, FVector(-21.0, 0.0, 68.0), FVector(3.0, 8.0, 34.0), Oak);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeWindow()
{
    FMorvekShapeMeshBuilder B;
    // Frame, sash bars and panes, in the X-Z plane.
    for (const double X : {-57.0, 57.0})
        B.Add(EShape::Cube, FVector(X, 0.0, 75.0), FVector(6.0, 12.0, 150.0), Linen);
    for (const double Z : {3.0, 147.0})
        B.Add(EShape::Cube, FVector(0.0, 0.0, Z), FVector(120.0, 12.0, 6.0), Linen);
    B.Add(EShape::Cube, FVector(0.0, 4.0, 2.5), FVector(132.0, 18.0, 5.0), Linen);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 75.0), FVector(4.0, 8.0, 144.0), Linen);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 80.0), FVector(108.0, 8.0, 4.0), Linen);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 75.0), FVector(108.0, 1.0, 138.0), Glass);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCurtains()
{
    FMorvekShapeMeshBuilder B;
    B.AddRod(FVector(-80.0, 6.0, 162.0), FVector(80.0, 6.0, 162.0), 3.0f, Brass);
    for (const double X : {-82.0, 82.0})
        B.Add(EShape::Sphere, FVector(X, 6.0, 162.0), FVector(6.0), Brass);
    // Each curtain hangs in folds: a row of flattened cylinders, drawn in at a tie.
    for (const double Side : {-1.0, 1.0})
    {
        for (int32 K = 0; K < 4; ++K)
            B.Add(EShape::Cylinder, FVector(Side * (72.0 - 8.0 * K), 8.0, 82.0), FVector(10.0, 6.0, 160.0), Curtain);
        B.Add(EShape::Cylinder, FVector(Side * 60.0, 8.0, 70.0), FVector(36.0, 10.0, 4.0), Brass);
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeSideboard()
{
    FMorvekShapeMeshBuilder B;
    AddLegs(B, 40.0, 144.0, 14.0, 4.0, 5.0, Walnut);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 48.0), FVector(44.0, 146.0, 68.0), Walnut);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 84.0), FVector(46.0, 150.0, 4.0), WalnutLight);
    // Three doors on the front, each with a brass knob.
    for (const double Y : {-48.0, 0.0, 48.0})
    {
        B.Add(EShape::Cube, FVector(22.5, Y, 48.0), FVector(1.5, 44.0, 60.0), WalnutLight);
        B.Add(EShape::Sphere, FVector(24.0, Y + 16.0, 52.0), FVector(3.0), Brass);
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeVase()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 2.0), FVector(14.0, 14.0, 4.0), Glaze);
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 15.0), FVector(26.0, 26.0, 26.0), Porcelain);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 32.0), FVector(10.0, 10.0, 14.0), Porcelain);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 40.0), FVector(15.0, 15.0, 4.0), Glaze);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 15.0), FVector(26.5, 26.5, 4.0), Glaze);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeBooks()
{
    FMorvekShapeMeshBuilder B;
    double Z = 0.0;
    const double Thick[] = {5.0, 4.0, 6.0, 4.5};
    for (int32 K = 0; K < 4; ++K)
    {
        const FRotator Turn(0.0, 8.0 * K - 12.0, 0.0);
        B.Add(EShape::Cube, FVector(0.6 * K, 0.0, Z + Thick[K] / 2.0), FVector(30.0 - K, 22.0 + K * 0.5, Thick[K]), BookColors[K], Turn);
        B.Add(EShape::Cube, FVector(0.6 * K + 1.0, 0.0, Z + Thick[K] / 2.0), FVector(28.0 - K, 21.0 + K * 0.5, Thick[K] - 1.0), Paper,
              Turn);
        Z += Thick[K];
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCabinet()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cube, FVector(0.0, 0.0, 5.0), FVector(48.0, 82.0, 10.0), Walnut);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 94.0), FVector(44.0, 78.0, 168.0), Walnut);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 180.0), FVector(50.0, 84.0, 4.0), WalnutLight);
    // Two tall doors with glazed upper panels, and a drawer below.
    for (const double Y : {-19.0, 19.0})
    {
        B.Add(EShape::Cube, FVector(22.5, Y, 108.0), FVector(1.5, 36.0, 130.0), WalnutLight);
        B.Add(EShape::Cube, FVector(23.5, Y, 128.0), FVector(0.5, 28.0, 70.0), Glass);
        B.Add(EShape::Sphere, FVector(24.5, Y * 0.2, 100.0), FVector(3.0), Brass);
    }
    B.Add(EShape::Cube, FVector(22.5, 0.0, 26.0), FVector(1.5, 74.0, 26.0), WalnutLight);
    B.Add(EShape::Cube, FVector(24.0, 0.0, 26.0), FVector(2.0, 14.0, 2.5), Brass);
    return B.Finish();
}

const struct FVoidDrifterMeshRegistration
{
    FVoidDrifterMeshRegistration()
    {
        FMeshRegistry& Registry = FMeshRegistry::Get();
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_ArmChair", MakeArmChair());
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_Bookshelf", MakeBookshelf());
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_Chair", MakeChair());
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_Window", MakeWindow());
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_Curtains", MakeCurtains());
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_Sideboard", MakeSideboard());
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_Vase", MakeVase());
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_Books", MakeBooks());
        Registry.Register("/Game/MorvekDemo/Art/Void/SM_MorvekVoid_Cabinet", MakeCabinet());
    }
} VoidDrifterMeshes;
}
