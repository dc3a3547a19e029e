// Voice lines for the dialogue: the recording found by name, ducking while it speaks, carrying a
// line over a level change, stopping with an echo, the options screen's preview, the voice
// option in the game-user-settings ini, and the preload of effect sounds and recordings.

#include "Audio/MorvekAudio.h"

#include "Dialogue/MorvekDialogueLine.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetRegistry.h"
#include "Assets/PackageName.h"
#include "Assets/SoundBase.h"
#include "Assets/StreamableManager.h"
#include "Core/CommandLine.h"
#include "Core/ConfigCache.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "Framework/Components/AudioComponent.h"
#include "Framework/GameInstance.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"

#include <unordered_set>

namespace
{
// Floor for the voice volume given to AdjustVolume, so a slider at 0 still reaches the component
// as 0.001 instead of zero.
constexpr float MinLevel = 0.001f;
constexpr int32 MaxPreloadsInFlight = 4;

// Echo copies of a line cut short: how far behind the line each starts, and its gain.
struct FVoiceEcho
{
    double Delay;
    float Gain;
};
constexpr FVoiceEcho VoiceEchoes[] = {{0.22, 0.4f}, {0.45, 0.2f}};

// StartPreload scans these folders. They hold the names MakeVoiceFinalPath and MakeVoiceSetPath
// build, so a folder changed there must change here too.
const char* const VoiceFolders[] = {"/Game/MorvekDemo/Audio/VoiceFinal", "/Game/MorvekDemo/Audio/VoiceTurbo",
                                    "/Game/MorvekDemo/Audio/VoiceBase"};

// Turns a package path into the object path the loaders take by repeating the last part:
// "/Game/A/vo_x" becomes "/Game/A/vo_x.vo_x". A path with no slash is repeated whole.
FString ObjectPathOf(const FString& PackagePath)
{
    const size_t Slash = PackagePath.find_last_of('/');
    return PackagePath + "." + (Slash == FString::npos ? PackagePath : PackagePath.substr(Slash + 1));
}
}

// ---- Names ----------------------------------------------------------------------------------

FString UMorvekAudio::GetVoiceSetName(int32 Option)
{
    return Option == 1 ? "Base" : "Turbo";
}

// Builds the file-name form of a line key: ASCII letters are lowered, digits stay, anything else
// becomes "_", so "Boss.Hurt" gives "boss_hurt". In UTF-8 a two-byte letter gives one "_", because
// its second byte (10xxxxxx) matches no branch and is dropped.
FString UMorvekAudio::MakeVoiceLineName(FName Line)
{
    const FString& Text = Line.ToString();
    FString Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I)
    {
        const unsigned char C = static_cast<unsigned char>(Text[I]);
        if ((C >= 'a' && C <= 'z') || (C >= '0' && C <= '9'))
            Out += char(C);
        else if (C >= 'A' && C <= 'Z')
            Out += char(C - 'A' + 'a');
        else if ((C & 0xC0) != 0x80)   // one "_" per character, not per byte of it
            Out += '_';
    }
    return Out;
}

// "Boss.Hurt" with take 1 gives ".../VoiceFinal/vo_boss_hurt_1", plus "_alt" for the alternative
// reading. A negative take counts as 0.
FString UMorvekAudio::MakeVoiceFinalPath(FName Line, int32 Take, bool bAlt)
{
    return Printf("/Game/MorvekDemo/Audio/VoiceFinal/vo_%s_%d%s", MakeVoiceLineName(Line).c_str(), FMath::Max(Take, 0),
                  bAlt ? "_alt" : "");
}

