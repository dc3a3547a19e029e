// The tutorial forest's meshes, the training dummy's and the film camera's, built in code at start-up and registered
// under /Game paths so the visual slots can name them. Sizes follow the scenes' pivot scales:
//   Forest.Trunk      a trunk 16 x 16 x 95.5 cm, its foot at the origin;
//   Forest.Bush       a dome about 84 x 88 cm across and 52 cm high, its base at z 0 (two of them,
//                     one rolled over, make a leaf ball);
//   Forest.Vine       a vine hanging 95 cm up from z 0;
//   Forest.Mushrooms  a cluster of three mushrooms about 60 cm across;
//   Dummy.Body        a straw training dummy on its post, facing +X, its foot at the origin;
//   Dummy.Axe         a wooden axe, the haft up +Z from the grip at the origin, the blade toward +X.
//   Tutorial.TripodCamera  the film camera on its tripod, its lens 170 up looking along +X, the
//                     tripod's feet on z 0: the tutorial tripod's shapes as one mesh, so the
//                     tripod prop and the credits' audience show the same camera.
//   Tutorial.Ladder   rails and round rungs in the ladder frame (6 deep, 72 across, 300 up);
//   Tutorial.Stage, .Ledge, .Island, .Pier  earth blocks in layers with stones, at the blocks' sizes;
//   Tutorial.Wall.Back  planks and battens; Tutorial.Wall.Left  a hedge of leaf lumps;
//   Tutorial.Catwalk, .Catwalk.Landing  boards on stringers and joists.
// These last are centred boxes like the shapes they replace: their props stretch them onto the
// parts' box and lay the parts' own material on them, so the vertex colours only show where no
// material was set.

#include "Meshes/MorvekShapeMeshBuilder.h"

#include "Render/MeshRegistry.h"

#include <cmath>

