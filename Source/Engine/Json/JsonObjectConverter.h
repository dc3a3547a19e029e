#pragma once
// Reflected structures and objects to and from JSON.
//
// Reading rules the data files rely on: keys match property names without regard to case;
// unknown keys are ignored; missing keys keep the values set in code; a JSON array replaces the
// whole array; a map's members are added to (and replace entries of) a cleared map; a value of the
// wrong type fails the whole conversion and the destination is left exactly as it was.
// Object references are never read or written. Floats are written with the shortest text that
// reads back as the same float ("0.8", not "0.800000011920929").

#include "Json/Json.h"
#include "Object/Object.h"
#include "Object/ScriptStruct.h"

// While one lives, the converter on this thread counts members of the wrong type here instead of
// logging each one, so a loader can say once, naming its file, what it dropped.
struct FJsonConversionProblems
{
    int32 Count = 0;
    FString First;   // the property name of the first wrong member
    FJsonConversionProblems();
    ~FJsonConversionProblems();
    FJsonConversionProblems(const FJsonConversionProblems&) = delete;
    FJsonConversionProblems& operator=(const FJsonConversionProblems&) = delete;

private:
    FJsonConversionProblems* Outer = nullptr;
};

namespace FJsonObjectConverter
{
bool JsonObjectToUStruct(const FJsonValue& Object, const UScriptStruct* Struct, void* Data);
// Context names the text in the parse warning (the structure's name when null).
bool JsonObjectStringToUStruct(const FString& Text, const UScriptStruct* Struct, void* Data, const char* Context = nullptr);
// Fills the reflected properties of Object (all classes up to UObject).
bool JsonObjectToUObject(const FJsonValue& Json, UObject* Object);
// Fills the reflected properties of Object one by one: a member of the wrong type keeps the value
// it had and its property name is added to OutWrongMembers; the others are read. False only when
// Json is not an object or Object is not valid.
bool JsonObjectToUObjectByMember(const FJsonValue& Json, UObject* Object, std::vector<FString>& OutWrongMembers);
// The members of Json that name no reflected property of Object (file order kept).
FJsonValue UnknownMembers(const FJsonValue& Json, const UObject* Object);

// A data file's whole text into Data. On failure Data is left as it was and one warning names
// SourceName, what was wrong (not JSON, nested too deep, the first member of the wrong type or out
// of range) and Consequence ("the defaults are kept").
bool DataFileTextToUStruct(const FString& Text, const UScriptStruct* Struct, void* Data, const FString& SourceName,
                           const char* Consequence);

FJsonValue UStructToJsonObject(const UScriptStruct* Struct, const void* Data);
FJsonValue UObjectToJsonObject(const UObject* Object);

template <class T>
bool JsonObjectStringToUStruct(const FString& Text, T* Data, const char* Context = nullptr)
{
    return JsonObjectStringToUStruct(Text, StaticStruct<T>(), Data, Context);
}

template <class T>
bool DataFileTextToUStruct(const FString& Text, T* Data, const FString& SourceName, const char* Consequence)
{
    return DataFileTextToUStruct(Text, StaticStruct<T>(), Data, SourceName, Consequence);
}

template <class T>
bool JsonObjectToUStruct(const FJsonValue& Object, T* Data)
{
    return JsonObjectToUStruct(Object, StaticStruct<T>(), Data);
}

template <class T>
FString UStructToJsonObjectString(const T& Data, bool bPretty = false)
{
    return FJson::Write(UStructToJsonObject(StaticStruct<T>(), &Data), bPretty);
}
}
