/*
 * Reads skeletal meshes and animation clips from JSON text into engine structures. The Read
 * functions load a file and pass its text on to the matching Parse function, with the file name as
 * context for warnings. Parsing checks each part before using it, and the first problem logs a
 * warning and ends the parse with false. Results are built in local variables and moved to the
 * caller's at the end, so a failed parse leaves the outputs as they were.
 */
#include "Anim/FigureFile.h"

#include "Anim/AnimLog.h"
#include "Core/FileHelper.h"
#include "Json/Json.h"

namespace
{
// Fails on a missing key, a count that is not a multiple of Stride, or an entry that is not a
// number. An empty array passes, so callers that need data check the size themselves. Out may be
// partly filled after a failure.
bool ReadFloats(const FJsonValue& Object, std::string_view Key, size_t Stride, std::vector<float>& Out)
{
    const FJsonValue* Array = FJson::TryGetArray(Object, Key);
    if (!Array || Array->size() % Stride != 0)
        return false;
    Out.clear();
    Out.reserve(Array->size());
    for (const FJsonValue& V : *Array)
    {
        if (!V.is_number())
            return false;
        Out.push_back(V.get<float>());
    }
    return true;
}

// Returns false so that a caller can log and leave in one statement.
bool Fail(const FString& Context, const char* What)
{
    UE_LOG(LogAnim, Warning, "Figure file %s: %s", Context.c_str(), What);
    return false;
}

bool ReadText(const FString& File, FString& Out)
{
    if (FFileHelper::LoadFileToString(Out, File))
        return true;
    UE_LOG(LogAnim, Warning, "Figure file %s: cannot be read", File.c_str());
    return false;
}
}

