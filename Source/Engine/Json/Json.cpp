/*
 * Turns text into JSON values and reads single fields out of them with tolerant conversions.
 * TryParse checks nesting depth and, unless told otherwise, list length before it builds the
 * value, and hands the result over only when everything passed; Parse adds a warning and ParseFile
 * the file read. The field readers build on one another: Find looks up the key, an As function
 * converts the value, a TryGet function joins the two, and a Get function puts the caller's
 * default in place of a failure. Nothing is kept between calls, so they need no particular order.
 */
#include "Json/Json.h"

#include "Core/FileHelper.h"
#include "Core/Log.h"
#include "Core/Strings.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogJson);

namespace
{
// True when arrays and objects in Text, counted outside strings, nest deeper than Limit.
bool IsNestedDeeperThan(std::string_view Text, int32 Limit)
{
    int32 Depth = 0;
    bool bInString = false;
    for (size_t I = 0; I < Text.size(); ++I)
    {
        const char C = Text[I];
        if (bInString)
        {
            // Skip the escaped character, so that \" does not end the string and brackets after it
            // are not miscounted.
            if (C == '\\')
                ++I;
            else if (C == '"')
                bInString = false;
        }
        else if (C == '"')
            bInString = true;
        else if (C == '[' || C == '{')
        {
            // The test follows the increment, so with a Limit of 512 the 512th open bracket passes
            // and the 513th is refused, the same border as in FLimitScan::Open.
            if (++Depth > Limit)
                return true;
        }
        else if (C == ']' || C == '}')
            --Depth;
    }
    return false;
}

// Walks the text without building it (the walk keeps no recursion) and stops at the first list
// longer than Limit or the first value nested deeper than MaxDepth, so a file of lists repeated
// to millions of entries costs the reading of a few thousand of them.
class FLimitScan
{
public:
    explicit FLimitScan(size_t InLimit) : Limit(InLimit) {}

