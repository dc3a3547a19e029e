/*
 * Copies values between JSON and reflected structures or objects by walking their properties.
 * ReadMembers and WriteMembers visit the properties of one container; ReadValue and WriteValue
 * switch on the property type and call back into them for nested structures, or into themselves
 * for array and map entries. ReadValue writes straight into its destination and may stop half-way,
 * so the public readers work on a copy or first keep the earlier values as JSON. The name of a
 * wrong member travels to the caller through GProblems, a per-thread pointer that
 * FJsonConversionProblems sets and restores.
 */
#include "Json/JsonObjectConverter.h"

#include "Core/Log.h"
#include "Core/Strings.h"
#include "Object/Class.h"
#include "Object/Enum.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

DEFINE_LOG_CATEGORY_STATIC(LogJsonConverter);

namespace
{
// The innermost FJsonConversionProblems alive on this thread, or null.
thread_local FJsonConversionProblems* GProblems = nullptr;

// Records the member in the innermost live FJsonConversionProblems, or logs it when there is none.
void NoteWrongMember(const FString& Name)
{
    if (!GProblems)
    {
        UE_LOG(LogJsonConverter, Warning, "Member \"%s\" has the wrong type", Name.c_str());
        return;
    }
    // Only the first name is kept. A nested member is noted before the structure around it, so a
    // bad "Strikes" inside "Barrage" leaves First as "Strikes", and the note for "Barrage" only
    // raises Count.
    if (GProblems->Count++ == 0)
        GProblems->First = Name;
}

// Declared ahead because ReadMembers and ReadValue call each other, as do WriteMembers and
// WriteValue.
bool ReadValue(const FJsonValue& Json, const FPropertyType& Type, void* Value);
FJsonValue WriteValue(const FPropertyType& Type, const void* Value);

// Reads into the members of one container, matching keys to properties without regard to case.
template <class ForEach>
bool ReadMembers(const FJsonValue& Json, ForEach&& ForEachProperty, void* Container)
{
    if (!Json.is_object())
        return false;
    bool bOk = true;
    ForEachProperty([&](const FProperty& P) {
        // The visit cannot be broken off from inside the callback, so after the first failure the
        // remaining properties are passed over here. Object references are skipped even when the
        // JSON has a member of that name.
        if (!bOk || P.GetKind() == EPropertyKind::Object)
            return;
        // A property without a member in the JSON is not written at all, which is how it keeps the
        // value it had.
        const FJsonValue* Member = FJson::Find(Json, P.GetName());
        if (Member && !ReadValue(*Member, P.GetType(), P.ContainerPtrToValuePtr(Container)))
        {
            NoteWrongMember(P.GetName());
            bOk = false;
        }
    });
    return bOk;
}

// Reads any JSON number or numeric string into an integer of type T, dropping the fraction. Value
// is written only when the result fits.
template <class T>
bool ReadInteger(const FJsonValue& Json, void* Value)
{
    double D = 0.0;
    if (!FJson::AsNumber(Json, D))
        return false;
    // Compared with powers of two, which doubles hold exactly: T's maximum itself may round up.
    const double Above = std::ldexp(1.0, std::numeric_limits<T>::digits);
    // Above is the first value too large and Below the lowest one allowed. For int8, with 7
    // digits, the range is -128 up to but not including 128; for uint8, with 8 digits, it is 0 up
    // to but not including 256.
    const double Below = std::numeric_limits<T>::is_signed ? -Above : 0.0;
    // Truncation comes before the range test, so 255.9 is a valid uint8 of 255 while 256 is
    // refused.
    D = std::trunc(D);
    if (!(D >= Below && D < Above))
        return false;
    *static_cast<T*>(Value) = T(D);
    return true;
}

// Converts Json to the kind that Type describes and stores it at Value, which must point to a live
// value of exactly that type, since the casts below are unchecked. On false, an array, map or
// structure may already be partly overwritten, so a caller that must keep the old content has to
// save it first.
bool ReadValue(const FJsonValue& Json, const FPropertyType& Type, void* Value)
{
    switch (Type.Kind)
    {
    case EPropertyKind::Bool: return FJson::AsBool(Json, *static_cast<bool*>(Value));
    case EPropertyKind::Int8: return ReadInteger<int8>(Json, Value);
    case EPropertyKind::UInt8: return ReadInteger<uint8>(Json, Value);
    case EPropertyKind::Int16: return ReadInteger<int16>(Json, Value);
    case EPropertyKind::UInt16: return ReadInteger<uint16>(Json, Value);
    case EPropertyKind::Int32: return ReadInteger<int32>(Json, Value);
    case EPropertyKind::UInt32: return ReadInteger<uint32>(Json, Value);
    case EPropertyKind::Int64: return ReadInteger<int64>(Json, Value);
    case EPropertyKind::UInt64: return ReadInteger<uint64>(Json, Value);
    case EPropertyKind::Float:
    {
        return FJson::AsFloat(Json, *static_cast<float*>(Value));
    }
    case EPropertyKind::Double: return FJson::AsNumber(Json, *static_cast<double*>(Value));
    case EPropertyKind::String: return FJson::AsString(Json, *static_cast<FString*>(Value));
    case EPropertyKind::Name:
    {
        FString S;
        if (!FJson::AsString(Json, S))
            return false;
        *static_cast<FName*>(Value) = FName(S);
        return true;
    }
    case EPropertyKind::Enum:
    {
        const UEnum* Enum = Type.GetEnum();
        // A string must be the name of an enum value; a number inside a string is not accepted
        // here.
        if (Json.is_string())
        {
            const int64 V = Enum->GetValueByName(Json.get_ref<const FString&>());
            if (V == INDEX_NONE)
                return false;
            Type.SetEnumValue(Value, V);
            return true;
        }
        // A plain number is taken only when it is an integer that the enum itself declares valid,
        // so 1.0 is refused.
        if (Json.is_number_integer() && Enum->IsValidEnumValue(Json.get<int64>()))
        {
            Type.SetEnumValue(Value, Json.get<int64>());
            return true;
        }
        return false;
    }
    case EPropertyKind::Struct:
    {
        const UScriptStruct* Struct = Type.GetStruct();
        // The lambda wraps the member function so that ReadMembers can serve structures and
        // classes alike.
        return ReadMembers(Json, [&](auto&& Visit) { Struct->ForEachProperty(Visit); }, Value);
    }
    case EPropertyKind::Array:
    {
        if (!Json.is_array())
            return false;
        // Without the shrink to zero, elements already in the array would keep their old values
        // wherever the JSON leaves a member out.
        Type.ArrayResize(Value, 0); // elements start from their defaults set in code
        Type.ArrayResize(Value, Json.size());
        for (size_t I = 0; I < Json.size(); ++I)
            if (!ReadValue(Json[I], *Type.Inner, Type.ArrayAt(Value, I)))
                return false;
        return true;
    }
    case EPropertyKind::Map:
    {
        if (!Json.is_object())
            return false;
        // Entries absent from the JSON are dropped by this clear; the map is not merged with its
        // old content.
        Type.MapClear(Value);
        for (auto It = Json.begin(); It != Json.end(); ++It)
            if (!ReadValue(It.value(), *Type.Inner, Type.MapFindOrAdd(Value, It.key())))
                return false;
        return true;
    }
    // Reached for references held in arrays or maps, as ReadMembers skips those that are direct
    // members. Returning true leaves the entry alone and lets the rest of the container be read.
    case EPropertyKind::Object: return true;
    }
    return false;
}

template <class T>
FJsonValue WriteNumber(const void* Value)
{
    return FJsonValue(*static_cast<const T*>(Value));
}

// JSON has no text for infinity or NaN, and the library would write null, which AsNumber refuses
// on reading. Zero keeps the member readable.
FJsonValue WriteReal(double D)
{
    return std::isfinite(D) ? FJsonValue(D) : FJsonValue(0.0);
}

// The double nearest the shortest decimal that reads back as F, so the JSON writer prints that
// decimal and not every digit of the float widened to double.
FJsonValue WriteFloat(float F)
{
    if (!std::isfinite(F))
        return FJsonValue(0.0);
    char Text[32];
    // Try ever more digits until the text reads back as the same float. 0.8f succeeds with one
    // digit as "0.8", while 1.0f/3 needs eight, "0.33333334". Nine digits are enough for any
    // finite float.
    for (int Digits = 1; Digits <= 9; ++Digits)
    {
        std::snprintf(Text, sizeof(Text), "%.*g", Digits, double(F));
        // The comparison uses strtof, as the text must name the same float; the result uses
        // strtod, so that the writer prints the short decimal.
        if (std::strtof(Text, nullptr) == F)
            return FJsonValue(std::strtod(Text, nullptr));
    }
    return FJsonValue(double(F));
}

// Tells whether ReadMembers could use this key. Object references do not count, because reading
// ignores them, so UnknownMembers returns a member that names one.
bool IsPropertyName(const UClass* Class, const FString& Key)
{
    bool bFound = false;
    Class->ForEachProperty([&](const FProperty& P) {
        if (!bFound && P.GetKind() != EPropertyKind::Object && Str::EqualsIgnoreCase(P.GetName(), Key))
            bFound = true;
    });
    return bFound;
}

template <class ForEach>
FJsonValue WriteMembers(ForEach&& ForEachProperty, const void* Container)
{
    // Start from an explicit object, so that a container with nothing to write gives {} and not
    // null.
    FJsonValue Out = FJsonValue::object();
    ForEachProperty([&](const FProperty& P) {
        if (P.GetKind() != EPropertyKind::Object)
            Out[P.GetName()] = WriteValue(P.GetType(), P.ContainerPtrToValuePtr(Container));
    });
    return Out;
}

// The counterpart of ReadValue: each kind is written in a form that ReadValue takes for the same
// kind.
FJsonValue WriteValue(const FPropertyType& Type, const void* Value)
{
    switch (Type.Kind)
    {
    case EPropertyKind::Bool: return FJsonValue(*static_cast<const bool*>(Value));
    case EPropertyKind::Int8: return WriteNumber<int8>(Value);
    case EPropertyKind::UInt8: return WriteNumber<uint8>(Value);
    case EPropertyKind::Int16: return WriteNumber<int16>(Value);
    case EPropertyKind::UInt16: return WriteNumber<uint16>(Value);
    case EPropertyKind::Int32: return WriteNumber<int32>(Value);
    case EPropertyKind::UInt32: return WriteNumber<uint32>(Value);
    case EPropertyKind::Int64: return WriteNumber<int64>(Value);
    case EPropertyKind::UInt64: return WriteNumber<uint64>(Value);
    case EPropertyKind::Float: return WriteFloat(*static_cast<const float*>(Value));
    case EPropertyKind::Double: return WriteReal(*static_cast<const double*>(Value));
    case EPropertyKind::String: return FJsonValue(*static_cast<const FString*>(Value));
    case EPropertyKind::Name: return FJsonValue(static_cast<const FName*>(Value)->ToString());
    case EPropertyKind::Enum:
    {
        const int64 V = Type.GetEnumValue(Value);
        const FString Name = Type.GetEnum()->GetNameStringByValue(V);
        // Names are preferred over numbers; a value for which the enum gives no name is written as
        // its number.
        return Name.empty() ? FJsonValue(V) : FJsonValue(Name);
    }
    case EPropertyKind::Struct:
    {
        const UScriptStruct* Struct = Type.GetStruct();
        return WriteMembers([&](auto&& Visit) { Struct->ForEachProperty(Visit); }, Value);
    }
    case EPropertyKind::Array:
    {
        FJsonValue Out = FJsonValue::array();
        const size_t N = Type.ArrayNum(Value);
        // The cast only satisfies the signature of ArrayAt; the element is read and not changed.
        for (size_t I = 0; I < N; ++I)
            Out.push_back(WriteValue(*Type.Inner, Type.ArrayAt(const_cast<void*>(Value), I)));
        return Out;
    }
    case EPropertyKind::Map:
    {
        // Sorted keys: hash maps would otherwise write in a different order on every run.
        std::map<FString, FJsonValue> Sorted;
        Type.MapForEach(Value, [&](const FString& Key, const void* Entry) { Sorted[Key] = WriteValue(*Type.Inner, Entry); });
        FJsonValue Out = FJsonValue::object();
        for (auto& [Key, Entry] : Sorted)
            Out[Key] = std::move(Entry);
        return Out;
    }
    // A reference inside an array still takes up a place, as null, so the other entries keep their
    // index.
    case EPropertyKind::Object: return FJsonValue();
    }
    return FJsonValue();
}
}