// The set's name appears in both folder and file: option 1 gives "VoiceBase/vo_base_boss_hurt_1",
// any other value "VoiceTurbo/vo_turbo_boss_hurt_1".
FString UMorvekAudio::MakeVoiceSetPath(int32 Option, FName Line, int32 Take)
{
    const bool bBase = Option == 1;
    return Printf("/Game/MorvekDemo/Audio/%s/vo_%s_%s_%d", bBase ? "VoiceBase" : "VoiceTurbo", bBase ? "base" : "turbo",
                  MakeVoiceLineName(Line).c_str(), FMath::Max(Take, 0));
}

USoundBase* UMorvekAudio::LoadVoiceSound(const FString& Path)
{
    return LoadSoundFile(Path, true);
}

void UMorvekAudio::SetVoiceOption(int32 Option)
{
    bVoiceSetBase = Option > 0;
    // With the in-memory flag set, the choice still takes effect but the ini file is left
    // untouched.
    if (bVoiceSetInMemory)
        return;
    FConfigCache& Config = FConfigCache::Get();
    Config.SetInt(ConfigSection, ConfigKey, bVoiceSetBase ? 1 : 0, ConfigFile);
    Config.Flush(false, ConfigFile);
}

// ---- Lines ----------------------------------------------------------------------------------

UWorld* UMorvekAudio::GetVoiceWorld() const
{
    UGameInstance* GameInstance = GetGameInstance();
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}

// Must come before a tracked line is stopped or faded by hand. Otherwise its finish callback could
// reach HandleVoiceFinished later, when VoiceComponent may already be the next line, and would
// drop that line and lift its ducking.
void UMorvekAudio::UnbindVoice(UAudioComponent* Component)
{
    if (Component)
        Component->OnAudioFinished.RemoveAll(this);
}

// Each incoming line ends the one before it, even when the new one has no key, no recording or
// voices are off. LinesHeard counts them all, while VoiceLinesPlayed counts those that got as far
// as a sound and a world.
void UMorvekAudio::OnDialogueLine(const FMorvekDialogueLine& Line)
{
    // The carry request is read and cleared before any early return, so it applies to exactly one
    // line, whether or not that line can be played.
    const bool bCarry = bCarryNextLine;
    ++LinesHeard;
    bCarryNextLine = false;
    // A line carried from the last world needs no unbinding here, since OnWorldCleanup did that
    // when it handed the line over.
    if (CarriedVoice)
    {
        CarriedVoice->FadeOut(0.25f, 0.0f);
        CarriedVoice = nullptr;
    }
    if (VoiceComponent)
    {
        UnbindVoice(VoiceComponent);
        VoiceComponent->Stop();
        VoiceComponent = nullptr;
        SetVoiceDucking(false, 0.4f);
    }
    if (Line.Key.IsNone() || !bVoices)
        return;

    const int32 Take = Line.Take;
    // The final recording comes first; if it has an "_alt" version, a coin toss picks between the
    // two. The chosen voice set is the fallback when there is no final recording, and an
    // alternative without a main take is not looked for.
    USoundBase* Sound = LoadVoiceSound(MakeVoiceFinalPath(Line.Key, Take, false));
    if (Sound)
    {
        if (USoundBase* Alt = LoadVoiceSound(MakeVoiceFinalPath(Line.Key, Take, true)); Alt && FMath::RandBool())
            Sound = Alt;
    }
    else
        Sound = LoadVoiceSound(MakeVoiceSetPath(GetVoiceOption(), Line.Key, Take));
    UWorld* World = GetVoiceWorld();
    if (!Sound || !World)
        return;

    ++VoiceLinesPlayed;
    // The contract screen's lines outlast the level change that follows them.
    bVoicePersists = bCarry || Str::EqualsIgnoreCase(Line.Speaker, "Contract") ||
                     Str::StartsWith(Line.Key.ToString(), "Contract.", true);
    // A fade of 0 marks the line as not carried, which is what OnWorldCleanup tests. The values
    // are copied so that a later CarryNextVoiceLine call cannot change the line already playing.
    LineCarryFadeSeconds = bCarry ? CarryFadeSeconds : 0.0f;
    LineHoldSeconds = CarryHoldSeconds;

    const float Factor = FMath::Max(GetDirectorSettings().VoiceGain, 0.0f) * MasterVolume;
    UAudioComponent* Component = UGameplayStatics::SpawnSound2D(World, Sound, Factor, 1.0f, 0.0f, nullptr, bVoicePersists, false);
    VoiceComponent = Component;
    VoiceSound = Sound;
    // StopVoiceWithEcho derives the position within the recording from this time.
    VoiceStartSeconds = FPlatformTime::Seconds();
    // Ducking starts below this check because without a component no finish callback would come to
    // lift it again.
    if (!Component)
        return;
    Component->AdjustVolume(0.0f, FMath::Max(VoiceVolume, MinLevel));
    Component->OnAudioFinished.AddUObject(this, &UMorvekAudio::HandleVoiceFinished);
    SetVoiceDucking(true, 0.2f);
}