namespace
{
using EShape = FMorvekShapeMeshBuilder::EShape;

const FColor BarkDark(70, 50, 40);
const FColor BarkLight(96, 70, 52);
const FColor LeafDark(40, 92, 44);
const FColor LeafLight(64, 126, 56);
const FColor Stem(222, 208, 180);
const FColor CapRed(196, 58, 44);
const FColor CapSpot(240, 236, 220);
const FColor Straw(214, 176, 96);
const FColor Burlap(170, 130, 84);
const FColor Rope(120, 90, 56);
const FColor Wood(110, 72, 40);
const FColor Steel(150, 156, 166);
const FColor TripodGrey(122, 122, 138);
const FColor CameraBody(230, 214, 184);
const FColor Glass(10, 10, 15);
const FColor RecordRed(255, 26, 15);

std::shared_ptr<FMeshData> MakeTrunk()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 47.75), FVector(14.0, 14.0, 95.5), BarkDark);
    // A flared foot and a few bark ridges.
    B.Add(EShape::Cone, FVector(0.0, 0.0, 6.0), FVector(16.0, 16.0, 12.0), BarkDark);
    for (int32 K = 0; K < 4; ++K)
    {
        const double A = K * PI / 2.0 + 0.4;
        B.Add(EShape::Cube, FVector(6.6 * std::cos(A), 6.6 * std::sin(A), 40.0), FVector(2.0, 2.0, 70.0), BarkLight,
              FRotator(0.0, K * 90.0 + 23.0, 0.0));
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeBush()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Dome, FVector::ZeroVector, FVector(84.0, 88.0, 104.0), LeafDark);
    // Lumps of leaves over the dome, so its outline is not a plain half ball.
    struct FLump
    {
        double X, Y, Z, R;
    };
    for (const FLump& L : {FLump{22, 14, 24, 34}, FLump{-20, 18, 20, 32}, FLump{4, -24, 22, 34}, FLump{-6, 2, 36, 30}})
        B.Add(EShape::Dome, FVector(L.X, L.Y, L.Z * 0.4), FVector(L.R, L.R, L.R * 1.2), LeafLight);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeVine()
{
    FMorvekShapeMeshBuilder B;
    B.AddRod(FVector(0.0, 0.0, 0.0), FVector(1.5, 0.0, 48.0), 2.2f, LeafDark);
    B.AddRod(FVector(1.5, 0.0, 48.0), FVector(0.0, 0.0, 95.0), 2.2f, LeafDark);
    for (int32 K = 0; K < 7; ++K)
    {
        const double Z = 8.0 + 12.5 * K, Side = K % 2 == 0 ? 1.0 : -1.0;
        B.Add(EShape::Sphere, FVector(1.0, 4.0 * Side, Z), FVector(3.0, 8.0, 5.0), LeafLight, FRotator(0.0, 0.0, 25.0 * Side));
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeMushrooms()
{
    FMorvekShapeMeshBuilder B;
    struct FCap
    {
        double X, Y, Height, Width;
    };
    for (const FCap& C : {FCap{0, 0, 34, 30}, FCap{-18, 12, 22, 20}, FCap{16, -14, 16, 16}})
    {
        B.Add(EShape::Cylinder, FVector(C.X, C.Y, C.Height * 0.5), FVector(C.Width * 0.25, C.Width * 0.25, C.Height), Stem);
        B.Add(EShape::Dome, FVector(C.X, C.Y, C.Height - 2.0), FVector(C.Width, C.Width, C.Width * 0.9), CapRed);
        for (int32 K = 0; K < 3; ++K)
        {
            const double A = K * 2.1 + C.X * 0.1;
            B.Add(EShape::Sphere, FVector(C.X + 0.28 * C.Width * std::cos(A), C.Y + 0.28 * C.Width * std::sin(A), C.Height + 0.2 * C.Width),
                  FVector(0.16 * C.Width), CapSpot);
        }
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeDummyBody()
{
    FMorvekShapeMeshBuilder B;
    // Post and cross foot.
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 60.0), FVector(12.0, 12.0, 120.0), Wood);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 4.0), FVector(90.0, 14.0, 8.0), Wood);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 4.0), FVector(14.0, 90.0, 8.0), Wood);
    // A stuffed sack body bound with rope, a round head, and the crossbar arms.
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 140.0), FVector(56.0, 70.0, 90.0), Burlap);
    for (const double Z : {112.0, 160.0})
        B.Add(EShape::Cylinder, FVector(0.0, 0.0, Z), FVector(54.0, 66.0, 5.0), Rope);
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 204.0), FVector(38.0, 38.0, 40.0), Burlap);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 186.0), FVector(18.0, 18.0, 6.0), Rope);
    B.AddRod(FVector(0.0, -62.0, 156.0), FVector(0.0, 62.0, 156.0), 8.0f, Wood);
    for (const double Y : {-62.0, 62.0})
        B.Add(EShape::Sphere, FVector(0.0, Y * 1.08, 156.0), FVector(14.0, 16.0, 22.0), Straw);
    // A painted face on the +X side: two eyes and a stitched mouth.
    for (const double Y : {-8.0, 8.0})
        B.Add(EShape::Sphere, FVector(17.5, Y, 210.0), FVector(3.0, 5.0, 5.0), FColor(30, 24, 20));
    B.Add(EShape::Cube, FVector(18.0, 0.0, 196.0), FVector(2.0, 14.0, 2.0), FColor(30, 24, 20));
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeDummyAxe()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 45.0), FVector(5.0, 5.0, 110.0), Wood);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, -8.0), FVector(6.5, 6.5, 6.0), Rope);
    // The head: a socket round the haft's top and a broad blade toward +X.
    B.Add(EShape::Cube, FVector(0.0, 0.0, 90.0), FVector(10.0, 7.0, 16.0), Steel);
    B.Add(EShape::Cube, FVector(16.0, 0.0, 90.0), FVector(24.0, 3.0, 20.0), Steel);
    B.Add(EShape::Cylinder, FVector(28.0, 0.0, 90.0), FVector(30.0, 3.0, 36.0), Steel, FRotator(0.0, 0.0, 90.0));
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeTripodCamera()
{
    FMorvekShapeMeshBuilder B;
    const FVector Head(-67.5, 0.0, 170.0);
    for (const FVector& Foot : {FVector(22.0, 0.0, 0.0), FVector(-155.0, 62.0, 0.0), FVector(-155.0, -62.0, 0.0)})
        B.AddRod(Foot, Head - FVector(0.0, 0.0, 46.0), 7.0f, TripodGrey);
    B.Add(EShape::Cylinder, Head - FVector(0.0, 0.0, 38.0), FVector(14.0, 14.0, 16.0), TripodGrey);
    B.Add(EShape::Cube, Head, FVector(87.0, 48.0, 60.0), CameraBody);
    const FRotator Barrel(90.0, 0.0, 0.0);
    B.Add(EShape::Cylinder, Head + FVector(52.5, 0.0, 0.0), FVector(36.0, 36.0, 18.0), Glass, Barrel);
    B.Add(EShape::Cylinder, Head + FVector(46.5, 0.0, 0.0), FVector(46.0, 46.0, 6.0), TripodGrey, Barrel);
    for (const double X : {25.5, -25.5})
        B.Add(EShape::Cylinder, Head + FVector(X, 0.0, 55.0), FVector(54.0, 54.0, 13.0), TripodGrey, FRotator(0.0, 0.0, 90.0));
    B.Add(EShape::Cube, Head + FVector(-12.0, -31.0, 9.0), FVector(42.0, 13.0, 16.0), TripodGrey);
    B.Add(EShape::Sphere, Head + FVector(40.5, 18.0, 21.0), FVector(9.0), RecordRed);
    return B.Finish();
}

