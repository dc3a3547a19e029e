// The giant crab's mesh, built in code at start-up and registered where the "Arena.Crab" visual
// slot names it; the arena's sea crab, the breakout's crystal crab, the ending's crowd and the
// credits' audience all use it. Model units, front toward +Y, feet on z 0: a shell about 92 x 76
// across rising to z 57 (height about 0.35 of the full width, legs included), three walking legs a
// side and two claws. The eight feet stand at the arena's leg-tip table, (+-72, -40), (+-80, -8),
// (+-74, 22) and the claws' tips at (+-28, 56), so the sea sprays at those points meet the feet.
// Its material lays a pale shell picture under the vertex colours.

#include "Meshes/MorvekShapeMeshBuilder.h"

#include "Render/MeshRegistry.h"

namespace
{
using EShape = FMorvekShapeMeshBuilder::EShape;

const FColor Shell(150, 58, 46);
const FColor ShellDark(104, 38, 34);
const FColor Belly(200, 156, 112);
const FColor Leg(160, 70, 50);
const FColor Joint(120, 48, 38);
const FColor Eye(24, 20, 22);

std::shared_ptr<FMeshData> MakeGiantCrab()
{
    FMorvekShapeMeshBuilder B;
    // Body: the belly under the shell, the shell's rim and its dome with a few knobs on it.
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 22.0), FVector(84.0, 68.0, 18.0), Belly);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 22.0), FVector(94.0, 78.0, 4.0), ShellDark);
    B.Add(EShape::Dome, FVector(0.0, 0.0, 22.0), FVector(92.0, 76.0, 70.0), Shell);
    struct FKnob
    {
        double X, Y, Z, R;
    };
    for (const FKnob& K : {FKnob{0, 16, 52, 9}, FKnob{-18, 6, 49, 8}, FKnob{18, 6, 49, 8}, FKnob{-12, -16, 50, 8}, FKnob{12, -16, 50, 8},
                           FKnob{-30, 18, 40, 7}, FKnob{30, 18, 40, 7}})
        B.Add(EShape::Sphere, FVector(K.X, K.Y, K.Z), FVector(K.R), ShellDark);

    // Eyes on stalks at the front.
    for (const double Side : {-1.0, 1.0})
    {
        B.AddRod(FVector(8.0 * Side, 30.0, 34.0), FVector(11.0 * Side, 37.0, 45.0), 3.0f, Leg);
        B.Add(EShape::Sphere, FVector(11.0 * Side, 37.5, 46.5), FVector(6.0), Eye);
    }

    // Walking legs: hip on the body's side, knee raised, foot at its table point.
    struct FLegRow
    {
        double HipY, KneeY, FootX, FootY;
    };
    for (const FLegRow& L : {FLegRow{-22, -34, 72, -40}, FLegRow{-6, -8, 80, -8}, FLegRow{12, 20, 74, 22}})
        for (const double Side : {-1.0, 1.0})
        {
            const FVector Hip(38.0 * Side, L.HipY, 24.0), Knee(62.0 * Side, L.KneeY, 48.0);
            const FVector Foot(L.FootX * Side, L.FootY, 0.0);
            B.AddRod(Hip, Knee, 7.0f, Leg);
            B.Add(EShape::Sphere, Knee, FVector(8.0), Joint);
            B.AddRod(Knee, Foot + FVector(0.0, 0.0, 5.0), 5.5f, Leg);
            B.AddRod(Foot + FVector(0.0, 0.0, 5.0), Foot, 3.0f, Joint);
        }

    // Claws: upper arm, forearm, a heavy palm and two fingers closing on the tip point.
    for (const double Side : {-1.0, 1.0})
    {
        const FVector Shoulder(26.0 * Side, 30.0, 22.0), Elbow(38.0 * Side, 42.0, 30.0), Wrist(32.0 * Side, 50.0, 14.0);
        B.AddRod(Shoulder, Elbow, 9.0f, Leg);
        B.Add(EShape::Sphere, Elbow, FVector(10.0), Joint);
        B.AddRod(Elbow, Wrist, 8.0f, Leg);
        B.Add(EShape::Sphere, Wrist, FVector(17.0, 15.0, 13.0), Shell);
        B.AddRod(Wrist, FVector(28.0 * Side, 56.0, 1.1), 4.5f, ShellDark);
        B.AddRod(Wrist + FVector(4.0 * Side, 0.0, 2.0), FVector(35.0 * Side, 56.0, 4.0), 4.0f, ShellDark);
    }
    return B.Finish();
}

const struct FGiantCrabMeshRegistration
{
    FGiantCrabMeshRegistration()
    {
        FMeshRegistry::Get().RegisterBuilder("/Game/MorvekDemo/Art/Arena/giant_crab/StaticMeshes/SM_GiantCrab", [] {
            std::shared_ptr<FMeshData> Crab = MakeGiantCrab();
            // Its shell picture under the vertex colours, so whoever recolours the crab can take the picture.
            Crab->MaterialPath = "/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_GiantCrab.M_MorvekArena_GiantCrab";
            Crab->TexturePath = "/Game/MorvekDemo/Art/Textures/giant_crab/giant_crab_shell_diff.giant_crab_shell_diff";
            return Crab;
        });
    }
} GiantCrabMesh;
}