FJsonConversionProblems::FJsonConversionProblems()
    : Outer(GProblems)
{
    // Instances form a stack through Outer: the newest receives the notes, and its destructor
    // gives the place back. They must therefore end in reverse order of creation and on the thread
    // that created them, as local variables do.
    GProblems = this;
}

FJsonConversionProblems::~FJsonConversionProblems() { GProblems = Outer; }

namespace FJsonObjectConverter
{
bool JsonObjectToUStruct(const FJsonValue& Object, const UScriptStruct* Struct, void* Data)
{
    if (!Struct || !Data || !Object.is_object())
        return false;
    // Convert into a copy so a failure part-way leaves the caller's data untouched.
    auto Scratch = Struct->NewInstance();
    // The copy starts from the caller's data, not from defaults, so members missing in the JSON
    // keep the caller's values after the copy back.
    Struct->CopyScriptStruct(Scratch.get(), Data);
    if (!ReadMembers(Object, [&](auto&& Visit) { Struct->ForEachProperty(Visit); }, Scratch.get()))
        return false;
    Struct->CopyScriptStruct(Data, Scratch.get());
    return true;
}

bool JsonObjectStringToUStruct(const FString& Text, const UScriptStruct* Struct, void* Data, const char* Context)
{
    FJsonValue Json;
    // Context wins, then the structure's name, then a fixed word when both are null. Should
    // GetName return a temporary, it lives until the whole condition is evaluated, so the pointer
    // holds for the call.
    if (!FJson::Parse(Text, Json, Context ? Context : Struct ? Struct->GetName().c_str() : "structure"))
        return false;
    return JsonObjectToUStruct(Json, Struct, Data);
}

bool DataFileTextToUStruct(const FString& Text, const UScriptStruct* Struct, void* Data, const FString& SourceName,
                           const char* Consequence)
{
    FJsonValue Json;
    // TryParse is used instead of Parse because it does not log; the reason goes into the single
    // warning below, together with SourceName and Consequence.
    if (FString Why; !FJson::TryParse(Text, Json, Why))
    {
        UE_LOG(LogJsonConverter, Warning, "%s %s; %s", SourceName.c_str(), Why.c_str(), Consequence);
        return false;
    }
    if (!Json.is_object())
    {
        UE_LOG(LogJsonConverter, Warning, "%s is not a JSON object; %s", SourceName.c_str(), Consequence);
        return false;
    }
    // Must be alive before the conversion starts: it takes the member notes that would otherwise
    // be logged one by one, and supplies the name for the warning.
    FJsonConversionProblems Problems;
    if (JsonObjectToUStruct(Json, Struct, Data))
        return true;
    UE_LOG(LogJsonConverter, Warning, "%s: member \"%s\" has the wrong type or is out of range; %s", SourceName.c_str(),
           Problems.First.c_str(), Consequence);
    return false;
}

bool JsonObjectToUObject(const FJsonValue& Json, UObject* Object)
{
    if (!IsValid(Object) || !Json.is_object())
        return false;
    const UClass* Class = Object->GetClass();
    void* Container = static_cast<void*>(Object);
    // Objects cannot be copied generically: keep the old values as JSON and put them back on failure.
    const FJsonValue Previous = UObjectToJsonObject(Object);
    // This writes directly into the live object, so Previous has to be taken before it.
    if (ReadMembers(Json, [&](auto&& Visit) { Class->ForEachProperty(Visit); }, Container))
        return true;
    // Previous holds every member that ReadMembers can touch, so this pass also covers the ones
    // read before the failure.
    ReadMembers(Previous, [&](auto&& Visit) { Class->ForEachProperty(Visit); }, Container);
    return false;
}

// Unlike JsonObjectToUObject, a wrong member does not stop the others. With three members of which
// the second is wrong, the first and third are read, the second's name is added to the list and
// the result is still true.
bool JsonObjectToUObjectByMember(const FJsonValue& Json, UObject* Object, std::vector<FString>& OutWrongMembers)
{
    if (!IsValid(Object) || !Json.is_object())
        return false;
    void* Container = static_cast<void*>(Object);
    Object->GetClass()->ForEachProperty([&](const FProperty& P) {
        if (P.GetKind() == EPropertyKind::Object)
            return;
        const FJsonValue* Member = FJson::Find(Json, P.GetName());
        if (!Member)
            return;
        void* Value = P.ContainerPtrToValuePtr(Container);
        // Arrays and maps may be half-filled by a failed read: put the previous value back.
        const FJsonValue Previous = WriteValue(P.GetType(), Value);
        if (ReadValue(*Member, P.GetType(), Value))
            return;
        ReadValue(Previous, P.GetType(), Value);
        // The list is only appended to, so names the caller already had in it remain.
        OutWrongMembers.push_back(P.GetName());
    });
    return true;
}

// Gives copies, so the result stays valid after Json is gone. A null Object or a Json that is not
// an object gives an empty object.
FJsonValue UnknownMembers(const FJsonValue& Json, const UObject* Object)
{
    FJsonValue Out = FJsonValue::object();
    if (!Object || !Json.is_object())
        return Out;
    for (auto It = Json.begin(); It != Json.end(); ++It)
        if (!IsPropertyName(Object->GetClass(), It.key()))
            Out[It.key()] = It.value();
    return Out;
}

// Null arguments give an empty object rather than null, so the caller can always treat the result
// as an object.
FJsonValue UStructToJsonObject(const UScriptStruct* Struct, const void* Data)
{
    if (!Struct || !Data)
        return FJsonValue::object();
    return WriteMembers([&](auto&& Visit) { Struct->ForEachProperty(Visit); }, Data);
}

FJsonValue UObjectToJsonObject(const UObject* Object)
{
    if (!Object)
        return FJsonValue::object();
    // The address passed on is that of the UObject, the same base that the reading functions use
    // for their containers, so both directions find a property at the same place.
    return WriteMembers([&](auto&& Visit) { Object->GetClass()->ForEachProperty(Visit); },
                        static_cast<const void*>(static_cast<const UObject*>(Object)));
}
}
