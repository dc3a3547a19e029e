// The cue table, the pick of a cue's file, one-shots in 2D and in the world, and the
// subsystem's life. Loops and buses are in MorvekAudioLoops.cpp, voices in MorvekAudioVoices.cpp.

#include "Audio/MorvekAudio.h"

#include "Dialogue/MorvekDialogueSubsystem.h"

#include "Assets/LoadObject.h"
#include "Assets/PackageName.h"
#include "Assets/SoundBase.h"
#include "Assets/StreamableManager.h"
#include "Core/CommandLine.h"
#include "Core/ConfigCache.h"
#include "Core/FileHelper.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Framework/Components/AudioComponent.h"
#include "Framework/Components/SoundAttenuation.h"
#include "Framework/GameInstance.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"
#include "Framework/WorldDelegates.h"
#include "Json/DataFileRefusals.h"
#include "Json/JsonObjectConverter.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekAudio);

MORVEK_IMPLEMENT_CLASS(UMorvekAudio, CLASS_None)
{
    MORVEK_PROPERTY(MasterVolume);
    MORVEK_PROPERTY(VoiceVolume);
    MORVEK_PROPERTY(Cues);
    MORVEK_PROPERTY(DirectorSettings);
    MORVEK_PROPERTY(MusicDuck);
    MORVEK_PROPERTY(MusicPitch);
    MORVEK_PROPERTY(MusicPitchTarget);
    MORVEK_PROPERTY(MusicPitchRate);
    MORVEK_PROPERTY(EffectsDuck);
    MORVEK_PROPERTY(MusicVolume);
    MORVEK_PROPERTY(EffectsVolume);
    MORVEK_PROPERTY(bVoiceSetBase);
    MORVEK_PROPERTY(LinesHeard);
    MORVEK_PROPERTY(VoiceLinesPlayed);
    MORVEK_PROPERTY(bVoices);
    MORVEK_PROPERTY(bQuietWhenTalking);
    MORVEK_PROPERTY(bCuesLoaded);
}

namespace
{
// The game time of the context's world (stands still while paused); 0 without a world.
double GameTimeOf(const UObject* WorldContext)
{
    const UWorld* World = UGameplayStatics::GetWorld(WorldContext);
    return World ? World->GetTimeSeconds() : 0.0;
}

// "/Game/Audio/ui_back" gives "ui_back"; a path without a slash comes back whole.
FString BaseName(const FString& Path)
{
    const size_t Slash = Path.find_last_of('/');
    return Slash == FString::npos ? Path : Path.substr(Slash + 1);
}
}

// Defined here and not in the header because PreloadManager is a unique_ptr to FStreamableManager,
// which the header only declares; destroying it needs the full type from
// Assets/StreamableManager.h.
UMorvekAudio::UMorvekAudio() = default;
UMorvekAudio::~UMorvekAudio() = default;

UMorvekAudio* UMorvekAudio::Get(const UObject* WorldContextObject)
{
    return GetGameInstanceSubsystem<UMorvekAudio>(WorldContextObject);
}

void UMorvekAudio::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // The delegate is static and outlives this subsystem, so the handle is kept for Deinitialize
    // to remove.
    WorldCleanupHandle = FWorldDelegates::OnWorldCleanup.AddUObject(this, &UMorvekAudio::OnWorldCleanup);
    // InitializeDependency brings the dialogue subsystem up first, whatever order the collection
    // would use, so its line event can be bound here.
    if (UMorvekDialogueSubsystem* Dialogue = Collection.InitializeDependency<UMorvekDialogueSubsystem>())
        DialogueLineHandle = Dialogue->OnLineShown.AddUObject(this, &UMorvekAudio::OnDialogueLine);

    // The UI self-test changes the voice set on purpose: it keeps its choice off the player's ini.
    bVoiceSetInMemory = FParse::Param(FCommandLine::Get(), "MorvekUITest");
    int32 Option = 0;
    // Without a stored option bVoiceSetBase keeps its default, false; a stored value above 0 turns
    // it on.
    if (!bVoiceSetInMemory && FConfigCache::Get().GetInt(ConfigSection, ConfigKey, Option, ConfigFile))
        bVoiceSetBase = Option > 0;
}

void UMorvekAudio::Deinitialize()
{
    // The requests go before the manager, so the handles held here are let go while it still
    // exists.
    PreloadRequests.clear();
    PreloadManager.reset();
    FWorldDelegates::OnWorldCleanup.Remove(WorldCleanupHandle);
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->OnLineShown.Remove(DialogueLineHandle);
    Super::Deinitialize();
}

