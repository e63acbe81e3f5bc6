/*
 * Prepares invoice bytes for the XML parser: it decodes Base64 within the text's own buffer,
 * rewrites Windows-1252 as UTF-8, and reads the encoding named in an XML declaration without
 * parsing the document. The functions share constant tables and keep no state between calls. The
 * view returned by xmlDeclarationEncoding points into the caller's content, and the invoice
 * decoder depends on that: it finds the name's offset by pointer subtraction and converts the text
 * on either side of it.
 */
#include "viewer/decoding/text_encoding.h"

#include <array>

namespace {

constexpr std::array<qint16, 256> base64Values() {
    std::array<qint16, 256> values{};
    // -1 marks a byte outside the alphabet; 0 cannot, as it is the value of 'A'.
    values.fill(-1);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = qint16(i);
    return values;
}

constexpr std::array<qint16, 256> kBase64 = base64Values();

// Windows-1252 0x80-0x9F; the undefined five keep their own value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t windows1252(unsigned char byte) {
    // Outside 0x80-0x9F a Windows-1252 byte equals its Unicode code point.
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t(byte);
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void DecodeBase64InPlace(QByteArray& text) {
    // Output never overtakes input: four characters give at most three bytes,
    // and skipped characters only widen the gap.
    char* const data = text.data();
    const qsizetype size = text.size();
    char* out = data;
    quint32 bits = 0;
    int count = 0;  // bits held, fewer than 8 between characters
    bool lineStart = true;
    qsizetype i = 0;
    while (i < size) {
        // Whole groups of four on a byte boundary, the bulk of any line.
        while (count == 0 && size - i >= 4) {
            const auto* in = reinterpret_cast<const unsigned char*>(data + i);
            const int a = kBase64[in[0]], b = kBase64[in[1]], c = kBase64[in[2]], d = kBase64[in[3]];
            // A -1 keeps its sign bit through the OR, so one test covers all four. Line breaks,
            // '=' and the dashes of PEM armour thus fall to the slower path below.
            if ((a | b | c | d) < 0)
                break;
            // "TWFu" has the values 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man".
            const quint32 group = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
            *out++ = char(group >> 16);
            *out++ = char(group >> 8);
            *out++ = char(group);
            i += 4;
            lineStart = false;
        }
        if (i >= size)
            break;
        const char c = data[i];
        // PEM armour: its letters are Base64 characters too.
        if (lineStart && QByteArrayView(data + i, size - i).startsWith("-----")) {
            // Stops on the line feed, not after it, so that the next turn reads it and sets
            // lineStart again.
            while (i < size && data[i] != '\n')
                ++i;
            continue;
        }
        ++i;
        // Must precede the skip below, since a line feed is itself outside the alphabet.
        lineStart = c == '\n';
        // Padding ends the data; whatever follows is dropped.
        if (c == '=')
            break;
        const int value = kBase64[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        // For "TQ==", 19 and 16 give 0x4D0 with 12 bits held; shifting out 4 yields 0x4D, 'M', and
        // the 4 left are dropped. Older bits stay above and are masked off.
        bits = (bits << 6) | quint32(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *out++ = char((bits >> count) & 0xFF);
        }
    }
    // Bits left over (fewer than a byte) are the padding of the last group.
    text.truncate(out - data);
}

void appendWindows1252AsUtf8(QByteArray& utf8, QByteArrayView bytes) {
    // Measures first, so the buffer grows once; both passes must split at the same limits. 0x80
    // becomes U+20AC and takes three bytes, 0xE8 takes two. The input must not lie inside utf8,
    // because resize may move it.
    qsizetype size = 0;
    for (const char c : bytes) {
        const char16_t unit = windows1252(static_cast<unsigned char>(c));
        size += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    const qsizetype start = utf8.size();
    utf8.resize(start + size);
    char* out = utf8.data() + start;
    for (const char c : bytes) {
        const char16_t unit = windows1252(static_cast<unsigned char>(c));
        if (unit < 0x80) {
            *out++ = char(unit);
        } else if (unit < 0x800) {
            *out++ = char(0xC0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3F));
        } else {
            *out++ = char(0xE0 | (unit >> 12));
            *out++ = char(0x80 | ((unit >> 6) & 0x3F));
            *out++ = char(0x80 | (unit & 0x3F));
        }
    }
}

QByteArrayView xmlDeclarationEncoding(QByteArrayView content) {
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    // The blank is required, or "<?xml-stylesheet" would pass for a declaration.
    if (!content.startsWith("<?xml") || content.size() < 6 || !isXmlBlank(content[5]))
        return {};
    const qsizetype end = content.indexOf("?>");
    if (end < 0)
        return {};
    // Bounds the scan, so an unclosed quote cannot run on into the document.
    const QByteArrayView declaration = content.first(end);
    // Pseudo-attributes one by one, so a value never passes for a name.
    qsizetype i = 5;
    while (i < declaration.size()) {
        while (i < declaration.size() && isXmlBlank(declaration[i]))
            ++i;
        const qsizetype nameStart = i;
        while (i < declaration.size() && declaration[i] != '=' && !isXmlBlank(declaration[i]))
            ++i;
        const QByteArrayView name = declaration.sliced(nameStart, i - nameStart);
        while (i < declaration.size() && isXmlBlank(declaration[i]))
            ++i;
        // Blanks before "?>" also end here, with an empty name.
        if (name.isEmpty() || i >= declaration.size() || declaration[i] != '=')
            return {};
        ++i;
        while (i < declaration.size() && isXmlBlank(declaration[i]))
            ++i;
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
            return {};
        const char quote = declaration[i++];
        // Only the quote character that opened the value closes it.
        const qsizetype valueEnd = declaration.indexOf(quote, i);
        if (valueEnd < 0)
            return {};
        if (name == "encoding")
            return declaration.sliced(i, valueEnd - i);
        i = valueEnd + 1;
    }
    return {};
}
