#pragma once
// The claw arm's shape in its mesh's own units (1 unit = CrossScale cm across and off the axis;
// along the arm the mesh is 95.07 units long, the base at along +47.49, the tip at -47.58). One
// cross-section function drives both the arm mesh and the claw profile data file
// (Data/arena_claw_profile.json), so the standing surface matches what is drawn.
//
// Mesh space: x = off the axis (positive toward the bend side, negative the back a claw is stood
// on), y = across, z = along. The arm's material bends it by the claw pose.

#include "CoreMinimal.h"

#include <memory>
#include <vector>

struct FMeshData;

namespace FMorvekClawArmShape
{
constexpr double BaseAlong = 47.49;
constexpr double TipAlong = -47.58;
constexpr double ProfileAlongStep = 0.4;
constexpr double ProfileAcrossHalf = 6.5;
constexpr double ProfileAcrossStep = 0.5;
constexpr double ProfileNoSurface = -100.0;
constexpr int32 ProfileRows = 52;      // from the tip, past the stand depth
constexpr int32 RingSegments = 28;

// The arm's section at an along value: an ellipse-like ring of half width HalfWidth, reaching
// Back units behind the axis and Front units ahead of it.
struct FSection
{
    double HalfWidth = 0.0;
    double Back = 0.0;
    double Front = 0.0;
};
[[nodiscard]] FSection Section(double Along);
// The back's height (units behind the axis) at Across on the ring at Along; false off the arm.
bool BackHeight(double Along, double Across, double& OutHeight);
// The along values of the mesh's rings, tip first.
[[nodiscard]] std::vector<double> RingAlongs();
// The arm mesh with its pincer (slots "Shell" and "Gold").
[[nodiscard]] std::shared_ptr<FMeshData> MakeMesh();
// The claw profile file's text (AlongStart at the tip, rows every ProfileAlongStep).
[[nodiscard]] FString MakeProfileJson();
}
