#pragma once

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace TestSupport {

// What OpenSSL's own CMS reader takes out of a signed envelope: its content, or
// nothing when the bytes are no SignedData or carry none. The way the program
// read envelopes before; the tests hold the lighter reader to it, and the
// benchmarks use it as the least any reader must do.
inline std::optional<QByteArray> cmsContent(QByteArrayView bytes) {
    const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
    CMS_ContentInfo* cms = bytes.isEmpty() ? nullptr : d2i_CMS_ContentInfo(nullptr, &cursor, long(bytes.size()));
    std::optional<QByteArray> content;
    if (cms && OBJ_obj2nid(CMS_get0_type(cms)) == NID_pkcs7_signed) {
        ASN1_OCTET_STRING** signedContent = CMS_get0_content(cms);
        if (signedContent && *signedContent)
            content = QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*signedContent)),
                                 ASN1_STRING_length(*signedContent));
    }
    CMS_ContentInfo_free(cms);
    ERR_clear_error();
    return content;
}

}  // namespace TestSupport
