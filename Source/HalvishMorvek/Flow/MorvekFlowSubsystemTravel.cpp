/*
 * Moves the game to a named scene, through the flow subsystem where the world has one and
 * otherwise by opening the gray-box map directly.
 */
#include "Flow/MorvekFlowSubsystem.h"

#include "Framework/EngineGlobals.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"

#include <algorithm>

bool UMorvekFlowSubsystem::TravelToScene(const UObject* WorldContext, FName Scene)
{
    UWorld* World = UGameplayStatics::GetWorld(WorldContext);
    if (!GEngine || !World || Scene.IsNone())
        return false;
    // The name goes into the travel options as it stands: '?' or '=' would add options of its own.
    const FString Name = Scene.ToString();
    if (Name.find_first_of("?=") != FString::npos)
    {
        UE_LOG(LogMorvekFlow, Warning, "TravelToScene: refused the scene name '%s' (it holds '?' or '=')", Name.c_str());
        return false;
    }
    if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(World))
    {
        // A change already under way wins: the new request is dropped, yet the caller gets true.
        if (Flow->IsTransitioning())
            return true;
        const std::vector<FName>& Order = Flow->SceneOrder;
        const auto Current = std::find(Order.begin(), Order.end(), Flow->GetCurrentScene());
        // Only the direct successor completes the current scene. With Title, Intro, Prologue in
        // the order, Intro to Prologue completes Intro, while Title to Prologue is a plain start.
        if (Current != Order.end() && Current + 1 != Order.end() && *(Current + 1) == Scene)
            Flow->CompleteScene();
        else
            Flow->StartScene(Scene);
        if (Flow->IsTransitioning())
            return true;
    }
    // Reached without a flow subsystem, or when the flow did not begin a change.
    UGameplayStatics::OpenLevel(World, FName("/Game/MorvekDemo/Maps/M_Graybox"), true, Printf("Scene=%s", Name.c_str()));
    return true;
}
