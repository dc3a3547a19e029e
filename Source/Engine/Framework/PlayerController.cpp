/*
 * Ties one player's input, view, HUD and pawn together. PostInitializeComponents subscribes the
 * controller to two world events: one runs input bindings and then turns the control rotation and
 * the pawn, the other updates the camera manager it spawned. Look input reaches RotationInput
 * through the Add*Input methods and is spent once per input pass in UpdateRotation. The camera
 * manager may be missing, so the methods that use it test for null and fall back or do nothing.
 * UnhookFromWorld must run before the controller goes away, and both Destroyed and EndPlay call
 * it.
 */
#include "Framework/PlayerController.h"

#include "Framework/Components/EngineDevices.h"
#include "Framework/EnhancedInputLocalPlayerSubsystem.h"
#include "Framework/FrameworkLog.h"
#include "Framework/GameplayStatics.h"
#include "Framework/HUD.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Input/EnhancedInputComponent.h"
#include "Input/InputRouter.h"
#include "Render/Renderer.h"
#include "Render/ViewMatrices.h"
#include "Slate/SlateApplication.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(APlayerController, CLASS_None)
{
    MORVEK_PROPERTY(bShowMouseCursor);
    MORVEK_PROPERTY(InputYawScale);
    MORVEK_PROPERTY(InputPitchScale);
    MORVEK_PROPERTY(InputRollScale);
}

APlayerController::APlayerController()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName("TransformComponent")));
    InputSubsystem = CreateDefaultSubobject<UEnhancedInputLocalPlayerSubsystem>(FName("EnhancedInputSubsystem"));
    InputComponent = CreateDefaultSubobject<UEnhancedInputComponent>(FName("InputComponent"));
}

// ---- Lifetime -----------------------------------------------------------------------------------

void APlayerController::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    UWorld* World = GetWorld();
    // Templates only supply defaults and must not receive input or own a camera, so they stop
    // before any world hookup.
    if (!World || IsTemplate())
        return;
    World->AddPlayerController(this);
    World->OnProcessPlayerInput.AddUObject(this, &APlayerController::ProcessPlayerInput);
    World->OnUpdateCameras.AddUObject(this, &APlayerController::UpdateCameraManager);
    // Tells UnhookFromWorld that there is something to undo; a controller that returned early
    // above never sets it.
    bHookedToWorld = true;

    // A game can supply its own camera manager class; without one the stock class is spawned.
    UClass* CameraClass = PlayerCameraManagerClass ? PlayerCameraManagerClass : APlayerCameraManager::StaticClass();
    FActorSpawnParameters Params;
    Params.Owner = this;
    PlayerCameraManager = Cast<APlayerCameraManager>(World->SpawnActor(CameraClass, static_cast<const FTransform*>(nullptr), Params));
    if (APlayerCameraManager* Camera = PlayerCameraManager.Get())
        Camera->InitializeFor(this);
    else
        UE_LOG(LogFramework, Warning, "%s: no camera manager", GetName().c_str());
}

// Destroyed and EndPlay may both get here, so the flag is cleared first and a second call returns
// at once. It mirrors the three registrations in PostInitializeComponents.
void APlayerController::UnhookFromWorld()
{
    if (!bHookedToWorld)
        return;
    bHookedToWorld = false;
    if (UWorld* World = GetWorld())
    {
        World->OnProcessPlayerInput.RemoveAll(this);
        World->OnUpdateCameras.RemoveAll(this);
        World->RemovePlayerController(this);
    }
}

void APlayerController::Destroyed()
{
    // Events are unhooked first, so no input or camera update reaches the controller while its
    // camera manager and HUD are being destroyed.
    UnhookFromWorld();
    if (APlayerCameraManager* Camera = PlayerCameraManager.Get())
        Camera->Destroy();
    if (AHUD* HUD = MyHUD.Get())
        HUD->Destroy();
    Super::Destroyed();
}

void APlayerController::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Only the hookup is undone here; the camera manager and HUD are destroyed in Destroyed.
    UnhookFromWorld();
    Super::EndPlay(EndPlayReason);
}

// ---- Possession ---------------------------------------------------------------------------------

void APlayerController::OnPossess(APawn* InPawn)
{
    Super::OnPossess(InPawn);
    // No blend time is passed, so the view cuts to the new pawn and any running blend ends.
    if (APlayerCameraManager* Camera = PlayerCameraManager.Get())
        Camera->SetViewTarget(InPawn);
}

