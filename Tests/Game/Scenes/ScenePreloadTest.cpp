/*
 * Drives the scene preload with small lists written to a test folder, and at the end checks the
 * game's own lists against its content. The rules for references and file names are tested alone,
 * on plain strings. The fixture tests follow a list's path: a scene name picks it, its entries
 * become ListPaths, a tick turns those into requests in InFlight, and a later tick moves the
 * finished ones to LoadedHandles. Loads finish only when the streamable manager is ticked, so the
 * tests decide when that happens. Several tests reset the preload's flags to repeat what it does
 * once.
 */
#include "OverlayKit/MorvekOverlayImage.h"
#include "Scenes/MorvekScenePreload.h"
#include "Support/PropTestContent.h"

#include "Assets/AssetPaths.h"
#include "Assets/PackageName.h"
#include "Assets/StreamableHandle.h"
#include "Core/CommandLine.h"
#include "Core/ConsoleManager.h"
#include "Core/Paths.h"
#include "Framework/GameInstance.h"
#include "Json/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace
{
constexpr const char* TestFolder = "/Game/MorvekDemo/Art/PreloadTest/";

// "/Game/MorvekDemo/Art/PreloadTest/<Name>.<Name>": a picture of the test's content root.
FString TestAsset(const FString& Name)
{
    return FString(TestFolder) + Name + "." + Name;
}

// Plain strings let a failed comparison print the paths, and keep the order, which the tests
// compare too.
std::vector<FString> ToStrings(const std::vector<FSoftObjectPath>& Paths)
{
    std::vector<FString> Out;
    for (const FSoftObjectPath& Path : Paths)
        Out.push_back(Path.ToString());
    return Out;
}
}

// A game instance whose preload reads its lists from the test's own data folder, and a content
// root holding small pictures T_0 .. T_11 under Art/PreloadTest. The core ticker is not run:
// the tests tick the preload and its streamable manager themselves.
class FScenePreloadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FCommandLine::Set("");
        FPaths::SetSavedDir(Content.Path("Saved"));
        for (int32 I = 0; I < 12; ++I)
            Content.WritePng("Art/PreloadTest/T_" + std::to_string(I) + ".png", 4, 4);
        DataDir = Content.Path("Data") + "/";
        std::filesystem::create_directories(DataDir);
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        Preload = UMorvekScenePreload::Get(GameInstance);
        ASSERT_NE(Preload, nullptr);
        // Set after Init, and the tests write their lists later still, so the preload must not
        // need the list file before its first request or tick.
        Preload->DataDir = DataDir;
    }

    // The command line and the saved folder are shared by the whole process, so they are put back
    // to empty for the tests that follow.
    void TearDown() override
    {
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
        CollectGarbage();
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
    }

    void WriteLists(const FString& Json) const { Content.WriteText("Data/scene_preload.json", Json); }

    // One frame: the preload polls and requests, then the manager carries out what was asked.
    void Frame()
    {
        // A request made here is completed by the manager in the same frame, but only the next
        // TickPreload moves it to LoadedHandles. That is why the tests run two frames before they
        // look at loaded handles.
        Preload->TickPreload(0.01f);
        Preload->StreamableManager.Tick();
    }

    FPropTestContent Content{"preload"};
    FString DataDir;
    UGameInstance* GameInstance = nullptr;
    UMorvekScenePreload* Preload = nullptr;
};

