/*
 * Checks and splits asset paths and finds the content files behind them. NormalizeAssetPath is the
 * gate: it returns a full object path or an empty string, while the splitting helpers check
 * nothing and expect its output. MakeKey gives the lower-case form used for lookups.
 * FindPackageFile normalizes its input again, strips the project mount and searches the content
 * roots in order, the project's own folder first, then a shared list that AddContentRoot and
 * RemoveContentRoot change.
 */
#include "Assets/AssetPaths.h"

#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/Strings.h"

#include <algorithm>
#include <array>

namespace
{
// Extensions in search order; the first existing file of a package wins.
constexpr std::array<std::pair<std::string_view, EContentFileType>, 7> ContentExtensions = {{
    {"png", EContentFileType::Texture},
    {"jpg", EContentFileType::Texture},
    {"jpeg", EContentFileType::Texture},
    {"wav", EContentFileType::Sound},
    {"ogg", EContentFileType::Sound},
    {"skmesh", EContentFileType::SkeletalMesh},
    {"skanim", EContentFileType::AnimSequence},
}};

// Characters that never appear in a package name (the '.' of the object name is handled apart).
constexpr std::string_view InvalidPathCharacters = "\\:*?\"<>|' ,&!~@#%";

FString StripTrailingSlash(FString Path)
{
    // Stops at one character, so a bare "/" survives.
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path;
}

FString FullRoot(std::string_view Dir)
{
    // Roots are compared as plain strings, so each must pass through this same form before it is
    // stored, sought or removed.
    return StripTrailingSlash(FPaths::ConvertRelativePathToFull(FPaths::NormalizeFilename(Dir)));
}

// The roots after the project's Content/: the build's generated content first, so every
// executable of the build reads it without adding it.
std::vector<FString>& ExtraRoots()
{
    // Runs once, on first use. A generated folder that appears later is not picked up here and
    // would need AddContentRoot.
    static std::vector<FString> Roots = [] {
        std::vector<FString> Initial;
        const FString Generated = FPaths::GeneratedContentDir();
        if (FPaths::DirectoryExists(Generated))
            Initial.push_back(FullRoot(Generated));
        return Initial;
    }();
    return Roots;
}

// The table index doubles as priority, lower being better: "a.WAV" gives 3 and "a.png" gives 0.
int32 ExtensionRank(std::string_view Filename)
{
    const FString Ext = FPaths::GetExtension(Filename);
    for (size_t I = 0; I < ContentExtensions.size(); ++I)
        if (Str::EqualsIgnoreCase(Ext, ContentExtensions[I].first))
            return int32(I);
    return INDEX_NONE;
}

// Splits "/Root/A/B" into its segments after checking each; false when any is unusable.
bool SplitSegments(std::string_view Path, std::vector<FString>& OutSegments)
{
    if (Path.size() < 2 || Path.front() != '/')
        return false;
    // The cast to unsigned keeps bytes above 0x7f, as in UTF-8 names, from counting as negative
    // and being refused as control characters.
    for (char C : Path)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f || InvalidPathCharacters.find(C) != std::string_view::npos)
            return false;
    OutSegments = Str::Split(Path.substr(1), "/");
    // Refuses ".." anywhere in a segment, not just as a whole one, so no segment can climb out of
    // its folder.
    for (const FString& Segment : OutSegments)
        if (Segment.empty() || Segment == "." || Segment == ".." || Segment.find("..") != FString::npos)
            return false;
    return true;
}

// The root segment's canonical spelling, or empty for an unknown root.
FString CanonicalRoot(const FString& Segment)
{
    if (Str::EqualsIgnoreCase(Segment, "Game"))
        return "Game";
    if (Str::EqualsIgnoreCase(Segment, "Engine"))
        return "Engine";
    return FString();
}

// A child of Dir named Name (exactly, else without regard to case) of the wanted kind.
FString FindChild(const FString& Dir, std::string_view Name, bool bDirectory)
{
    // The exact spelling is tried first, which spares the directory walk in the common case and
    // decides between names that differ only in case.
    const FString Exact = FPaths::Combine(Dir, Name);
    if (bDirectory ? FPaths::DirectoryExists(Exact) : FPaths::FileExists(Exact))
        return Exact;
    FString Found;
    IFileManager::Get().IterateDirectory(Dir, [&](const FString& Path, bool bIsDirectory) {
        if (bIsDirectory == bDirectory && Str::EqualsIgnoreCase(FPaths::GetCleanFilename(Path), Name))
        {
            Found = Path;
            return false;
        }
        return true;
    });
    return Found;
}
}

