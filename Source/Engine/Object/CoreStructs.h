#pragma once
// Reflection of the math types, so data rows and saves can hold them: in JSON they are objects
// of their members ({"X":..,"Y":..,"Z":..}, {"Pitch":..,"Yaw":..,"Roll":..}, {"R":..,"G":..,"B":..,"A":..}).

#include "Core/Math/MathTypes.h"
#include "Object/ScriptStruct.h"

MORVEK_EXTERNAL_STRUCT(FVector)
MORVEK_EXTERNAL_STRUCT(FVector2D)
MORVEK_EXTERNAL_STRUCT(FVector2f)
MORVEK_EXTERNAL_STRUCT(FVector3f)
MORVEK_EXTERNAL_STRUCT(FIntPoint)
MORVEK_EXTERNAL_STRUCT(FRotator)
MORVEK_EXTERNAL_STRUCT(FQuat)
MORVEK_EXTERNAL_STRUCT(FLinearColor)
MORVEK_EXTERNAL_STRUCT(FColor)
