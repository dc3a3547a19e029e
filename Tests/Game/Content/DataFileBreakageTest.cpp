// Every data file the game ships or builds, broken in each of the ways a player or a modder breaks
// one, goes through its own loader: nothing crashes, hangs or trips a sanitizer, the few warnings a
// load gives each name the file, and a breakage that changes what the loader gives is said: each
// loader reports what it loaded, and a load that differs from the shipped file's with no warning
// is a silent loader. The files are walked, so a new one fails here until its loader is in the table.
#include "Support/LogCapture.h"
#include "Support/PropTestWorld.h"

#include "Anim/FigureFile.h"
#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazardTuning.h"
#include "Arena/MorvekArenaHazards.h"
#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBossSpriteData.h"
#include "Credits/MorvekCreditsScene.h"
#include "Dialogue/MorvekDialogueTable.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekGroundBandsData.h"
#include "Effects/MorvekVfxConfig.h"
#include "Player/MorvekMovementProfileTable.h"
#include "Player/MorvekSpriteSheet.h"
#include "Props/MorvekDreamSpriteData.h"
#include "Scenes/MorvekScenePreload.h"
#include "UIKit/MorvekUIKit.h"

#include "Core/FileHelper.h"
#include "Core/Math/RandomStream.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"
#include "Slate/SlateFontCache.h"
#include "Slate/SlateFontInfo.h"