// Reached when a line runs out by itself; lines ended by hand are unbound first and lift the
// ducking on their own.
void UMorvekAudio::HandleVoiceFinished()
{
    UnbindVoice(VoiceComponent);
    VoiceComponent = nullptr;
    SetVoiceDucking(false, 0.6f);
}

// Sets the two duck factors, then reapplies the volume of music one-shots and running loops so the
// change is heard at once. Quiet mode lowers music and effects, the normal mode lowers music
// alone, and with no voice both return to 1. Settings outside 0..1 are clamped.
void UMorvekAudio::SetVoiceDucking(bool bVoicePlaying, float FadeSeconds)
{
    const FMorvekAudioDirectorSettings& Settings = GetDirectorSettings();
    if (bVoicePlaying && bQuietWhenTalking)
    {
        MusicDuck = FMath::Clamp(Settings.QuietMusicLevel, 0.0f, 1.0f);
        EffectsDuck = FMath::Clamp(Settings.QuietEffectsLevel, 0.0f, 1.0f);
    }
    else if (bVoicePlaying)
    {
        MusicDuck = FMath::Clamp(Settings.VoiceMusicLevel, 0.0f, 1.0f);
        EffectsDuck = 1.0f;
    }
    else
    {
        MusicDuck = 1.0f;
        EffectsDuck = 1.0f;
    }
    ApplyMusicOneShotVolume(FadeSeconds);
    for (const auto& [CueID, Component] : Loops)
        ApplyLoopVolume(CueID, FadeSeconds);
}

void UMorvekAudio::StopVoice(float FadeOutSeconds)
{
    if (!VoiceComponent)
        return;
    UnbindVoice(VoiceComponent);
    if (FadeOutSeconds > 0.0f)
        VoiceComponent->FadeOut(FadeOutSeconds, 0.0f);
    else
        VoiceComponent->Stop();
    VoiceComponent = nullptr;
    SetVoiceDucking(false, 0.4f);
}

// Needs a tracked line, its sound and a world; lacking one of them it is a plain StopVoice. The
// echoes are not tracked, so a later StopVoice does not reach them.
void UMorvekAudio::StopVoiceWithEcho(float FadeSeconds)
{
    UWorld* World = GetVoiceWorld();
    if (!VoiceComponent || !VoiceSound || !World)
    {
        StopVoice(FadeSeconds);
        return;
    }
    const double Elapsed = FPlatformTime::Seconds() - VoiceStartSeconds;
    const float Factor = FMath::Max(GetDirectorSettings().VoiceGain, 0.0f) * MasterVolume;
    for (const FVoiceEcho& Echo : VoiceEchoes)
    {
        // An echo trails the line, so it starts at elapsed time minus its delay. Cut at 0.30 s,
        // the first copy starts at 0.08 s with gain 0.4, and the second is skipped because 0.45 s
        // back lies before the start.
        if (Echo.Delay >= Elapsed)
            continue;
        UAudioComponent* Copy = UGameplayStatics::SpawnSound2D(World, VoiceSound, Factor * Echo.Gain, 1.0f, float(Elapsed - Echo.Delay),
                                                               nullptr, bVoicePersists, true);
        if (!Copy)
            continue;
        Copy->AdjustVolume(0.0f, FMath::Max(VoiceVolume, MinLevel));
        // Echoes fade 1.4 times as long as the line and so ring on after it: a 0.5 s stop gives
        // them 0.7 s.
        Copy->FadeOut(1.4f * FadeSeconds, 0.0f);
    }
    StopVoice(FadeSeconds);
}