// ---- Cue table ------------------------------------------------------------------------------

void UMorvekAudio::LoadCues()
{
    if (bCuesLoaded)
        return;
    // Set before reading, so a missing or broken file is tried and warned about once, not on every
    // lookup.
    bCuesLoaded = true;
    const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/audio_cues.json");
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
    {
        UE_LOG(LogMorvekAudio, Warning, "No sound cues: %s could not be read", Path.c_str());
        return;
    }
    ParseCueTable(Text, Path);
}

// Clears the old table first, then keeps what it can: a bad "cues" or "director" is logged, the
// other is still read and the result is true. bCuesLoaded is not set here, so rows parsed before
// the first lookup are replaced once that lookup reads the file.
bool UMorvekAudio::ParseCueTable(const FString& Text, const FString& SourceName)
{
    Cues.clear();
    DirectorSettings = FMorvekAudioDirectorSettings();
    FJsonValue Root;
    if (!FJson::Parse(Text, Root, SourceName.c_str()) || !Root.is_object())
    {
        UE_LOG(LogMorvekAudio, Warning, "No sound cues: %s is not a JSON object", SourceName.c_str());
        return false;
    }
    FJsonConversionProblems Problems;
    FDataFileRefusals Refusals(SourceName);
    int32 Dropped = 0, FirstDropped = 0;
    if (const FJsonValue* Rows = FJson::TryGetArray(Root, "cues"))
        for (size_t I = 0; I < Rows->size(); ++I)
        {
            const FJsonValue& Element = (*Rows)[I];
            // An element that is not an object is skipped without being counted in Dropped, but it
            // still takes up a row number.
            if (!Element.is_object())
                continue;
            FMorvekAudioCue Row;
            // Dropped++ runs only when the conversion fails, and the first failure notes its place
            // counted from 1: index 4 is reported as row 5.
            if (!FJsonObjectConverter::JsonObjectToUStruct(Element, &Row) && Dropped++ == 0)
                FirstDropped = int32(I + 1);
            // A fixed pick before the first file would pick nothing.
            Refusals.AtLeast(Row.PickIndex, 0, 0, Row.CueID + ".PickIndex");
            if (!Row.CueID.empty())
                Cues.push_back(std::move(Row));
        }
    // A table without "cues" is accepted silently; only a value of another type brings the
    // warning.
    if (FJson::Find(Root, "cues") && !FJson::TryGetArray(Root, "cues"))
        UE_LOG(LogMorvekAudio, Warning, "%s: \"cues\" is not an array; there are no sound cues", SourceName.c_str());
    if (Dropped > 0)
        UE_LOG(LogMorvekAudio, Warning, "%s: %d cue rows with a value of the wrong type or out of range are dropped (the first is row %d)",
               SourceName.c_str(), Dropped, FirstDropped);
    if (const FJsonValue* Director = FJson::TryGetObject(Root, "director"))
        if (!FJsonObjectConverter::JsonObjectToUStruct(*Director, &DirectorSettings))
            UE_LOG(LogMorvekAudio, Warning, "%s: \"director\" has a value of the wrong type or out of range; its defaults are kept",
                   SourceName.c_str());
    Refusals.Report(LogMorvekAudio, "the first file is picked");
    return true;
}

// Reads the table first if need be, then scans the rows in order. The pointer leads into Cues, so
// it must not be kept across a ParseCueTable call.
const FMorvekAudioCue* UMorvekAudio::FindCue(FName CueID)
{
    LoadCues();
    const FString& Name = CueID.ToString();
    for (const FMorvekAudioCue& Row : Cues)
        if (Str::EqualsIgnoreCase(Row.CueID, Name))
            return &Row;
    return nullptr;
}

bool UMorvekAudio::HasCue(FName CueID)
{
    return FindCue(CueID) != nullptr;
}

// Default covers both an unknown cue and a cue without that mark; a caller cannot tell the two
// apart.
float UMorvekAudio::GetCueMark(FName CueID, FName MarkName, float Default)
{
    const FMorvekAudioCue* Cue = FindCue(CueID);
    if (!Cue)
        return Default;
    const FString& Mark = MarkName.ToString();
    for (const auto& [Key, Seconds] : Cue->Marks)
        if (Str::EqualsIgnoreCase(Key, Mark))
            return Seconds;
    return Default;
}

// The reference is to a member that ParseCueTable overwrites in place, so a kept one shows the new
// values.
const FMorvekAudioDirectorSettings& UMorvekAudio::GetDirectorSettings()
{
    LoadCues();
    return DirectorSettings;
}