#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace
{
// Depth used for both nested breakages. Deep writes one opening and one closing bracket per level,
// so each nested value is 200,000 characters long.
constexpr int32 DeepLevels = 100000;
// ExpectSaid holds every broken load to this number. A loader that warned once per bad member or
// row would pass it quickly on a large file, so loaders have to sum up what they found.
constexpr size_t MostWarningsPerLoad = 4;

// The order matters: BreakageName uses the value as an index into its names. A new value needs a
// name at the same place there, an entry in Breakages and a case in Break.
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

// The test walks this array and not the enum, so a value left out here is never tried on any file.
constexpr EBreakage Breakages[] = {EBreakage::Empty,    EBreakage::Half,         EBreakage::RandomBytes, EBreakage::FlippedTypes,
                                   EBreakage::DeepRoot, EBreakage::DeepFirstMember, EBreakage::HugeNumbers, EBreakage::MinusOneCounts};

const char* BreakageName(EBreakage B)
{
    constexpr const char* Names[] = {"empty", "cut in half", "random bytes", "flipped types", "deep root", "deep first member",
                                     "1e308 in every number", "-1 in every count"};
    return Names[int32(B)];
}

// Deep(3) gives "[[[]]]". The brackets balance, so the text is well-formed JSON and depth is the
// only thing a parser can refuse it for.
FString Deep(int32 Levels) { return FString(size_t(Levels), '[') + FString(size_t(Levels), ']'); }

// A value of another type in place of V.
FJsonValue Flipped(const FJsonValue& V)
{
    // A word and not "7", so that a reader which turns numeric strings into numbers cannot get a
    // number back from it.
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
    // What is left from parsed JSON is null, which becomes a number so that it changes type as
    // well.
    return 0;
}

// Every number (integer counts only with bCountsOnly, set to -1; all numbers otherwise, to 1e308).
void ReplaceNumbers(FJsonValue& V, bool bCountsOnly)
{
    // Walks the whole tree and changes it in place. With bCountsOnly, 12 becomes -1, while 2.5 and
    // -3 stay as they are. Without it all three become 1e308, which a double holds but which is
    // far above the largest float, about 3.4e38, so a loader that narrows it has to cope with the
    // overflow.
    if (V.is_number())
    {
        if (!bCountsOnly)
            V = 1e308;
        else if (V.is_number_integer() && V.get<int64>() >= 0)
            V = -1;
        return;
    }
    // Structured means an array or an object. Iterating an object gives its values, so member
    // names are kept and numbers at any depth are reached.
    if (V.is_structured())
        for (FJsonValue& Child : V)
            ReplaceNumbers(Child, bCountsOnly);
}

// Returns the broken text for one breakage. The text is parsed first in every case, which also
// checks the shipped file itself. The empty, half and random breakages work without the parsed
// value; the flipped, number and first-member ones edit it and write it out again.
FString Break(const FString& Original, EBreakage B)
{
    FJsonValue Json;
    const bool bParsed = FJson::Parse(Original, Json);
    EXPECT_TRUE(bParsed && Json.is_object()) << "the shipped file is a JSON object";
    switch (B)
    {
    case EBreakage::Empty: return FString();
    // The cut is at a byte count, wherever that falls: inside a string, a number or a multi-byte
    // character.
    case EBreakage::Half: return Original.substr(0, Original.size() / 2);
    case EBreakage::RandomBytes:
    {
        // Seeded with the length of the file, so a file that has not changed size gets the same
        // 600 bytes on every run and a failure can be repeated. The bytes take all values from 0
        // to 255, so the text can hold zeros and invalid UTF-8.
        FRandomStream Stream(int32(Original.size()));
        FString Text;
        for (int32 I = 0; I < 600; ++I)
            Text += char(Stream.GetUnsignedInt() & 0xFF);
        return Text;
    }
    // Only the members of the root change type: {"a": 1, "b": {"c": 2}} becomes {"a": "seven",
    // "b": [1, 2]}. The names stay, so a loader finds each member it looks for and meets the wrong
    // type there.
    case EBreakage::FlippedTypes:
        for (auto It = Json.begin(); It != Json.end(); ++It)
            It.value() = Flipped(It.value());
        return FJson::Write(Json, true);
    case EBreakage::DeepRoot: return Deep(DeepLevels);
    case EBreakage::DeepFirstMember:
    {
        // The first member nested past any limit, then more members (adding one copies the first).
        const FString First = Json.empty() ? FString("A") : Json.begin().key();
        // The first member is taken out so that it is not in the text twice; for an empty object
        // the erase finds nothing and does no harm. The name goes back between quotes as it
        // stands, which suits names that need no JSON escapes.
        Json.erase(First);
        // Makes sure that Rest has at least one member. With an empty Rest the comma joined on
        // below would be followed by a closing brace, and the text would be broken by its syntax
        // and not by its depth.
        Json["AfterTheDeepMember"] = 1;
        const FString Rest = FJson::Write(Json);
        // substr(1) drops the opening brace of Rest, as the new text brings its own. {"a": 1, "b":
        // 2} becomes {"a": [[...]], followed by AfterTheDeepMember and b, and the closing brace is
        // the one Rest ends with.
        return "{\"" + First + "\": " + Deep(DeepLevels) + ", " + Rest.substr(1);
    }
    case EBreakage::HugeNumbers: ReplaceNumbers(Json, false); return FJson::Write(Json, true);
    case EBreakage::MinusOneCounts: ReplaceNumbers(Json, true); return FJson::Write(Json, true);
    }
    return FString();
}

// A file that cannot be read fails the test but gives whatever text there is, so the caller goes
// on. ASSERT cannot be used here, because it returns without a value.
FString ReadText(const fs::path& Path)
{
    FString Text;
    EXPECT_TRUE(FFileHelper::LoadFileToString(Text, Path.string())) << Path;
    return Text;
}

// Turns a loaded struct into text, so that two loads can be compared as strings. Only what the
// converter writes out takes part in the comparison.
template <typename T>
FString Reflected(const T& Struct)
{
    return FJsonObjectConverter::UStructToJsonObjectString(Struct);
}

FString ReflectedObject(const UObject* Object)
{
    return FJson::Write(FJsonObjectConverter::UObjectToJsonObject(Object));
}

// Begins most results with the loader's return value. A load that is refused but leaves the
// shipped values in place therefore still differs from the reference, and has to be warned about.
FString Said(bool bLoaded)
{
    return bLoaded ? "loaded " : "refused ";
}

// Loads Text (written first to Path, for loaders that read their file) and returns what the load
// gave, with the warnings it logged.
using FLoad = std::function<FString(const FString& Text, const FString& Path)>;

FString LoadCapturing(const FLoad& Load, const FString& Text, const fs::path& Path, std::vector<FString>* OutWarnings)
{
    // Written before the capture is made, so what the capture holds comes from the load and not
    // from the save. It is written for every loader, also for those that use only the text.
    EXPECT_TRUE(FFileHelper::SaveStringToFile(Text, Path.string()));
    FLogCapture Log;
    FString Result = Load(Text, Path.string());
    // Reference loads pass null: their warnings are not checked, only what they gave.
    if (OutWarnings)
        *OutWarnings = Log.Warnings;
    return Result;
}

// The warnings of one broken load: at most a few, each naming the file, and at least one when
// what loaded differs from what the shipped text gives.
void ExpectSaid(const FString& Name, const FString& Reference, const FString& Result, const std::vector<FString>& Warnings)
{
    // Counts and names are checked on every broken load, including one whose result equals the
    // reference. A loader may warn without any change in the result; it may not change the result
    // without warning.
    EXPECT_LE(Warnings.size(), MostWarningsPerLoad);
    for (const FString& Warning : Warnings)
        EXPECT_NE(Warning.find(Name), FString::npos) << "a warning that does not name its file: " << Warning;
    // Plain string comparison, so a loader is held to exactly what its table entry prints. Both
    // texts are cut to 300 characters in the message, as some results hold whole tables.
    if (Result != Reference && Warnings.empty())
        ADD_FAILURE() << "a silent loader: " << Name << " loads other values than the shipped file gives, with no warning\n  shipped: "
                      << Reference.substr(0, 300) << "\n  broken:  " << Result.substr(0, 300);
}

using DataFileBreakage = FPropTestWorld;
}