    // The parser calls these handlers as it meets each token; returning true lets it go on and
    // false ends the scan at once.
    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(FJsonValue::number_integer_t) { return Value(); }
    bool number_unsigned(FJsonValue::number_unsigned_t) { return Value(); }
    bool number_float(FJsonValue::number_float_t, const FJsonValue::string_t&) { return Value(); }
    bool string(FJsonValue::string_t&) { return Value(); }
    bool binary(FJsonValue::binary_t&) { return Value(); }
    bool start_object(size_t) { return Open(false); }
    bool key(FJsonValue::string_t& Key)
    {
        // A key arrives only inside an open object, so there is a frame to hold it. It is kept
        // until the next key so that PathOf can name the member whose value is being scanned.
        Frames.back().Key = Key;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(size_t) { return Open(true); }
    bool end_array() { return Close(); }
    // Malformed text ends the scan with neither flag set; the real parse in TryParse then reports
    // it.
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool bLongList = false;
    bool bTooDeep = false;
    FString Path;   // of the long list: "bands[0].floors"

private:
    struct FFrame
    {
        // Count is used for arrays only and Key for objects only; bArray tells which one applies.
        bool bArray = false;
        size_t Count = 0;
        FString Key;
    };

    bool Value()
    {
        // Only entries directly inside an array are counted; object members and the top value pass
        // freely. With a Limit of 4096, entry 4097 is the first to fail.
        if (Frames.empty() || !Frames.back().bArray || ++Frames.back().Count <= Limit)
            return true;
        bLongList = true;
        // Drop the long list's own frame first, so the path ends at the member that holds the list
        // and not at one of its entries. A list at the top leaves no frames and so an empty Path.
        Frames.pop_back();
        Path = PathOf(Frames);
        return false;   // the scan stops here
    }
    bool Open(bool bArray)
    {
        // A nested array or object is itself an entry of the array around it, so it is counted
        // there before its own frame is pushed.
        if (!Value())
            return false;
        if (Frames.size() >= size_t(FJson::MaxDepth))
        {
            bTooDeep = true;
            return false;
        }
        Frames.push_back({bArray, 0, FString()});
        return true;
    }
    bool Close()
    {
        Frames.pop_back();
        return true;
    }
    // The member path down to (and with) the innermost open frame's current entry.
    FString PathOf(const std::vector<FFrame>& Open) const
    {
        FString Out;
        for (const FFrame& F : Open)
        {
            // Count already includes the entry being scanned, so its index is one less. For
            // "bands[0].floors" the frames are an object at key "bands", an array with Count 1 and
            // an object at key "floors".
            if (F.bArray)
                Out += Printf("[%zu]", F.Count - 1);
            else
                Out += (Out.empty() ? "" : ".") + F.Key;
        }
        return Out;
    }

    size_t Limit;
    std::vector<FFrame> Frames;
};
}

namespace FJson
{
bool TryParse(const FString& Text, FJsonValue& Out, FString& OutWhy, size_t MaxEntries)
{
    bool bTooDeep = false;
    if (MaxEntries != NoListLimit)
    {
        // The scan's own result is ignored, since it is false both for a limit and for bad syntax;
        // the two flags tell them apart.
        FLimitScan Scan(MaxEntries);
        (void)FJsonValue::sax_parse(Text, &Scan);
        if (Scan.bLongList)
        {
            OutWhy = Printf("member \"%s\" lists more than %zu entries", Scan.Path.empty() ? "(top)" : Scan.Path.c_str(), MaxEntries);
            return false;
        }
        bTooDeep = Scan.bTooDeep;
    }
    else
        bTooDeep = IsNestedDeeperThan(Text, MaxDepth);
    if (bTooDeep)
    {
        OutWhy = Printf("is nested deeper than %d levels", MaxDepth);
        return false;
    }
    // Without exceptions, a syntax error comes back as a discarded value, which is tested next.
    FJsonValue Parsed = FJsonValue::parse(Text, nullptr, /*allow_exceptions=*/false);
    if (Parsed.is_discarded())
    {
        OutWhy = "is not valid JSON";
        return false;
    }
    // Out is assigned only here, so a caller's earlier value survives every failure above.
    Out = std::move(Parsed);
    return true;
}

bool Parse(const FString& Text, FJsonValue& Out, const char* Context, size_t MaxEntries)
{
    FString Why;
    if (TryParse(Text, Out, Why, MaxEntries))
        return true;
    // A null Context keeps the failure silent; the caller still gets false.
    if (Context)
        UE_LOG(LogJson, Warning, "%s %s; it is not read", Context, Why.c_str());
    return false;
}

bool ParseFile(const FString& Path, FJsonValue& Out)
{
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
        return false;
    return Parse(Text, Out, Path.c_str());
}

// The pointer leads into Object itself, so it must not be used after Object is destroyed or its
// members change.
const FJsonValue* Find(const FJsonValue& Object, std::string_view Key)
{
    if (!Object.is_object())
        return nullptr;
    const auto Exact = Object.find(FString(Key));
    if (Exact != Object.end())
        return &*Exact;
    // Slower fallback for keys in another case. When several members differ only in case and none
    // matches exactly, the first in file order wins.
    for (auto It = Object.begin(); It != Object.end(); ++It)
        if (Str::EqualsIgnoreCase(It.key(), Key))
            return &*It;
    return nullptr;
}

bool AsNumber(const FJsonValue& Value, double& Out)
{
    if (Value.is_number())
    {
        Out = Value.get<double>();
        return std::isfinite(Out);
    }
    if (Value.is_string())
    {
        const FString& S = Value.get_ref<const FString&>();
        char* End = nullptr;
        const FString T = Str::Trim(S);
        if (T.empty())
            return false;
        const double D = std::strtod(T.c_str(), &End);
        // The number must fill the whole trimmed string: " 12 " gives 12, while "12px" stops at
        // 'p' and is refused. Text such as "inf" is read by strtod and then refused as not finite.
        if (*End != '\0' || !std::isfinite(D))
            return false;
        Out = D;
        return true;
    }
    return false;
}

bool AsFloat(const FJsonValue& Value, float& Out)
{
    double D = 0.0;
    // The range is tested while the number is still a double, because converting one beyond the
    // float range is undefined.
    if (!AsNumber(Value, D) || std::fabs(D) > double(std::numeric_limits<float>::max()))
        return false;
    Out = float(D);
    return true;
}

int32 CountNumbersBeyond(const FJsonValue& Value, double Limit)
{
    // Iterative, so a value of any depth is walked without deep recursion.
    int32 Count = 0;
    // Holds pointers into Value, not copies, so Value must stay unchanged during the walk.
    std::vector<const FJsonValue*> Pending{&Value};
    while (!Pending.empty())
    {
        const FJsonValue* V = Pending.back();
        Pending.pop_back();
        if (V->is_number())
        {
            const double D = V->get<double>();
            // Written as a negated comparison so that NaN, for which every comparison is false,
            // counts too. With a Limit of 10, the list [3, -12, [11]] gives 2.
            Count += !(std::fabs(D) <= Limit) ? 1 : 0;
        }
        else if (V->is_structured())
            for (const FJsonValue& Child : *V)
                Pending.push_back(&Child);
    }
    return Count;
}

bool AsString(const FJsonValue& Value, FString& Out)
{
    if (Value.is_string())
    {
        Out = Value.get<FString>();
        return true;
    }
    // Integers are handled before other numbers so that 5 becomes "5" without passing through a
    // double.
    if (Value.is_number_integer())
    {
        Out = std::to_string(Value.get<int64>());
        return true;
    }
    if (Value.is_number())
    {
        Out = Str::SanitizeFloat(Value.get<double>());
        return true;
    }
    if (Value.is_boolean())
    {
        Out = Value.get<bool>() ? "true" : "false";
        return true;
    }
    return false;
}

bool AsBool(const FJsonValue& Value, bool& Out)
{
    if (Value.is_boolean())
    {
        Out = Value.get<bool>();
        return true;
    }
    if (Value.is_number())
    {
        // Zero is false and every other number is true, so 0.5 and -1 both read as true.
        Out = Value.get<double>() != 0.0;
        return true;
    }
    if (Value.is_string())
    {
        const FString& S = Value.get_ref<const FString&>();
        if (Str::EqualsIgnoreCase(S, "true")) { Out = true; return true; }
        if (Str::EqualsIgnoreCase(S, "false")) { Out = false; return true; }
    }
    return false;
}

bool TryGetString(const FJsonValue& Object, std::string_view Key, FString& Out)
{
    const FJsonValue* V = Find(Object, Key);
    return V && AsString(*V, Out);
}

bool TryGetNumber(const FJsonValue& Object, std::string_view Key, double& Out)
{
    const FJsonValue* V = Find(Object, Key);
    return V && AsNumber(*V, Out);
}

bool TryGetNumber(const FJsonValue& Object, std::string_view Key, float& Out)
{
    const FJsonValue* V = Find(Object, Key);
    return V && AsFloat(*V, Out);
}

bool TryGetNumber(const FJsonValue& Object, std::string_view Key, int32& Out)
{
    double D = 0.0;
    // The limits are tested before the cast, which is undefined for a double outside int32. The
    // cast then drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (!TryGetNumber(Object, Key, D) || D < double(INT32_MIN) || D > double(INT32_MAX))
        return false;
    Out = int32(D);
    return true;
}

bool TryGetBool(const FJsonValue& Object, std::string_view Key, bool& Out)
{
    const FJsonValue* V = Find(Object, Key);
    return V && AsBool(*V, Out);
}

const FJsonValue* TryGetArray(const FJsonValue& Object, std::string_view Key)
{
    const FJsonValue* V = Find(Object, Key);
    // There is no conversion here: a single value is not taken as a list of one.
    return (V && V->is_array()) ? V : nullptr;
}

const FJsonValue* TryGetObject(const FJsonValue& Object, std::string_view Key)
{
    const FJsonValue* V = Find(Object, Key);
    return (V && V->is_object()) ? V : nullptr;
}

FString GetString(const FJsonValue& Object, std::string_view Key, const FString& Default)
{
    FString Out;
    return TryGetString(Object, Key, Out) ? Out : Default;
}

float GetFloat(const FJsonValue& Object, std::string_view Key, float Default)
{
    float Out = Default;
    // A member that is present but cannot be converted gives Default, just like a missing one.
    return TryGetNumber(Object, Key, Out) ? Out : Default;
}

double GetNumber(const FJsonValue& Object, std::string_view Key, double Default)
{
    double Out = 0.0;
    return TryGetNumber(Object, Key, Out) ? Out : Default;
}

bool GetBool(const FJsonValue& Object, std::string_view Key, bool Default)
{
    bool Out = false;
    return TryGetBool(Object, Key, Out) ? Out : Default;
}

FString Write(const FJsonValue& Value, bool bPretty)
{
    // Replace invalid UTF-8 rather than throwing on it.
    return Value.dump(bPretty ? 2 : -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}