TEST(ScenePreloadPaths, NormalizesReferencesAndRefusesUnsafeOnes)
{
    struct FCase
    {
        const char* Reference;
        const char* Expected;
    };
    // A bare package path gets its last part as object name, so "A/B" becomes "A/B.B". Outer
    // blanks and one trailing quote are dropped, and the prefix matches in either case but keeps
    // its spelling. A refused reference gives an empty string.
    const FCase Cases[] = {
        {"/Game/MorvekDemo/Art/Arena/claw_arm/SM_MorvekArena_ClawArm",
         "/Game/MorvekDemo/Art/Arena/claw_arm/SM_MorvekArena_ClawArm.SM_MorvekArena_ClawArm"},
        {"/Game/MorvekDemo/Art/Arena/claw_arm/SM_MorvekArena_ClawArm.SM_MorvekArena_ClawArm",
         "/Game/MorvekDemo/Art/Arena/claw_arm/SM_MorvekArena_ClawArm.SM_MorvekArena_ClawArm"},
        {"  /game/MorvekDemo/A/B \t", "/game/MorvekDemo/A/B.B"},
        {"/Game/MorvekDemo/A/B'", "/Game/MorvekDemo/A/B.B"},
        {"/Game/MorvekDemo/A/B.B'", "/Game/MorvekDemo/A/B.B"},
        {"/Game/MorvekDemo/Art/Arena/", ""},
        {"/Game/", ""},
        {"/Engine/BasicShapes/Cube", ""},
        {"/Engine/BasicShapes/Cube.Cube", ""},
        {"Game/MorvekDemo/A/B", ""},
        {"/Game/MorvekDemo/A B/C", ""},
        {"/Game/MorvekDemo/*", ""},
        {"/Game/MorvekDemo/A%2F/B", ""},
        {"/Game/MorvekDemo/.../B", ""},
        {"/Game/../Secret/B", ""},
        {"/Game/MorvekDemo/A/../../B", ""},
        {"/Game/MorvekDemo/A/..", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(UMorvekScenePreload::NormalizeAssetPath(Case.Reference), Case.Expected) << "'" << Case.Reference << "'";
}

TEST(ScenePreloadPaths, FileNamesFromTheListsStayInsideTheirFolder)
{
    struct FCase
    {
        const char* Name;
        bool bConfined;
    };
    // A name may go down into subfolders but not climb: "Sub/../../secret.json" enters one folder
    // and leaves two, so it ends above the start. Backslashes count as separators on each
    // platform, and a blank name is refused as well.
    const FCase Cases[] = {
        {"dream_sprites.json", true},
        {"Sub/lists.json", true},
        {"..", false},
        {"../secret.json", false},
        {"Sub/../../secret.json", false},
        {"..\\secret.json", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"", false},
        {"  ", false},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(UMorvekScenePreload::IsConfinedName(Case.Name), Case.bConfined) << "'" << Case.Name << "'";
}

TEST_F(FScenePreloadTest, ChoosesTheScenesOwnListElseTheLastDuringThatNamesIt)
{
    // Malformed parts must be passed over without spoiling the rest: the 7 in "During" is no name,
    // and "Notes" is an array instead of an object, so its "Dream" does not count. "Late" spells
    // the scene "dream" and still matches.
    WriteLists(R"({
        "Always": {"During": ["Void"], "Assets": []},
        "Boss":   {"Assets": ["/Game/MorvekDemo/Art/PreloadTest/T_0"]},
        "Arena":  {"During": ["Boss", "Dream", 7], "Assets": ["/Game/MorvekDemo/Art/PreloadTest/T_1"]},
        "Notes":  ["Dream"],
        "Late":   {"During": ["dream"], "Assets": ["/Game/MorvekDemo/Art/PreloadTest/T_2"]}
    })");
    struct FCase
    {
        const char* Scene;
        const char* List;   // "" for none
        const char* Asset;
    };
    const FCase Cases[] = {
        {"Boss", "Boss", "T_0"},      // its own list, though "Arena" names it too
        {"BOSS", "Boss", "T_0"},
        {"Dream", "Late", "T_2"},     // two "During" lists: the later one
        {"Arena", "Arena", "T_1"},
        {"Void", "", ""},             // the "During" of "Always" is not used
        {"Nowhere", "", ""},
    };
    for (const FCase& Case : Cases)
    {
        // Without this, "BOSS" would find the list of the case before it still current and pass
        // without a new choice being made.
        Preload->ClearList();
        Preload->PreloadForScene(FName(Case.Scene));
        EXPECT_EQ(Preload->CurrentList, FName(Case.List)) << Case.Scene;
        // An empty Asset stands for an empty path list.
        const std::vector<FString> Expected = *Case.Asset ? std::vector<FString>{TestAsset(Case.Asset)} : std::vector<FString>{};
        EXPECT_EQ(ToStrings(Preload->ListPaths), Expected) << Case.Scene;
    }
    // An unset scene name must select no list either.
    Preload->PreloadForScene(FName());
    EXPECT_TRUE(Preload->CurrentList.IsNone());
}

TEST_F(FScenePreloadTest, ListsAreKeptWhileCurrentAndReleasedByASceneWithoutOne)
{
    WriteLists(R"({
        "Void": {"Assets": ["/Game/MorvekDemo/Art/PreloadTest/T_0", "/Game/MorvekDemo/Art/PreloadTest/T_1"]},
        "Boss": {"Assets": ["/Game/MorvekDemo/Art/PreloadTest/T_2"]}
    })");
    Preload->PreloadForScene("Void");
    Frame();
    Frame();
    ASSERT_EQ(Preload->LoadedHandles.size(), 2u);
    ASSERT_TRUE(Preload->InFlight.empty());
    // A copy, so these handles can still be asked for their state after the preload has emptied
    // its own array.
    const auto Loaded = Preload->LoadedHandles;

    // Entering the same scene again keeps the list and asks for nothing.
    Preload->PreloadForScene("void");
    Frame();
    // A restarted list would also reach NextIndex 2 within this frame, but its loads would still
    // be in InFlight. Comparing the loaded handles tells a kept list from a reloaded one.
    EXPECT_EQ(Preload->LoadedHandles, Loaded);
    EXPECT_EQ(Preload->NextIndex, 2);
    EXPECT_EQ(Preload->StreamableManager.GetNumPending(), 0);
    for (const auto& Handle : Loaded)
        EXPECT_TRUE(Handle->IsActive());

    // Another scene's list replaces it, and the old loads are let go.
    Preload->PreloadForScene("Boss");
    // Checked before the next frame: the change of scene itself releases the old handles, without
    // waiting for a tick.
    EXPECT_EQ(Preload->CurrentList, FName("Boss"));
    for (const auto& Handle : Loaded)
        EXPECT_FALSE(Handle->IsActive());
    Frame();
    Frame();
    ASSERT_EQ(Preload->LoadedHandles.size(), 1u);
    const auto BossHandle = Preload->LoadedHandles[0];

    // A scene with no list of its own and named by no "During" releases the current one.
    Preload->PreloadForScene("Credits");
    EXPECT_TRUE(Preload->CurrentList.IsNone());
    EXPECT_TRUE(Preload->ListPaths.empty());
    EXPECT_TRUE(Preload->LoadedHandles.empty());
    EXPECT_EQ(Preload->NextIndex, 0);
    EXPECT_FALSE(BossHandle->IsActive());
}

TEST_F(FScenePreloadTest, EntriesAreNormalisedScannedAndRequestedOnce)
{
    // A scanned file inside the data folder, and one outside it that must never be read.
    Content.WriteText("Data/Rooms/room.json",
                      R"({"a": "/Game/MorvekDemo/Art/PreloadTest/T_4", "b": "/Game/MorvekDemo/Art/PreloadTest/T_3.T_3",)"
                      R"( "c": "/Engine/BasicShapes/Cube", "d": " /Game/ not quoted at the start", "e": "/Game/MorvekDemo/Art/PreloadTest/T_5)");
    Content.WriteText("Secret/leak.json", R"({"x": "/Game/MorvekDemo/Art/PreloadTest/T_9"})");
    // The same file by its absolute path, so the list tries to reach it both by climbing and
    // directly.
    const FString Outside = Content.Path("Secret/leak.json");
    // Of the "Scan" entries only room.json may add anything; the two outside paths, the missing
    // file and the number add nothing. The first four assets are spellings of T_3, differing in
    // object name, case, blanks or a trailing quote, and must become one entry. The others are a
    // folder, a path with a space, a wildcard and values that are not strings.
    WriteLists(R"({
        "Dream": {
            "Scan": ["Rooms/room.json", "../Secret/leak.json", ")" + Outside + R"(", "missing.json", 3],
            "Assets": ["/Game/MorvekDemo/Art/PreloadTest/T_3",
                       "/Game/MorvekDemo/Art/PreloadTest/T_3.T_3",
                       "/game/morvekdemo/art/preloadtest/t_3",
                       "  /Game/MorvekDemo/Art/PreloadTest/T_3'  ",
                       "/Game/MorvekDemo/Art/PreloadTest/",
                       "/Game/MorvekDemo/Art/Preload Test/T_6",
                       "/Game/MorvekDemo/Art/PreloadTest/*",
                       null, 12]
        }
    })");
    // room.json names T_4 before T_3, yet T_3 comes first below: the "Assets" entries go in ahead
    // of the scanned ones, and the scanned T_3 is then a duplicate.
    Preload->StartList("Dream");
    // The unterminated last quote of room.json ends the scan without an entry.
    EXPECT_EQ(ToStrings(Preload->ListPaths), (std::vector<FString>{TestAsset("T_3"), TestAsset("T_4")}));

    Frame();
    Frame();
    // A vector and not a set, so an asset requested twice would show up twice. It is sorted
    // because the order of the handles does not matter here.
    std::vector<FString> Requested;
    for (const auto& Handle : Preload->LoadedHandles)
        for (const FSoftObjectPath& Path : Handle->GetRequestedAssets())
            Requested.push_back(Path.ToString());
    std::sort(Requested.begin(), Requested.end());
    EXPECT_EQ(Requested, (std::vector<FString>{TestAsset("T_3"), TestAsset("T_4")}));
}

