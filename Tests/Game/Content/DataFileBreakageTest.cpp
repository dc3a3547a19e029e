// Every data file the game ships or builds, broken in each of the ways a player or a modder breaks
// one, goes through its own loader: nothing crashes, hangs or trips a sanitizer, and the few
// warnings a load gives each name the file. The files are walked, so a new one fails here until
// its loader is in the table.
#include "Support/LogCapture.h"
#include "Support/PropTestWorld.h"

#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazardTuning.h"
#include "Arena/MorvekArenaHazards.h"
#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBossSpriteData.h"
#include "Dialogue/MorvekDialogueTable.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekGroundBandsData.h"
#include "Effects/MorvekVfxConfig.h"
#include "Player/MorvekMovementProfileTable.h"
#include "Player/MorvekSpriteSheet.h"
#include "Props/MorvekDreamSpriteData.h"
#include "Scenes/MorvekScenePreload.h"

#include "Core/FileHelper.h"
#include "Core/Math/RandomStream.h"
#include "Json/Json.h"

#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace
{
constexpr int32 DeepLevels = 100000;
constexpr size_t MostWarningsPerLoad = 4;

enum class EBreakage
{
    Empty,
    Half,
    RandomBytes,
    FlippedTypes,
    DeepRoot,
    DeepFirstMember,
    HugeNumbers,
    MinusOneCounts,
};

constexpr EBreakage Breakages[] = {EBreakage::Empty,    EBreakage::Half,         EBreakage::RandomBytes, EBreakage::FlippedTypes,
                                   EBreakage::DeepRoot, EBreakage::DeepFirstMember, EBreakage::HugeNumbers, EBreakage::MinusOneCounts};

const char* BreakageName(EBreakage B)
{
    constexpr const char* Names[] = {"empty", "cut in half", "random bytes", "flipped types", "deep root", "deep first member",
                                     "1e308 in every number", "-1 in every count"};
    return Names[int32(B)];
}

FString Deep(int32 Levels) { return FString(size_t(Levels), '[') + FString(size_t(Levels), ']'); }

// A value of another type in place of V.
FJsonValue Flipped(const FJsonValue& V)
{
    if (V.is_number())
        return "seven";
    if (V.is_string())
        return 7;
    if (V.is_boolean())
        return "yes";
    if (V.is_array())
        return FJsonValue::object({{"x", 1}});
    if (V.is_object())
        return FJsonValue::array({1, 2});
    return 0;
}

// Every number (integer counts only with bCountsOnly, set to -1; all numbers otherwise, to 1e308).
void ReplaceNumbers(FJsonValue& V, bool bCountsOnly)
{
    if (V.is_number())
    {
        if (!bCountsOnly)
            V = 1e308;
        else if (V.is_number_integer() && V.get<int64>() >= 0)
            V = -1;
        return;
    }
    if (V.is_structured())
        for (FJsonValue& Child : V)
            ReplaceNumbers(Child, bCountsOnly);
}

FString Break(const FString& Original, EBreakage B)
{
    FJsonValue Json;
    const bool bParsed = FJson::Parse(Original, Json);
    EXPECT_TRUE(bParsed && Json.is_object()) << "the shipped file is a JSON object";
    switch (B)
    {
    case EBreakage::Empty: return FString();
    case EBreakage::Half: return Original.substr(0, Original.size() / 2);
    case EBreakage::RandomBytes:
    {
        FRandomStream Stream(int32(Original.size()));
        FString Text;
        for (int32 I = 0; I < 600; ++I)
            Text += char(Stream.GetUnsignedInt() & 0xFF);
        return Text;
    }
    case EBreakage::FlippedTypes:
        for (auto It = Json.begin(); It != Json.end(); ++It)
            It.value() = Flipped(It.value());
        return FJson::Write(Json, true);
    case EBreakage::DeepRoot: return Deep(DeepLevels);
    case EBreakage::DeepFirstMember:
    {
        // The first member nested past any limit, then more members (adding one copies the first).
        const FString First = Json.empty() ? FString("A") : Json.begin().key();
        Json.erase(First);
        Json["AfterTheDeepMember"] = 1;
        const FString Rest = FJson::Write(Json);
        return "{\"" + First + "\": " + Deep(DeepLevels) + ", " + Rest.substr(1);
    }
    case EBreakage::HugeNumbers: ReplaceNumbers(Json, false); return FJson::Write(Json, true);
    case EBreakage::MinusOneCounts: ReplaceNumbers(Json, true); return FJson::Write(Json, true);
    }
    return FString();
}

FString ReadText(const fs::path& Path)
{
    FString Text;
    EXPECT_TRUE(FFileHelper::LoadFileToString(Text, Path.string())) << Path;
    return Text;
}

using DataFileBreakage = FPropTestWorld;
}

