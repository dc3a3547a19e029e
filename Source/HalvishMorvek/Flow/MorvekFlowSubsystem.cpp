/*
 * Drives the game from scene to scene and keeps the saves in step with it. StartScene,
 * CompleteScene, RetryScene and PlaySlot all end in BeginTransition, which starts the change and
 * records progress. The Transition object then runs on the core ticker and calls back through its
 * hooks, either to swap the scene in place or to open the level. After a travel,
 * NotifyWorldBeginPlay reads the scene back from the travel options and reports it to Transition.
 * Under MorvekAutoTest these steps are switched off.
 */
#include "Flow/MorvekFlowSubsystem.h"

#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekSceneOrder.h"
#include "Flow/MorvekSelfTestSwitches.h"
#include "UIKit/MorvekUIKit.h"

#include "Core/CommandLine.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "Core/Ticker.h"
#include "Core/TravelOptions.h"
#include "Framework/GameInstance.h"
#include "Framework/GameModeBase.h"
#include "Framework/GameplayStatics.h"
#include "Framework/KismetSystemLibrary.h"
#include "Assets/ImageUtils.h"
#include "Assets/Texture2D.h"
#include "Framework/World.h"
#include "Slate/SlateApplication.h"
#include "Slate/SlateBrush.h"

DEFINE_LOG_CATEGORY(LogMorvekFlow);

MORVEK_IMPLEMENT_CLASS(UMorvekFlowSubsystem, CLASS_None)
{
    MORVEK_PROPERTY(MapPath);
    MORVEK_PROPERTY(FadeOutSeconds);
    MORVEK_PROPERTY(FadeInSeconds);
    MORVEK_PROPERTY(DitherFadeInSeconds);
    MORVEK_PROPERTY(MenuFadeOutSeconds);
    MORVEK_PROPERTY(MenuFadeInSeconds);
    MORVEK_PROPERTY(TravelTimeoutSeconds);
    MORVEK_PROPERTY(SceneOrder);
    MORVEK_PROPERTY(Slots);
    MORVEK_PROPERTY(Profile);
    MORVEK_PROPERTY(ImageTextures);
}

namespace
{
const FName NameTitle("Title");
const FName NameBoss("Boss");
const FName NameVoid("Void");
const FName NameBreakout("Breakout");
const FName NameEnding("Ending");
}

UMorvekFlowSubsystem::UMorvekFlowSubsystem()
{
    // Three slots, where a null entry is a slot without a record.
    Slots.resize(3);
}

UMorvekFlowSubsystem* UMorvekFlowSubsystem::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekFlowSubsystem>(WorldContext);
}

double UMorvekFlowSubsystem::Now()
{
    return FPlatformTime::Seconds();
}

bool UMorvekFlowSubsystem::IsMenuScene(FName Scene)
{
    return FMorvekSceneOrder::IsMenuScene(Scene);
}

FMorvekFlowFadeTimes UMorvekFlowSubsystem::FadeTimes() const
{
    FMorvekFlowFadeTimes Times;
    Times.FadeOutSeconds = FadeOutSeconds;
    Times.FadeInSeconds = FadeInSeconds;
    Times.DitherFadeInSeconds = DitherFadeInSeconds;
    Times.MenuFadeOutSeconds = MenuFadeOutSeconds;
    Times.MenuFadeInSeconds = MenuFadeInSeconds;
    Times.TravelTimeoutSeconds = TravelTimeoutSeconds;
    return Times;
}

void UMorvekFlowSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    SceneOrder = FMorvekSceneOrder::MakeDefault();
    Slots.assign(3, nullptr);

    // The hooks capture this, and are in place before the ticker that drives Transition is added.
    Transition.Hooks.HasSwapListener = [this] { return OnSceneChanged.IsBound(); };
    Transition.Hooks.SceneSwapped = [this](FName Scene) {
        // The ending is laid over the credits' world, whose letters are cut from kit pictures.
        if (Scene != NameEnding)
            BeginKitScene(true);
        OnSceneChanged.Broadcast(Scene);
    };
    Transition.Hooks.OpenLevel = [this](FName Scene) { return TravelToPendingScene(Scene); };

    const FString& CommandLine = FCommandLine::Get();
    bAutoTest = FParse::Param(CommandLine, "MorvekAutoTest");
    if (bAutoTest)
        return;

    // The prefix is settled before DeleteSaves and LoadSaves run, and the deletion comes before
    // the load so that a test run does not pick up what an earlier one left.
    SlotPrefix = FMorvekSelfTestSwitches::GetSavePrefix(CommandLine);
    if (SlotPrefix != FMorvekSelfTestSwitches::PlayerPrefix)
    {
        // Every self-test starts from fresh saves of its own and never touches the player's.
        DeleteSaves();
    }

    LoadSaves();
    SeedFirstRun();
    ApplyAudio();

    // Primes the clock just before ticking starts, so the first tick has a recent time to measure
    // from.
    Transition.LastTickSeconds = Now();
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UMorvekFlowSubsystem::OnCoreTick));
}

bool UMorvekFlowSubsystem::OnCoreTick(float)
{
    TickFlow(Now());
    // Returning true keeps the ticker registered.
    return true;
}

void UMorvekFlowSubsystem::Deinitialize()
{
    // The ticker goes first, so no tick can arrive while the rest is being taken down.
    if (TickerHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
        TickerHandle.Reset();
    }
    // An automatic test run loaded no saves, so it must not write any either.
    if (!bAutoTest)
    {
        if (ActiveSlot != -1)
            SaveSlot(ActiveSlot);
        if (bProfileDirty)
            SaveProfile();
    }
    if (FadeWidget)
    {
        FSlateApplication::Get().GetGameViewportWidgets().RemoveViewportWidgetContent(FadeWidget);
        FadeWidget.reset();
    }
    UIKit.reset();
    // Loaded records come without an outer; they end with the flow like the ones it made.
    for (TObjectPtr<UMorvekFlowSlotSave>& Record : Slots)
        if (Record && Record->GetOuter() != this)
            Record->MarkAsGarbage();
    if (Profile && Profile->GetOuter() != this)
        Profile->MarkAsGarbage();
    Super::Deinitialize();
}

void UMorvekFlowSubsystem::TickFlow(double InNow)
{
    if (bAutoTest)
        return;
    const float Dt = Transition.Tick(InNow, FadeTimes());
    // Ticks run before the frame paints: two ticks after the scene began, its first frame has.
    if (KitReleaseTicks > 0 && --KitReleaseTicks == 0 && UIKit)
        if (const int32 Released = UIKit->ReleaseUnused(); Released > 0)
            UE_LOG(LogMorvekFlow, Log, "Released %d kit pictures the scene does not show", Released);
    // Time counts towards the record only in a settled scene that is neither a menu nor the
    // nameless gray-box room.
    if (!Transition.bTransitioning)
    {
        const FName Current = Transition.CurrentScene;
        if (!Current.IsNone() && !IsMenuScene(Current))
            if (UMorvekFlowSlotSave* Record = GetActiveSlotRecord())
                Record->PlaySeconds += Dt;
    }
    // Groups quick changes into one write: with the last change at 10.0 s, the profile is saved on
    // the first tick after 10.6 s.
    if (bProfileDirty && InNow - LastSettingsChangeSeconds > 0.6)
        SaveProfile();
}

// Progress is recorded when the change starts, not on arrival, so a slot saved here may already
// name the scene being entered. A waiting profile change is written now too, without its 0.6 s
// delay.
void UMorvekFlowSubsystem::BeginTransition(FName Scene)
{
    Transition.Begin(Scene);
    UE_LOG(LogMorvekFlow, Log, "Scene change %s -> %s (%s)", Transition.CurrentScene.ToString().c_str(), Scene.ToString().c_str(),
           Transition.bInPlaceSwap ? "in place" : "travel");
    if (UMorvekFlowSlotSave* Record = GetActiveSlotRecord())
    {
        Record->FurthestScene = FMorvekSceneOrder::AdvanceFurthest(SceneOrder, Record->FurthestScene, Scene);
        SaveSlot(ActiveSlot);
    }
    if (bProfileDirty)
        SaveProfile();
}

