/*
 * Builds font descriptions, either around a one-entry family made from a single file or around a
 * composite font shared with the caller, and resolves a description to the file it draws with. The
 * default family is built once, on first use, and every default description shares that one
 * immutable object.
 */
#include "Slate/SlateFontInfo.h"

#include "Core/Paths.h"

// The only entry is named "Regular" while TypefaceFontName stays unset, so GetFontFile() relies on
// FindFontFile to resolve an unset name.
FSlateFontInfo::FSlateFontInfo(const FString& FontFile, float InSize, int32 InLetterSpacing)
    : CompositeFont(std::make_shared<FCompositeFont>(FName("Regular"), FontFile)), Size(InSize), LetterSpacing(InLetterSpacing)
{
}

FSlateFontInfo::FSlateFontInfo(std::shared_ptr<const FCompositeFont> InFont, float InSize, FName InTypeface,
                               int32 InLetterSpacing)
    : CompositeFont(std::move(InFont)), TypefaceFontName(InTypeface), Size(InSize), LetterSpacing(InLetterSpacing)
{
}

std::shared_ptr<const FCompositeFont> FSlateFontInfo::GetDefaultCompositeFont()
{
    // A function-local static is initialised once even if several threads arrive together, so F is
    // complete before anyone can see it.
    static const std::shared_ptr<const FCompositeFont> Font = [] {
        auto F = std::make_shared<FCompositeFont>();
        const auto Add = [&F](const char* Name, const char* File) {
            F->Typefaces.push_back({FName(Name), FPaths::Combine(DefaultFontDir, File)});
        };
        Add("Regular", "DejaVuSans.ttf");
        Add("Bold", "DejaVuSans-Bold.ttf");
        Add("Light", "DejaVuSans-ExtraLight.ttf");
        Add("Medium", "DejaVuSans.ttf");
        Add("Italic", "DejaVuSans-Oblique.ttf");
        Add("BoldItalic", "DejaVuSans-BoldOblique.ttf");
        Add("Mono", "DejaVuSansMono.ttf");
        return std::shared_ptr<const FCompositeFont>(std::move(F));
    }();
    return Font;
}

FSlateFontInfo FSlateFontInfo::GetDefaultFont(FName Typeface, float InSize, int32 InLetterSpacing)
{
    return FSlateFontInfo(GetDefaultCompositeFont(), InSize, Typeface, InLetterSpacing);
}

FString FSlateFontInfo::GetFontFile() const
{
    return CompositeFont ? CompositeFont->FindFontFile(TypefaceFontName) : FString();
}
