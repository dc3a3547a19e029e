/*
 * Keeps the effects' tuning and the attack telegraph map in memory and refreshes them from two
 * JSON files. The ticker set up in Initialize, or the first GetTuning, leads to ReloadIfChanged,
 * which compares each file's time stamp with the last one seen and parses only on a difference.
 * Parsed values go into a temporary first, so a bad file does not damage those in use.
 */
#include "Effects/MorvekVfxConfig.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/Ticker.h"
#include "Framework/GameInstance.h"
#include "Framework/GameplayStatics.h"
#include "Core/Log.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"

MORVEK_IMPLEMENT_CLASS(UMorvekVfxConfig, CLASS_None)
{
    MORVEK_PROPERTY(Tuning);
}

DEFINE_LOG_CATEGORY_STATIC(LogMorvekVfxConfig);

namespace
{
constexpr const char* TuningFile = "vfx_tuning.json";
constexpr const char* AttackTimingFile = "attack_timing.json";

// Spark counts below zero mean nothing; the field would be asked for that many quads.
bool HasNegativeCount(const FMorvekVfxTuning& T) { return T.ParrySparkCount < 0 || T.SwordHitSparks3D < 0; }

// The whole file as a JSON object; false when unreadable, malformed or not an object.
bool ReadJsonObject(const FString& Path, FJsonValue& Out)
{
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
        return false;
    FJsonValue Parsed;
    if (!FJson::Parse(Text, Parsed, Path.c_str()) || !Parsed.is_object())
    {
        UE_LOG(LogMorvekVfxConfig, Warning, "%s is not a JSON object; the values read before stay", Path.c_str());
        return false;
    }
    // Out is written only here, so a failed read leaves the caller's value as it was.
    Out = std::move(Parsed);
    return true;
}
}

// The closing slash is needed because file names are appended to DataDir directly.
UMorvekVfxConfig::UMorvekVfxConfig()
    : DataDir(FPaths::Combine(FPaths::ProjectContentDir(), "Data") + "/")
{
}

void UMorvekVfxConfig::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    PollHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UMorvekVfxConfig::OnPollTick),
                                                      PollIntervalSeconds);
}

void UMorvekVfxConfig::Deinitialize()
{
    // The ticker's delegate points at this object, so it is taken out before the object shuts
    // down.
    if (PollHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(PollHandle);
        PollHandle.Reset();
    }
    Super::Deinitialize();
}

bool UMorvekVfxConfig::OnPollTick(float DeltaSeconds)
{
    (void)DeltaSeconds;
    if (bPollsOnItsOwn)
        ReloadIfChanged();
    // Returning true keeps the ticker registered, even while bPollsOnItsOwn is off, so setting the
    // flag again resumes the check.
    return true;
}

UMorvekVfxConfig* UMorvekVfxConfig::Get(UGameInstance* GameInstance)
{
    return GameInstance ? GameInstance->GetSubsystem<UMorvekVfxConfig>() : nullptr;
}

const FMorvekVfxTuning& UMorvekVfxConfig::GetDefaultTuning()
{
    static const FMorvekVfxTuning Defaults;
    return Defaults;
}

const FMorvekVfxTuning& UMorvekVfxConfig::GetTuning(const UObject* WorldContext)
{
    UMorvekVfxConfig* Config = WorldContext ? GetGameInstanceSubsystem<UMorvekVfxConfig>(WorldContext) : nullptr;
    if (!Config)
        return GetDefaultTuning();
    // Only the first call can reach the disk. The result refers to the live Tuning, so a later
    // reload shows through a kept reference.
    if (!Config->bHasTuning)
        Config->ReloadIfChanged();
    return Config->Tuning;
}

void UMorvekVfxConfig::ReloadIfChanged()
{
    // This comes before the early return below; otherwise a change to the attack file alone would
    // go unnoticed.
    ReloadAttackTiming();

    const FString Path = DataDir + TuningFile;
    const FDateTime Stamp = IFileManager::Get().GetTimeStamp(Path);
    if (bHasTuning && Stamp == TuningTimeStamp)
        return;
    // Stamped before reading, so a file that fails is not tried again until it changes.
    bHasTuning = true;
    TuningTimeStamp = Stamp;

    FJsonValue Object;
    if (!ReadJsonObject(Path, Object))
        return;
    // A fresh structure, so a key removed from the file returns to its default.
    FMorvekVfxTuning Fresh;
    FJsonConversionProblems Problems;
    // Tuning is replaced whole or not at all: a conversion that stops halfway has touched only
    // Fresh.
    if (FJsonObjectConverter::JsonObjectToUStruct(Object, &Fresh) && !HasNegativeCount(Fresh))
        Tuning = Fresh;
    else
        UE_LOG(LogMorvekVfxConfig, Warning, "%s: member \"%s\" has the wrong type, is out of range or negative; the values read before stay",
               Path.c_str(), Problems.Count > 0 ? Problems.First.c_str() : "a count");
}

void UMorvekVfxConfig::ReloadAttackTiming()
{
    const FString Path = DataDir + AttackTimingFile;
    const FDateTime Stamp = IFileManager::Get().GetTimeStamp(Path);
    if (bHasAttackTiming && Stamp == AttackTimingTimeStamp)
        return;
    bHasAttackTiming = true;
    AttackTimingTimeStamp = Stamp;

    FJsonValue Object;
    if (!ReadJsonObject(Path, Object))
        return;
    const FJsonValue* Attacks = FJson::TryGetArray(Object, "attacks");
    if (!Attacks)
        return;
    // Cleared only once the new array is at hand, so a file without "attacks" keeps the old map,
    // while an empty array empties it.
    AttackTelegraphs.clear();
    for (const FJsonValue& Row : *Attacks)
    {
        if (!Row.is_object())
            continue;
        const FJsonValue* ID = FJson::Find(Row, "AttackID");
        const FJsonValue* Telegraph = FJson::Find(Row, "Telegraph");
        // Rows lacking either string are skipped, and of two rows with the same AttackID the later
        // one wins.
        if (ID && Telegraph && ID->is_string() && Telegraph->is_string())
            AttackTelegraphs[ID->get<FString>()] = Telegraph->get<FString>();
    }
}

FString UMorvekVfxConfig::GetAttackTelegraph(const FString& AttackID) const
{
    // Looked up with find, since operator[] would insert an entry for an unknown AttackID and
    // cannot be used in a const method.
    const auto It = AttackTelegraphs.find(AttackID);
    return It == AttackTelegraphs.end() ? FString() : It->second;
}
