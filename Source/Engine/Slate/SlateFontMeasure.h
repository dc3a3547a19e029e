#pragma once
// FSlateFontMeasure: the font measuring service. Sizes are in local units at FontScale 1 (what
// the text occupies when drawn with the same font on any geometry); (0, 0) for an empty text or
// a font that cannot be read. Letters are code points of the UTF-8 text, never bytes.

#include "Core/CoreTypes.h"
#include "Core/Math/Vector2f.h"

#include <memory>
#include <string_view>

struct FSlateFontInfo;

class FSlateFontMeasure
{
public:
    // The process's service (always available, whether or not the application is up).
    static const std::shared_ptr<FSlateFontMeasure>& Get();

    // False for a font file that is missing, cut short or damaged (it logs once, naming the file).
    [[nodiscard]] bool CanRead(const FSlateFontInfo& Font) const;
    // Width of the widest line and height of all lines ('\n' breaks lines).
    [[nodiscard]] FVector2f Measure(std::string_view Text, const FSlateFontInfo& Font, float FontScale = 1.f) const;
    // Height of one line of the font.
    [[nodiscard]] float GetMaxCharacterHeight(const FSlateFontInfo& Font, float FontScale = 1.f) const;
};