const FColor EarthBrown(112, 92, 104);
const FColor Stone(130, 122, 126);
const FColor LadderWood(60, 44, 34);
const FColor Plank(90, 70, 56);
const FColor Hedge(40, 96, 40);

// A small repeatable generator, so the stones lie the same on every build.
struct FSeeded
{
    uint32 State;
    double Next()
    {
        State = State * 1664525u + 1013904223u;
        return double(State >> 8) / double(1u << 24);
    }
};

std::shared_ptr<FMeshData> MakeLadder()
{
    FMorvekShapeMeshBuilder B;
    const double Depth = 6.0, Width = 72.0, Rail = 16.0, Height = 300.0, Spacing = 36.0;
    for (const double Side : {-1.0, 1.0})
        B.Add(EShape::Cube, FVector(0.0, Side * (Width - Rail) * 0.5, Height * 0.5), FVector(Depth, Rail, Height), LadderWood);
    // Round rungs run through both rails; their ends show flush on the rails' outer faces.
    for (int32 I = 0; I < 8; ++I)
        B.Add(EShape::Cylinder, FVector(0.0, 0.0, (I + 0.6) * Spacing), FVector(0.7 * Depth, 0.7 * Depth, Width), LadderWood,
              FRotator(0.0, 0.0, 90.0));
    return B.Finish();
}

// An earth block of Size centred on the origin: three layers, each a little narrower below, and
// stones set into the sides; the top stays one flat face at Size.Z / 2 for the grass cap.
std::shared_ptr<FMeshData> MakeEarthBlock(const FVector& Size, uint32 Seed)
{
    FMorvekShapeMeshBuilder B;
    const double Top = Size.Z * 0.5;
    const double Heights[] = {0.3 * Size.Z, 0.35 * Size.Z, 0.35 * Size.Z};
    double Z = Top;
    for (int32 Layer = 0; Layer < 3; ++Layer)
    {
        const double Inset = 8.0 * Layer;
        B.Add(EShape::Cube, FVector(0.0, 0.0, Z - Heights[Layer] * 0.5), FVector(Size.X - 2 * Inset, Size.Y - 2 * Inset, Heights[Layer]),
              EarthBrown);
        Z -= Heights[Layer];
    }
    FSeeded Random{Seed};
    auto Stones = [&](double Length, auto&& Place) {
        for (double T = -Length * 0.5 + 60.0; T < Length * 0.5 - 40.0; T += 110.0 + 60.0 * Random.Next())
        {
            const double R = 18.0 + 14.0 * Random.Next();
            const double H = -Top + R + (Size.Z - 2.0 * R - 60.0) * Random.Next();
            Place(T, H, R);
        }
    };
    for (const double Side : {-1.0, 1.0})
    {
        Stones(Size.X, [&](double T, double H, double R) {
            B.Add(EShape::Sphere, FVector(T, Side * (Size.Y * 0.5 - R), H), FVector(1.6 * R, 2.0 * R, 1.4 * R), Stone);
        });
        Stones(Size.Y, [&](double T, double H, double R) {
            B.Add(EShape::Sphere, FVector(Side * (Size.X * 0.5 - R), T, H), FVector(2.0 * R, 1.6 * R, 1.4 * R), Stone);
        });
    }
    return B.Finish();
}

