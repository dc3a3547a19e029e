/*
 * Ties a C++ object to a console variable: the constructor registers the name through the
 * RegisterAuto overload for T and keeps the returned pointer. Each read then goes through that
 * pointer to the variable's current value, so a change made in the console is seen at the next
 * read.
 */
#pragma once
// A console variable registered by a file-static object:
//   static TAutoConsoleVariable<int32> CVarVfxStyle("morvek.Vfx.Style", 0, "Effects style: 0 auto, ...");
// T is int32, float, bool or FString. The variable stays registered for the process.

#include "Core/ConsoleVariable.h"
#include "Core/CoreTypes.h"

#include <string_view>
#include <type_traits>

class IConsoleManager;

namespace MorvekConsole
{
// Defined with the manager; declared here so this header need not include it.
IConsoleVariable* RegisterAuto(std::string_view Name, int32 Default, std::string_view Help, uint32 Flags);
IConsoleVariable* RegisterAuto(std::string_view Name, float Default, std::string_view Help, uint32 Flags);
IConsoleVariable* RegisterAuto(std::string_view Name, bool Default, std::string_view Help, uint32 Flags);
// Text must arrive as a string_view. Among these overloads a bare string literal would pick the
// bool one, because pointer to bool is a built-in conversion and ranks above a conversion to a
// class.
IConsoleVariable* RegisterAuto(std::string_view Name, std::string_view Default, std::string_view Help, uint32 Flags);
}

template <class T>
class TAutoConsoleVariable
{
    // Another type, such as double, would otherwise fall through to the string branch of the
    // getter.
    static_assert(std::is_same_v<T, int32> || std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, FString>,
                  "console variables are int32, float, bool or FString");

public:
    TAutoConsoleVariable(std::string_view Name, const T& Default, std::string_view Help, uint32 Flags = ECVF_Default)
    {
        if constexpr (std::is_same_v<T, FString>)
            Variable = MorvekConsole::RegisterAuto(Name, std::string_view(Default), Help, Flags);
        else
            Variable = MorvekConsole::RegisterAuto(Name, Default, Help, Flags);
    }
    TAutoConsoleVariable(const TAutoConsoleVariable&) = delete;
    TAutoConsoleVariable& operator=(const TAutoConsoleVariable&) = delete;

    // The branches are chosen at compile time, so only the getter that matches T is built and its
    // result is not converted from another kind.
    [[nodiscard]] T GetValueOnGameThread() const
    {
        if constexpr (std::is_same_v<T, int32>)
            return Variable->GetInt();
        else if constexpr (std::is_same_v<T, float>)
            return Variable->GetFloat();
        else if constexpr (std::is_same_v<T, bool>)
            return Variable->GetBool();
        else
            return Variable->GetString();
    }
    // The same read as on the game thread; no separate copy of the value is kept for other
    // threads.
    [[nodiscard]] T GetValueOnAnyThread() const { return GetValueOnGameThread(); }

    [[nodiscard]] IConsoleVariable* AsVariable() const { return Variable; }
    IConsoleVariable* operator->() const { return Variable; }

private:
    // Not owned: the console manager holds the object. Two of these with the same name share one
    // variable.
    IConsoleVariable* Variable = nullptr;
};