void APlayerController::OnUnPossess()
{
    // Runs ahead of the base call because the comparison needs GetPawn to still name the outgoing
    // pawn. A view target set to some other actor is left in place.
    if (APlayerCameraManager* Camera = PlayerCameraManager.Get(); Camera && Camera->GetViewTarget() == GetPawn())
        Camera->SetViewTarget(nullptr);
    Super::OnUnPossess();
}

// ---- Camera -------------------------------------------------------------------------------------

APlayerCameraManager* APlayerController::GetPlayerCameraManager() const { return PlayerCameraManager.Get(); }

bool APlayerController::ProjectWorldLocationToScreen(const FVector& WorldLocation, FVector2D& OutScreen) const
{
    // Without a renderer there is no viewport size to project into, so the result is false and
    // OutScreen is untouched.
    const FRenderer* Renderer = FEngineDevices::GetRenderer();
    return Renderer && ProjectWorldLocationToScreen(WorldLocation, Renderer->GetViewportSize(), OutScreen);
}

bool APlayerController::ProjectWorldLocationToScreen(const FVector& WorldLocation, const FIntPoint& ViewportSize, FVector2D& OutScreen) const
{
    const APlayerCameraManager* Camera = PlayerCameraManager.Get();
    // Projection uses the view of the last camera update, so it fails before the first one. An
    // empty viewport is refused before the matrices are computed from its size.
    if (!Camera || !Camera->HasCameraCache() || ViewportSize.X <= 0 || ViewportSize.Y <= 0)
        return false;
    const FViewMatrices Matrices = ViewMatrices::Compute(Camera->GetCameraCachePOV().ToSceneView(), ViewportSize.X, ViewportSize.Y);
    return ViewMatrices::ProjectWorldToScreen(Matrices, ViewportSize.X, ViewportSize.Y, WorldLocation, OutScreen);
}

void APlayerController::SetViewTarget(AActor* NewViewTarget, float BlendTime)
{
    if (APlayerCameraManager* Camera = PlayerCameraManager.Get())
        Camera->SetViewTarget(NewViewTarget, BlendTime);
}

AActor* APlayerController::GetViewTarget() const
{
    const APlayerCameraManager* Camera = PlayerCameraManager.Get();
    // Without a camera manager the controller stands in as its own view target; the const_cast is
    // needed because the return type is a mutable actor.
    return Camera ? Camera->GetViewTarget() : const_cast<APlayerController*>(this);
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    // Before the first camera update the cache holds no real view, so the base class answers
    // instead.
    if (const APlayerCameraManager* Camera = PlayerCameraManager.Get(); Camera && Camera->HasCameraCache())
    {
        Camera->GetCameraViewPoint(OutLocation, OutRotation);
        return;
    }
    Super::GetPlayerViewPoint(OutLocation, OutRotation);
}

void APlayerController::UpdateCameraManager(float DeltaTime)
{
    if (APlayerCameraManager* Camera = PlayerCameraManager.Get())
        Camera->UpdateCamera(DeltaTime);
}

// ---- Audio listener -----------------------------------------------------------------------------

void APlayerController::SetAudioListenerOverride(USceneComponent* AttachToComponent, FVector Location, FRotator Rotation)
{
    // The flag, not the component, marks the override as active, because a null component is a
    // valid choice meaning a fixed place in the world.
    bOverrideAudioListener = true;
    AudioListenerComponent = AttachToComponent;
    AudioListenerLocationOverride = Location;
    AudioListenerRotationOverride = Rotation;
}

void APlayerController::ClearAudioListenerOverride()
{
    bOverrideAudioListener = false;
    // The location and rotation values may stay behind: they are read only while the flag is set,
    // and setting it again replaces them.
    AudioListenerComponent = nullptr;
}

void APlayerController::GetAudioListenerPosition(FVector& OutLocation, FVector& OutFrontDir, FVector& OutRightDir) const
{
    FVector Location;
    FRotator Rotation;
    if (bOverrideAudioListener)
    {
        if (const USceneComponent* Component = AudioListenerComponent.Get())
        {
            // The override rotation is added to the component's, and the location offset is turned
            // by that sum. With the component at yaw 30 and an override of yaw 15, the listener
            // faces yaw 45 and its offset is turned by 45 too.
            Rotation = Component->GetComponentRotation() + AudioListenerRotationOverride;
            Location = Component->GetComponentLocation() + Rotation.RotateVector(AudioListenerLocationOverride);
        }
        else
        {
            // With no component to follow, the override values are taken as world location and
            // rotation.
            Location = AudioListenerLocationOverride;
            Rotation = AudioListenerRotationOverride;
        }
    }
    else
        GetPlayerViewPoint(Location, Rotation);
    OutLocation = Location;
    OutFrontDir = Rotation.RotateVector(FVector::ForwardVector);
    OutRightDir = Rotation.RotateVector(FVector::RightVector);
}