namespace FigureFile
{
bool ParseSkeletalMesh(const FString& Text, const FString& Context, FSkeletalMeshFile& Out)
{
    FJsonValue Root;
    if (!FJson::Parse(Text, Root, Context.c_str(), FJson::NoListLimit) || !Root.is_object())
        return Fail(Context, "not a JSON object");
    FSkeletalMeshFile Result;
    const FJsonValue* Bones = FJson::TryGetArray(Root, "Bones");
    // Skin influences store bone indices as uint8; with at most 255 bones the highest index is
    // 254, which fits.
    if (!Bones || Bones->empty() || Bones->size() > 255)
        return Fail(Context, "no bones, or more than 255");
    for (const FJsonValue& Bone : *Bones)
    {
        std::vector<float> L, R;
        // Stays -1 when the bone has no Parent entry.
        int32 Parent = -1;
        FJson::TryGetNumber(Bone, "Parent", Parent);
        // ReadFloats accepts any multiple of the stride, such as 6 values for a location, so the
        // exact sizes are checked too.
        if (!ReadFloats(Bone, "Location", 3, L) || L.size() != 3 || !ReadFloats(Bone, "Rotation", 4, R) || R.size() != 4)
            return Fail(Context, "a bone without location or rotation");
        const FTransform Local(FQuat(R[0], R[1], R[2], R[3]).GetNormalized(), FVector(L[0], L[1], L[2]));
        if (Result.Skeleton.AddBone(FName(FJson::GetString(Bone, "Name")), Parent, Local) == INDEX_NONE)
            return Fail(Context, "a bad bone");
    }
    std::vector<float> P, N, UV, SB, SW, I;
    // The stride of 3 on Indices also ensures whole triangles.
    if (!ReadFloats(Root, "Positions", 3, P) || !ReadFloats(Root, "Normals", 3, N) || !ReadFloats(Root, "UVs", 2, UV) ||
        !ReadFloats(Root, "SkinBones", 4, SB) || !ReadFloats(Root, "SkinWeights", 4, SW) || !ReadFloats(Root, "Indices", 3, I))
        return Fail(Context, "a missing or mistyped vertex stream");
    const size_t NumVerts = P.size() / 3;
    // The loop below reads all streams by vertex number, so each must cover the same vertices. Two
    // vertices need 6 position, 6 normal, 4 UV, 8 bone and 8 weight values.
    if (NumVerts == 0 || N.size() != P.size() || UV.size() / 2 != NumVerts || SB.size() / 4 != NumVerts || SW.size() != SB.size())
        return Fail(Context, "vertex streams differ in length");
    FMeshData& M = Result.Mesh;
    M.Name = FName(Context);
    for (size_t V = 0; V < NumVerts; ++V)
    {
        M.Positions.emplace_back(P[V * 3], P[V * 3 + 1], P[V * 3 + 2]);
        M.Normals.emplace_back(N[V * 3], N[V * 3 + 1], N[V * 3 + 2]);
        M.UVs.emplace_back(UV[V * 2], UV[V * 2 + 1]);
        FSkinInfluence Influence;
        float Sum = 0.0f;
        for (int32 K = 0; K < 4; ++K)
        {
            const float Bone = SB[V * 4 + size_t(K)];
            // The range is checked while the value is still a float, because the cast to uint8
            // could not represent a negative or too large one.
            if (Bone < 0.0f || Bone >= float(Result.Skeleton.GetNum()))
                return Fail(Context, "a vertex weighted to a bone that does not exist");
            Influence.Bones[K] = static_cast<uint8>(Bone);
            Influence.Weights[K] = std::max(SW[V * 4 + size_t(K)], 0.0f);
            Sum += Influence.Weights[K];
        }
        // Rejects weights that are all zero or negative, which would make the division below
        // meaningless.
        if (Sum <= 1e-6f)
            return Fail(Context, "a vertex without weight");
        // Scales the weights to a sum of 1: 2, 1, 1, 0 becomes 0.5, 0.25, 0.25, 0.
        for (float& W : Influence.Weights)
            W /= Sum;
        M.Skin.push_back(Influence);
    }
    for (float Index : I)
    {
        if (Index < 0.0f || size_t(Index) >= NumVerts)
            return Fail(Context, "an index out of range");
        M.Indices.push_back(static_cast<uint32>(Index));
    }
    M.SlotNames = {FName("Figure")};
    // The file carries no sections of its own, so a single one takes in the whole index list, with
    // a single material slot.
    M.Sections = {FMeshSection{0, 0, uint32(M.Indices.size())}};
    M.ComputeBounds();
    if (!M.IsValid())
        return Fail(Context, "an invalid mesh");
    Result.MaterialPath = FJson::GetString(Root, "Material");
    Result.TexturePath = FJson::GetString(Root, "Texture");
    Out = std::move(Result);
    return true;
}

bool ParseAnimation(const FString& Text, const FString& Context, float& OutLength, std::vector<FBoneAnimTrack>& OutTracks)
{
    FJsonValue Root;
    if (!FJson::Parse(Text, Root, Context.c_str(), FJson::NoListLimit) || !Root.is_object())
        return Fail(Context, "not a JSON object");
    float Length = -1.0f;
    const FJsonValue* Tracks = FJson::TryGetArray(Root, "Tracks");
    if (!FJson::TryGetNumber(Root, "Length", Length) || Length < 0.0f || !Tracks)
        return Fail(Context, "no length or no tracks");
    std::vector<FBoneAnimTrack> Result;
    for (const FJsonValue& T : *Tracks)
    {
        FBoneAnimTrack Track;
        Track.BoneName = FName(FJson::GetString(T, "Bone"));
        std::vector<float> R, L;
        // Each key needs four rotation values, so 3 times go with 12 floats. Key order and
        // rotation length are not checked here; UAnimSequence::SetTracks drops unsorted tracks and
        // normalizes rotations.
        if (!ReadFloats(T, "Times", 1, Track.Times) || !ReadFloats(T, "Rotations", 4, R) ||
            R.size() != Track.Times.size() * 4 || Track.Times.empty())
            return Fail(Context, "a track without matching times and rotations");
        for (size_t K = 0; K < Track.Times.size(); ++K)
            Track.Rotations.emplace_back(R[K * 4], R[K * 4 + 1], R[K * 4 + 2], R[K * 4 + 3]);
        // Locations may be left out, and the track then keeps an empty list. If the key is
        // present, it must hold three values per time, or the whole file is refused.
        if (FJson::Find(T, "Locations"))
        {
            if (!ReadFloats(T, "Locations", 3, L) || L.size() != Track.Times.size() * 3)
                return Fail(Context, "a track whose locations do not match its times");
            for (size_t K = 0; K < Track.Times.size(); ++K)
                Track.Locations.emplace_back(L[K * 3], L[K * 3 + 1], L[K * 3 + 2]);
        }
        Result.push_back(std::move(Track));
    }
    OutLength = Length;
    OutTracks = std::move(Result);
    return true;
}

bool ReadSkeletalMesh(const FString& File, FSkeletalMeshFile& Out)
{
    FString Text;
    // Parsing is skipped when the file cannot be read; ReadText has then already logged the
    // reason.
    return ReadText(File, Text) && ParseSkeletalMesh(Text, File, Out);
}

bool ReadAnimation(const FString& File, float& OutLength, std::vector<FBoneAnimTrack>& OutTracks)
{
    FString Text;
    return ReadText(File, Text) && ParseAnimation(Text, File, OutLength, OutTracks);
}
}
