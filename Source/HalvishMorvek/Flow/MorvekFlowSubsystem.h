#pragma once
// UMorvekFlowSubsystem: which scene is shown and how the game gets from one scene to the next,
// the three save slots and the profile, and every setting. One per game instance, alive across
// all map loads.
//
// Every scene is built in the same map: a change is either an in-place swap of menu screens
// (Title, SaveSlots, Intro among themselves, anything into Ending, while the UI listens to
// OnSceneChanged) or a reload of MapPath with the option "Scene=<name>". A full-screen fade runs
// around each change (Transition). Requests made during a change are dropped, not queued.
//
// Under the switch "MorvekAutoTest" the flow is inert for the whole run: no saves, no ticker, no
// fade; requests are ignored and the getters answer their values for a missing profile.
// Game thread only.

#include "CoreMinimal.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Input/Key.h"
#include "Flow/MorvekFlowTransition.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class FMorvekUIKit;
class SWidget;
class UMorvekFlowProfileSave;
class UMorvekFlowSlotSave;
class USaveGame;
class UTexture2D;
struct FSlateBrush;
class UWorld;

DECLARE_LOG_CATEGORY_EXTERN(LogMorvekFlow);

// What loading found in one save file. A damaged file (unreadable, of another class, too deep)
// yields no record and is moved aside before it is first written over. A record with members of
// the wrong type or out of range keeps the rest: its original is moved aside and the repaired
// record written at load. A file of a newer layout is never written back in this run.
struct FMorvekSaveFileState
{
    bool bDamaged = false;
    bool bNewerLayout = false;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FMorvekSceneChangedEvent, FName /*Scene*/);
DECLARE_MULTICAST_DELEGATE(FMorvekSettingsChangedEvent);

