// The void's ferry crab, built in code at start-up and registered under /Game paths so the
// "Void.Crab", "Void.Crab.ClawA" and "Void.Crab.ClawB" slots can name them. All three are modelled
// in the crab's body space (the body pivot 330 cm above its feet at the origin, X forward, Y
// across, Z up; cm) and hang on the body at scale 1, so each claw keeps that origin on its
// shoulder pivot. The shell's dome tops out 80 cm above the pivot and its own triangles are the
// crab's walkable collision, so the rider stands on what is seen; the legs' feet reach the floor
// at Z -330. The claws start at the crab's shoulders (124, -204, -124) and (131, 195, -129) and
// close on the grip point (279, 0, -258) in front of its mouth.

#include "Meshes/MorvekShapeMeshBuilder.h"

#include "Render/MeshRegistry.h"

namespace
{
using EShape = FMorvekShapeMeshBuilder::EShape;

const FColor Shell(176, 66, 42);
const FColor ShellDark(118, 40, 30);
const FColor Belly(214, 170, 122);
const FColor Leg(150, 58, 40);
const FColor Joint(104, 36, 28);
const FColor Eye(236, 236, 230);
const FColor Pupil(12, 10, 10);
const FColor Mouth(30, 10, 10);

std::shared_ptr<FMeshData> MakeCrabBody()
{
    FMorvekShapeMeshBuilder B;
    // Belly under the shell, the shell's rim and its low dome; knobs kept off the middle, where the
    // rider stands.
    B.Add(EShape::Sphere, FVector(0.0, 0.0, -40.0), FVector(400.0, 600.0, 160.0), Belly);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, -30.0), FVector(440.0, 630.0, 12.0), ShellDark);
    B.Add(EShape::Dome, FVector(0.0, 0.0, -30.0), FVector(430.0, 620.0, 220.0), Shell);
    struct FKnob
    {
        double X, Y, Z, R;
    };
    for (const FKnob& K : {FKnob{-110, 170, 40, 34}, FKnob{-110, -170, 40, 34}, FKnob{60, 210, 30, 28}, FKnob{60, -210, 30, 28},
                           FKnob{-170, 0, 30, 30}, FKnob{140, 120, 34, 24}, FKnob{140, -120, 34, 24}})
        B.Add(EShape::Sphere, FVector(K.X, K.Y, K.Z), FVector(K.R), ShellDark);

    // Eyes on stalks at the front, over the mouth.
    for (const double S : {-1.0, 1.0})
    {
        B.AddRod(FVector(175.0, 55.0 * S, 10.0), FVector(190.0, 62.0 * S, 110.0), 16.0f, ShellDark);
        B.Add(EShape::Sphere, FVector(190.0, 62.0 * S, 120.0), FVector(44.0), Eye);
        B.Add(EShape::Sphere, FVector(209.0, 62.0 * S, 122.0), FVector(18.0), Pupil);
    }
    for (int32 I = -3; I <= 3; ++I)
        B.Add(EShape::Cube, FVector(205.0 - 2.0 * std::abs(I), 17.0 * I, 2.6 * I * I - 48.0), FVector(10.0, 15.0, 8.0), Mouth);

    // Four walking legs a side: hip under the rim, knee raised, foot on the floor.
    for (const double S : {-1.0, 1.0})
        for (const double X : {-150.0, -55.0, 45.0, 140.0})
        {
            const FVector Hip(X, 250.0 * S, -50.0), Knee(X * 1.1, 430.0 * S, 50.0), Foot(X * 1.2, 560.0 * S, -330.0);
            B.AddRod(Hip, Knee, 34.0f, Leg);
            B.Add(EShape::Sphere, Knee, FVector(46.0), Joint);
            B.AddRod(Knee, Foot + FVector(0.0, 0.0, 20.0), 28.0f, Leg);
            B.Add(EShape::Cone, Foot + FVector(0.0, 0.0, 20.0), FVector(26.0, 26.0, 40.0), Joint, FRotator(180.0, 0.0, 0.0));
        }
    return B.Finish();
}

// S = -1 for the claw on the -Y side (its shoulder at Shoulder), +1 for the other.
std::shared_ptr<FMeshData> MakeCrabClaw(const FVector& Shoulder, double S)
{
    FMorvekShapeMeshBuilder B;
    const FVector Elbow(225.0, 150.0 * S, -150.0), Wrist(262.0, 70.0 * S, -236.0), Palm(282.0, 40.0 * S, -252.0);
    B.Add(EShape::Sphere, Shoulder, FVector(58.0), Joint);
    B.AddRod(Shoulder, Elbow, 36.0f, Leg);
    B.Add(EShape::Sphere, Elbow, FVector(48.0), Joint);
    B.AddRod(Elbow, Wrist, 32.0f, Leg);
    B.Add(EShape::Sphere, Palm, FVector(96.0, 54.0, 74.0), Shell);
    // The two fingers close toward the grip point from above and below.
    B.AddRod(Palm + FVector(10.0, 0.0, 20.0), FVector(304.0, 14.0 * S, -240.0), 14.0f, ShellDark);
    B.AddRod(Palm + FVector(10.0, 0.0, -20.0), FVector(304.0, 14.0 * S, -268.0), 14.0f, ShellDark);
    return B.Finish();
}

const struct FVoidCrabMeshRegistration
{
    FVoidCrabMeshRegistration()
    {
        FMeshRegistry& Registry = FMeshRegistry::Get();
        const FString Base = "/Game/MorvekDemo/Art/Void/";
        Registry.RegisterBuilder(Base + "SM_MorvekVoid_Crab", [] { return MakeCrabBody(); });
        Registry.RegisterBuilder(Base + "SM_MorvekVoid_CrabClawA", [] { return MakeCrabClaw(FVector(124.1, -203.7, -124.0), -1.0); });
        Registry.RegisterBuilder(Base + "SM_MorvekVoid_CrabClawB", [] { return MakeCrabClaw(FVector(130.9, 194.5, -129.4), 1.0); });
    }
} VoidCrabMeshes;
}