// Call this before the line to be carried arrives, as OnDialogueLine takes the request up. The
// 0.05 s minimum keeps the fade above 0, the value that means no carry.
void UMorvekAudio::CarryNextVoiceLine(float FadeSeconds, float HoldSeconds)
{
    bCarryNextLine = true;
    CarryFadeSeconds = FadeSeconds > 0.05f ? FadeSeconds : 0.05f;
    CarryHoldSeconds = HoldSeconds > 0.0f ? HoldSeconds : 0.0f;
}

// Plays one fixed line outside the dialogue path: it neither ducks the music nor touches
// VoiceComponent. A running preview is stopped first, so repeated presses do not overlap.
void UMorvekAudio::PlayVoicePreview()
{
    USoundBase* Sound = LoadVoiceSound(MakeVoiceFinalPath(FName("Boss.Hurt"), 1, false));
    if (PreviewComponent)
    {
        PreviewComponent->Stop();
        PreviewComponent = nullptr;
    }
    UWorld* World = GetVoiceWorld();
    if (!Sound || !World)
        return;
    const float Factor = FMath::Max(GetDirectorSettings().VoiceGain, 0.0f) * MasterVolume;
    PreviewComponent = UGameplayStatics::SpawnSound2D(World, Sound, Factor, 1.0f, 0.0f, nullptr, false, true);
    if (PreviewComponent)
        PreviewComponent->AdjustVolume(0.0f, FMath::Max(VoiceVolume, MinLevel));
}

void UMorvekAudio::OnWorldCleanup(UWorld* World, bool bSessionEnded, bool bCleanupResources)
{
    (void)bSessionEnded;
    (void)bCleanupResources;
    // Cleanup of a world owned by another game instance is ignored; a null world, or one without
    // an instance, is still handled.
    if (World && World->GetGameInstance() && World->GetGameInstance() != GetGameInstance())
        return;
    StopAllLoops(0.0f);
    if (VoiceComponent)
    {
        UnbindVoice(VoiceComponent);
        if (bVoicePersists && LineCarryFadeSeconds > 0.0f)
        {
            CarriedVoice = VoiceComponent;
            CarriedHoldSeconds = LineHoldSeconds;
            CarriedFadeSeconds = LineCarryFadeSeconds;
            // A negative start means the hold has not begun; TickVoices sets the real time on its
            // first pass.
            CarriedHoldStartSeconds = -1.0;
        }
        else if (!bVoicePersists)
            VoiceComponent->Stop();
        // A persisting line without a carry (the contract's) plays on to its end, untracked.
        VoiceComponent = nullptr;
    }
    // Set directly, not through SetVoiceDucking, since the loops are already stopped and the
    // one-shots are forgotten on the next line.
    MusicDuck = 1.0f;
    EffectsDuck = 1.0f;
    MusicOneShots.clear();
    PreviewComponent = nullptr;
}

// ---- Per frame: carried line and preload ----------------------------------------------------

