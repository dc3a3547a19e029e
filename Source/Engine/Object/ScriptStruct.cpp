/*
 * Keeps a process-wide table from name to reflected structure, filled as structures register and
 * guarded by one mutex for both adding and finding.
 */
#include "Object/ScriptStruct.h"

#include <mutex>
#include <unordered_map>

namespace
{
// Built on first call, because registrations can run during static initialisation of other source
// files.
std::unordered_map<FName, const UScriptStruct*>& StructRegistry()
{
    static std::unordered_map<FName, const UScriptStruct*> Registry;
    return Registry;
}
std::mutex& StructLock()
{
    static std::mutex Lock;
    return Lock;
}
}

void UScriptStruct::AddToRegistry(UScriptStruct* Struct)
{
    std::lock_guard<std::mutex> Guard(StructLock());
    // A second structure with the same name replaces the first.
    StructRegistry()[Struct->GetFName()] = Struct;
}

const UScriptStruct* UScriptStruct::FindStruct(FName StructName)
{
    std::lock_guard<std::mutex> Guard(StructLock());
    auto It = StructRegistry().find(StructName);
    return It == StructRegistry().end() ? nullptr : It->second;
}
