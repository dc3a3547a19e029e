/*
 * Forwards each measuring query to the process-wide FSlateFontCache and keeps no state of its own.
 */
#include "Slate/SlateFontMeasure.h"

#include "Core/Strings.h"
#include "Slate/SlateFontCache.h"
#include "Slate/SlateFontInfo.h"

const std::shared_ptr<FSlateFontMeasure>& FSlateFontMeasure::Get()
{
    static const std::shared_ptr<FSlateFontMeasure> Service = std::make_shared<FSlateFontMeasure>();
    return Service;
}

bool FSlateFontMeasure::CanRead(const FSlateFontInfo& Font) const
{
    return FSlateFontCache::Get().CanRead(Font);
}

FVector2f FSlateFontMeasure::Measure(std::string_view Text, const FSlateFontInfo& Font, float FontScale) const
{
    // The cache lays out code points, so the bytes are decoded first: a letter stored in two bytes
    // then counts as one character.
    return FSlateFontCache::Get().Measure(Str::DecodeUtf8(Text), Font, FontScale);
}

float FSlateFontMeasure::GetMaxCharacterHeight(const FSlateFontInfo& Font, float FontScale) const
{
    return FSlateFontCache::Get().GetLineHeight(Font, FontScale);
}
