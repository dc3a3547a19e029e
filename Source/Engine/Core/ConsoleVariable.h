#pragma once
// One console variable: a named int, float or string setting with help text. Its type is fixed
// when it is registered; values of another type are converted (text is parsed leniently, a float
// read as an int is truncated toward zero).
//
// Every Set names who sets it. A setter of lower priority cannot override a value set by a higher
// one (the attempt logs and changes nothing); an equal or higher one can. Priorities, lowest first:
// Constructor < Scalability < GameSetting < ProjectSetting < SystemSettingsIni < DeviceProfile <
// ConsoleVariablesIni < Commandline < Code < Console.

#include "Core/CoreTypes.h"
#include "Core/Delegate.h"

#include <string_view>

enum EConsoleVariableFlags : uint32
{
    ECVF_Default = 0,
    ECVF_Cheat = 0x1,
    ECVF_ReadOnly = 0x4,   // only the registration sets it
    ECVF_RenderThreadSafe = 0x20,

    ECVF_SetByConstructor = 0x00000000,
    ECVF_SetByScalability = 0x01000000,
    ECVF_SetByGameSetting = 0x02000000,
    ECVF_SetByProjectSetting = 0x03000000,
    ECVF_SetBySystemSettingsIni = 0x04000000,
    ECVF_SetByDeviceProfile = 0x05000000,
    ECVF_SetByConsoleVariablesIni = 0x06000000,
    ECVF_SetByCommandline = 0x07000000,
    ECVF_SetByCode = 0x08000000,
    ECVF_SetByConsole = 0x09000000,
    ECVF_SetByMask = 0xFF000000,
};

enum class EConsoleVariableType : uint8 { Int, Float, String };

class IConsoleVariable;
using FConsoleVariableDelegate = TDelegate<void(IConsoleVariable*)>;
using FConsoleVariableMulticastDelegate = TMulticastDelegate<void(IConsoleVariable*)>;

class IConsoleVariable
{
public:
    IConsoleVariable(std::string_view InName, EConsoleVariableType InType, std::string_view InHelp, uint32 InFlags);

    // Returns whether the value was taken (false when a higher-priority setter set it before).
    // The on-changed listeners run after every accepted Set.
    bool Set(std::string_view Value, EConsoleVariableFlags SetBy = ECVF_SetByCode);
    bool Set(const char* Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) { return Set(std::string_view(Value ? Value : ""), SetBy); }
    bool Set(int32 Value, EConsoleVariableFlags SetBy = ECVF_SetByCode);
    bool Set(float Value, EConsoleVariableFlags SetBy = ECVF_SetByCode);
    bool Set(double Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) { return Set(float(Value), SetBy); }
    bool Set(bool Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) { return Set(int32(Value ? 1 : 0), SetBy); }

    [[nodiscard]] int32 GetInt() const;
    [[nodiscard]] float GetFloat() const;
    [[nodiscard]] bool GetBool() const { return GetInt() != 0; }
    [[nodiscard]] FString GetString() const;

    [[nodiscard]] const FString& GetName() const { return Name; }
    [[nodiscard]] const FString& GetHelp() const { return Help; }
    [[nodiscard]] EConsoleVariableType GetType() const { return Type; }
    // The registration flags plus the set-by priority of the current value (ECVF_SetByMask bits).
    [[nodiscard]] uint32 GetFlags() const { return Flags; }
    [[nodiscard]] EConsoleVariableFlags GetSetBy() const { return EConsoleVariableFlags(Flags & ECVF_SetByMask); }

    // For tests: the value and who set it, as Restore puts them back. Restore may lower the
    // priority, which no Set can, and calls no listener (tests leave theirs behind).
    struct FSavedState
    {
        int32 IntValue = 0;
        float FloatValue = 0.0f;
        FString StringValue;
        uint32 SetBy = ECVF_SetByConstructor;
    };
    [[nodiscard]] FSavedState SaveStateForTests() const;
    void RestoreStateForTests(const FSavedState& State);

    // Adds a listener called after each accepted Set.
    void SetOnChangedCallback(FConsoleVariableDelegate Callback) { OnChanged.Add(std::move(Callback)); }
    [[nodiscard]] FConsoleVariableMulticastDelegate& OnChangedDelegate() { return OnChanged; }

private:
    bool Accepts(EConsoleVariableFlags SetBy) const;
    void Commit(EConsoleVariableFlags SetBy);

    FString Name;
    FString Help;
    EConsoleVariableType Type;
    uint32 Flags;
    int32 IntValue = 0;
    float FloatValue = 0.0f;
    FString StringValue;
    FConsoleVariableMulticastDelegate OnChanged;
};
