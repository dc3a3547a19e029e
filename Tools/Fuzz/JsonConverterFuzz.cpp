// libFuzzer target: arbitrary bytes through the JSON reader and the reflected-structure converter
// must never crash, leak or touch memory out of bounds.

#include "../../Tests/Engine/Object/ObjectTestTypes.h"

#include "Json/JsonObjectConverter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const FString Text(reinterpret_cast<const char*>(Data), Size);
    FTestRow Row;
    if (FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Row))
        (void)FJsonObjectConverter::UStructToJsonObjectString(Row);
    FJsonValue Doc;
    if (FJson::Parse(Text, Doc))
    {
        (void)FJson::GetString(Doc, "Id");
        (void)FJson::TryGetArray(Doc, "Hits");
        (void)FJson::Write(Doc);
    }
    return 0;
}
