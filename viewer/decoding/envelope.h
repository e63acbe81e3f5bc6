#pragma once

#include <QByteArrayView>
#include <memory>

namespace EnvelopeAsn1 {
struct ContentInfo;
}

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
        void operator()(EnvelopeAsn1::ContentInfo* envelope) const;
    };
    std::unique_ptr<EnvelopeAsn1::ContentInfo, Release> m_envelope;
    QByteArrayView m_bytes;
};

// The content of an attached signed-data envelope in DER or BER (indefinite
// lengths, content in chunks), whoever the signers are and however they are
// named. Empty for anything else: detached signatures, other CMS types,
// truncated envelopes, text. No signature or certificate is verified, and the
// certificates, CRLs and signer infos are not even decoded: only their
// framing is read, since the program never looks at them.
SignedContent PKCS7SignedData(QByteArrayView envelope);