TEST(ScenePreloadPaths, ScanFindsEveryQuotedGamePathInOrder)
{
    FPropTestContent Content("preload_scan");
    // A match needs a quote directly before "/Game/", in exactly this case, so "/game/C" is passed
    // over although NormalizeAssetPath would accept that prefix. The two adjoining quotes after
    // E.E close one path and open the next. The last path has no closing quote and is dropped.
    Content.WriteText("scan.txt", "x \"/Game/A\" y \"/Engine/B\" \"/game/C\" \"/Game/D/E.E\"\"/Game/F\" \"/Game/G");
    std::vector<FString> Found = {"kept"};
    UMorvekScenePreload::ScanTextFile(Content.Path("scan.txt"), Found);
    EXPECT_EQ(Found, (std::vector<FString>{"kept", "/Game/A", "/Game/D/E.E", "/Game/F"}));
    // A missing file leaves the array as it was: "kept" and the three paths found before.
    UMorvekScenePreload::ScanTextFile(Content.Path("missing.txt"), Found);
    EXPECT_EQ(Found.size(), 4u);
}

TEST_F(FScenePreloadTest, SpreadsTheListOverFramesAtMostMaxInFlightAtATime)
{
    FString Assets;
    for (const char* Name : {"T_0", "T_1", "Missing_A", "T_2", "T_3", "T_4", "T_5", "Missing_B", "T_6", "T_7", "T_8"})
        Assets += FString(Assets.empty() ? "" : ", ") + "\"/Game/MorvekDemo/Art/PreloadTest/" + Name + "\"";
    WriteLists("{\"Void\": {\"Assets\": [" + Assets + "]}}");
    Preload->StartList("Void");
    // The two missing packages are still counted: whether a package exists is looked at when its
    // turn to be requested comes, not when the list is built.
    ASSERT_EQ(Preload->ListPaths.size(), 11u);

    // Six requests; the missing package is skipped without using a place.
    Preload->TickPreload(0.01f);
    EXPECT_EQ(Preload->InFlight.size(), 6u);
    // Indices 0 to 6 are used up: six requests, and Missing_A at index 2.
    EXPECT_EQ(Preload->NextIndex, 7);
    EXPECT_EQ(Preload->InFlight[0]->GetRequestedAssets()[0].ToString(), TestAsset("T_0"));
    EXPECT_EQ(Preload->InFlight[5]->GetRequestedAssets()[0].ToString(), TestAsset("T_5"));

    // Nothing completes: nothing more is asked for.
    Preload->TickPreload(0.01f);
    EXPECT_EQ(Preload->InFlight.size(), 6u);
    EXPECT_EQ(Preload->NextIndex, 7);

    // A cancelled load is dropped without a retry; completed ones are kept.
    Preload->InFlight[1]->CancelHandle();
    Preload->StreamableManager.Tick();
    Preload->TickPreload(0.01f);
    // InFlight[1] was T_1, so the five kept are T_0 and T_2 to T_5. The same tick fills the freed
    // places from index 7 on, and reaches the end of the list with only three requests.
    EXPECT_EQ(Preload->LoadedHandles.size(), 5u);
    EXPECT_EQ(Preload->InFlight.size(), 3u);   // T_6, T_7, T_8 (Missing_B skipped)
    EXPECT_EQ(Preload->NextIndex, 11);

    Frame();
    Frame();
    // The five from before and the last three; T_1 and the two missing packages never arrive.
    EXPECT_EQ(Preload->LoadedHandles.size(), 8u);
    EXPECT_TRUE(Preload->InFlight.empty());
    for (const auto& Handle : Preload->LoadedHandles)
        EXPECT_NE(Handle->GetLoadedAsset(), nullptr);

    // With a limit of 2 the first tick of the restarted list stops after T_0 and T_1.
    Preload->MaxInFlight = 2;
    Preload->ClearList();
    Preload->StartList("Void");
    Preload->TickPreload(0.01f);
    EXPECT_EQ(Preload->InFlight.size(), 2u);
}