// ---- Picking and loading --------------------------------------------------------------------

USoundBase* UMorvekAudio::PickCueSound(const FMorvekAudioCue& Cue, const UObject* WorldContext)
{
    const int32 Count = int32(Cue.Files.size());
    if (Count == 0)
        return nullptr;
    const double Now = GameTimeOf(WorldContext);
    // Created on the cue's first pick with LastPlaySeconds at -1e9, which makes Elapsed so long
    // that an ordinary gap does not block it. Loops and one-shots of a cue share this state.
    FMorvekAudioPickState& State = PickStates[FName(Cue.CueID)];
    // Game time starts again with a new world, so a clock behind the last pick counts as a very
    // long pause. The plain difference would be negative and hold the cue back until the clock
    // caught up.
    const double Elapsed = Now >= State.LastPlaySeconds ? Now - State.LastPlaySeconds : 1e9;
    // With a gap of 0.2, a request 0.1 s after the last pick is dropped and leaves the state
    // untouched, so steady requests still get through about every 0.2 s.
    if (Cue.MinGapSeconds > 0.0f && Elapsed < double(Cue.MinGapSeconds))
        return nullptr;

    int32 Index = 0;
    // With three files, "Fixed" turns a PickIndex of 5 into 2, and "Sequence" gives 0, 1, 2, 0,
    // going back to 0 early after a pause longer than SequenceResetSeconds. A single file in
    // random mode stays at 0 and may repeat.
    if (Str::EqualsIgnoreCase(Cue.PickMode, "Fixed"))
        Index = FMath::Clamp(Cue.PickIndex, 0, Count - 1);
    else if (Str::EqualsIgnoreCase(Cue.PickMode, "Sequence"))
        Index = State.LastIndex == -1 || Elapsed > double(Cue.SequenceResetSeconds) ? 0 : (State.LastIndex + 1) % Count;
    else if (Count >= 2)
    {
        // A repeated draw moves on by 1 to Count - 1 places, which cannot end on itself: with 4
        // files and 2 drawn again, RandHelper(3) gives 0, 1 or 2 and so file 3, 0 or 1.
        Index = FMath::RandHelper(Count);
        if (Index == State.LastIndex)
            Index = (FMath::RandHelper(Count - 1) + Index + 1) % Count;   // uniform among the others
    }
    // Stored before loading, so a file that fails to load still uses up its turn and starts the
    // gap.
    State.LastIndex = Index;
    State.LastPlaySeconds = Now;
    return LoadSoundFile(Cue.Files[size_t(Index)], false);
}

// Asks the cache, then the list of failures, then the loader, and records the outcome in one of
// the two. With bCheckPackage a path whose package does not exist fails without reaching the
// loader.
USoundBase* UMorvekAudio::LoadSoundFile(const FString& File, bool bCheckPackage)
{
    // Lower case lets two spellings of one path share an entry; the load itself uses File as
    // given.
    const FString Key = Str::ToLower(File);
    if (const auto It = LoadedSounds.find(Key); It != LoadedSounds.end() && It->second)
        return It->second;
    if (FailedSounds.contains(Key))
        return nullptr;
    USoundBase* Sound = nullptr;
    // The loader is given package and object name: "/Game/Audio/ui_back" becomes
    // "/Game/Audio/ui_back.ui_back".
    if (!bCheckPackage || FPackageName::DoesPackageExist(File))
        Sound = Cast<USoundBase>(StaticLoadObject(USoundBase::StaticClass(), nullptr, (File + "." + BaseName(File)).c_str()));
    if (Sound)
        LoadedSounds[Key] = Sound;
    else
        FailedSounds.insert(Key);
    return Sound;
}

// ---- One-shots ------------------------------------------------------------------------------

float UMorvekAudio::GetCategoryVolume(const FMorvekAudioCue& Cue) const
{
    return Cue.IsMusic() ? MusicVolume : EffectsVolume;
}

// Music gets 1 here; PlayCue and GetLoopVolume multiply MusicDuck in themselves.
float UMorvekAudio::GetCategoryDuck(const FMorvekAudioCue& Cue) const
{
    return Cue.IsMusic() ? 1.0f : EffectsDuck;
}

// 2 x FRand - 1 spans -1 to 1: a variance of 0.1 and a draw of 0.25 give 0.95.
float UMorvekAudio::DrawPitch(const FMorvekAudioCue& Cue) const
{
    return 1.0f + Cue.PitchVariance * (2.0f * FMath::FRand() - 1.0f);
}

