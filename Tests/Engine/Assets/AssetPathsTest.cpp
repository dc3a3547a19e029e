/*
 * Checks how asset paths are cleaned up, taken apart and matched to files on disk. Text is first
 * brought to one form, /Root/Folder/Name.Name, or refused with an empty string; a package under
 * /Game/MorvekDemo is then looked up in the content roots, in the order they were added. The first
 * tests work on strings alone, while the later ones write files into temporary roots. Those roots
 * join one list shared by the whole process, so their order matters.
 */
#include "Assets/AssetPaths.h"

#include "AssetsTestUtils.h"
#include "Core/Paths.h"

#include <gtest/gtest.h>

namespace
{
struct FNormalizeCase
{
    const char* In;
    const char* Expected;   // "" when refused
};

TEST(AssetPaths, NormalizeAssetPathTable)
{
    // Accepted rows gain the object name when it is missing and take the package's spelling of it.
    // "/game/X/Y" becomes "/Game/X/Y.Y": the root's case is corrected and the last part repeated
    // after the dot. Refused rows cover unknown roots, empty parts, parts made of dots, a dot in a
    // folder, a name that differs from its package, and characters that aren't allowed.
    const FNormalizeCase Cases[] = {
        {"/Game/MorvekDemo/Art/Arena/claw_arm/SM_ClawArm", "/Game/MorvekDemo/Art/Arena/claw_arm/SM_ClawArm.SM_ClawArm"},
        {"/Game/MorvekDemo/Art/Arena/claw_arm/SM_ClawArm.SM_ClawArm", "/Game/MorvekDemo/Art/Arena/claw_arm/SM_ClawArm.SM_ClawArm"},
        {"/Game/X/Y.y", "/Game/X/Y.Y"},   // object name compared without regard to case
        {"  /Game/X/Y  ", "/Game/X/Y.Y"},
        {"/game/X/Y", "/Game/X/Y.Y"},     // the root's spelling is canonical
        {"/ENGINE/BasicShapes/Cube", "/Engine/BasicShapes/Cube.Cube"},
        {"/Engine/BasicShapes/Cube.Cube", "/Engine/BasicShapes/Cube.Cube"},
        {"/Game/MorvekDemo/Maps/M_Graybox", "/Game/MorvekDemo/Maps/M_Graybox.M_Graybox"},
        {"", ""},
        {"/", ""},
        {"/Game", ""},
        {"/Game/", ""},
        {"/Game/X/", ""},
        {"Game/X/Y", ""},
        {"/Script/HalvishMorvek/Thing", ""},
        {"/home/user/secret", ""},
        {"/Game/X/Y.Z", ""},               // a package holds one asset, named after it
        {"/Game/X/Y.Y.Y", ""},
        {"/Game/X.Y/Z", ""},
        {"/Game/../etc/passwd", ""},
        {"/Game/MorvekDemo/../../etc/passwd", ""},
        {"/Game/MorvekDemo/./Y", ""},
        {"/Game/MorvekDemo/.../Y", ""},
        {"/Game//Y", ""},
        {"/Game/X Y/Z", ""},
        {"/Game/X/Y*", ""},
        {"/Game/X/Y%20", ""},
        {"/Game\\X\\Y", ""},
        {"/Game/X/Y'", ""},
        {"C:/Game/X", ""},
    };
    for (const FNormalizeCase& C : Cases)
        EXPECT_EQ(FAssetPaths::NormalizeAssetPath(C.In), C.Expected) << "input: '" << C.In << "'";
}

TEST(AssetPaths, PartsOfAnObjectPath)
{
    const FString Path = "/Game/MorvekDemo/Audio/Music/music_boss.music_boss";
    EXPECT_EQ(FAssetPaths::GetPackageName(Path), "/Game/MorvekDemo/Audio/Music/music_boss");
    EXPECT_EQ(FAssetPaths::GetAssetName(Path), "music_boss");
    EXPECT_EQ(FAssetPaths::GetPackageFolder(Path), "/Game/MorvekDemo/Audio/Music");
    // Keys ignore case in all parts of the path, so two spellings of one asset share a key.
    EXPECT_EQ(FAssetPaths::MakeKey("/Game/A/B.B"), FAssetPaths::MakeKey("/Game/a/b.b"));

    FString Relative;
    EXPECT_TRUE(FAssetPaths::ToContentRelative("/Game/MorvekDemo/Audio/Music/x", Relative));
    EXPECT_EQ(Relative, "Audio/Music/x");
    EXPECT_TRUE(FAssetPaths::ToContentRelative("/game/morvekdemo/A", Relative));
    EXPECT_EQ(Relative, "A");
    // The mount itself is accepted and gives an empty relative path, so callers must go by the
    // return value and not by whether the text is empty.
    EXPECT_TRUE(FAssetPaths::ToContentRelative("/Game/MorvekDemo", Relative));
    EXPECT_EQ(Relative, "");
    // Being under /Game isn't enough; the path has to lie in /Game/MorvekDemo.
    EXPECT_FALSE(FAssetPaths::ToContentRelative("/Game/Other/A", Relative));
    EXPECT_FALSE(FAssetPaths::ToContentRelative("/Engine/BasicShapes/Cube", Relative));
}

TEST(AssetPaths, NormalizeFolderPath)
{
    // Unlike an asset path, a folder may end in a slash, which is dropped, and may be the mount
    // itself. Unknown roots, ".." and dots in names are refused here too.
    EXPECT_EQ(FAssetPaths::NormalizeFolderPath("/Game/MorvekDemo/Audio/VoiceBase/"), "/Game/MorvekDemo/Audio/VoiceBase");
    EXPECT_EQ(FAssetPaths::NormalizeFolderPath("/game/MorvekDemo"), "/Game/MorvekDemo");
    EXPECT_EQ(FAssetPaths::NormalizeFolderPath("/Game/MorvekDemo/../x"), "");
    EXPECT_EQ(FAssetPaths::NormalizeFolderPath("/tmp"), "");
    EXPECT_EQ(FAssetPaths::NormalizeFolderPath("/Game/A.B"), "");
}

TEST(AssetPaths, PackageFilesComeFromTheContentRoots)
{
    // Its files are found by FindPackageFile without further setup, so constructing it is what
    // adds the folder to the content roots.
    AssetsTest::FTempContentRoot Root("paths");
    Root.WritePng("PathsTest/Pics/tile.png", 2, 2);
    Root.WriteWav("PathsTest/Snd/Beep.wav", 10);
    Root.WritePng("PathsTest/Both/both.png", 2, 2);
    Root.WriteWav("PathsTest/Both/both.wav", 10);
    Root.WriteText("PathsTest/Other/notes.txt", "x");

    EXPECT_EQ(FAssetPaths::FindPackageFile("/Game/MorvekDemo/PathsTest/Pics/tile"), Root.Path("PathsTest/Pics/tile.png"));
    // Folder and file names match without regard to case when there is no exact match.
    EXPECT_EQ(FAssetPaths::FindPackageFile("/Game/MorvekDemo/pathstest/SND/beep"), Root.Path("PathsTest/Snd/Beep.wav"));
    // Pictures before sounds when both exist.
    EXPECT_EQ(FAssetPaths::FindPackageFile("/Game/MorvekDemo/PathsTest/Both/both"), Root.Path("PathsTest/Both/both.png"));
    // The file is there, but .txt isn't a content type, so the package has no file. The result is
    // the same empty string as for a missing one.
    EXPECT_EQ(FAssetPaths::FindPackageFile("/Game/MorvekDemo/PathsTest/Other/notes"), "");
    EXPECT_EQ(FAssetPaths::FindPackageFile("/Game/MorvekDemo/PathsTest/Pics/missing"), "");
    // Only the project mount maps onto files.
    EXPECT_EQ(FAssetPaths::FindPackageFile("/Game/PathsTest/Pics/tile"), "");
    EXPECT_EQ(FAssetPaths::FindPackageFile("/Engine/PathsTest/Pics/tile"), "");
}

TEST(AssetPaths, ContentRootsKeepTheirOrderAndIgnoreRepeats)
{
    // The order of these two declarations decides which root is searched first, and the checks
    // below rely on it.
    AssetsTest::FTempContentRoot First("roots_a");
    AssetsTest::FTempContentRoot Second("roots_b");
    FAssetPaths::AddContentRoot(First.Dir.string() + "/");   // the same folder spelled differently
    const std::vector<FString> Roots = FAssetPaths::GetContentRoots();
    // At least the project's content folder and the two temporary roots; the generated folder may
    // make it one more.
    ASSERT_GE(Roots.size(), 3u);
    // Roots are stored without a closing slash, so one is added to compare them with the folder
    // paths.
    EXPECT_EQ(Roots.front() + "/", FPaths::ProjectContentDir());
    // The build's generated content comes next whenever it has been made.
    if (FPaths::DirectoryExists(FPaths::GeneratedContentDir()))
    {
        EXPECT_EQ(Roots[1] + "/", FPaths::GeneratedContentDir());
    }
    // The root added again with a closing slash has to be recognised as the same folder, leaving
    // one entry.
    EXPECT_EQ(std::count(Roots.begin(), Roots.end(), First.Dir.string()), 1);
    const auto A = std::find(Roots.begin(), Roots.end(), First.Dir.string());
    const auto B = std::find(Roots.begin(), Roots.end(), Second.Dir.string());
    EXPECT_LT(A, B);

    // A name in both roots comes from the earlier one.
    First.WritePng("RootsTest/same.png", 1, 1);
    // The same name goes into both roots, and only_b into the second alone. The lookups then show
    // that the earlier root wins and that the search goes on when it has no match.
    Second.WritePng("RootsTest/same.png", 1, 1);
    Second.WritePng("RootsTest/only_b.png", 1, 1);
    EXPECT_EQ(FAssetPaths::FindPackageFile("/Game/MorvekDemo/RootsTest/same"), First.Path("RootsTest/same.png"));
    EXPECT_EQ(FAssetPaths::FindPackageFile("/Game/MorvekDemo/RootsTest/only_b"), Second.Path("RootsTest/only_b.png"));
}

TEST(AssetPaths, NothingOutsideAContentRootIsReachable)
{
    AssetsTest::FTempContentRoot Root("escape");
    // A picture beside the root, which ".." would reach if it were followed.
    const std::filesystem::path Outside = Root.Dir.parent_path() / ("morvek_outside_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(FImageLoader::WritePNG(Outside.string(), FImage(1, 1)));
    const FString Stem = Outside.stem().string();
    // The ways out: straight up, up through a folder that needn't exist, the bare parent, and the
    // outside folder's own path set in the middle.
    for (const FString& Path : std::vector<FString>{"/Game/MorvekDemo/../" + Stem, "/Game/MorvekDemo/x/../../" + Stem,
                                FString("/Game/MorvekDemo/.."), "/Game/MorvekDemo/" + Outside.parent_path().string() + "/" + Stem})
    {
        EXPECT_EQ(FAssetPaths::NormalizeAssetPath(Path), "") << Path;
        // FindPackageFile gets the raw path too, so it has to refuse by itself and not count on
        // callers having normalized first.
        EXPECT_EQ(FAssetPaths::FindPackageFile(Path), "") << Path;
    }
    // The picture lies beside the temporary root and not in it, so the test removes it itself.
    std::filesystem::remove(Outside);
}

TEST(AssetPaths, ContentFileTypes)
{
    // The type comes from the extension alone, in either case, and no file needs to exist. "png"
    // without a dot is a bare name with no extension, so it gives None.
    EXPECT_EQ(FAssetPaths::GetContentFileType("a/b.PNG"), EContentFileType::Texture);
    EXPECT_EQ(FAssetPaths::GetContentFileType("b.jpeg"), EContentFileType::Texture);
    EXPECT_EQ(FAssetPaths::GetContentFileType("b.ogg"), EContentFileType::Sound);
    EXPECT_EQ(FAssetPaths::GetContentFileType("b.Wav"), EContentFileType::Sound);
    EXPECT_EQ(FAssetPaths::GetContentFileType("b.json"), EContentFileType::None);
    EXPECT_EQ(FAssetPaths::GetContentFileType("png"), EContentFileType::None);
}
}