// ---- HUD ----------------------------------------------------------------------------------------

void APlayerController::ClientSetHUD(UClass* NewHUDClass)
{
    // The old HUD goes before the new class is checked, so passing null removes the HUD, and a
    // class that is not a HUD also leaves the player without one.
    if (AHUD* Old = MyHUD.Get())
        Old->Destroy();
    MyHUD = nullptr;
    UWorld* World = GetWorld();
    if (!NewHUDClass || !World)
        return;
    if (!NewHUDClass->IsChildOf(AHUD::StaticClass()))
    {
        UE_LOG(LogFramework, Warning, "ClientSetHUD: %s is not a HUD class", NewHUDClass->GetCppName().c_str());
        return;
    }
    FActorSpawnParameters Params;
    Params.Owner = this;
    MyHUD = Cast<AHUD>(World->SpawnActor(NewHUDClass, static_cast<const FTransform*>(nullptr), Params));
    // The owner is set only after SpawnActor returns, so code that runs during the spawn can't
    // rely on PlayerOwner yet.
    if (AHUD* HUD = MyHUD.Get())
        HUD->PlayerOwner = this;
}

AHUD* APlayerController::GetHUD() const { return MyHUD.Get(); }

// ---- Rotation input -----------------------------------------------------------------------------

void APlayerController::AddYawInput(float Value) { RotationInput.Yaw += double(Value) * InputYawScale; }

// Calls add up until the next UpdateRotation. With a scale of 2, inputs of 1 and 0.5 leave 3
// pending; a negative scale would reverse the direction.
void APlayerController::AddPitchInput(float Value) { RotationInput.Pitch += double(Value) * InputPitchScale; }

void APlayerController::AddRollInput(float Value) { RotationInput.Roll += double(Value) * InputRollScale; }

void APlayerController::UpdateRotation(float DeltaTime)
{
    // Taken and cleared in one go, so each bit of look input turns the view once. Input added
    // later waits for the next pass.
    FRotator DeltaRot = RotationInput;
    RotationInput = FRotator(0.0, 0.0, 0.0);
    // The camera manager's pitch limits are applied only when there is look input; a control
    // rotation set directly is not clamped here.
    if (!DeltaRot.IsZero())
    {
        FRotator ViewRotation = GetControlRotation();
        if (APlayerCameraManager* Camera = PlayerCameraManager.Get())
            Camera->ProcessViewRotation(DeltaTime, ViewRotation, DeltaRot);
        else
            ViewRotation += DeltaRot;
        SetControlRotation(ViewRotation);
    }
    // Runs even without look input, so the pawn also follows a control rotation changed by other
    // means.
    if (APawn* P = GetPawn())
        P->FaceRotation(GetControlRotation(), DeltaTime);
}

// ---- Input --------------------------------------------------------------------------------------

void APlayerController::ApplyInputMode(EInputMode Mode, const std::shared_ptr<SWidget>& Widget)
{
    // Stored even when Slate is not running, so the chosen mode is still recorded without a user
    // interface.
    InputMode = Mode;
    if (!FSlateApplication::IsInitialized())
        return;
    FSlateApplication& Slate = FSlateApplication::Get();
    // A UI mode without a widget to focus also sends focus to the game viewport.
    if (Mode == EInputMode::GameOnly || !Widget)
        Slate.SetAllUserFocusToGameViewport();
    else
        Slate.SetUserFocus(0, Widget);
    // Mouse capture depends on the mode alone, so a UI mode releases it whether or not a widget
    // was given.
    Slate.SetGameViewportMouseCapture(Mode == EInputMode::GameOnly);
}

void APlayerController::SetInputMode(const FInputModeGameOnly& Mode)
{
    (void)Mode;
    ApplyInputMode(EInputMode::GameOnly, nullptr);
}

void APlayerController::SetInputMode(const FInputModeUIOnly& Mode) { ApplyInputMode(EInputMode::UIOnly, Mode.WidgetToFocus); }

void APlayerController::SetInputMode(const FInputModeGameAndUI& Mode) { ApplyInputMode(EInputMode::GameAndUI, Mode.WidgetToFocus); }

// The key queries read the state shared through the input router, not a copy held by this
// controller.
bool APlayerController::IsInputKeyDown(const FKey& Key) const { return FInputRouter::Get().GetPlayerState().IsKeyDown(Key); }

