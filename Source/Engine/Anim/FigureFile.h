#pragma once
// The figure files Tools/FigureGen writes into the build's Content (JSON text):
//   ".skmesh": {"Bones": [{"Name", "Parent" (index, -1 for a root), "Location" [x, y, z],
//               "Rotation" [x, y, z, w]}, ...], "Material": object path, "Texture": object path,
//               "Positions", "Normals" (3 floats a vertex), "UVs" (2), "SkinBones", "SkinWeights"
//               (4 a vertex), "Indices" (3 a triangle)}
//   ".skanim": {"Length": s, "Tracks": [{"Bone", "Times" [s...], "Rotations" [x, y, z, w, ...],
//               "Locations" [x, y, z, ...] (optional)}, ...]}
// Readers return false (with a warning naming the file) on any fault; nothing is half filled.

#include "Anim/AnimSequence.h"
#include "Anim/ReferenceSkeleton.h"
#include "Render/MeshData.h"

#include <vector>

namespace FigureFile
{
struct FSkeletalMeshFile
{
    FReferenceSkeleton Skeleton;
    FMeshData Mesh;           // with Skin; one section, slot "Figure"
    FString MaterialPath;     // parent material of the figure
    FString TexturePath;      // its "BaseColorTexture"
};

bool ReadSkeletalMesh(const FString& File, FSkeletalMeshFile& Out);
bool ReadAnimation(const FString& File, float& OutLength, std::vector<FBoneAnimTrack>& OutTracks);
// The same from text (Context names it in warnings).
bool ParseSkeletalMesh(const FString& Text, const FString& Context, FSkeletalMeshFile& Out);
bool ParseAnimation(const FString& Text, const FString& Context, float& OutLength, std::vector<FBoneAnimTrack>& OutTracks);
}