// Finds the data files, builds a table of loaders that turn a load into text, then runs each file
// through every breakage and compares it with a fresh load of the shipped text. The loaders
// capture locals of this test by reference, so the table must not outlive it.
TEST_F(DataFileBreakage, EveryDataFileBrokenEveryWayLoadsSafelyAndNamesItself)
{
    // Keyed by file name, so a file found under both roots is tested once. The walk does not go
    // into folders below Data.
    std::map<FString, fs::path> Files;   // file name -> the shipped or built file
    for (const FString& Root : {FPaths::GeneratedContentDir(), FPaths::ProjectContentDir()})
        if (!Root.empty() && fs::is_directory(fs::path(Root) / "Data"))
            for (const auto& E : fs::directory_iterator(fs::path(Root) / "Data"))
                if (E.path().extension() == ".json")
                    Files[E.path().filename().string()] = E.path();   // the project's copy wins, as the lookup does
    // The loader table below has 16 entries. Without this a walk that found no folder would run no
    // loads and pass.
    ASSERT_GE(Files.size(), 16u);

    // Broken texts are written here, so loaders that read a path read the broken file.
    const fs::path Data = Saved / "Data";
    fs::create_directories(Data);
    // The two boss sprite files are loaded together, so each is broken while the other keeps its
    // shipped text. Files.at throws if one is missing, which ends the test.
    const FString BossData = ReadText(Files.at("boss_sprite.json"));
    const FString BossFrames = ReadText(Files.at("boss_sprite_frames.json"));

    // The names the shipped files give, to look up what a broken file still has of them.
    std::vector<FString> DialogueIds, PreloadLists;
    // Used for both files in turn. The names are taken from the shipped texts because a broken one
    // may have lost them, and a lost name has to show as a difference.
    FJsonValue Shipped;
    if (FJson::Parse(ReadText(Files.at("dialogue.json")), Shipped))
        if (const FJsonValue* Lines = FJson::TryGetArray(Shipped, "lines"))
            for (const FJsonValue& Line : *Lines)
                if (FString Id; Line.is_object() && FJson::TryGetString(Line, "Id", Id))
                    DialogueIds.push_back(Id);
    if (FJson::Parse(ReadText(Files.at("scene_preload.json")), Shipped) && Shipped.is_object())
        for (auto It = Shipped.begin(); It != Shipped.end(); ++It)
            if (It.value().is_object())
                PreloadLists.push_back(It.key());

    // Made once and used by every load of their files, so what one load leaves in them is there
    // when the next begins. The reference load before each breakage puts the shipped values back.
    auto* Flat = World->SpawnActor<AMorvekArenaFlat>(FVector::ZeroVector, FRotator());
    auto* Hazards = World->SpawnActor<AMorvekArenaHazards>(FVector::ZeroVector, FRotator());
    auto* Dream = World->SpawnActor<AMorvekDreamScene>(FVector::ZeroVector, FRotator());
    ASSERT_TRUE(Flat && Hazards && Dream);

    // Each file's own loader, as the game calls it, given the text and the file it came from; it
    // returns what it loaded.
    const std::map<FString, FLoad> Loaders = {
        {"arena_2d.json", [&](const FString& T, const FString& P) { return Said(Flat->ParseData(T, P)) + Reflected(Flat->Data); }},
        {"arena_claw_profile.json",
         [&](const FString& T, const FString&) {
             const bool bLoaded = Hazards->ParseClawProfile(T);
             // Values are printed with %g, which keeps six significant digits; a smaller
             // difference than that does not count as a changed load.
             return Said(bLoaded) + Printf("%d x %d from %g by %g, across %g by %g, none %g: ", Hazards->ProfileRows, Hazards->ProfileColumns,
                                           double(Hazards->ProfileAlongStart), double(Hazards->ProfileAlongStep),
                                           double(Hazards->ProfileAcrossHalf), double(Hazards->ProfileAcrossStep),
                                           double(Hazards->ProfileNoSurface)) +
                    FJson::Write(FJsonValue(Hazards->ProfileHeights));
         }},
        {"arena_hazards.json",
         [](const FString& T, const FString& P) {
             // A new struct for each load, begun from the code defaults, so values of the
             // reference load cannot pass for values of the broken one.
             FMorvekArenaHazardTuning Out = FMorvekArenaHazardTuning::MakeCodeDefaults();
             const bool bLoaded = FMorvekArenaHazardTuning::ParseOver(T, Out, Out, P);
             return Said(bLoaded) + Reflected(Out);
         }},
        {"attack_timing.json",
         [&](const FString& T, const FString& P) {
             UMorvekAttackData* Attacks = NewObject<UMorvekAttackData>();
             const bool bLoaded = Attacks->LoadFromText(T, P);
             // A second reader runs over the folder while this file lies there broken. Its values
             // are not part of the result, but its warnings are captured with those of the attack
             // data, so the two together must stay within the limit.
             UMorvekVfxConfig* Vfx = NewObject<UMorvekVfxConfig>();
             Vfx->DataDir = Data.string() + "/";
             Vfx->ReloadIfChanged();
             return Said(bLoaded) + ReflectedObject(Attacks);
         }},
        {"audio_cues.json",
         [](const FString& T, const FString& P) {
             UMorvekAudio* Audio = NewObject<UMorvekAudio>();
             const bool bLoaded = Audio->ParseCueTable(T, P);
             return Said(bLoaded) + ReflectedObject(Audio);
         }},
        {"boss_sprite.json",
         [&](const FString& T, const FString&) {
             // The result is read back from the process-wide cache whether or not the load
             // succeeded, so it shows what the game would go on with after a refusal.
             const bool bLoaded = LoadBossSpriteDataFromText(T, BossFrames);
             return Said(bLoaded) + Reflected(GetBossSpriteCache().Data) + Reflected(GetBossSpriteCache().Frames);
         }},
        {"boss_sprite_frames.json",
         [&](const FString& T, const FString&) {
             const bool bLoaded = LoadBossSpriteDataFromText(BossData, T);
             return Said(bLoaded) + Reflected(GetBossSpriteCache().Data) + Reflected(GetBossSpriteCache().Frames);
         }},
        {"dialogue.json",
         [&](const FString& T, const FString&) {
             FMorvekDialogueTable Table;
             const bool bLoaded = Table.Parse(T);
             FString Out = Said(bLoaded) + Printf("%d lines", Table.Num());
             // Looks up the shipped ids only. An id the broken file no longer has adds nothing to
             // the text, which makes it differ from the reference.
             for (const FString& Id : DialogueIds)
                 if (const FMorvekDialogueEntry* E = Table.Find(FName(Id)))
                 {
                     Out += Printf("; %s by %s, %d options, %g s, %d option times, %d cues, %d reveals", Id.c_str(), E->Speaker.c_str(),
                                   int32(E->Options.size()), double(E->Seconds), int32(E->OptionSeconds.size()), int32(E->Cue.size()),
                                   int32(E->Reveal.size()));
                     // The times are written one by one, because their number alone would stay the
                     // same when a breakage only changes the values.
                     for (const float V : E->OptionSeconds)
                         Out += Printf(" %g", double(V));
                 }
             return Out;
         }},
        {"dream_ground_bands.json",
         [](const FString& T, const FString&) {
             FMorvekGroundBandsData Bands;
             if (FString Why; !Bands.LoadText(T, &Why))
             {
                 // The dream scene says the reason, naming the file.
                 EXPECT_FALSE(Why.empty());
                 // LoadText only hands its reason back, so the warning is logged here in place of
                 // the scene. The capture is still running, so it counts as the loader's own.
                 UE_LOG(LogTemp, Warning, "Data/dream_ground_bands.json: %s; the full terrain picture shows", Why.c_str());
                 return FString("refused");
             }
             // What loads is drawn, at the start and far along, as the scene does every frame.
             std::vector<uint32> Pixels;
             // The hash runs on over both pictures. Each pixel is mixed in and then multiplied, so
             // its place counts as well as its colour; the unsigned product wraps round on
             // overflow, which is well defined.
             uint64 Hash = 1469598103934665603ull;
             for (const int32 X : {300, 2400})
             {
                 DrawGroundBands(Bands, X, 180, X - 160, 180 - 90, 320, 180, Pixels, -1);
                 for (const uint32 P : Pixels)
                     Hash = (Hash ^ P) * 1099511628211ull;
             }
             // The cast is there because %llx takes an unsigned long long, and uint64 may be a
             // different type of the same size.
             return Printf("loaded, drawn as %llx", static_cast<unsigned long long>(Hash));
         }},
        {"dream_sprites.json",
         [](const FString& T, const FString& P) {
             FMorvekDreamSpriteData Catalog;
             const bool bLoaded = ParseDreamSpriteCatalog(T, Catalog, P);
             return Said(bLoaded) + Reflected(Catalog);
         }},
        {"dream_tutorial.json",
         [&](const FString& T, const FString& P) {
             const bool bLoaded = Dream->LoadLevelFromText(T, P);
             const FMorvekDreamLevel& L = Dream->Level;
             FString Out = Said(bLoaded) + Printf("%d sections, %d checkpoints, %d signs, %d pits, %d objects, %d fills, %d pieces; ",
                                                  int32(L.Sections.size()), int32(L.Checkpoints.size()), int32(L.Signs.size()),
                                                  int32(L.Pits.size()), int32(L.Objects.size()), int32(L.FillRanges.size()),
                                                  int32(L.ForegroundPieces.size()));
             // The bar after each row keeps the row ends in the text: rows "ab" and "c" do not
             // read the same as "a" and "bc".
             for (const FString& Row : L.SolidRows)
                 Out += Row + "|";
             return Out;
         }},
        {"movement_profiles.json",
         [](const FString& T, const FString& P) {
             FMorvekMovementProfileTable Table;
             const bool bLoaded = Table.ReadFromText(T, P);
             // Ordered by profile name, so the result does not depend on the order in which the
             // table walks its profiles. The values inside a profile keep the order the table
             // gives them.
             std::map<FString, FString> Sorted;
             for (const auto& [Profile, Values] : Table.Profiles)
                 for (const auto& [Key, Value] : Values)
                     Sorted[Profile.ToString()] += Printf("%s=%g ", Key.c_str(), double(Value));
             FString Out = Said(bLoaded);
             for (const auto& [Profile, Values] : Sorted)
                 Out += Profile + ": " + Values + "; ";
             return Out;
         }},
        {"player_sprite.json",
         [](const FString& T, const FString& P) {
             FMorvekSpriteSheet Sheet;
             const bool bLoaded = ParseSpriteSheet(T, Sheet, P);
             return Said(bLoaded) + Reflected(Sheet);
         }},
        {"scene_preload.json",
         [&](const FString&, const FString& P) {
             const std::shared_ptr<FJsonValue> Root = UMorvekScenePreload::ReadJsonFile(P);
             FString Out = Root ? "loaded" : "refused";
             // Every shipped list gets its place in the text, empty if the file was refused or the
             // list is no longer an object, so a lost list shows as a difference.
             for (const FString& List : PreloadLists)
             {
                 const FJsonValue* Object = Root ? FJson::TryGetObject(*Root, List) : nullptr;
                 std::vector<FString> Strings;
                 for (const char* Key : {"During", "Scan", "Assets"})
                     if (Object)
                         UMorvekScenePreload::ReadStringArray(*Object, Key, Strings);
                 Out += "; " + List + ": " + Str::Join(Strings, ",");
             }
             return Out;
         }},
        {"vfx_tuning.json",
         [&](const FString&, const FString&) {
             // Reads the folder and not the arguments, which works because the text was saved
             // there under the file's own name. The shipped and the broken text go to the same
             // path moments apart; with a new object for each load, none has to notice that the
             // file changed.
             UMorvekVfxConfig* Vfx = NewObject<UMorvekVfxConfig>();
             Vfx->DataDir = Data.string() + "/";
             Vfx->ReloadIfChanged();
             return Said(Vfx->bHasTuning) + Reflected(Vfx->Tuning);
         }},
        {"visual_slots.json",
         [&](const FString& T, const FString& P) {
             UMorvekVisuals* Visuals = NewObject<UMorvekVisuals>();
             const bool bLoaded = Visuals->ParseTable(T, P);
             return Said(bLoaded) + ReflectedObject(Visuals);
         }},
    };

    for (const auto& [Name, Shipped] : Files)
    {
        SCOPED_TRACE(Name);
        const auto Loader = Loaders.find(Name);
        if (Loader == Loaders.end())
        {
            // Fails the test but goes on, so one run names every file that lacks a loader and
            // still tests the others.
            ADD_FAILURE() << Name << " has no loader in this table";
            continue;
        }
        const FString Original = ReadText(Shipped);
        // Keeps the shipped name, which loaders that look in the folder need, and which ExpectSaid
        // looks for in the warnings.
        const fs::path Broken = Data / Name;
        for (const EBreakage B : Breakages)
        {
            SCOPED_TRACE(BreakageName(B));
            // Loaded again before every breakage, not once per file. Some loaders keep their state
            // in shared actors or the sprite cache, so this makes each broken load start from the
            // shipped values and not from what the last breakage left.
            const FString Reference = LoadCapturing(Loader->second, Original, Broken, nullptr);
            std::vector<FString> Warnings;
            const FString Result = LoadCapturing(Loader->second, Break(Original, B), Broken, &Warnings);
            ExpectSaid(Name, Reference, Result, Warnings);
        }
        // Taken away before the next file's turn, since some loaders read from the whole folder. A
        // broken attack_timing.json left here could bring warnings into the vfx_tuning.json loads,
        // and those would name the wrong file.
        fs::remove(Broken);
    }
    // The process-wide sprite cache as the shipped files make it, for whatever runs next.
    LoadBossSpriteDataFromText(BossData, BossFrames);
}