// Music gets a component that is remembered, so its level and pitch can still change while it
// plays. An effect starts with its final volume and no handle is kept, so later duck or volume
// changes do not reach it.
bool UMorvekAudio::PlayCue(const UObject* WorldContext, FName CueID)
{
    const FMorvekAudioCue* Cue = FindCue(CueID);
    if (!Cue)
        return false;
    USoundBase* Sound = PickCueSound(*Cue, WorldContext);
    if (!Sound)
        return false;
    const float Pitch = DrawPitch(*Cue);
    bool bStarted = false;
    if (Cue->IsMusic())
    {
        UAudioComponent* Component = UGameplayStatics::SpawnSound2D(WorldContext, Sound, MasterVolume * Cue->Volume, Pitch, 0.0f,
                                                                    nullptr, false, true);
        if (Component)
        {
            // The bus level is set apart from the factor given at the spawn, so
            // ApplyMusicOneShotVolume can later replace it alone.
            Component->AdjustVolume(0.0f, FMath::Max(MusicVolume * MusicDuck, 0.001f));
            // Entries whose component is gone are cleared whenever one is added, which keeps the
            // list from growing.
            std::erase_if(MusicOneShots, [](const TWeakObjectPtr<UAudioComponent>& C) { return !C.IsValid(); });
            MusicOneShots.emplace_back(Component);
            bStarted = true;
        }
    }
    else
        bStarted = UGameplayStatics::PlaySound2D(WorldContext, Sound, EffectsDuck * MasterVolume * Cue->Volume * EffectsVolume,
                                                 Pitch, 0.0f, nullptr, nullptr, true);
    // Only a sound the engine really started counts, so callers comparing counts (the fallback,
    // the beat cues) see a failed start as not played.
    if (bStarted)
        ++PlayCounts[CueID];
    return bStarted;
}

// Only a spatialized cue sounds at Location; others ignore it and play in 2D. Music played this
// way does not enter MusicOneShots, so it keeps its starting volume and pitch.
bool UMorvekAudio::PlayCueAtLocation(const UObject* WorldContext, FName CueID, const FVector& Location)
{
    const FMorvekAudioCue* Cue = FindCue(CueID);
    if (!Cue)
        return false;
    USoundBase* Sound = PickCueSound(*Cue, WorldContext);
    if (!Sound)
        return false;
    const float Pitch = DrawPitch(*Cue);
    const float Volume = GetCategoryDuck(*Cue) * MasterVolume * Cue->Volume * GetCategoryVolume(*Cue);
    bool bStarted = false;
    if (Cue->Spatialized)
    {
        // One attenuation object, made on first use, serves all spatialized cues: full volume
        // within 1500 units of the sound, then fading out over the next 9000.
        if (!Attenuation)
        {
            Attenuation = NewObject<USoundAttenuation>(this);
            FSoundAttenuationSettings& Settings = Attenuation->Attenuation;
            Settings.bAttenuate = true;
            Settings.bSpatialize = true;
            Settings.AttenuationShape = EAttenuationShape::Sphere;
            Settings.AttenuationShapeExtents = FVector(1500.0, 0.0, 0.0);
            Settings.FalloffDistance = 9000.0f;
        }
        bStarted = UGameplayStatics::PlaySoundAtLocation(WorldContext, Sound, Location, FRotator(0.0, 0.0, 0.0), Volume, Pitch,
                                                         0.0f, Attenuation, nullptr, nullptr);
    }
    else
        bStarted = UGameplayStatics::PlaySound2D(WorldContext, Sound, Volume, Pitch, 0.0f, nullptr, nullptr, true);
    if (bStarted)
        ++PlayCounts[CueID];
    return bStarted;
}

// Success is read from the play count, so any reason for not playing leads to the fallback,
// including a cue still inside its MinGapSeconds.
void UMorvekAudio::PlayCueWithFallback(const UObject* Context, FName CueID, FName FallbackCueID)
{
    UMorvekAudio* Audio = Get(Context);
    if (!Audio)
        return;
    const UObject* GameInstance = UGameplayStatics::GetGameInstance(Context);
    const int32 Before = Audio->GetPlayCount(CueID);
    Audio->PlayCue(GameInstance, CueID);
    if (Audio->GetPlayCount(CueID) == Before && !FallbackCueID.IsNone())
        Audio->PlayCue(GameInstance, FallbackCueID);
}

int32 UMorvekAudio::GetPlayCount(FName CueID) const
{
    // A lookup with find keeps a query for an unplayed cue from adding an entry.
    const auto It = PlayCounts.find(CueID);
    return It == PlayCounts.end() ? 0 : It->second;
}
