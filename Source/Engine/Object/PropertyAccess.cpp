/*
 * Converts one reflected property to and from text. Both directions first turn the container into
 * the member's address, then switch on the property type's kind, which fixes the C++ type that
 * address is cast to. Numbers go through two parsing helpers that trim the text and want all of it
 * to be a number. A failed write returns false and leaves the member as it was.
 */
#include "Object/Enum.h"
#include "Object/Property.h"

#include "Core/Strings.h"

#include <cmath>

namespace
{
// T has to be the member's real type, since the result is written through a cast of the untyped
// address.
template <class T>
bool ParseInteger(const FString& Text, void* Value)
{
    const FString Trimmed = Str::Trim(Text);
    // Needed before the end check below: with no digits to read, strtoll leaves End at the start,
    // which for empty text is the terminator, so it would pass as 0.
    if (Trimmed.empty())
        return false;
    char* End = nullptr;
    const long long V = std::strtoll(Trimmed.c_str(), &End, 10);
    // strtoll stops at the first character it cannot use, so "42" ends at the terminator and
    // passes, while "1.5" stops at the point and fails.
    if (*End != '\0')
        return false;
    *static_cast<T*>(Value) = T(V);
    return true;
}

template <class T>
bool ParseReal(const FString& Text, void* Value)
{
    const FString Trimmed = Str::Trim(Text);
    if (Trimmed.empty())
        return false;
    char* End = nullptr;
    const double V = std::strtod(Trimmed.c_str(), &End);
    // Exponents are part of the number, so "2.5e3" stores 2500, but "2.5f" stops at the "f" and
    // fails.
    if (*End != '\0')
        return false;
    *static_cast<T*>(Value) = T(V);
    return true;
}
}

bool FProperty::SetValueFromString(void* Container, const FString& Text) const
{
    void* V = ContainerPtrToValuePtr(Container);
    switch (Type->Kind)
    {
    case EPropertyKind::Bool:
    {
        const FString T = Str::Trim(Text);
        if (Str::EqualsIgnoreCase(T, "true") || T == "1") { *static_cast<bool*>(V) = true; return true; }
        if (Str::EqualsIgnoreCase(T, "false") || T == "0") { *static_cast<bool*>(V) = false; return true; }
        return false;
    }
    case EPropertyKind::Int8: return ParseInteger<int8>(Text, V);
    case EPropertyKind::UInt8: return ParseInteger<uint8>(Text, V);
    case EPropertyKind::Int16: return ParseInteger<int16>(Text, V);
    case EPropertyKind::UInt16: return ParseInteger<uint16>(Text, V);
    case EPropertyKind::Int32: return ParseInteger<int32>(Text, V);
    case EPropertyKind::UInt32: return ParseInteger<uint32>(Text, V);
    case EPropertyKind::Int64: return ParseInteger<int64>(Text, V);
    case EPropertyKind::UInt64: return ParseInteger<uint64>(Text, V);
    case EPropertyKind::Float: return ParseReal<float>(Text, V);
    case EPropertyKind::Double: return ParseReal<double>(Text, V);
    // String and Name take the text untrimmed, so spaces around it are kept.
    case EPropertyKind::String: *static_cast<FString*>(V) = Text; return true;
    case EPropertyKind::Name: *static_cast<FName*>(V) = FName(Text); return true;
    case EPropertyKind::Enum:
    {
        // An enumerator's name is tried first; a number is the fallback and counts only if the
        // enum has that value.
        const int64 Value = Type->GetEnum()->GetValueByName(Str::Trim(Text));
        if (Value != INDEX_NONE) { Type->SetEnumValue(V, Value); return true; }
        int32 Number = 0;
        if (Str::TryParseInt(Text, Number) && Type->GetEnum()->IsValidEnumValue(Number))
        {
            Type->SetEnumValue(V, Number);
            return true;
        }
        return false;
    }
    default: return false;
    }
}

FString FProperty::GetValueAsString(const void* Container) const
{
    const void* V = ContainerPtrToValuePtr(Container);
    switch (Type->Kind)
    {
    case EPropertyKind::Bool: return *static_cast<const bool*>(V) ? "true" : "false";
    // to_string has no char overload, so a small integer is promoted to int: 65 gives "65", not
    // "A".
    case EPropertyKind::Int8: return std::to_string(*static_cast<const int8*>(V));
    case EPropertyKind::UInt8: return std::to_string(*static_cast<const uint8*>(V));
    case EPropertyKind::Int16: return std::to_string(*static_cast<const int16*>(V));
    case EPropertyKind::UInt16: return std::to_string(*static_cast<const uint16*>(V));
    case EPropertyKind::Int32: return std::to_string(*static_cast<const int32*>(V));
    case EPropertyKind::UInt32: return std::to_string(*static_cast<const uint32*>(V));
    case EPropertyKind::Int64: return std::to_string(*static_cast<const int64*>(V));
    case EPropertyKind::UInt64: return std::to_string(*static_cast<const uint64*>(V));
    case EPropertyKind::Float: return Str::SanitizeFloat(*static_cast<const float*>(V));
    case EPropertyKind::Double: return Str::SanitizeFloat(*static_cast<const double*>(V));
    case EPropertyKind::String: return *static_cast<const FString*>(V);
    case EPropertyKind::Name: return static_cast<const FName*>(V)->ToString();
    case EPropertyKind::Enum:
        return Type->GetEnum()->GetNameStringByValue(Type->GetEnumValue(V));
    // Kinds with no case above give empty text, the same result as an empty String property.
    default: return FString();
    }
}
