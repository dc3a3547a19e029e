/*
 * Owns the console variables in a map keyed by lower-case name. The typed RegisterConsoleVariable
 * overloads share Register, which finds or creates the entry, and set the default only on a new
 * one. The RegisterAuto functions at the end lead file-static TAutoConsoleVariable objects into
 * the same manager. Tests can save the state of all variables and put it back later.
 */
#include "Core/ConsoleManager.h"

#include "Core/Log.h"
#include "Core/Strings.h"

DEFINE_LOG_CATEGORY_STATIC(LogConsoleManager);

// Built on first use, so file-static variables in other source files can register before main,
// whatever order they are constructed in.
IConsoleManager& IConsoleManager::Get()
{
    static IConsoleManager Manager;
    return Manager;
}

IConsoleVariable* IConsoleManager::Register(std::string_view Name, EConsoleVariableType Type, std::string_view Help, uint32 Flags,
                                            bool& bOutCreated)
{
    bOutCreated = false;
    // The index operator adds an empty slot for a new name, so one lookup both finds and inserts;
    // a null slot means the name is new.
    std::unique_ptr<IConsoleVariable>& Slot = Variables[Str::ToLower(Name)];
    if (Slot)
    {
        UE_LOG(LogConsoleManager, Warning, "Console variable %s is already registered", FString(Name).c_str());
        // The first registration wins: the caller gets the existing variable with its type, help
        // and flags, even if it asked for another type.
        return Slot.get();
    }
    Slot = std::make_unique<IConsoleVariable>(Name, Type, Help, Flags);
    bOutCreated = true;
    return Slot.get();
}

IConsoleVariable* IConsoleManager::RegisterConsoleVariable(std::string_view Name, int32 Default, std::string_view Help, uint32 Flags)
{
    bool bCreated = false;
    IConsoleVariable* V = Register(Name, EConsoleVariableType::Int, Help, Flags, bCreated);
    // Skipped for an existing variable, so a second registration cannot overwrite a value set
    // since the first.
    if (bCreated)
        V->Set(Default, ECVF_SetByConstructor);
    return V;
}

IConsoleVariable* IConsoleManager::RegisterConsoleVariable(std::string_view Name, float Default, std::string_view Help, uint32 Flags)
{
    bool bCreated = false;
    IConsoleVariable* V = Register(Name, EConsoleVariableType::Float, Help, Flags, bCreated);
    if (bCreated)
        V->Set(Default, ECVF_SetByConstructor);
    return V;
}

IConsoleVariable* IConsoleManager::RegisterConsoleVariable(std::string_view Name, bool Default, std::string_view Help, uint32 Flags)
{
    // A bool is stored as an Int variable holding 1 or 0. The int32 cast selects the integer
    // overload; a bool argument would call this function again without end.
    return RegisterConsoleVariable(Name, int32(Default ? 1 : 0), Help, Flags);
}

IConsoleVariable* IConsoleManager::RegisterConsoleVariable(std::string_view Name, std::string_view Default, std::string_view Help,
                                                           uint32 Flags)
{
    bool bCreated = false;
    IConsoleVariable* V = Register(Name, EConsoleVariableType::String, Help, Flags, bCreated);
    if (bCreated)
        V->Set(Default, ECVF_SetByConstructor);
    return V;
}

IConsoleVariable* IConsoleManager::FindConsoleVariable(std::string_view Name) const
{
    const auto It = Variables.find(Str::ToLower(Name));
    return It == Variables.end() ? nullptr : It->second.get();
}

// Pairs a raw pointer with the saved state of each variable, so a snapshot is usable only while
// those variables exist.
IConsoleManager::FSnapshot IConsoleManager::SnapshotForTests() const
{
    FSnapshot Snapshot;
    Snapshot.reserve(Variables.size());
    for (const auto& [Key, Variable] : Variables)
        Snapshot.emplace_back(Variable.get(), Variable->SaveStateForTests());
    return Snapshot;
}

// Variables registered after the snapshot was taken are not in it and keep their current state.
void IConsoleManager::RestoreForTests(const FSnapshot& Snapshot)
{
    for (const auto& [Variable, State] : Snapshot)
        Variable->RestoreStateForTests(State);
}

namespace MorvekConsole
{
// These four only forward. The type of Default selects the matching overload in the manager, so
// the signatures here and there must stay in step.
IConsoleVariable* RegisterAuto(std::string_view Name, int32 Default, std::string_view Help, uint32 Flags)
{
    return IConsoleManager::Get().RegisterConsoleVariable(Name, Default, Help, Flags);
}
IConsoleVariable* RegisterAuto(std::string_view Name, float Default, std::string_view Help, uint32 Flags)
{
    return IConsoleManager::Get().RegisterConsoleVariable(Name, Default, Help, Flags);
}
IConsoleVariable* RegisterAuto(std::string_view Name, bool Default, std::string_view Help, uint32 Flags)
{
    return IConsoleManager::Get().RegisterConsoleVariable(Name, Default, Help, Flags);
}
IConsoleVariable* RegisterAuto(std::string_view Name, std::string_view Default, std::string_view Help, uint32 Flags)
{
    return IConsoleManager::Get().RegisterConsoleVariable(Name, Default, Help, Flags);
}
}