// Called by Transition through its OpenLevel hook; false tells it that no travel was started.
bool UMorvekFlowSubsystem::TravelToPendingScene(FName Scene)
{
    UWorld* World = GetWorld();
    if (!World)
    {
        UE_LOG(LogMorvekFlow, Warning, "No world to travel from: the change to %s is dropped", Scene.ToString().c_str());
        return false;
    }
    bDeathScreenEnabled = true;
    UGameplayStatics::SetGamePaused(World, false);
    // The scene travels as a URL option that NotifyWorldBeginPlay parses, so the two must agree:
    // Boss gives "Scene=Boss". No scene is sent as an explicit "Graybox", since an empty option
    // string would bring up the game mode's default scene.
    const FString Options = Scene.IsNone() ? FString("Graybox") : Printf("Scene=%s", Scene.ToString().c_str());
    UGameplayStatics::OpenLevel(World, FName(MapPath), true, Options);
    return true;
}

void UMorvekFlowSubsystem::NotifyWorldBeginPlay(UWorld* World)
{
    if (bAutoTest || !World)
        return;

    FString SceneText;
    AGameModeBase* GameMode = World->GetAuthGameMode();
    const FString Options = GameMode ? GameMode->OptionsString : FString();
    // The travel option wins, then the game mode's default scene; if both are empty, the world
    // counts as the gray-box room.
    SceneText = FTravelOptions::ParseOption(Options, "Scene");
    if (SceneText.empty() && GameMode && !FTravelOptions::HasOption(Options, "Graybox"))
    {
        // The game mode's configured default scene, read by name so the flow needs no more of
        // the game mode than the property.
        if (const FProperty* Default = GameMode->GetClass()->FindPropertyByName("DefaultScene"))
            SceneText = Default->GetValueAsString(GameMode);
    }
    const bool bGraybox = SceneText.empty() || Str::EqualsIgnoreCase(SceneText, "Graybox");
    Transition.WorldBegan(bGraybox ? NAME_None : FName(SceneText), Now());
    UE_LOG(LogMorvekFlow, Log, "World begins in scene %s", bGraybox ? "(gray-box room)" : SceneText.c_str());

    ApplyAudio();
    if (!UKismetSystemLibrary::IsUnattended())
        ApplySettingsToConsoleVars();
    EnsureFadeWidget();
    BeginKitScene(false);
}

// A change within the same world has to tell the kit that a new scene starts; a world that has
// just begun only restarts the release countdown.
void UMorvekFlowSubsystem::BeginKitScene(bool bInPlace)
{
    if (!UIKit)
        return;
    if (bInPlace)
        UIKit->BeginScene();
    KitReleaseTicks = 2;
}

void UMorvekFlowSubsystem::EnsureFadeWidget()
{
    // The viewport's widget stack survives map loads, so the overlay is added once.
    if (FadeWidget || !MakeFadeWidget)
        return;
    FadeWidget = MakeFadeWidget(this);
}

void UMorvekFlowSubsystem::RetainKitImage(FName Name, UTexture2D* Texture)
{
    // The prefix keeps kit pictures apart from those of GetImageBrush in the shared map: a kit
    // picture "logo" is held as "kit/logo" and cannot replace the plain "logo".
    ImageTextures[FName("kit/" + Name.ToString())] = Texture;
}

std::shared_ptr<FSlateBrush> UMorvekFlowSubsystem::GetImageBrush(FName Name)
{
    if (const auto It = PictureBrushes.find(Name); It != PictureBrushes.end())
        return It->second;
    // The entry is created before the search, so a picture that is not found is remembered as null
    // and the files are not searched again on every call.
    std::shared_ptr<FSlateBrush>& Entry = PictureBrushes[Name];
    // The order matters when both files exist: the .png is used.
    for (const char* Extension : {".png", ".jpg"})
    {
        const FString Path = FMorvekUIKit::FindUIFile(Name.ToString() + Extension);
        UTexture2D* Texture = Path.empty() ? nullptr : FImageUtils::ImportFileAsTexture2D(Path, this);
        if (!Texture)
            continue;
        Texture->ReleaseCpuPixels();
        ImageTextures[Name] = Texture;
        Entry = std::make_shared<FSlateBrush>();
        Entry->DrawAs = ESlateBrushDrawType::Image;
        Entry->SetResourceObject(Texture->GetTextureHandle());
        Entry->SetImageSize(FVector2f(float(Texture->GetSizeX()), float(Texture->GetSizeY())));
        break;
    }
    return Entry;
}