class UMorvekFlowSubsystem : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekFlowSubsystem, UGameInstanceSubsystem)
public:
    UMorvekFlowSubsystem();

    // The flow of the context's game instance; null without one.
    [[nodiscard]] static UMorvekFlowSubsystem* Get(const UObject* WorldContext);

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // ---- Tunables (reflected) ----
    FString MapPath = "/Game/MorvekDemo/Maps/M_Graybox";   // the map every scene is built in
    float FadeOutSeconds = 0.28f;        // to black before a level travel (the scene preload changes it)
    float FadeInSeconds = 0.55f;         // back after a level travel
    float DitherFadeInSeconds = 0.9f;    // back after a death retry (dithered)
    float MenuFadeOutSeconds = 0.16f;    // to black before an in-place swap
    float MenuFadeInSeconds = 0.32f;     // back after an in-place swap
    float TravelTimeoutSeconds = 20.f;   // how long a travel may wait for the new world
    std::vector<FName> SceneOrder;       // Title, Intro, ..., Ending
    std::vector<TObjectPtr<UMorvekFlowSlotSave>> Slots;   // three entries, each empty or a record
    TObjectPtr<UMorvekFlowProfileSave> Profile;           // never empty after start (auto test aside)
    // Textures of the UI kit kept referenced for the kit, under "kit/" + the picture name.
    std::unordered_map<FName, TObjectPtr<UTexture2D>> ImageTextures;
    // Full-screen pictures of UI/ by name (an empty entry remembers a picture that is missing).
    std::unordered_map<FName, std::shared_ptr<FSlateBrush>> PictureBrushes;

    // ---- Events ----
    // Raised only by an in-place swap, with the new scene; the UI director swaps its screens.
    FMorvekSceneChangedEvent OnSceneChanged;
    // Menu keys or key bindings changed.
    FMorvekSettingsChangedEvent OnSettingsChanged;

    // ---- Scene-change state ----
    // The fade and the pending change. The death retry sets Transition.FadeColor to white and
    // Transition.bDitherFadeIn before RetryScene; the fade overlay reads FadeAlpha and FadeColor.
    FMorvekFlowTransition Transition;
    int32 TakeNumber = 1;            // attempt number of the current scene
    float CarriedHealth = -1.f;      // the player's health share carried into the next scene; -1 none
    bool bAutoTest = false;
    bool bContractPending = false;   // kept here for the contract screen, which does not outlive worlds
    int32 ContractCount = 0;         // contract screens opened since the game started

    // ---- Scenes ----
    [[nodiscard]] FName GetCurrentScene() const { return Transition.CurrentScene; }
    [[nodiscard]] bool IsTransitioning() const { return Transition.bTransitioning; }
    [[nodiscard]] int32 GetTakeNumber() const { return TakeNumber; }
    [[nodiscard]] static bool IsMenuScene(FName Scene);
    // Asks the flow for Scene: it completes the current scene when Scene comes next in its order
    // (so its completion rules apply), else starts Scene. Without a flow, or when it starts no
    // transition, the gray-box map is opened with "Scene=<name>". True unless there is no world or
    // the name is empty; also true while a transition is already running (the request is dropped).
    // A name holding '?' or '=' is refused (it would add travel options of its own).
    static bool TravelToScene(const UObject* WorldContext, FName Scene);

    void StartScene(FName Scene);
    void CompleteScene();
    void RetryScene();
    void ReturnToTitle();
    void PlaySlot(int32 Index);

    // Called by the UI world subsystem at every world begin-play: the scene named by the world's
    // travel options becomes current and the picture fades up from black.
    void NotifyWorldBeginPlay(UWorld* World);

    // Share >= 0.999 carries nothing (-1); otherwise clamped to 0..1.
    void SetCarriedHealth(float Share);

    // One frame of the flow at platform time Now (the core ticker calls it with FPlatformTime).
    void TickFlow(double Now);

    // The shared UI kit, made on first use and kept until the flow goes, so it outlives map loads.
    [[nodiscard]] std::shared_ptr<FMorvekUIKit> GetUIKit();
    // Keeps a texture the kit made (an existing entry of that name is replaced).
    void RetainKitImage(FName Name, UTexture2D* Texture);
    // A brush of the picture UI/<Name>.png, else UI/<Name>.jpg, in the first content root that has
    // one; null when neither can be used (also remembered).
    [[nodiscard]] std::shared_ptr<FSlateBrush> GetImageBrush(FName Name);
    // The fade overlay in the game viewport; empty until the first world start.
    [[nodiscard]] const std::shared_ptr<SWidget>& GetFadeWidget() const { return FadeWidget; }
    // Makes the full-screen fade overlay that paints Transition's fade and puts it on the
    // viewport; the UI above the flow provides it (HalvishMorvekModule binds it). Unset: no overlay.
    using FMakeFadeWidget = std::shared_ptr<SWidget> (*)(UMorvekFlowSubsystem* Flow);
    static inline FMakeFadeWidget MakeFadeWidget = nullptr;

    // ---- Saves ----
    // Layout versions this build writes; a file with a higher one is read for what is known.
    static constexpr int32 ProfileSchemaVersion = 2;
    static constexpr int32 SlotSchemaVersion = 1;
    void LoadSaves();
    void SeedFirstRun();
    void SaveSlot(int32 Index);
    void SaveProfile();
    [[nodiscard]] UMorvekFlowSlotSave* GetSlot(int32 Index) const;
    [[nodiscard]] UMorvekFlowSlotSave* GetActiveSlotRecord() const { return GetSlot(ActiveSlot); }
    [[nodiscard]] int32 GetActiveSlot() const { return ActiveSlot; }
    void NoteDeath();
    void ResetSlots();
    void ResetSlotsAndStartNew();
    void QuitGame();
    [[nodiscard]] FString ProfileSlotName() const;
    [[nodiscard]] FString SlotSaveName(int32 Index) const;   // index 0..2 -> "<prefix>Slot1".."Slot3"
    [[nodiscard]] const FString& GetSlotPrefix() const { return SlotPrefix; }
    [[nodiscard]] bool IsProfileDirty() const { return bProfileDirty; }

    // ---- Settings (run only) ----
    [[nodiscard]] bool AreSecretsUnlocked() const { return bSecretsUnlocked; }
    void SetSecretsUnlocked(bool bValue) { bSecretsUnlocked = bValue && !bAutoTest; }
    [[nodiscard]] bool IsGodMode() const { return bGodMode; }
    void SetGodMode(bool bValue) { bGodMode = bValue && !bAutoTest; }
    [[nodiscard]] bool IsShowHitboxes() const { return bShowHitboxes; }
    void SetShowHitboxes(bool bValue) { bShowHitboxes = bValue && !bAutoTest; }
    [[nodiscard]] bool IsDeathScreenEnabled() const { return bDeathScreenEnabled; }
    void SetDeathScreenEnabled(bool bValue) { bDeathScreenEnabled = bValue; }
    // 0 the scene's own look; 1..4 the picture styles 0..3 of morvek.Vfx.Style.
    [[nodiscard]] int32 GetArtStyle() const { return ArtStyle; }
    void SetArtStyle(int32 Style);

    // ---- Settings (profile) ----
    // Setters clamp numbers and wrap choices, then mark the profile to be written 0.6 s after the
    // last change. Without a profile a setter does nothing and a getter answers the default.
    [[nodiscard]] float GetMasterVolume() const;
    void SetMasterVolume(float Value);
    // Channel 0 music, 1 effects, any other voice.
    [[nodiscard]] float GetAudioVolume(int32 Channel) const;
    void SetAudioVolume(int32 Channel, float Value);
    [[nodiscard]] float GetMouseSensitivity() const;
    void SetMouseSensitivity(float Value);
    [[nodiscard]] int32 GetMovementProfile() const;
    void SetMovementProfile(int32 Profile);
    [[nodiscard]] bool IsArrowKeyLook() const;
    void SetArrowKeyLook(bool bValue);
    [[nodiscard]] bool IsDreamVignetteEnabled() const;
    void SetDreamVignetteEnabled(bool bValue);
    [[nodiscard]] bool IsPixelFilterOnWebArt() const;
    void SetPixelFilterOnWebArt(bool bValue);
    [[nodiscard]] bool IsReducedEffects() const;
    void SetReducedEffects(bool bValue);
    [[nodiscard]] bool IsScreenShakeEnabled() const;
    void SetScreenShakeEnabled(bool bValue);
    [[nodiscard]] bool IsQuietWhenTalking() const;
    void SetQuietWhenTalking(bool bValue);
    [[nodiscard]] bool IsSubtitleDialogue() const;
    void SetSubtitleDialogue(bool bValue);
    [[nodiscard]] bool IsVoicesOn() const;
    void SetVoices(bool bValue);
    [[nodiscard]] int32 GetBossBarStyle() const;
    void SetBossBarStyle(int32 Style);
    [[nodiscard]] int32 GetMenuKeys() const;
    void SetMenuKeys(int32 Layout);
    // The voice set lives with the audio service (0 without it).
    [[nodiscard]] int32 GetVoiceOption() const;
    void SetVoiceOption(int32 Option);

    // Key bindings by action id ("%s:%s" of a row's action and its default key's name).
    [[nodiscard]] FKey GetBinding(FName Action, FKey Default) const;
    void SetBinding(FName Action, FKey Key);
    void ResetKeyBindings();

    [[nodiscard]] FString GetArtStyleName(int32 Style) const;
    [[nodiscard]] FString GetLetteringName(int32 Lettering) const;
    [[nodiscard]] FString GetMovementProfileName(int32 Profile) const;
    [[nodiscard]] FString GetVoiceOptionName(int32 Option) const;

    // Hands the volumes and voice switches to the audio service and the master volume to the
    // audio device.
    void ApplyAudio();
    // Pushes the movement profile and the pixel look over web art into their console variables.
    void ApplySettingsToConsoleVars();

