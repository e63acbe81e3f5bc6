#pragma once

#include <QByteArray>
#include <QString>

// Invoice files made in code: small FatturaPA documents and the envelopes real
// files come in, signed with a throw-away key and certificate made on first use.
namespace Fixtures {

struct Invoice {
    QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The root's qualified name and its namespace declaration.
    QByteArray root = "p:FatturaElettronica";
    QByteArray rootNamespace = "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\"";
    // Bytes as they stand in the file: escaped, in the file's encoding.
    QByteArray supplier = "Rossi &amp; Figli S.r.l.";
    QByteArray description = "Consulenza";
    int lines = 12;  // detail lines, to give the file some size
    QByteArray lineEnd = "\n";
    bool byteOrderMark = false;
};
QByteArray invoice(const Invoice& wanted = {});

struct Signing {
    bool cades = false;  // signing-certificate-v2 attribute, as CAdES signers add
    bool keyId = false;  // signer named by subject key identifier
    bool detached = false;
};
// An attached signed-data envelope in DER.
QByteArray signedDer(const QByteArray& content, const Signing& how = {});
// The same envelope as OpenSSL streams it: BER with indefinite lengths.
QByteArray signedStreamed(const QByteArray& content);
// A DER envelope re-encoded as BER: indefinite lengths on the way down to the
// content, and the content as a constructed string in chunks of that size.
QByteArray indefinite(const QByteArray& der, const QByteArray& content, int chunk);
// A CMS object that is not signed data: plain "data" content.
QByteArray cmsData(const QByteArray& content);

// Base64 in lines of that length (0: one line) ended by lineEnd.
QByteArray base64(const QByteArray& bytes, int lineLength, const QByteArray& lineEnd);

}  // namespace Fixtures