// Only the root's spelling is corrected; the rest stays as requested. "/game/A/Tex" and
// "/game/A/Tex.TEX" both give "/Game/A/Tex.Tex", because the object name is rebuilt from the last
// segment. "/Game/A/Tex.Other" gives an empty string, as does a path with only a root.
FString FAssetPaths::NormalizeAssetPath(std::string_view Path)
{
    const FString Trimmed = Str::Trim(Path);
    if (Trimmed.empty() || Trimmed.back() == '/')
        return FString();
    // The object name may follow the last segment after one '.'; dots elsewhere are refused.
    const size_t LastSlash = Trimmed.find_last_of('/');
    // With no '.' at all, find returns npos, which is larger than any slash position, so the path
    // passes.
    if (LastSlash == FString::npos || Trimmed.find('.') < LastSlash)
        return FString();
    FString Package = Trimmed;
    FString ObjectName;
    if (const size_t Dot = Trimmed.find('.', LastSlash); Dot != FString::npos)
    {
        Package = Trimmed.substr(0, Dot);
        ObjectName = Trimmed.substr(Dot + 1);
        if (ObjectName.find('.') != FString::npos)
            return FString();
    }
    std::vector<FString> Segments;
    if (!SplitSegments(Package, Segments) || Segments.size() < 2)
        return FString();
    const FString Root = CanonicalRoot(Segments[0]);
    if (Root.empty())
        return FString();
    const FString& Name = Segments.back();
    if (!ObjectName.empty() && !Str::EqualsIgnoreCase(ObjectName, Name))
        return FString();
    Segments[0] = Root;
    return "/" + Str::Join(Segments, "/") + "." + Name;
}

FString FAssetPaths::NormalizeFolderPath(std::string_view Path)
{
    const FString Folder = StripTrailingSlash(Str::Trim(Path));
    std::vector<FString> Segments;
    if (Folder.find('.') != FString::npos || !SplitSegments(Folder, Segments))
        return FString();
    const FString Root = CanonicalRoot(Segments[0]);
    if (Root.empty())
        return FString();
    Segments[0] = Root;
    return "/" + Str::Join(Segments, "/");
}

FString FAssetPaths::GetPackageName(std::string_view ObjectPath)
{
    const size_t Slash = ObjectPath.find_last_of('/');
    // The search starts at the last slash, so a '.' in a folder name is not taken for the object
    // separator. With no '.' found, substr returns the whole path.
    const size_t Dot = ObjectPath.find('.', Slash == std::string_view::npos ? 0 : Slash);
    return FString(ObjectPath.substr(0, Dot));
}

FString FAssetPaths::GetAssetName(std::string_view ObjectPath)
{
    const FString Package = GetPackageName(ObjectPath);
    const size_t Slash = Package.find_last_of('/');
    return Slash == FString::npos ? Package : Package.substr(Slash + 1);
}

FString FAssetPaths::GetPackageFolder(std::string_view ObjectPath)
{
    const FString Package = GetPackageName(ObjectPath);
    const size_t Slash = Package.find_last_of('/');
    // "/Game/A/B.B" gives "/Game/A". A name directly under the leading slash has no folder and
    // gives an empty string.
    return Slash == FString::npos || Slash == 0 ? FString() : Package.substr(0, Slash);
}

FString FAssetPaths::MakeKey(std::string_view ObjectPath)
{
    return Str::ToLower(ObjectPath);
}

bool FAssetPaths::ToContentRelative(std::string_view PackageOrFolder, FString& OutRelative)
{
    // The mount ends in a slash, which is cut off here so that the mount folder itself matches and
    // yields an empty relative path with true. FindPackageFile refuses that case, since a folder
    // is no package.
    const std::string_view MountFolder = ProjectMount.substr(0, ProjectMount.size() - 1);
    if (Str::EqualsIgnoreCase(PackageOrFolder, MountFolder))
    {
        OutRelative.clear();
        return true;
    }
    if (!Str::StartsWith(PackageOrFolder, ProjectMount, true) || PackageOrFolder.size() == ProjectMount.size())
        return false;
    OutRelative = FString(PackageOrFolder.substr(ProjectMount.size()));
    return true;
}