namespace
{
// A text or binary file broken the ways the JSON files are not: cut to a share of its length, and
// for text tables grown past what a screen shows. bDetectable: a loader can tell the file is
// broken (a text cut in half is only a shorter text), so a changed load must be said.
struct FFileBreakage
{
    const char* Name;
    // Gets the whole shipped file as bytes and returns the broken one; it may ignore the original,
    // as the empty breakage does.
    std::function<FString(const FString& Original)> Make;
    bool bDetectable;
};

// The same length and seed give the same bytes, so a failing load can be run again.
FString RandomText(size_t Bytes, int32 Seed)
{
    FRandomStream Stream(Seed);
    FString Text;
    for (size_t I = 0; I < Bytes; ++I)
        Text += char(Stream.GetUnsignedInt() & 0xFF);
    return Text;
}

std::vector<FFileBreakage> CutBreakages(bool bCutsDetectable)
{
    // These two stay first, in this order: the credits test changes them by index.
    std::vector<FFileBreakage> Out = {{"empty", [](const FString&) { return FString(); }, true},
                                      {"random bytes", [](const FString& O) { return RandomText(600, int32(O.size())); }, true}};
    // The share is multiplied before it is divided, as Percent / 100 alone would be 0 in whole
    // numbers. A file of 1,000 bytes is cut to 20 at 2 percent and 990 at 99. Percent is captured
    // by value because the functions run long after this loop has ended.
    for (const int32 Percent : {2, 10, 25, 50, 75, 90, 99})
        Out.push_back({"cut", [Percent](const FString& O) { return O.substr(0, O.size() * size_t(Percent) / 100); }, bCutsDetectable});
    return Out;
}
}

