#pragma once
// FAssetPaths: the text of object paths and where their files live.
//
// An object path names one asset: "/<Root>/<Folders...>/<Name>.<Name>", Root being "Game" or
// "Engine". The package path "/<Root>/<Folders...>/<Name>" names the same asset, as does any
// spelling in other letter case. NormalizeAssetPath turns either form into the object path.
//
// Files: the project's content lives under the mount "/Game/MorvekDemo/", which maps onto each
// content root (the project's Content/ first, then the build's generated Content/ when it
// exists, then the roots added with AddContentRoot, in the order added):
//     "/Game/MorvekDemo/A/B/Name.Name"  ->  "<root>/A/B/Name.<ext>"
// with <ext> tried in the order png, jpg, jpeg (textures), wav, ogg (sounds), skmesh, skanim
// (figure meshes and clips, see Anim/FigureFile.h). Folder and file
// names match without regard to case when no exact match exists. Other "/Game/..." paths and
// "/Engine/..." paths name only assets built in code. A path with an empty, "." or ".." segment
// or any character that cannot appear in a package name is refused, so nothing named by an
// object path is ever read from outside a content root.

#include "Core/CoreTypes.h"

#include <string_view>
#include <vector>

enum class EContentFileType : uint8 { None, Texture, Sound, SkeletalMesh, AnimSequence };

class FAssetPaths
{
public:
    static constexpr std::string_view ProjectMount = "/Game/MorvekDemo/";

    // The object path of an asset reference (package or object path, blanks trimmed), with the
    // root spelled "/Game/" or "/Engine/"; empty when the reference is not a valid path.
    // "Name.Other" with Other not Name (without regard to case) is refused: a package holds one asset.
    [[nodiscard]] static FString NormalizeAssetPath(std::string_view Path);
    // A content folder ("/Game/MorvekDemo/Audio/VoiceFinal", a trailing "/" allowed) without the
    // trailing "/"; empty when invalid.
    [[nodiscard]] static FString NormalizeFolderPath(std::string_view Path);

    // Parts of a normalized object path: package "/Game/A/B", asset name "B", folder "/Game/A".
    [[nodiscard]] static FString GetPackageName(std::string_view ObjectPath);
    [[nodiscard]] static FString GetAssetName(std::string_view ObjectPath);
    [[nodiscard]] static FString GetPackageFolder(std::string_view ObjectPath);
    // The key two spellings of one asset share (lower case).
    [[nodiscard]] static FString MakeKey(std::string_view ObjectPath);

    // "/Game/MorvekDemo/A/B" -> "A/B" (the mount itself -> ""); false for paths outside the mount.
    static bool ToContentRelative(std::string_view PackageOrFolder, FString& OutRelative);

    // ---- Content roots ---------------------------------------------------------------------------
    // Adds a folder searched after the project's and the build's generated Content/.
    // Relative folders are taken from the current folder. Adding a root twice does nothing.
    static void AddContentRoot(std::string_view Dir);
    static void RemoveContentRoot(std::string_view Dir);
    // Full paths without a trailing '/': the project's Content/ first.
    [[nodiscard]] static std::vector<FString> GetContentRoots();

    // The file behind a package (or object) path under the mount; empty when none exists in any
    // root or the path is not valid.
    [[nodiscard]] static FString FindPackageFile(std::string_view PackageName);
    // The folder behind Relative ("A/B") inside Root, matching names without regard to case when
    // needed; empty when it does not exist. Relative must already be a checked content path.
    [[nodiscard]] static FString FindContentDirectory(const FString& Root, std::string_view Relative);

    // What a file under a content root holds, by its extension.
    [[nodiscard]] static EContentFileType GetContentFileType(std::string_view Filename);
};
