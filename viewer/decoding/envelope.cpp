#include "viewer/decoding/envelope.h"

#include <openssl/asn1t.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <climits>

// OpenSSL's CMS reader decodes every certificate and its public key, which
// costs more than the rest of an invoice's decoding. These templates describe
// the same ContentInfo and SignedData (RFC 5652) to the same ASN.1 decoder,
// but keep the certificates, CRLs and signer infos as undecoded elements: the
// decoder still checks their tags and lengths, nothing inside them.
namespace EnvelopeAsn1 {

struct EncapsulatedContentInfo {
    ASN1_OBJECT* eContentType;
    ASN1_OCTET_STRING* eContent;  // absent when the signature is detached
};

struct SignedData {
    int32_t version;
    STACK_OF(X509_ALGOR) * digestAlgorithms;
    EncapsulatedContentInfo* encapContentInfo;
    STACK_OF(ASN1_TYPE) * certificates;
    STACK_OF(ASN1_TYPE) * crls;
    STACK_OF(ASN1_TYPE) * signerInfos;
};

struct ContentInfo {
    ASN1_OBJECT* contentType;
    SignedData* signedData;  // for signed data
    ASN1_TYPE* other;        // for every other content type
};

}  // namespace EnvelopeAsn1

namespace {

using EnvelopeAsn1::ContentInfo;
using EnvelopeAsn1::EncapsulatedContentInfo;
using EnvelopeAsn1::SignedData;

// clang-format off
ASN1_SEQUENCE(EncapsulatedContentInfo) = {
    ASN1_SIMPLE(EncapsulatedContentInfo, eContentType, ASN1_OBJECT),
    ASN1_EXP_OPT(EncapsulatedContentInfo, eContent, ASN1_OCTET_STRING, 0),
} static_ASN1_SEQUENCE_END(EncapsulatedContentInfo)

ASN1_SEQUENCE(SignedData) = {
    ASN1_EMBED(SignedData, version, INT32),
    ASN1_SET_OF(SignedData, digestAlgorithms, X509_ALGOR),
    ASN1_SIMPLE(SignedData, encapContentInfo, EncapsulatedContentInfo),
    ASN1_IMP_SEQUENCE_OF_OPT(SignedData, certificates, ASN1_ANY, 0),
    ASN1_IMP_SET_OF_OPT(SignedData, crls, ASN1_ANY, 1),
    ASN1_SET_OF(SignedData, signerInfos, ASN1_ANY),
} static_ASN1_SEQUENCE_END(SignedData)

// The content's type decides how it is read, as in CMS itself; any other
// type is taken whole, and then refused.
const ASN1_TEMPLATE kOtherContent = ASN1_EXP(ContentInfo, other, ASN1_ANY, 0);

ASN1_ADB(ContentInfo) = {
    ADB_ENTRY(NID_pkcs7_signed, ASN1_EXP(ContentInfo, signedData, SignedData, 0)),
} ASN1_ADB_END(ContentInfo, 0, contentType, 0, &kOtherContent, nullptr);

ASN1_SEQUENCE(ContentInfo) = {
    ASN1_SIMPLE(ContentInfo, contentType, ASN1_OBJECT),
    ASN1_ADB_OBJECT(ContentInfo),
} static_ASN1_SEQUENCE_END(ContentInfo)
// clang-format on

}  // namespace

void SignedContent::Release::operator()(ContentInfo* envelope) const {
    ASN1_item_free(reinterpret_cast<ASN1_VALUE*>(envelope), ASN1_ITEM_rptr(ContentInfo));
}

SignedContent PKCS7SignedData(QByteArrayView envelope) {
    SignedContent content;
    if (envelope.isEmpty() || envelope.size() > LONG_MAX)
        return content;
    // Parsed straight from memory: the decoder reassembles BER chunks into one
    // string, and nothing else of the file is copied.
    const auto* cursor = reinterpret_cast<const unsigned char*>(envelope.data());
    auto* parsed = reinterpret_cast<ContentInfo*>(
        ASN1_item_d2i(nullptr, &cursor, long(envelope.size()), ASN1_ITEM_rptr(ContentInfo)));
    if (!parsed) {
        // Not an envelope is an ordinary answer here, not an error to keep.
        ERR_clear_error();
        return content;
    }
    content.m_envelope.reset(parsed);
    if (OBJ_obj2nid(parsed->contentType) != NID_pkcs7_signed || !parsed->signedData)
        return content;
    const ASN1_OCTET_STRING* signedContent = parsed->signedData->encapContentInfo->eContent;
    if (!signedContent)  // detached
        return content;
    content.m_bytes = QByteArrayView(reinterpret_cast<const char*>(ASN1_STRING_get0_data(signedContent)),
                                     ASN1_STRING_length(signedContent));
    return content;
}
