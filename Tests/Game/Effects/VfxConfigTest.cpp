// The effects tuning: defaults in code, the file's overrides, rejection of a bad file, the
// once-a-second hot reload on a changed time stamp, and the telegraph strings of the attack table.

#include "Effects/MorvekVfxConfig.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Framework/GameEngine.h"
#include "Framework/GameInstance.h"
#include "Json/JsonObjectConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
}

class VfxConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = (fs::temp_directory_path() / (FString("MorvekVfxConfig_") + Info->name() + "_" + std::to_string(::getpid()))).string();
        fs::remove_all(Root);
        fs::create_directories(Root + "/Data");
        FPaths::SetSavedDir(Root);
        FCommandLine::Set("");
        FApp::ResetClock();
        Engine = NewObject<UGameEngine>();
        FEngineStartupOptions Options;
        Options.bNullRender = true;
        Options.bNoSound = true;
        Options.FixedFPS = 100.0;
        ASSERT_TRUE(Engine->Init(Options));
        Config = UMorvekVfxConfig::Get(Engine->GetGameInstance());
        ASSERT_NE(Config, nullptr);
        // Read from the test's own folder, as if nothing had been looked at yet.
        Config->DataDir = Root + "/Data/";
        Config->bHasTuning = false;
        Config->bHasAttackTiming = false;
        Config->Tuning = FMorvekVfxTuning();
        Config->AttackTelegraphs.clear();
    }

    void TearDown() override
    {
        if (Engine)
        {
            Engine->Shutdown();
            Engine->MarkAsGarbage();
            CollectGarbage();
        }
        FPaths::SetSavedDir("");
        FApp::ResetClock();
        fs::remove_all(Root);
    }

    // Writes a data file with a time stamp Seconds past a fixed moment, so every write is a change.
    void WriteData(const char* Name, const FString& Text, int32 Seconds)
    {
        const FString Path = Root + "/Data/" + Name;
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, Path));
        fs::last_write_time(Path, fs::file_time_type(std::chrono::seconds(1'700'000'000 + Seconds)));
    }

    void Step(int32 Frames)
    {
        for (int32 I = 0; I < Frames; ++I)
            Engine->Tick();
    }

    [[nodiscard]] const FMorvekVfxTuning& Tuning() const { return UMorvekVfxConfig::GetTuning(Engine->GetGameInstance()); }

    FString Root;
    UGameEngine* Engine = nullptr;
    UMorvekVfxConfig* Config = nullptr;
};

TEST(VfxTuning, DefaultsInCodeMatchTheShippedFile)
{
    // The shipped file spells out every default, so a player retuning starts from the real values.
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FPaths::ProjectContentDir() + "Data/vfx_tuning.json"));
    FJsonValue Shipped;
    ASSERT_TRUE(FJson::Parse(Text, Shipped));
    const FJsonValue Code = FJsonObjectConverter::UStructToJsonObject(StaticStruct<FMorvekVfxTuning>(), &UMorvekVfxConfig::GetDefaultTuning());
    ASSERT_EQ(Shipped.size(), 72u);
    ASSERT_EQ(Code.size(), 72u);
    for (auto It = Code.begin(); It != Code.end(); ++It)
    {
        SCOPED_TRACE(It.key());
        const FJsonValue* Value = FJson::Find(Shipped, It.key());
        ASSERT_NE(Value, nullptr);
        if (It.value().is_object())
            for (const char* C : {"R", "G", "B", "A"})
                EXPECT_NEAR(FJson::GetNumber(*Value, C), FJson::GetNumber(It.value(), C), 1e-6);
        else if (It.value().is_boolean())
        {
            EXPECT_EQ(Value->get<bool>(), It.value().get<bool>());
        }
        else
        {
            EXPECT_NEAR(Value->get<double>(), It.value().get<double>(), 1e-6);
        }
    }
    const FMorvekVfxTuning& D = UMorvekVfxConfig::GetDefaultTuning();
    EXPECT_FLOAT_EQ(D.SideViewTowardCamera, 450.0f);
    EXPECT_EQ(D.ParrySparkCount, 40);
    EXPECT_FLOAT_EQ(D.TelegraphColor.G, 0.578f);
}

TEST(VfxTuning, WithoutAGameInstanceEveryReaderGetsTheDefaults)
{
    EXPECT_EQ(&UMorvekVfxConfig::GetTuning(nullptr), &UMorvekVfxConfig::GetDefaultTuning());
}

