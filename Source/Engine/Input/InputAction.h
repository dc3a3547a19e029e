#pragma once
// UInputAction: one thing the player can do ("IA_Jump", "IA_Move"), made at run time with
// NewObject(Outer, Name). Mapping contexts bind keys to it; input components bind handlers to
// its trigger events.

#include "Input/InputActionValue.h"
#include "Object/Object.h"

class UInputAction : public UObject
{
    MORVEK_CLASS(UInputAction, UObject)
public:
    EInputActionValueType ValueType = EInputActionValueType::Boolean;
    // When false the action is not evaluated while the game is paused: it fires nothing and keeps
    // its state until the pause ends.
    bool bTriggerWhenPaused = false;
};