private:
    bool OnCoreTick(float DeltaSeconds);
    void BeginTransition(FName Scene);
    bool TravelToPendingScene(FName Scene);
    void DirtyProfile();
    void DeleteSaves();
    // False when the file must not be written (a newer layout, or a damaged file that could not be
    // moved aside); moves a damaged file aside first.
    bool PrepareWrite(FMorvekSaveFileState& State, const FString& SlotName);
    // Moves a damaged file aside; false when it is damaged and still in place.
    bool MoveAsideIfDamaged(FMorvekSaveFileState& State, const FString& SlotName);
    // Moves the original of a record read in part aside and writes Repaired in its place (not
    // for a newer layout; a file that cannot be moved aside is left and marked damaged).
    void WriteRepaired(FMorvekSaveFileState& State, const FString& SlotName, USaveGame* Repaired);
    [[nodiscard]] FMorvekFlowFadeTimes FadeTimes() const;
    [[nodiscard]] static double Now();

    void EnsureFadeWidget();
    // A scene begins (a map load, or a swap in place): the kit pictures it has not asked for by its
    // second frame are freed then, and load again when a later screen asks for them.
    void BeginKitScene(bool bInPlace);

    FDelegateHandle TickerHandle;
    std::shared_ptr<FMorvekUIKit> UIKit;
    int32 KitReleaseTicks = 0;   // flow ticks until the kit releases what the scene did not paint
    std::shared_ptr<SWidget> FadeWidget;

    // Saves
    FString SlotPrefix = "Morvek";
    int32 ActiveSlot = -1;
    bool bProfileDirty = false;
    double LastSettingsChangeSeconds = 0.0;
    FMorvekSaveFileState ProfileFile;
    std::array<FMorvekSaveFileState, 3> SlotFiles;   // one a slot

    // Run-only settings
    bool bGodMode = false;
    bool bSecretsUnlocked = false;
    bool bShowHitboxes = false;
    bool bDeathScreenEnabled = true;
    int32 ArtStyle = 0;
};