TEST_F(VfxConfigTest, NoFileGivesDefaultsAndItsCreationIsPickedUp)
{
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 1.2f);
    EXPECT_TRUE(Config->bHasTuning);
    WriteData("vfx_tuning.json", R"({"GlowIntensity": 2})", 1);
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 1.2f) << "GetTuning looks at no file after the first use";
    Config->ReloadIfChanged();
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 2.0f);
}

TEST_F(VfxConfigTest, AFileReplacesTheTuningAsAWhole)
{
    WriteData("vfx_tuning.json", R"({"GlowIntensity": 2, "ParrySparkCount": 12, "DashColor": {"R": 0.5}, "Unknown": 3})", 1);
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 2.0f);
    EXPECT_EQ(Tuning().ParrySparkCount, 12);
    EXPECT_FLOAT_EQ(Tuning().DashColor.R, 0.5f);
    EXPECT_FLOAT_EQ(Tuning().DashColor.G, 0.8f) << "a colour's missing members keep their defaults";

    // A key removed from the file returns to its default.
    WriteData("vfx_tuning.json", R"({"GlowIntensity": 3})", 2);
    Config->ReloadIfChanged();
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 3.0f);
    EXPECT_EQ(Tuning().ParrySparkCount, 40);
}

TEST_F(VfxConfigTest, ABadFileKeepsThePreviousValuesUntilItChangesAgain)
{
    WriteData("vfx_tuning.json", R"({"GlowIntensity": 2})", 1);
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 2.0f);

    const char* Bad[] = {R"({"GlowIntensity": 5, "ParrySparkCount": "many"})", "{ not json", "[1, 2]"};
    int32 Stamp = 2;
    for (const char* Text : Bad)
    {
        SCOPED_TRACE(Text);
        WriteData("vfx_tuning.json", Text, Stamp++);
        Config->ReloadIfChanged();
        EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 2.0f);
    }
    // Same time stamp: not read again even though the contents would now convert.
    WriteData("vfx_tuning.json", R"({"GlowIntensity": 4})", Stamp - 1);
    Config->ReloadIfChanged();
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 2.0f);
    WriteData("vfx_tuning.json", R"({"GlowIntensity": 4})", Stamp);
    Config->ReloadIfChanged();
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 4.0f);
}

TEST_F(VfxConfigTest, HotReloadIsPolledOnceASecond)
{
    // Whoever polls (the configuration itself, or the pixel look once it has taken over), a
    // change is seen at the next once-a-second check and not between checks.
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 1.2f);
    Step(5);   // align with the poll, whatever the ticker's phase
    WriteData("vfx_tuning.json", R"({"GlowIntensity": 2})", 1);
    int32 Frames = 0;
    while (Tuning().GlowIntensity != 2.0f && Frames < 300)
    {
        Step(1);
        ++Frames;
    }
    ASSERT_LT(Frames, 300) << "a changed file is picked up within a second or so";
    EXPECT_LE(Frames, 101);

    // Between polls a change is not seen; the next poll, a second after the last, sees it.
    WriteData("vfx_tuning.json", R"({"GlowIntensity": 3})", 2);
    Step(50);
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 2.0f);
    Step(51);
    EXPECT_FLOAT_EQ(Tuning().GlowIntensity, 3.0f);
}

TEST_F(VfxConfigTest, TelegraphStringsOfTheAttackTable)
{
    WriteData("attack_timing.json", R"({"attacks": [
        {"AttackID": "B01", "Telegraph": "Slam"},
        {"AttackID": "B02", "Telegraph": "None"},
        {"AttackID": "B03"},
        {"AttackID": "B01", "Telegraph": "Sweep"},
        "not a row",
        {"AttackID": 4, "Telegraph": "Slam"}]})", 1);
    Config->ReloadIfChanged();
    EXPECT_EQ(Config->GetAttackTelegraph("B01"), "Sweep") << "a later row replaces an earlier one";
    EXPECT_EQ(Config->GetAttackTelegraph("B02"), "None");
    EXPECT_EQ(Config->GetAttackTelegraph("B03"), "");
    EXPECT_EQ(Config->AttackTelegraphs.size(), 2u);

    // Without "attacks" the map stays; with "attacks" but no telegraphs it empties.
    WriteData("attack_timing.json", R"({"phases": []})", 2);
    Config->ReloadIfChanged();
    EXPECT_EQ(Config->AttackTelegraphs.size(), 2u);
    WriteData("attack_timing.json", R"({"attacks": [{"AttackID": "B01"}]})", 3);
    Config->ReloadIfChanged();
    EXPECT_TRUE(Config->AttackTelegraphs.empty());
}