// Gathers one entry per file, with its own reader and its own list of breakages, and then runs
// them all through the same loop: load the shipped bytes, load the broken ones, compare. The
// readers here are given the path of the written copy, so warnings can name it.
TEST_F(DataFileBreakage, TextTablesTheFontAndFigureFilesBrokenLoadSafelyAndNameThemselves)
{
    const fs::path Dir = Saved / "Broken";
    fs::create_directories(Dir);
    struct FEntry
    {
        FString Name;
        fs::path Shipped;
        FLoad Load;
        std::vector<FFileBreakage> Breakages;
    };
    std::vector<FEntry> Entries;

    // The credits as the credits scene reads them.
    std::vector<FFileBreakage> TextBreakages = CutBreakages(false);
    TextBreakages[0].bDetectable = false;   // an empty credits file is only one without lines
    TextBreakages[1].bDetectable = false;   // and any bytes are some text
    // Added after the shipped lines, so the start of the file is intact and only the number of
    // lines is wrong. The reader is given a limit on lines, so it can tell and has to say so.
    TextBreakages.push_back({"100,000 lines", [](const FString& O) {
                                 FString Text = O;
                                 for (int32 I = 0; I < 100000; ++I)
                                     Text += "\nA line of credits";
                                 return Text;
                             }, true});
    // 1 << 20 is 1,048,576 characters. The long line comes before the shipped text, so the result
    // also shows what the reader does with the good lines after it.
    TextBreakages.push_back({"a line of 1 MB", [](const FString& O) { return FString(1 << 20, 'M') + "\n" + O; }, true});
    Entries.push_back({"credits.txt", fs::path(FPaths::ProjectContentDir()) / "UI/credits.txt",
                       [](const FString&, const FString& P) {
                           std::vector<FString> Lines;
                           // The lines are parsed even when the read reports failure, so the
                           // result holds what the credits would show from whatever was read.
                           const bool bRead = FMorvekUIKit::ReadTextLines(P, FMorvekUIKit::CreditsMostLines, FMorvekUIKit::CreditsMostLineBytes, Lines);
                           const FMorvekCreditsText Credits = AMorvekCreditsScene::ParseCredits(Lines);
                           return Said(bRead) + Str::Join(Credits.TeamNames, ",") + "|" + Str::Join(Credits.Lines, "|");
                       },
                       TextBreakages});

    // The controls card and the boss bar's frame tables, as the kit reads them.
    Entries.push_back({"controls.txt", fs::path(FPaths::ProjectContentDir()) / "UI/controls.txt",
                       [](const FString&, const FString& P) {
                           std::vector<FString> Lines;
                           const bool bRead = FMorvekUIKit::ReadTextLines(P, FMorvekUIKit::TextTableMostLines,
                                                                          FMorvekUIKit::TextTableMostLineBytes, Lines);
                           const FMorvekControlsCard Card = FMorvekUIKit::ParseControlsCard(Lines);
                           FString Out = Said(bRead) + Card.Note + "|" + Card.WideRow.Action;
                           for (const FMorvekControlsRow& Row : Card.Rows)
                               Out += "|" + Row.Action + "=" + Row.Text;
                           return Out;
                       },
                       TextBreakages});
    Entries.push_back({"sparkle_frames.csv", fs::path(FPaths::ProjectContentDir()) / "UI/kit/hud/web_boss_bar/sparkle_frames.csv",
                       [](const FString&, const FString& P) {
                           std::vector<FString> Lines;
                           const bool bRead = FMorvekUIKit::ReadTextLines(P, FMorvekUIKit::TextTableMostLines,
                                                                          FMorvekUIKit::TextTableMostLineBytes, Lines);
                           const FMorvekSheetFrames Table = FMorvekUIKit::ParseSheetFrames(Lines);
                           FString Out = Said(bRead) + Printf("%g s:", Table.TotalSeconds);
                           for (const FIntRect& R : Table.Frames)
                               Out += Printf(" %d,%d,%d,%d", R.Min.X, R.Min.Y, R.Max.X, R.Max.Y);
                           return Out;
                       },
                       TextBreakages});

    // The game font, measured and rasterised by a font service of its own (the process's one
    // keeps what it read first).
    fs::path GameFont;
    // The last root that has the font wins, here the generated one. If neither has it the path
    // stays empty, and the check that the file exists stops the test below.
    for (const FString& Root : {FPaths::ProjectContentDir(), FPaths::GeneratedContentDir()})
        if (!Root.empty() && fs::exists(fs::path(Root) / "UI/Fonts/EBGaramond12-Regular.ttf"))
            GameFont = fs::path(Root) / "UI/Fonts/EBGaramond12-Regular.ttf";
    Entries.push_back({"EBGaramond12-Regular.ttf", GameFont,
                       [](const FString&, const FString& P) {
                           FSlateFontCache Cache;
                           const FSlateFontInfo Font(P, 30.f);
                           std::vector<FShapedGlyph> Glyphs;
                           // Shaping and measuring make the cache use the glyphs and not only open
                           // the file, so damage further into the font is met too. The text
                           // includes a character outside ASCII.
                           Cache.ShapeText(U"THE NAMELESS · Orvala IV", Font, 1.f, 1.f, Glyphs);
                           const FVector2f Size = Cache.Measure(U"THE NAMELESS · Orvala IV", Font);
                           Cache.FlushAtlases();
                           return Said(Cache.CanRead(Font)) + Printf("%g x %g, %d glyphs", double(Size.X), double(Size.Y), int32(Glyphs.size()));
                       },
                       CutBreakages(true)});

    // The build's figure files, through their readers.
    for (const FString& Root : {FPaths::GeneratedContentDir(), FPaths::ProjectContentDir()})
        if (!Root.empty() && fs::is_directory(fs::path(Root) / "Art/Figures"))
            for (const auto& E : fs::directory_iterator(fs::path(Root) / "Art/Figures"))
            {
                const bool bMesh = E.path().extension() == ".skmesh";
                if (!bMesh && E.path().extension() != ".skanim")
                    continue;
                // A file present under both roots gets two entries, and both copies are tested.
                // The lambda takes bMesh by value, as it runs after this loop is over.
                Entries.push_back({E.path().filename().string(), E.path(),
                                   [bMesh](const FString& T, const FString& P) {
                                       if (bMesh)
                                       {
                                           FigureFile::FSkeletalMeshFile Mesh;
                                           const bool bRead = FigureFile::ParseSkeletalMesh(T, P, Mesh);
                                           // Only the counts go into the result. A broken file
                                           // that still loads with as many bones and vertices
                                           // equals the reference and needs no warning.
                                           return Said(bRead) + Printf("%d bones, %d vertices", Mesh.Skeleton.GetNum(),
                                                                       int32(Mesh.Mesh.Positions.size()));
                                       }
                                       float Length = 0.f;
                                       std::vector<FBoneAnimTrack> Tracks;
                                       const bool bRead = FigureFile::ParseAnimation(T, P, Length, Tracks);
                                       return Said(bRead) + Printf("%g s, %d tracks", double(Length), int32(Tracks.size()));
                                   },
                                   CutBreakages(true)});
            }
    // Four entries are added above whatever the folders hold, so a fifth means that at least one
    // figure file was found.
    EXPECT_GE(Entries.size(), 3u + 2u) << "the credits, the font and the figures";

    for (const FEntry& Entry : Entries)
    {
        SCOPED_TRACE(Entry.Name);
        ASSERT_TRUE(fs::exists(Entry.Shipped)) << Entry.Shipped;
        FString Original;
        std::vector<uint8> Bytes;
        // Read as raw bytes, since a font or figure file is not text. The string made from them
        // keeps every byte, zeros included, so the reference load gets an exact copy of the
        // shipped file.
        ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, Entry.Shipped.string()));
        Original.assign(Bytes.begin(), Bytes.end());
        const fs::path Broken = Dir / Entry.Name;
        for (const FFileBreakage& B : Entry.Breakages)
        {
            SCOPED_TRACE(B.Name);
            const FString Reference = LoadCapturing(Entry.Load, Original, Broken, nullptr);
            std::vector<FString> Warnings;
            const FString Result = LoadCapturing(Entry.Load, B.Make(Original), Broken, &Warnings);
            // For a breakage the loader cannot detect, the result is compared with itself and so
            // never counts as changed. The limit on warnings and the file name in each of them are
            // still checked.
            ExpectSaid(Entry.Name, B.bDetectable ? Reference : Result, Result, Warnings);
        }
        fs::remove(Broken);
    }
}