bool APlayerController::WasInputKeyJustPressed(const FKey& Key) const
{
    return FInputRouter::Get().GetPlayerState().WasKeyPressed(Key);
}

bool APlayerController::WasInputKeyJustReleased(const FKey& Key) const
{
    return FInputRouter::Get().GetPlayerState().WasKeyReleased(Key);
}

float APlayerController::GetInputAnalogKeyState(const FKey& Key) const
{
    return FInputRouter::Get().GetPlayerState().GetKeyValue(Key);
}

bool APlayerController::InputKey(const FKey& Key, EInputEvent EventType, float AmountDepressed, bool bGamepad)
{
    (void)AmountDepressed;
    (void)bGamepad;
    // Other event types are turned down with false and leave the router's key state as it was.
    if (EventType != IE_Pressed && EventType != IE_Released)
        return false;
    FInputRouter::Get().InputKey(Key, EventType == IE_Pressed);
    return true;
}

UEnhancedInputLocalPlayerSubsystem* APlayerController::GetLocalPlayerSubsystem() const { return InputSubsystem.Get(); }

UEnhancedInputComponent* APlayerController::GetInputComponent() const { return InputComponent.Get(); }

void APlayerController::PushInputComponent(UEnhancedInputComponent* Component)
{
    if (!IsValid(Component))
        return;
    // Removing it first means a component is listed at most once, and pushing it again moves it to
    // the top.
    PopInputComponent(Component);
    PushedInputComponents.push_back(Component);
}

bool APlayerController::PopInputComponent(UEnhancedInputComponent* Component)
{
    const auto Old = PushedInputComponents.size();
    // Entries whose component is gone are cleared out along with the requested one.
    std::erase_if(PushedInputComponents, [Component](const TObjectPtr<UEnhancedInputComponent>& C) { return !C || C.Get() == Component; });
    return PushedInputComponents.size() != Old;
}

void APlayerController::ProcessPlayerInput(float DeltaTime)
{
    // Guards against running bindings on a controller that is already on its way out.
    if (IsActorBeingDestroyed())
        return;
    // A separate list is built for each pass, so pushes and pops made by a handler change
    // PushedInputComponents but not the list handed to Evaluate.
    std::vector<UEnhancedInputComponent*> Components;
    if (UEnhancedInputComponent* Own = InputComponent.Get())
        Components.push_back(Own);
    // Walked backwards so that the latest push comes first. After pushing A and then B, the order
    // is the controller's own component, B, A, then the pawn's.
    for (auto It = PushedInputComponents.rbegin(); It != PushedInputComponents.rend(); ++It)
        if (UEnhancedInputComponent* C = It->Get())
            Components.push_back(C);
    // DisableInput on the pawn leaves out only the pawn's component; the controller's own and the
    // pushed ones still run.
    if (APawn* P = GetPawn(); P && P->IsInputEnabled())
        if (UEnhancedInputComponent* C = P->GetInputComponent())
            Components.push_back(C);

    const UWorld* World = GetWorld();
    // The paused state is passed on rather than ending the pass here, so the mapping stack decides
    // what still runs during a pause.
    if (UEnhancedInputLocalPlayerSubsystem* Subsystem = InputSubsystem.Get())
        Subsystem->GetMappingStack().Evaluate(FInputRouter::Get().GetPlayerState(), DeltaTime, World && World->IsPaused(), Components);
    // Comes after the bindings, so look input they add turns the view in this same pass.
    UpdateRotation(DeltaTime);
}

// ---- Pause --------------------------------------------------------------------------------------

bool APlayerController::SetPause(bool bPause) { return UGameplayStatics::SetGamePaused(this, bPause); }

bool APlayerController::IsPaused() const { return UGameplayStatics::IsGamePaused(this); }

void APlayerController::AddHiddenActor(AActor* Actor)
{
    if (!Actor)
        return;
    // Keeps each actor listed once. The entries are weak, so being on the list doesn't keep an
    // actor alive.
    for (const TWeakObjectPtr<AActor>& Hidden : HiddenActors)
        if (Hidden.Get() == Actor)
            return;
    HiddenActors.emplace_back(Actor);
}

void APlayerController::RemoveHiddenActor(AActor* Actor)
{
    // Expired entries are dropped on the way, so a call with null does nothing but tidy the list.
    std::erase_if(HiddenActors, [Actor](const TWeakObjectPtr<AActor>& Hidden) { return !Hidden.IsValid() || Hidden.Get() == Actor; });
}
