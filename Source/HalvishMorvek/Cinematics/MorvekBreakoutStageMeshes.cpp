// The breakout stair's meshes, built in code at start-up and registered under /Game paths so the
// visual slots can name them. The stage turns both by yaw 90, so model +X runs across the stair
// and model -Y up it:
//   SM_RuinStair  one side of a broken step, 60 x 68 x 42 cm (half size 30, 34, 21): a slab with
//                 a riser at -Y, a low parapet on the outer edge (+X) and a ragged inner edge (-X);
//   SM_RuinArch   a ruined arch 56 cm wide and 62 cm high, 12 cm thick (Y), one stone of its
//                 curve fallen out, standing on its feet at z 0.

#include "Meshes/MorvekShapeMeshBuilder.h"

#include "Render/MeshRegistry.h"

#include <cmath>

namespace
{
using EShape = FMorvekShapeMeshBuilder::EShape;

const FColor Stone(92, 86, 112);
const FColor StoneDark(62, 58, 80);
const FColor StoneLight(124, 118, 148);

std::shared_ptr<FMeshData> MakeRuinStair()
{
    FMorvekShapeMeshBuilder B;
    // The lower tread (+Y half) and its slab, then the riser carrying the upper tread.
    B.Add(EShape::Cube, FVector(0.0, 0.0, -9.0), FVector(60.0, 68.0, 24.0), Stone);
    B.Add(EShape::Cube, FVector(0.0, -17.0, 12.0), FVector(60.0, 34.0, 18.0), Stone);
    // Worn nosings along both tread edges.
    B.Add(EShape::Cube, FVector(0.0, 32.5, 2.0), FVector(58.0, 3.0, 3.0), StoneLight);
    B.Add(EShape::Cube, FVector(0.0, -1.5, 20.0), FVector(58.0, 3.0, 2.0), StoneLight);
    // The outer parapet stub on the lower tread.
    B.Add(EShape::Cube, FVector(27.0, 16.0, 8.0), FVector(6.0, 34.0, 10.0), StoneDark);
    // The inner edge where the stair broke: chunks jutting out at odd angles.
    struct FChunk
    {
        double Y, Z, SY, SZ, Roll;
    };
    for (const FChunk& C : {FChunk{24, -12, 14, 14, 18}, FChunk{6, -15, 16, 10, -24}, FChunk{-14, 6, 14, 22, 12},
                            FChunk{-28, -8, 10, 18, -16}})
        B.Add(EShape::Cube, FVector(-27.0, C.Y, C.Z), FVector(8.0, C.SY, C.SZ), StoneDark, FRotator(0.0, 9.0, C.Roll));
    // Loose rubble hanging under the slab.
    B.Add(EShape::Cube, FVector(6.0, 12.0, -18.0), FVector(22.0, 18.0, 6.0), StoneDark, FRotator(6.0, 20.0, 0.0));
    B.Add(EShape::Cube, FVector(-10.0, -18.0, -17.0), FVector(16.0, 20.0, 8.0), StoneDark, FRotator(-8.0, -14.0, 4.0));
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeRuinArch()
{
    FMorvekShapeMeshBuilder B;
    // Two jambs on plinths.
    for (const double X : {-23.0, 23.0})
    {
        B.Add(EShape::Cube, FVector(X, 0.0, 2.0), FVector(12.0, 12.0, 4.0), StoneDark);
        B.Add(EShape::Cube, FVector(X, 0.0, 20.0), FVector(9.0, 10.0, 32.0), Stone);
        B.Add(EShape::Cube, FVector(X, 0.0, 37.0), FVector(11.0, 11.0, 2.0), StoneLight);
    }
    // The curve: nine stones round a half circle of radius 23 over the jambs; the sixth is gone.
    constexpr double Radius = 23.0, Spring = 38.0;
    for (int32 I = 0; I < 9; ++I)
    {
        if (I == 5)
            continue;
        const double A = PI * (double(I) + 0.5) / 9.0;
        const FVector At(Radius * std::cos(A), 0.0, Spring + Radius * std::sin(A));
        B.Add(EShape::Cube, At, FVector(7.6, 10.0, 9.0), I == 4 ? StoneLight : Stone, FRotator(A * 180.0 / PI + 90.0, 0.0, 0.0));
    }
    return B.Finish();
}

const struct FBreakoutMeshRegistration
{
    FBreakoutMeshRegistration()
    {
        FMeshRegistry& Registry = FMeshRegistry::Get();
        Registry.Register("/Game/MorvekDemo/Art/Breakout/ruin_stair/StaticMeshes/SM_RuinStair", MakeRuinStair());
        Registry.Register("/Game/MorvekDemo/Art/Breakout/ruin_arch/StaticMeshes/SM_RuinArch", MakeRuinArch());
    }
} BreakoutMeshes;
}