// The back wall: a core with upright planks on its front (+Y) face and two battens across them.
std::shared_ptr<FMeshData> MakePlankWall()
{
    FMorvekShapeMeshBuilder B;
    const FVector Size(2300.0, 120.0, 1300.0);
    B.Add(EShape::Cube, FVector(0.0, -10.0, 0.0), FVector(Size.X, 100.0, Size.Z), Plank);
    for (double X = -Size.X * 0.5 + 50.0; X < Size.X * 0.5; X += 100.0)
        B.Add(EShape::Cube, FVector(X, 48.0, 0.0), FVector(96.0, 16.0, Size.Z), Plank);
    for (const double BattenZ : {-400.0, 400.0})
        B.Add(EShape::Cube, FVector(0.0, 58.0, BattenZ), FVector(Size.X, 4.0, 30.0), LadderWood);
    return B.Finish();
}

// The left wall: a thin core covered on both faces with lumps of leaves.
std::shared_ptr<FMeshData> MakeHedgeWall()
{
    FMorvekShapeMeshBuilder B;
    const FVector Size(20.0, 310.0, 700.0);
    B.Add(EShape::Cube, FVector::ZeroVector, FVector(14.0, Size.Y, Size.Z), Hedge);
    FSeeded Random{7u};
    for (double Y = -Size.Y * 0.5 + 35.0; Y < Size.Y * 0.5; Y += 70.0)
        for (double Z = -Size.Z * 0.5 + 40.0; Z < Size.Z * 0.5; Z += 80.0)
            for (const double Side : {-1.0, 1.0})
                B.Add(EShape::Sphere, FVector(Side * 7.0, Y + 10.0 * (Random.Next() - 0.5), Z + 16.0 * (Random.Next() - 0.5)),
                      FVector(6.0, 70.0, 84.0), Hedge);
    return B.Finish();
}

// Boards across the walk's length on two stringers, joists under them every metre; Size is the
// walk's box, its top the boards' top.
std::shared_ptr<FMeshData> MakeBoards(const FVector& Size)
{
    FMorvekShapeMeshBuilder B;
    const double Top = Size.Z * 0.5;
    for (double X = -Size.X * 0.5 + 10.0; X < Size.X * 0.5; X += 20.0)
        B.Add(EShape::Cube, FVector(X, 0.0, Top - 3.0), FVector(18.0, Size.Y, 6.0), Plank);
    for (const double Side : {-1.0, 1.0})
        B.Add(EShape::Cube, FVector(0.0, Side * (Size.Y * 0.5 - 8.0), Top - 6.0 - (Size.Z - 6.0) * 0.5),
              FVector(Size.X, 12.0, Size.Z - 6.0), LadderWood);
    for (double X = -Size.X * 0.5 + 30.0; X < Size.X * 0.5 - 20.0; X += 100.0)
        B.Add(EShape::Cube, FVector(X, 0.0, Top - 6.0 - 4.0), FVector(8.0, Size.Y - 28.0, 8.0), LadderWood);
    return B.Finish();
}

const struct FForestMeshRegistration
{
    FForestMeshRegistration()
    {
        FMeshRegistry& Registry = FMeshRegistry::Get();
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Forest/SM_MorvekForest_Trunk", [] { return MakeTrunk(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Forest/SM_MorvekForest_Bush", [] { return MakeBush(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Forest/SM_MorvekForest_Vine", [] { return MakeVine(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Forest/SM_MorvekForest_Mushrooms", [] { return MakeMushrooms(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Dummy/SM_MorvekDummy_Body", [] { return MakeDummyBody(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Dummy/SM_MorvekDummy_Axe", [] { return MakeDummyAxe(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_TripodCamera", [] { return MakeTripodCamera(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_Ladder", [] { return MakeLadder(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_Stage", [] { return MakeEarthBlock(FVector(1900.0, 310.0, 320.0), 11u); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_Ledge", [] { return MakeEarthBlock(FVector(560.0, 180.0, 330.0), 23u); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_Island", [] { return MakeEarthBlock(FVector(840.0, 700.0, 320.0), 37u); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_Pier", [] { return MakeEarthBlock(FVector(1615.0, 240.0, 320.0), 41u); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_WallBack", [] { return MakePlankWall(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_WallLeft", [] { return MakeHedgeWall(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_Catwalk", [] { return MakeBoards(FVector(920.0, 150.0, 20.0)); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Tutorial/SM_MorvekTutorial_Landing", [] { return MakeBoards(FVector(310.0, 115.0, 20.0)); });
    }
} ForestMeshes;
}