TEST_F(FScenePreloadTest, AlwaysListLoadsOnceWithItsPlatesAndHonoursTheSwitches)
{
    Content.WritePng("UI/PreloadTest/plate_a.png", 8, 4);
    // A real picture, so its refusal below comes from the path and not from a missing file.
    Content.WritePng("Secret/plate_b.png", 8, 4);
    // Only T_10 can give a handle: "Nope" has no package and the engine path is refused by
    // NormalizeAssetPath. This is the 1 expected in the cases.
    WriteLists(R"({
        "Always": {"Assets": ["/Game/MorvekDemo/Art/PreloadTest/T_10", "/Game/MorvekDemo/Art/PreloadTest/Nope",
                              "/Engine/BasicShapes/Cube"],
                   "Plates": ["PreloadTest/plate_a", "../Secret/plate_b"]},
        "Void": {"Assets": ["/Game/MorvekDemo/Art/PreloadTest/T_11"]}
    })");
    struct FCase
    {
        const char* Switches;
        size_t AlwaysHandles;
        const char* SceneList;
    };
    // The first switch turns off both kinds of list. The second still loads "Always" but keeps the
    // scene lists from starting.
    const FCase Cases[] = {
        {"", 1, "Void"},
        {"-MorvekNoPreload", 0, ""},
        {"-MorvekPreloadRecord", 1, ""},
    };
    for (const FCase& Case : Cases)
    {
        FCommandLine::Set(Case.Switches);
        // Makes the next tick act as the first one again; the handles are emptied too, so those of
        // the case before are not counted.
        Preload->bAlwaysStarted = false;
        Preload->AlwaysHandles.clear();
        Preload->ClearList();
        Preload->TickPreload(0.01f);
        Preload->TickPreload(0.01f);   // once only
        EXPECT_EQ(Preload->AlwaysHandles.size(), Case.AlwaysHandles) << Case.Switches;
        Preload->PreloadForScene("Void");
        EXPECT_EQ(Preload->CurrentList, FName(Case.SceneList)) << Case.Switches;
    }

    // The plate was put into the picture cache: it loads with its file gone. The one outside
    // Content/UI was never read.
    std::filesystem::remove(Content.Path("UI/PreloadTest/plate_a.png"));
    // A new image object, so the picture can only come from the shared cache.
    FMorvekOverlayImage Image;
    EXPECT_TRUE(Image.Load("PreloadTest/plate_a"));
    EXPECT_FALSE(Image.Load("../Secret/plate_b"));
}

