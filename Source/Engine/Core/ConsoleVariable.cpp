/*
 * Stores a console variable's value, converts it between types and guards it by priority. A Set
 * runs three steps in order: Accepts compares the priorities, the value is stored, and Commit
 * records the setter and calls the listeners. The getters read only the field that matches Type
 * and convert from it. RestoreStateForTests writes the fields directly, past both Accepts and
 * Commit.
 */
#include "Core/ConsoleVariable.h"

#include "Core/Log.h"
#include "Core/Strings.h"

DEFINE_LOG_CATEGORY_STATIC(LogConsoleManager);

// Set-by bits passed in InFlags are stripped, so a new variable starts at the lowest priority and,
// unless it is read-only, takes a Set of any priority.
IConsoleVariable::IConsoleVariable(std::string_view InName, EConsoleVariableType InType, std::string_view InHelp, uint32 InFlags)
    : Name(InName), Help(InHelp), Type(InType), Flags((InFlags & ~uint32(ECVF_SetByMask)) | ECVF_SetByConstructor)
{
}

bool IConsoleVariable::Accepts(EConsoleVariableFlags SetBy) const
{
    const uint32 Wanted = uint32(SetBy) & ECVF_SetByMask;
    if ((Flags & ECVF_ReadOnly) && Wanted != ECVF_SetByConstructor)
    {
        UE_LOG(LogConsoleManager, Warning, "%s is read-only", Name.c_str());
        return false;
    }
    // The priorities sit in the top byte, so a plain number comparison orders them: Code
    // (0x08000000) after Console (0x09000000) is refused, Console after Console passes.
    if (Wanted < (Flags & ECVF_SetByMask))
    {
        UE_LOG(LogConsoleManager, Log, "%s: set by priority 0x%x ignored, it was set by 0x%x", Name.c_str(), Wanted,
               Flags & ECVF_SetByMask);
        return false;
    }
    return true;
}

void IConsoleVariable::Commit(EConsoleVariableFlags SetBy)
{
    Flags = (Flags & ~uint32(ECVF_SetByMask)) | (uint32(SetBy) & ECVF_SetByMask);
    // Runs last, so a listener reads the new value and setter. Nothing compares old and new, so
    // setting the same value again also broadcasts.
    OnChanged.Broadcast(this);
}

bool IConsoleVariable::Set(std::string_view Value, EConsoleVariableFlags SetBy)
{
    if (!Accepts(SetBy))
        return false;
    switch (Type)
    {
    case EConsoleVariableType::Int:
        IntValue = Str::EqualsIgnoreCase(Str::Trim(Value), "true") ? 1 : int32(Str::ToDouble(Value));
        break;
    case EConsoleVariableType::Float:
        FloatValue = Str::ToFloat(Value);
        break;
    case EConsoleVariableType::String:
        StringValue = FString(Value);
        break;
    }
    Commit(SetBy);
    return true;
}

bool IConsoleVariable::Set(int32 Value, EConsoleVariableFlags SetBy)
{
    // Leaves before Accepts because the text overload makes that check itself; a refusal is logged
    // once.
    if (Type == EConsoleVariableType::String)
        return Set(std::string_view(Printf("%d", Value)), SetBy);
    if (!Accepts(SetBy))
        return false;
    IntValue = Value;
    FloatValue = float(Value);
    Commit(SetBy);
    return true;
}

bool IConsoleVariable::Set(float Value, EConsoleVariableFlags SetBy)
{
    if (Type == EConsoleVariableType::String)
        return Set(std::string_view(Str::SanitizeFloat(Value)), SetBy);
    if (!Accepts(SetBy))
        return false;
    IntValue = int32(Value);
    FloatValue = Value;
    Commit(SetBy);
    return true;
}

int32 IConsoleVariable::GetInt() const
{
    switch (Type)
    {
    case EConsoleVariableType::Int: return IntValue;
    // GetBool comes through here, so a float variable holding 0.5 reads as false.
    case EConsoleVariableType::Float: return int32(FloatValue);
    case EConsoleVariableType::String: return int32(Str::ToDouble(StringValue));
    }
    return 0;
}

float IConsoleVariable::GetFloat() const
{
    switch (Type)
    {
    case EConsoleVariableType::Int: return float(IntValue);
    case EConsoleVariableType::Float: return FloatValue;
    case EConsoleVariableType::String: return Str::ToFloat(StringValue);
    }
    return 0.0f;
}

FString IConsoleVariable::GetString() const
{
    switch (Type)
    {
    case EConsoleVariableType::Int: return Printf("%d", IntValue);
    case EConsoleVariableType::Float: return Str::SanitizeFloat(FloatValue);
    case EConsoleVariableType::String: return StringValue;
    }
    return FString();
}

IConsoleVariable::FSavedState IConsoleVariable::SaveStateForTests() const
{
    return FSavedState{IntValue, FloatValue, StringValue, Flags & ECVF_SetByMask};
}

void IConsoleVariable::RestoreStateForTests(const FSavedState& State)
{
    IntValue = State.IntValue;
    FloatValue = State.FloatValue;
    StringValue = State.StringValue;
    // Only the set-by bits are replaced; registration flags such as ECVF_ReadOnly stay.
    Flags = (Flags & ~uint32(ECVF_SetByMask)) | (State.SetBy & ECVF_SetByMask);
}