// The kit is made on first request; until then BeginKitScene and the release step in TickFlow do
// nothing.
std::shared_ptr<FMorvekUIKit> UMorvekFlowSubsystem::GetUIKit()
{
    if (!UIKit)
        UIKit = std::make_shared<FMorvekUIKit>(this, [this](FName Name, UTexture2D* Texture) { RetainKitImage(Name, Texture); });
    return UIKit;
}

void UMorvekFlowSubsystem::StartScene(FName Scene)
{
    if (bAutoTest || Transition.bTransitioning || Scene.IsNone())
        return;
    FName Target = Scene;
    // Applies only when coming from Void with Breakout in the scene order; a resume from the title
    // goes straight to Boss.
    if (Scene == NameBoss && Transition.CurrentScene == NameVoid && FMorvekSceneOrder::IndexOf(SceneOrder, NameBreakout) != INDEX_NONE)
        Target = NameBreakout;   // the fight is always entered through the breakout cinematic
    // Compared after the redirect. Starting the scene already running keeps its take count.
    if (Target != Transition.CurrentScene)
        TakeNumber = 1;
    BeginTransition(Target);
}

void UMorvekFlowSubsystem::CompleteScene()
{
    if (bAutoTest || Transition.bTransitioning)
        return;
    // The flag is set before StartScene, because BeginTransition saves the record and so stores
    // the flag along with it.
    if (Transition.CurrentScene == NameBoss)
        if (UMorvekFlowSlotSave* Record = GetActiveSlotRecord())
            Record->bCleared = true;
    StartScene(FMorvekSceneOrder::NextScene(SceneOrder, Transition.CurrentScene));
}

// Goes to BeginTransition directly, passing by StartScene's redirect and its reset of the take
// count: a first retry makes take 2.
void UMorvekFlowSubsystem::RetryScene()
{
    if (bAutoTest || Transition.bTransitioning)
        return;
    ++TakeNumber;
    BeginTransition(Transition.CurrentScene);
}

void UMorvekFlowSubsystem::ReturnToTitle()
{
    // -1 lies outside the shares 0..1 and means that no health is carried over.
    CarriedHealth = -1.f;
    StartScene(NameTitle);
}

void UMorvekFlowSubsystem::PlaySlot(int32 Index)
{
    // With three slots, -1 and 3 are both turned away before anything changes.
    if (bAutoTest || Transition.bTransitioning || Index < 0 || Index >= int32(Slots.size()))
        return;
    CarriedHealth = -1.f;
    const FName First = FMorvekSceneOrder::FirstSceneAfterTitle(SceneOrder);
    UMorvekFlowSlotSave* Record = Slots[size_t(Index)];
    if (!Record)
    {
        Record = NewObject<UMorvekFlowSlotSave>(this);
        Record->RecordName = "THE NAMELESS";
        Record->FurthestScene = First.ToString();
        Slots[size_t(Index)] = Record;
    }
    // Must be set before StartScene: BeginTransition advances and saves the record of the active
    // slot.
    ActiveSlot = Index;
    if (Profile)
        Profile->LastSlot = Index;
    SaveProfile();

    const FName Furthest(Record->FurthestScene);
    // A stored scene the order does not count as resumable falls back to the first scene after the
    // title.
    StartScene(FMorvekSceneOrder::IsResumable(SceneOrder, Furthest) ? Furthest : First);
}

void UMorvekFlowSubsystem::SetCarriedHealth(float Share)
{
    // A share of 0.9995 counts as full and is stored as -1, 0.4 stays 0.4, and -0.2 becomes 0.
    CarriedHealth = Share >= 0.999f ? -1.f : FMath::Clamp(Share, 0.f, 1.f);
}
