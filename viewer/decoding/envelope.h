#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

struct CMS_ContentInfo_st;

// The signed content of a CMS (PKCS#7) signed-data envelope. It stays inside
// the parsed envelope, which this object owns, so reading it copies nothing.
class SignedContent {
public:
    SignedContent() = default;

    QByteArrayView bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    friend SignedContent PKCS7SignedData(QByteArrayView envelope);
    struct Release {
        void operator()(CMS_ContentInfo_st* envelope) const;
    };
    std::unique_ptr<CMS_ContentInfo_st, Release> m_envelope;
    QByteArrayView m_bytes;
};

// The content of an attached signed-data envelope in DER or BER (indefinite
// lengths, content in chunks), whoever the signers are and however they are
// named. Empty for anything else: detached signatures, other CMS types,
// truncated envelopes, text. No signature or certificate is verified.
SignedContent PKCS7SignedData(QByteArrayView envelope);

// The bytes a Base64 text stands for. Every character outside the alphabet
// (line ends, blanks) is skipped; the first "=" ends the data.
QByteArray DecodeBase64(QByteArrayView text);

// Appends Windows-1252 bytes as UTF-8. The five bytes the code page leaves
// undefined become the control characters of the same value: nothing is lost.
void appendWindows1252AsUtf8(QByteArray& utf8, QByteArrayView bytes);

// The value of the encoding named by the XML declaration that opens the
// content (after an optional UTF-8 byte-order mark), as a view into it; a
// null view when there is no declaration or it names no encoding.
QByteArrayView xmlDeclarationEncoding(QByteArrayView content);
