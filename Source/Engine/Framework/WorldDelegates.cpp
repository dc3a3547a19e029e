/*
 * Gives the static world events their single definition, shared by the whole program.
 */
#include "Framework/WorldDelegates.h"

FWorldDelegates::FWorldInitializationEvent FWorldDelegates::OnPostWorldInitialization;
FWorldDelegates::FWorldEvent FWorldDelegates::OnWorldBeginPlay;
FWorldDelegates::FWorldCleanupEvent FWorldDelegates::OnWorldCleanup;