TEST_F(FScenePreloadTest, FirstTickCapsCostlyRenderSettingsUnlessFullRender)
{
    struct FCase
    {
        const char* Switches;
        int32 AntiAliasing, Illumination, Reflection;
        int32 ExpectedAntiAliasing, ExpectedIllumination, ExpectedReflection;
    };
    // The cap is an upper limit of 2 and not a fixed value: 4, 5 and 3 come down to 2, while 0 and
    // 1 stay as they are. Each setting is capped by itself.
    const FCase Cases[] = {
        {"", 4, 3, 3, 2, 2, 2},
        {"", 1, 2, 4, 1, 2, 2},
        {"", 5, 1, 0, 2, 1, 0},
        {"-MorvekFullRender", 4, 3, 3, 4, 3, 3},
    };
    IConsoleVariable* AntiAliasing = IConsoleManager::Get().FindConsoleVariable("r.AntiAliasingMethod");
    IConsoleVariable* Illumination = IConsoleManager::Get().FindConsoleVariable("sg.GlobalIlluminationQuality");
    IConsoleVariable* Reflection = IConsoleManager::Get().FindConsoleVariable("sg.ReflectionQuality");
    ASSERT_TRUE(AntiAliasing && Illumination && Reflection);
    // The variables outlive a case, so all three are set anew before each tick.
    auto SetAll = [&](int32 A, int32 I, int32 R) {
        AntiAliasing->Set(A, ECVF_SetByCode);
        Illumination->Set(I, ECVF_SetByCode);
        Reflection->Set(R, ECVF_SetByCode);
    };
    for (const FCase& Case : Cases)
    {
        FCommandLine::Set(Case.Switches);
        // Lets every case count as a first tick.
        Preload->bRenderCapped = false;
        SetAll(Case.AntiAliasing, Case.Illumination, Case.Reflection);
        Preload->TickPreload(0.01f);
        EXPECT_EQ(AntiAliasing->GetInt(), Case.ExpectedAntiAliasing) << Case.Switches << " " << Case.AntiAliasing;
        EXPECT_EQ(Illumination->GetInt(), Case.ExpectedIllumination) << Case.Switches << " " << Case.Illumination;
        EXPECT_EQ(Reflection->GetInt(), Case.ExpectedReflection) << Case.Switches << " " << Case.Reflection;
    }

    // Only the first tick caps.
    FCommandLine::Set("");
    // The last case ran with -MorvekFullRender, so this also shows that a first tick which capped
    // nothing still uses up the one chance.
    SetAll(4, 3, 3);
    Preload->TickPreload(0.01f);
    EXPECT_EQ(AntiAliasing->GetInt(), 4);
    // Leaves the shared variables at known values, even if the tick above changed them.
    SetAll(4, 3, 3);
}

