#pragma once
// The registry of console variables: IConsoleManager::Get().FindConsoleVariable("r.CustomDepth").
// Names compare without regard to case. Variables live for the process (registered before the
// game instance exists, kept across map loads). The registry is a function-local static, so
// file-static TAutoConsoleVariable objects may register from any translation unit's static
// initialisation. Game thread only, apart from registration during static initialisation.

#include "Core/AutoConsoleVariable.h"
#include "Core/ConsoleVariable.h"
#include "Core/CoreTypes.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class IConsoleManager
{
public:
    [[nodiscard]] static IConsoleManager& Get();

    // Registers a new variable with its default (set by the constructor priority). When the name is
    // already registered the existing variable is returned unchanged and a warning is logged.
    IConsoleVariable* RegisterConsoleVariable(std::string_view Name, int32 Default, std::string_view Help, uint32 Flags = ECVF_Default);
    IConsoleVariable* RegisterConsoleVariable(std::string_view Name, float Default, std::string_view Help, uint32 Flags = ECVF_Default);
    IConsoleVariable* RegisterConsoleVariable(std::string_view Name, bool Default, std::string_view Help, uint32 Flags = ECVF_Default);
    IConsoleVariable* RegisterConsoleVariable(std::string_view Name, std::string_view Default, std::string_view Help, uint32 Flags = ECVF_Default);
    IConsoleVariable* RegisterConsoleVariable(std::string_view Name, const char* Default, std::string_view Help, uint32 Flags = ECVF_Default)
    {
        return RegisterConsoleVariable(Name, std::string_view(Default ? Default : ""), Help, Flags);
    }

    // Null when no variable of that name was registered (yet).
    [[nodiscard]] IConsoleVariable* FindConsoleVariable(std::string_view Name) const;

    // For tests: every registered variable's value and setter, and all of them put back as they
    // were, so that what one test set (at a priority a later Set could not override) does not
    // reach the next. Variables registered after the snapshot keep what they hold.
    using FSnapshot = std::vector<std::pair<IConsoleVariable*, IConsoleVariable::FSavedState>>;
    [[nodiscard]] FSnapshot SnapshotForTests() const;
    void RestoreForTests(const FSnapshot& Snapshot);

private:
    IConsoleVariable* Register(std::string_view Name, EConsoleVariableType Type, std::string_view Help, uint32 Flags, bool& bOutCreated);

    std::unordered_map<FString, std::unique_ptr<IConsoleVariable>> Variables;   // key: lower-case name
};
