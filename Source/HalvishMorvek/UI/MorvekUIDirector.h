#pragma once
// AMorvekUIDirector: the actor that owns the user interface of a game world. So far it offers the
// static travel request the scenes, props and cinematics use.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekUIDirector : public AActor
{
    MORVEK_CLASS(AMorvekUIDirector, AActor)
public:
    // Asks the flow for Scene: it completes the current scene when Scene comes next in its order
    // (so its completion rules apply), else starts Scene. Without a flow, or when it starts no
    // transition, the gray-box map is opened with "Scene=<name>". True unless there is no world or
    // the name is empty; also true while a transition is already running (the request is dropped).
    static bool TravelToScene(const UObject* WorldContext, FName Scene);
};
