// Every data file the game ships or builds, with a list repeated to 100,000 entries, is refused
// by the one JSON reader every loader goes through, with a warning that names the file and the
// list; a loader then keeps its defaults instead of building something for every entry.
#include "Support/LogCapture.h"

#include "Arena/MorvekArenaHazardTuning.h"
#include "Dream/MorvekGroundBandsData.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
constexpr size_t HugeCount = 100000;

bool HoldsList(const FJsonValue& V)
{
    if (V.is_array())
        return true;
    if (V.is_object())
        for (const FJsonValue& Child : V)
            if (HoldsList(Child))
                return true;
    return false;
}

// The first non-empty list of V that holds no list itself repeated to HugeCount entries (the
// reader stops at the first list past its cap, so one shows what every one would; repeating them
// all makes files of a gigabyte).
bool RepeatLists(FJsonValue& V)
{
    if (V.is_array() && !V.empty() && std::none_of(V.begin(), V.end(), HoldsList))
    {
        const FJsonValue Entries = V;
        while (V.size() < HugeCount)
            V.push_back(Entries[V.size() % Entries.size()]);
        return true;
    }
    if (V.is_structured())
        for (FJsonValue& Child : V)
            if (RepeatLists(Child))
                return true;
    return false;
}

std::vector<fs::path> DataFiles()
{
    std::vector<fs::path> Out;
    for (const FString& Root : {FPaths::ProjectContentDir(), FPaths::GeneratedContentDir()})
        if (fs::is_directory(fs::path(Root) / "Data"))
            for (const auto& E : fs::directory_iterator(fs::path(Root) / "Data"))
                if (E.path().extension() == ".json")
                    Out.push_back(E.path());
    return Out;
}

FString HugeText(const FString& Name)
{
    for (const fs::path& Path : DataFiles())
        if (Path.filename() == Name)
        {
            FString Text;
            FJsonValue Json;
            if (FFileHelper::LoadFileToString(Text, Path.string()) && FJson::Parse(Text, Json))
            {
                RepeatLists(Json);
                return FJson::Write(Json);
            }
        }
    ADD_FAILURE() << Name << " is not among the data files";
    return FString();
}
}

TEST(DataFileHugeLists, EveryFileWithItsListsRepeatedIsRefusedNamingFileAndList)
{
    int32 Refused = 0;
    for (const fs::path& Path : DataFiles())
    {
        SCOPED_TRACE(Path.string());
        FString Text;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Path.string()));
        FJsonValue Json;
        ASSERT_TRUE(FJson::Parse(Text, Json)) << "the file as shipped is read";
        if (!RepeatLists(Json))
            continue;   // a file without lists
        const FString Name = "Data/" + Path.filename().string();
        FLogCapture Log;
        FJsonValue Out;
        EXPECT_FALSE(FJson::Parse(FJson::Write(Json), Out, Name.c_str()));
        ASSERT_EQ(Log.Warnings.size(), 1u);
        EXPECT_NE(Log.Warnings[0].find(Name), FString::npos) << Log.Warnings[0];
        EXPECT_NE(Log.Warnings[0].find("lists more than 4096 entries"), FString::npos) << Log.Warnings[0];
        ++Refused;
    }
    EXPECT_GE(Refused, 14);
}

// The two loaders that hung: each keeps its defaults and says why in one line.
TEST(DataFileHugeLists, TheHazardsAndTheGroundBandsKeepTheirDefaults)
{
    {
        FLogCapture Log;
        const FMorvekArenaHazardTuning Defaults = FMorvekArenaHazardTuning::MakeCodeDefaults();
        FMorvekArenaHazardTuning Out = Defaults;
        EXPECT_FALSE(FMorvekArenaHazardTuning::ParseOver(HugeText("arena_hazards.json"), Defaults, Out));
        EXPECT_EQ(FJsonObjectConverter::UStructToJsonObjectString(Out), FJsonObjectConverter::UStructToJsonObjectString(Defaults));
        ASSERT_EQ(Log.Warnings.size(), 1u);
        EXPECT_NE(Log.Warnings[0].find("Data/arena_hazards.json"), FString::npos) << Log.Warnings[0];
        EXPECT_NE(Log.Warnings[0].find("lists more than 4096 entries"), FString::npos) << Log.Warnings[0];
    }
    FMorvekGroundBandsData Bands;
    FString Reason;
    EXPECT_FALSE(Bands.LoadText(HugeText("dream_ground_bands.json"), &Reason));
    EXPECT_TRUE(Bands.FillRects.empty());
}
