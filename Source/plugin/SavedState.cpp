#include "plugin/SavedState.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace savedstate
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"

// Strict UTF-8 check up to the first zero byte: continuation bytes, overlong
// forms, surrogates and the U+10FFFF limit. (The framework's own check accepts
// a lead byte followed by anything, and its decoder then writes past its buffer.)
bool isValidUtf8 (const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.c_str());
    while (*p != 0)
    {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;

        int extra;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the first continuation byte
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        }
        else
            return false;

        for (int i = 0; i < extra; ++i, ++p)
        {
            const unsigned char lo = i == 0 ? low : 0x80, hi = i == 0 ? high : 0xbf;
            if (*p < lo || *p > hi)
                return false;
        }
    }
    return true;
}

// The framework writes an optional declaration and then plain elements only.
// Processing instructions, comments, CDATA and DOCTYPE after that are refused
// (the framework's parser can loop forever on some malformed ones), and so are
// incomplete character references.
bool hasOnlyPlainMarkup (const std::string& text)
{
    auto start = text.find_first_not_of (" \t\r\n");
    if (start != std::string::npos && text.compare (start, 5, "<?xml") == 0)
    {
        const auto end = text.find ("?>", start);
        if (end == std::string::npos)
            return false;
        start = end + 2;
    }
    if (start == std::string::npos)
        return true;
    if (text.find ("<?", start) != std::string::npos || text.find ("<!", start) != std::string::npos)
        return false;

    // Every reference must be complete: the framework's entity reader runs past
    // the end of the text on a cut-off one such as "&#x".
    for (auto amp = text.find ('&'); amp != std::string::npos; amp = text.find ('&', amp + 1))
    {
        const auto semicolon = text.find (';', amp);
        if (semicolon == std::string::npos)
            return false;
        const auto name = text.substr (amp + 1, semicolon - amp - 1);
        if (name.empty())
            return false;
        if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
            continue;
        const bool hex = name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X');
        const bool dec = name.size() > 1 && name[0] == '#' && ! hex;
        const auto digits = name.substr (hex ? 2 : 1);
        if ((! hex && ! dec) || digits.size() > 8
            || digits.find_first_not_of (hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
            return false;
    }
    return true;
}

// XML forbids naming an attribute twice in one element; the framework's parser
// keeps both, and the second would slip past the checks made on the first.
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    const int count = element.getNumAttributes();
    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;

    for (const auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child))
            return true;
    return false;
}
} // namespace

// The framework's XML-in-binary block: magic, stored length, text.
std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return {};

    // The text ends at the first zero byte, as the framework reads it.
    std::string text (bytes + 8, (size_t) juce::jmin (storedLength, sizeInBytes - 8));
    text.resize (std::char_traits<char>::length (text.c_str()));

    // Text that is not UTF-8, or not the plain markup the framework writes,
    // cannot be a saved state.
    if (! isValidUtf8 (text) || ! hasOnlyPlainMarkup (text))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text.c_str()));
    if (xml != nullptr && repeatsAnAttribute (*xml))
        return {};
    return xml;
}

namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Keeps the leading number's meaning (leading blanks, sign, digits, point,
// exponent; anything after it is ignored, as the framework does) but caps an
// exponent of more than four significant digits at 9999.
juce::String withTameExponent (const juce::String& text)
{
    const auto s = text.toStdString();
    auto i = s.find_first_not_of (" \t\r\n");
    if (i == std::string::npos)
        return text;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    while (i < s.size() && isDigit (s[i]))
        ++i;
    if (i < s.size() && s[i] == '.')
        ++i;
    while (i < s.size() && isDigit (s[i]))
        ++i;
    if (i >= s.size() || (s[i] != 'e' && s[i] != 'E'))
        return text;

    auto j = i + 1;
    const bool negative = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-'))
        ++j;
    auto first = j;
    while (first < s.size() && s[first] == '0')
        ++first;
    auto end = first;
    while (end < s.size() && isDigit (s[end]))
        ++end;
    if (end - first <= 4)
        return text;
    return juce::String (s.substr (0, i) + (negative ? "e-9999" : "e9999"));
}

int saturatedIndex (const juce::String& text)
{
    const auto s = text.trimStart().toStdString();
    long long value = 0;
    const auto* begin = s.data() + (s.size() > 0 && s[0] == '+' ? 1 : 0);
    const auto result = std::from_chars (begin, s.data() + s.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return s.size() > 0 && s[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}
} // namespace

void tameNumbers (juce::ValueTree& tree)
{
    static const juce::Identifier preset { "preset" }, value { "value" };

    if (const auto* index = tree.getPropertyPointer (preset); index != nullptr && index->isString())
        tree.setProperty (preset, saturatedIndex (index->toString()), nullptr);

    for (auto child : tree)
        if (const auto* v = child.getPropertyPointer (value); v != nullptr && v->isString())
        {
            // "nan" would reach the parameter unclamped: treat it like a missing value.
            const auto tamed = withTameExponent (v->toString());
            if (std::isnan (tamed.getDoubleValue()))
                child.removeProperty (value, nullptr);
            else
                child.setProperty (value, tamed, nullptr);
        }
}
} // namespace savedstate