void UMorvekAudio::TickVoices()
{
    if (CarriedVoice)
    {
        if (!CarriedVoice->IsPlaying())
            CarriedVoice = nullptr;
        else if (CarriedHoldStartSeconds < 0.0)
            CarriedHoldStartSeconds = FPlatformTime::Seconds();   // the hold starts in the new world
        else if (CarriedFadeSeconds > 0.0f && FPlatformTime::Seconds() - CarriedHoldStartSeconds >= double(CarriedHoldSeconds))
        {
            CarriedVoice->FadeOut(CarriedFadeSeconds, 0.0f);
            // Zero keeps the next frames from starting the fade again; the pointer is kept until
            // the sound has stopped playing.
            CarriedFadeSeconds = 0.0f;
        }
    }
    if (!bPreloadStarted)
        StartPreload();
    TickPreload();
}

void UMorvekAudio::StartPreload()
{
    // Set before the command-line check, so a run with preload switched off does not come back
    // here each frame. PreloadManager then stays null and TickPreload returns at once.
    bPreloadStarted = true;
    if (FParse::Param(FCommandLine::Get(), "MorvekNoPreload"))
        return;
    LoadCues();
    PreloadManager = std::make_unique<FStreamableManager>();
    std::unordered_set<FString> Seen;
    // Paths are compared in lower case but stored as written, so a file shared by several cues is
    // queued once.
    auto Add = [&](const FString& Path)
    {
        if (Seen.insert(Str::ToLower(Path)).second)
            PreloadPaths.push_back(Path);
    };
    for (const FMorvekAudioCue& Cue : Cues)
        if (!Cue.IsMusic())
            for (const FString& File : Cue.Files)
                Add(File);
    IAssetRegistry& Registry = IAssetRegistry::Get();
    Registry.ScanPathsSynchronous(std::vector<FString>(std::begin(VoiceFolders), std::end(VoiceFolders)), true);
    for (const char* Folder : VoiceFolders)
    {
        std::vector<FAssetData> Assets;
        Registry.GetAssetsByPath(FName(Folder), Assets, false);
        for (const FAssetData& Asset : Assets)
            Add(Asset.PackageName.ToString());
    }
}

void UMorvekAudio::TickPreload()
{
    if (!PreloadManager)
        return;
    // Walks backwards so that erasing an entry does not shift the ones still to be visited.
    for (size_t I = PreloadRequests.size(); I-- > 0;)
    {
        FMorvekVoicePreloadRequest& Request = PreloadRequests[I];
        // A cancelled request is dropped without being recorded as failed.
        if (!Request.Handle || Request.Handle->WasCanceled())
        {
            PreloadRequests.erase(PreloadRequests.begin() + std::ptrdiff_t(I));
            continue;
        }
        if (!Request.Handle->HasLoadCompleted())
            continue;
        const FString Key = Str::ToLower(Request.Path);
        if (auto* Sound = Cast<USoundBase>(Request.Handle->GetLoadedAsset()))
        {
            LoadedSounds[Key] = Sound;
            // Preloaded so no line waits on its file: it stays through travels.
            FAssetLoader::Get().KeepLoaded(ObjectPathOf(Request.Path));
        }
        else
            FailedSounds.insert(Key);
        PreloadRequests.erase(PreloadRequests.begin() + std::ptrdiff_t(I));
    }
    // Tops the running requests up to four. The index moves on before the checks, so each path
    // gets one try, and paths that are loaded, failed or missing use no slot; one frame may pass
    // over many of them.
    while (int32(PreloadRequests.size()) < MaxPreloadsInFlight && PreloadNextIndex < int32(PreloadPaths.size()))
    {
        const FString& Path = PreloadPaths[size_t(PreloadNextIndex++)];
        const FString Key = Str::ToLower(Path);
        if (const auto It = LoadedSounds.find(Key); (It != LoadedSounds.end() && It->second) || FailedSounds.contains(Key) ||
                                                     !FPackageName::DoesPackageExist(Path))
            continue;
        if (std::shared_ptr<FStreamableHandle> Handle = PreloadManager->RequestAsyncLoad(FSoftObjectPath(ObjectPathOf(Path))))
            PreloadRequests.push_back({Path, std::move(Handle)});
    }
}
