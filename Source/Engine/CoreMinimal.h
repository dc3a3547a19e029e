#pragma once
// What nearly every engine and game file needs: core types, logging, strings, names, math,
// delegates, and the object system with the math types' reflection.

#include "Core/CoreTypes.h"
#include "Core/Delegate.h"
#include "Core/Log.h"
#include "Core/Math/MathTypes.h"
#include "Core/Name.h"
#include "Core/Strings.h"
#include "Object/Class.h"
#include "Object/CoreStructs.h"
#include "Object/DelegateWeakCheck.h"
#include "Object/Enum.h"
#include "Object/Interface.h"
#include "Object/Object.h"
#include "Object/ObjectPtr.h"
#include "Object/ScriptStruct.h"
#include "Object/WeakObjectPtr.h"
