/*
 * Formats, compares, searches, splits, converts and parses byte strings. Case is folded for ASCII
 * letters only, through one helper that the comparisons, the hash and the lowercasing share, so
 * they agree on which texts are equal and UTF-8 bytes pass through unchanged. Prefix, suffix and
 * substring tests build on the comparison functions. The strict parsers trim first and write their
 * output only on success.
 */
#include "Core/Strings.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
char FoldAscii(char C) { return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C; }
}

FString Printf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    // The measuring pass uses up Args, so the writing pass needs its own copy.
    va_list Copy;
    va_copy(Copy, Args);
    const int Needed = std::vsnprintf(nullptr, 0, Format, Args);
    va_end(Args);
    FString Out;
    if (Needed > 0)
    {
        Out.resize(size_t(Needed));
        // The extra byte is for the terminating null, which lands on the string's own terminator.
        // Without the +1 the last character would be cut off.
        std::vsnprintf(Out.data(), size_t(Needed) + 1, Format, Copy);
    }
    va_end(Copy);
    return Out;
}

namespace Str
{
FString ToLower(std::string_view S)
{
    FString Out(S);
    for (char& C : Out)
        C = FoldAscii(C);
    return Out;
}

FString ToUpper(std::string_view S)
{
    FString Out(S);
    for (char& C : Out)
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
    return Out;
}

uint32 HashIgnoreCase(std::string_view S)
{
    uint32 Hash = 2166136261u;
    for (const char C : S)
    {
        // The unsigned cast stops bytes above 127 from sign-extending into the upper bits, which
        // would make the hash depend on whether char is signed.
        Hash ^= uint32((unsigned char)FoldAscii(C));
        Hash *= 16777619u;
    }
    return Hash;
}

int CompareIgnoreCase(std::string_view A, std::string_view B)
{
    const size_t N = A.size() < B.size() ? A.size() : B.size();
    for (size_t I = 0; I < N; ++I)
    {
        // Compared as unsigned bytes, so UTF-8 text sorts after ASCII on every platform.
        const unsigned char CA = (unsigned char)FoldAscii(A[I]);
        const unsigned char CB = (unsigned char)FoldAscii(B[I]);
        if (CA != CB)
            return CA < CB ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "ab" before "ABC".
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool EqualsIgnoreCase(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && CompareIgnoreCase(A, B) == 0;
}

bool StartsWith(std::string_view S, std::string_view Prefix, bool bIgnoreCase)
{
    if (Prefix.size() > S.size())
        return false;
    const std::string_view Head = S.substr(0, Prefix.size());
    return bIgnoreCase ? EqualsIgnoreCase(Head, Prefix) : Head == Prefix;
}

bool EndsWith(std::string_view S, std::string_view Suffix, bool bIgnoreCase)
{
    if (Suffix.size() > S.size())
        return false;
    const std::string_view Tail = S.substr(S.size() - Suffix.size());
    return bIgnoreCase ? EqualsIgnoreCase(Tail, Suffix) : Tail == Suffix;
}

int32 Find(std::string_view S, std::string_view Part, bool bIgnoreCase, size_t From)
{
    // An empty Part is found at From itself, up to and including the end of S.
    if (Part.empty())
        return From <= S.size() ? int32(From) : INDEX_NONE;
    if (!bIgnoreCase)
    {
        const size_t At = S.find(Part, From);
        return At == std::string_view::npos ? INDEX_NONE : int32(At);
    }
    for (size_t I = From; I + Part.size() <= S.size(); ++I)
        if (EqualsIgnoreCase(S.substr(I, Part.size()), Part))
            return int32(I);
    return INDEX_NONE;
}

bool Contains(std::string_view S, std::string_view Part, bool bIgnoreCase)
{
    return Find(S, Part, bIgnoreCase) != INDEX_NONE;
}

FString Replace(std::string_view S, std::string_view From, std::string_view To)
{
    // An empty From would match at Pos without ever moving it, and the loop would not end.
    if (From.empty())
        return FString(S);
    FString Out;
    size_t Pos = 0;
    while (true)
    {
        const size_t At = S.find(From, Pos);
        if (At == std::string_view::npos)
            break;
        Out.append(S.substr(Pos, At - Pos));
        Out.append(To);
        // The search resumes after the match in S, so inserted text is not scanned again:
        // replacing "aa" by "a" in "aaa" gives "aa".
        Pos = At + From.size();
    }
    Out.append(S.substr(Pos));
    return Out;
}

FString Trim(std::string_view S)
{
    size_t B = 0, E = S.size();
    while (B < E && std::isspace((unsigned char)S[B]))
        ++B;
    while (E > B && std::isspace((unsigned char)S[E - 1]))
        --E;
    return FString(S.substr(B, E - B));
}

std::vector<FString> Split(std::string_view S, std::string_view Delimiter, bool bCullEmpty)
{
    std::vector<FString> Out;
    // An empty delimiter leaves the text whole, since searching for it would never advance.
    if (Delimiter.empty())
    {
        if (!S.empty() || !bCullEmpty)
            Out.emplace_back(S);
        return Out;
    }
    size_t Pos = 0;
    while (true)
    {
        const size_t At = S.find(Delimiter, Pos);
        const std::string_view Piece = S.substr(Pos, At == std::string_view::npos ? std::string_view::npos : At - Pos);
        if (!Piece.empty() || !bCullEmpty)
            Out.emplace_back(Piece);
        // Tested after the piece is stored, so the text behind the last delimiter counts too:
        // "a,b," gives "a", "b" and "".
        if (At == std::string_view::npos)
            break;
        Pos = At + Delimiter.size();
    }
    return Out;
}

FString Join(const std::vector<FString>& Parts, std::string_view Delimiter)
{
    FString Out;
    for (size_t I = 0; I < Parts.size(); ++I)
    {
        if (I)
            Out.append(Delimiter);
        Out.append(Parts[I]);
    }
    return Out;
}

std::u32string DecodeUtf8(std::string_view S)
{
    std::u32string Out;
    // Each code point uses up at least one byte, so the byte count is enough room.
    Out.reserve(S.size());
    size_t I = 0;
    while (I < S.size())
    {
        const unsigned char C = (unsigned char)S[I];
        int Len = 0;
        char32_t CP = 0;
        // The lead byte's high bits give the sequence length and its low bits start the code
        // point; each continuation byte adds six bits. For E2 82 AC the value goes 0x2, 0x82,
        // 0x20AC.
        if (C < 0x80) { CP = C; Len = 1; }
        else if ((C & 0xE0) == 0xC0) { CP = C & 0x1F; Len = 2; }
        else if ((C & 0xF0) == 0xE0) { CP = C & 0x0F; Len = 3; }
        else if ((C & 0xF8) == 0xF0) { CP = C & 0x07; Len = 4; }
        else { Out.push_back(0xFFFD); ++I; continue; }
        // A sequence cut off by the end of the text becomes a single U+FFFD and ends the decoding.
        if (I + size_t(Len) > S.size()) { Out.push_back(0xFFFD); break; }
        bool bOk = true;
        for (int K = 1; K < Len; ++K)
        {
            const unsigned char CC = (unsigned char)S[I + size_t(K)];
            if ((CC & 0xC0) != 0x80) { bOk = false; break; }
            CP = (CP << 6) | (CC & 0x3F);
        }
        // Only the lead byte is skipped, so a valid character right behind it survives: C3 41
        // gives U+FFFD and then 'A'.
        if (!bOk) { Out.push_back(0xFFFD); ++I; continue; }
        Out.push_back(CP);
        I += size_t(Len);
    }
    return Out;
}

FString EncodeUtf8(std::u32string_view S)
{
    FString Out;
    for (char32_t CP : S)
    {
        if (CP < 0x80) Out.push_back(char(CP));
        else if (CP < 0x800) { Out.push_back(char(0xC0 | (CP >> 6))); Out.push_back(char(0x80 | (CP & 0x3F))); }
        else if (CP < 0x10000)
        {
            // U+20AC splits into 0x2, 0x02 and 0x2C, giving the bytes E2 82 AC.
            Out.push_back(char(0xE0 | (CP >> 12)));
            Out.push_back(char(0x80 | ((CP >> 6) & 0x3F)));
            Out.push_back(char(0x80 | (CP & 0x3F)));
        }
        else
        {
            Out.push_back(char(0xF0 | (CP >> 18)));
            Out.push_back(char(0x80 | ((CP >> 12) & 0x3F)));
            Out.push_back(char(0x80 | ((CP >> 6) & 0x3F)));
            Out.push_back(char(0x80 | (CP & 0x3F)));
        }
    }
    return Out;
}

int32 CodePointCount(std::string_view S)
{
    int32 N = 0;
    // Continuation bytes have the top bits 10, so counting the other bytes counts the characters
    // without decoding them.
    for (char C : S)
        if (((unsigned char)C & 0xC0) != 0x80)
            ++N;
    return N;
}

int32 ToInt(std::string_view S)
{
    // strtol needs a terminating null, which a string_view does not promise.
    const FString T(S);
    return int32(std::strtol(T.c_str(), nullptr, 10));
}

double ToDouble(std::string_view S)
{
    const FString T(S);
    return std::strtod(T.c_str(), nullptr);
}

float ToFloat(std::string_view S) { return float(ToDouble(S)); }

bool TryParseInt(std::string_view S, int32& Out)
{
    const FString T = Trim(S);
    // strtol would stop at once on empty text with End on the null, which the check below would
    // take for a valid 0.
    if (T.empty())
        return false;
    char* End = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would reject a good
    // number.
    errno = 0;
    const long V = std::strtol(T.c_str(), &End, 10);
    // errno catches values too big for long; the range test catches those that fit a 64-bit long
    // but not int32, such as 2147483648. A leftover character rejects "12px".
    if (errno || *End != '\0' || V < INT32_MIN || V > INT32_MAX)
        return false;
    Out = int32(V);
    return true;
}

bool TryParseDouble(std::string_view S, double& Out)
{
    const FString T = Trim(S);
    if (T.empty())
        return false;
    char* End = nullptr;
    const double V = std::strtod(T.c_str(), &End);
    if (*End != '\0')
        return false;
    Out = V;
    return true;
}

bool TryParseFloat(std::string_view S, float& Out)
{
    double V = 0.0;
    if (!TryParseDouble(S, V))
        return false;
    Out = float(V);
    return true;
}

// %g keeps six significant digits and drops trailing zeros, so 0.50 prints as "0.5".
FString SanitizeFloat(double Value) { return Printf("%g", Value); }
}