TEST_F(DataFileBreakage, EveryDataFileBrokenEveryWayLoadsSafelyAndNamesItself)
{
    std::map<FString, fs::path> Files;   // file name -> the shipped or built file
    for (const FString& Root : {FPaths::GeneratedContentDir(), FPaths::ProjectContentDir()})
        if (!Root.empty() && fs::is_directory(fs::path(Root) / "Data"))
            for (const auto& E : fs::directory_iterator(fs::path(Root) / "Data"))
                if (E.path().extension() == ".json")
                    Files[E.path().filename().string()] = E.path();   // the project's copy wins, as the lookup does
    ASSERT_GE(Files.size(), 16u);

    // Broken texts are written here, so loaders that read a path read the broken file.
    const fs::path Data = Saved / "Data";
    fs::create_directories(Data);
    const FString BossData = ReadText(Files.at("boss_sprite.json"));
    const FString BossFrames = ReadText(Files.at("boss_sprite_frames.json"));

    auto* Flat = World->SpawnActor<AMorvekArenaFlat>(FVector::ZeroVector, FRotator());
    auto* Hazards = World->SpawnActor<AMorvekArenaHazards>(FVector::ZeroVector, FRotator());
    auto* Dream = World->SpawnActor<AMorvekDreamScene>(FVector::ZeroVector, FRotator());
    ASSERT_TRUE(Flat && Hazards && Dream);

    // Each file's own loader, as the game calls it, given the text and the file it came from.
    using FLoad = std::function<void(const FString& Text, const FString& Path)>;
    const std::map<FString, FLoad> Loaders = {
        {"arena_2d.json", [&](const FString& T, const FString& P) { Flat->ParseData(T, P); }},
        {"arena_claw_profile.json", [&](const FString& T, const FString&) { Hazards->ParseClawProfile(T); }},
        {"arena_hazards.json",
         [](const FString& T, const FString& P) {
             FMorvekArenaHazardTuning Out = FMorvekArenaHazardTuning::MakeCodeDefaults();
             FMorvekArenaHazardTuning::ParseOver(T, Out, Out, P);
         }},
        {"attack_timing.json",
         [&](const FString& T, const FString& P) {
             NewObject<UMorvekAttackData>()->LoadFromText(T, P);
             UMorvekVfxConfig* Vfx = NewObject<UMorvekVfxConfig>();
             Vfx->DataDir = Data.string() + "/";
             Vfx->ReloadIfChanged();
         }},
        {"audio_cues.json", [](const FString& T, const FString& P) { NewObject<UMorvekAudio>()->ParseCueTable(T, P); }},
        {"boss_sprite.json", [&](const FString& T, const FString&) { LoadBossSpriteDataFromText(T, BossFrames); }},
        {"boss_sprite_frames.json", [&](const FString& T, const FString&) { LoadBossSpriteDataFromText(BossData, T); }},
        {"dialogue.json", [](const FString& T, const FString&) { FMorvekDialogueTable().Parse(T); }},
        {"dream_ground_bands.json",
         [](const FString& T, const FString&) {
             FMorvekGroundBandsData Bands;
             if (!Bands.LoadText(T))
                 return;
             // What loads is drawn, at the start and far along, as the scene does every frame.
             std::vector<uint32> Pixels;
             for (const int32 X : {300, 2400})
                 DrawGroundBands(Bands, X, 180, X - 160, 180 - 90, 320, 180, Pixels, -1);
         }},
        {"dream_sprites.json",
         [](const FString& T, const FString& P) {
             FMorvekDreamSpriteData Catalog;
             ParseDreamSpriteCatalog(T, Catalog, P);
         }},
        {"dream_tutorial.json", [&](const FString& T, const FString& P) { Dream->LoadLevelFromText(T, P); }},
        {"movement_profiles.json", [](const FString& T, const FString& P) { FMorvekMovementProfileTable().ReadFromText(T, P); }},
        {"player_sprite.json",
         [](const FString& T, const FString& P) {
             FMorvekSpriteSheet Sheet;
             ParseSpriteSheet(T, Sheet, P);
         }},
        {"scene_preload.json", [](const FString&, const FString& P) { (void)UMorvekScenePreload::ReadJsonFile(P); }},
        {"vfx_tuning.json",
         [&](const FString&, const FString&) {
             UMorvekVfxConfig* Vfx = NewObject<UMorvekVfxConfig>();
             Vfx->DataDir = Data.string() + "/";
             Vfx->ReloadIfChanged();
         }},
        {"visual_slots.json", [&](const FString& T, const FString& P) { NewObject<UMorvekVisuals>()->ParseTable(T, P); }},
    };

    for (const auto& [Name, Shipped] : Files)
    {
        SCOPED_TRACE(Name);
        const auto Loader = Loaders.find(Name);
        if (Loader == Loaders.end())
        {
            ADD_FAILURE() << Name << " has no loader in this table";
            continue;
        }
        const FString Original = ReadText(Shipped);
        const fs::path Broken = Data / Name;
        for (const EBreakage B : Breakages)
        {
            SCOPED_TRACE(BreakageName(B));
            const FString Text = Break(Original, B);
            ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, Broken.string()));
            FLogCapture Log;
            Loader->second(Text, Broken.string());
            EXPECT_LE(Log.Warnings.size(), MostWarningsPerLoad);
            for (const FString& Warning : Log.Warnings)
                EXPECT_NE(Warning.find(Name), FString::npos) << "a warning that does not name its file: " << Warning;
        }
        fs::remove(Broken);
    }
    // The process-wide sprite cache as the shipped files make it, for whatever runs next.
    LoadBossSpriteDataFromText(BossData, BossFrames);
}