void FAssetPaths::AddContentRoot(std::string_view Dir)
{
    if (Dir.empty())
        return;
    const FString Root = FullRoot(Dir);
    std::vector<FString>& Roots = ExtraRoots();
    // The project's own folder is kept out of the list because GetContentRoots puts it in front;
    // adding it would search it twice.
    if (Root != FullRoot(FPaths::ProjectContentDir()) && std::find(Roots.begin(), Roots.end(), Root) == Roots.end())
        Roots.push_back(Root);
}

void FAssetPaths::RemoveContentRoot(std::string_view Dir)
{
    const FString Root = FullRoot(Dir);
    std::erase(ExtraRoots(), Root);
}

std::vector<FString> FAssetPaths::GetContentRoots()
{
    // The project folder must stay at index 0: FindPackageFile picks its way of joining paths by
    // that index.
    std::vector<FString> Roots{FullRoot(FPaths::ProjectContentDir())};
    Roots.insert(Roots.end(), ExtraRoots().begin(), ExtraRoots().end());
    return Roots;
}

FString FAssetPaths::FindContentDirectory(const FString& Root, std::string_view Relative)
{
    FString Dir = Root;
    if (!FPaths::DirectoryExists(Dir))
        return FString();
    for (const FString& Segment : Str::Split(Relative, "/", true))
    {
        // Continues from the path found on disk, so each level may differ in case from the
        // request.
        Dir = FindChild(Dir, Segment, true);
        if (Dir.empty())
            return FString();
    }
    return Dir;
}

FString FAssetPaths::FindPackageFile(std::string_view PackageName)
{
    // Only a checked path becomes a file path: no "..", no absolute part, nothing outside a root.
    const FString ObjectPath = NormalizeAssetPath(PackageName);
    FString Relative;
    if (ObjectPath.empty() || !ToContentRelative(GetPackageName(ObjectPath), Relative) || Relative.empty())
        return FString();
    const FString Folder = FPaths::GetPath(Relative);
    const FString Name = FPaths::GetCleanFilename(Relative);
    const std::vector<FString> Roots = GetContentRoots();
    // Root order outranks extension order: a "wav" in the first root wins over a "png" of the same
    // name in the second.
    for (size_t R = 0; R < Roots.size(); ++R)
    {
        // The project's own Content/ goes through the one guarded join every content read uses.
        for (const auto& [Ext, Type] : ContentExtensions)
        {
            const FString File = Relative + "." + FString(Ext);
            const FString Candidate = R == 0 ? FPaths::MakeSafeContentPath(File) : FPaths::Combine(Roots[R], File);
            if (!Candidate.empty() && FPaths::FileExists(Candidate) && FPaths::IsInsideDirectory(Candidate, Roots[R]))
                return Candidate;
        }
        // Reached when no exact spelling exists in this root. The folder and then the file are now
        // matched without regard to case.
        const FString Dir = FindContentDirectory(Roots[R], Folder);
        if (Dir.empty())
            continue;
        FString Best;
        int32 BestRank = INDEX_NONE;
        IFileManager::Get().IterateDirectory(Dir, [&](const FString& Path, bool bIsDirectory) {
            const int32 Rank = bIsDirectory ? INDEX_NONE : ExtensionRank(Path);
            // The whole folder is walked because a better extension may come later: a "jpg" (rank
            // 1) found first is replaced by a "png" (rank 0). On equal rank the first one found
            // stays.
            if (Rank != INDEX_NONE && (BestRank == INDEX_NONE || Rank < BestRank) &&
                Str::EqualsIgnoreCase(FPaths::GetBaseFilename(Path), Name))
            {
                Best = Path;
                BestRank = Rank;
            }
            return true;
        });
        if (!Best.empty() && FPaths::IsInsideDirectory(Best, Roots[R]))
            return Best;
    }
    return FString();
}

EContentFileType FAssetPaths::GetContentFileType(std::string_view Filename)
{
    const int32 Rank = ExtensionRank(Filename);
    return Rank == INDEX_NONE ? EContentFileType::None : ContentExtensions[size_t(Rank)].second;
}