// The shipped lists name only what the game has: every asset exists, every scanned file is
// inside Content/Data and present, and every plate is a picture under Content/UI.
TEST(ScenePreloadContent, ShippedListsNameOnlyExistingContent)
{
    // Adds the generated content to the places searched, so that assets made by the build count as
    // existing.
    FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
    const FString DataDir = FPaths::Combine(FPaths::ProjectContentDir(), "Data") + "/";
    const std::shared_ptr<FJsonValue> Root = UMorvekScenePreload::ReadJsonFile(DataDir + "scene_preload.json");
    ASSERT_NE(Root, nullptr);
    ASSERT_NE(FJson::TryGetObject(*Root, "Always"), nullptr);
    for (auto It = Root->begin(); It != Root->end(); ++It)
    {
        ASSERT_TRUE(It->is_object()) << It.key();
        std::vector<FString> Assets, Scan, Plates;
        UMorvekScenePreload::ReadStringArray(*It, "Assets", Assets);
        UMorvekScenePreload::ReadStringArray(*It, "Scan", Scan);
        UMorvekScenePreload::ReadStringArray(*It, "Plates", Plates);
        // A list with nothing but plates fails here, for "Always" as well as for the scenes.
        EXPECT_FALSE(Assets.empty() && Scan.empty()) << It.key();
        for (const FString& Name : Scan)
        {
            EXPECT_TRUE(UMorvekScenePreload::IsConfinedName(Name)) << Name;
            EXPECT_TRUE(FPaths::FileExists(DataDir + Name)) << Name;
            // Adds to the same array, so references found in scanned files go through the same
            // checks below as the listed ones.
            UMorvekScenePreload::ScanTextFile(DataDir + Name, Assets);
        }
        for (const FString& Asset : Assets)
        {
            const FString Path = UMorvekScenePreload::NormalizeAssetPath(Asset);
            // A reference that normalises to nothing would be left out of a preload without a
            // word; here it fails with the list's name.
            EXPECT_FALSE(Path.empty()) << It.key() << ": " << Asset;
            EXPECT_TRUE(FPackageName::DoesPackageExist(Path)) << It.key() << ": " << Asset;
        }
        for (const FString& Plate : Plates)
        {
            FMorvekOverlayImage Image;
            // The name is checked first, so a plate outside the folder is reported without trying
            // to load it.
            EXPECT_TRUE(UMorvekScenePreload::IsConfinedName(Plate) && Image.Load(Plate)) << Plate;
        }
    }
}
