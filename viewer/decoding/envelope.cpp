#include "viewer/decoding/envelope.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <array>
#include <climits>

void SignedContent::Release::operator()(CMS_ContentInfo_st* envelope) const { CMS_ContentInfo_free(envelope); }

SignedContent PKCS7SignedData(QByteArrayView envelope) {
    SignedContent content;
    if (envelope.isEmpty() || envelope.size() > LONG_MAX)
        return content;
    // Parsed straight from memory: the decoder reassembles BER chunks into one
    // string, and nothing else of the file is copied.
    const auto* cursor = reinterpret_cast<const unsigned char*>(envelope.data());
    CMS_ContentInfo* parsed = d2i_CMS_ContentInfo(nullptr, &cursor, long(envelope.size()));
    if (!parsed) {
        // Not an envelope is an ordinary answer here, not an error to keep.
        ERR_clear_error();
        return content;
    }
    content.m_envelope.reset(parsed);
    if (OBJ_obj2nid(CMS_get0_type(parsed)) != NID_pkcs7_signed)
        return content;
    ASN1_OCTET_STRING** signedContent = CMS_get0_content(parsed);
    if (!signedContent || !*signedContent)  // detached
        return content;
    content.m_bytes = QByteArrayView(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*signedContent)),
                                     ASN1_STRING_length(*signedContent));
    return content;
}

namespace {

constexpr std::array<signed char, 256> base64Values() {
    std::array<signed char, 256> values{};
    values.fill(-1);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return values;
}

constexpr std::array<signed char, 256> kBase64 = base64Values();

// Windows-1252 0x80-0x9F; the undefined five keep their own value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t windows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t(byte);
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

QByteArray DecodeBase64(QByteArrayView text) {
    QByteArray bytes(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char* out = bytes.data();
    quint32 bits = 0;
    int count = 0;  // bits held, fewer than 8 between characters
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // PEM armour ("-----BEGIN PKCS7-----"): its letters are Base64 characters too.
        if (lineStart && text.sliced(i).startsWith("-----")) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        lineStart = c == '\n';
        if (c == '=')
            break;
        const int value = kBase64[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        bits = (bits << 6) | quint32(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *out++ = char((bits >> count) & 0xFF);
        }
    }
    // Bits left over (fewer than a byte) are the padding of the last group.
    bytes.truncate(out - bytes.constData());
    return bytes;
}

void appendWindows1252AsUtf8(QByteArray& utf8, QByteArrayView bytes) {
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
    if (!content.startsWith("<?xml") || content.size() < 6 || !isXmlBlank(content[5]))
        return {};
    const qsizetype end = content.indexOf("?>");
    if (end < 0)
        return {};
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
        if (name.isEmpty() || i >= declaration.size() || declaration[i] != '=')
            return {};
        ++i;
        while (i < declaration.size() && isXmlBlank(declaration[i]))
            ++i;
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
            return {};
        const char quote = declaration[i++];
        const qsizetype valueEnd = declaration.indexOf(quote, i);
        if (valueEnd < 0)
            return {};
        if (name == "encoding")
            return declaration.sliced(i, valueEnd - i);
        i = valueEnd + 1;
    }
    return {};
}
