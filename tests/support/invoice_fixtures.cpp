/*
 * Builds invoice XML as text and wraps bytes in CMS envelopes with OpenSSL, all in memory. The
 * signing functions share one lazily made key and certificate, while the plain data envelope needs
 * neither. The indefinite-length form is made from a finished DER envelope by walking its elements
 * recursively, so the caller passes the same content bytes that went into that envelope. Results
 * that are checked and found bad end in a std::runtime_error.
 */
#include "support/invoice_fixtures.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/ec.h>
#include <openssl/ess.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QByteArrayView>
#include <stdexcept>

namespace Fixtures {

// Values go into the XML as given, with no escaping, so a caller can place entities or bytes of
// another encoding in them.
QByteArray invoice(const Invoice& wanted) {
    const QByteArray& e = wanted.lineEnd;
    QByteArray xml;
    // The mark has to precede everything else, the declaration included.
    if (wanted.byteOrderMark)
        xml += "\xEF\xBB\xBF";
    if (!wanted.declaration.isEmpty())
        xml += wanted.declaration + e;
    xml += "<" + wanted.root + " versione=\"FPR12\" " + wanted.rootNamespace + ">" + e;
    xml += "  <FatturaElettronicaHeader>" + e;
    xml +=
        "    <DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese><IdCodice>01234567890</IdCodice>"
        "</IdTrasmittente><ProgressivoInvio>00001</ProgressivoInvio><FormatoTrasmissione>FPR12"
        "</FormatoTrasmissione><CodiceDestinatario>0000000</CodiceDestinatario></DatiTrasmissione>" +
        e;
    xml +=
        "    <CedentePrestatore><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>01234567890"
        "</IdCodice></IdFiscaleIVA><Anagrafica><Denominazione>" +
        wanted.supplier +
        "</Denominazione></Anagrafica><RegimeFiscale>RF01</RegimeFiscale></DatiAnagrafici></CedentePrestatore>" + e;
    xml +=
        "    <CessionarioCommittente><DatiAnagrafici><CodiceFiscale>BNCNNA80A41H501X</CodiceFiscale>"
        "<Anagrafica><Nome>Anna</Nome><Cognome>Bianchi</Cognome></Anagrafica></DatiAnagrafici>"
        "</CessionarioCommittente>" +
        e;
    xml += "  </FatturaElettronicaHeader>" + e;
    xml += "  <FatturaElettronicaBody>" + e;
    xml +=
        "    <DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento><Divisa>EUR</Divisa>"
        "<Data>2019-10-02</Data><Numero>123/A</Numero></DatiGeneraliDocumento></DatiGenerali>" +
        e;
    xml += "    <DatiBeniServizi>" + e;
    // Only the first detail line carries the wanted description; the others read "Riga 2", "Riga
    // 3" and so on.
    for (int line = 1; line <= wanted.lines; ++line) {
        const QByteArray n = QByteArray::number(line);
        xml += "      <DettaglioLinee><NumeroLinea>" + n + "</NumeroLinea><Descrizione>" +
               (line == 1 ? wanted.description : "Riga " + n) +
               "</Descrizione><Quantita>1.00</Quantita><PrezzoUnitario>10.00</PrezzoUnitario>"
               "<PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>" +
               e;
    }
    // The totals follow the line count, each line being 10.00 with 2.20 of tax: 12 lines give
    // 120.00 and 26.40.
    xml += "      <DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>" +
           QByteArray::number(wanted.lines * 10) + ".00</ImponibileImporto><Imposta>" +
           QByteArray::number(wanted.lines * 2.2, 'f', 2) +
           "</Imposta><EsigibilitaIVA>I</EsigibilitaIVA></DatiRiepilogo>" + e;
    xml += "    </DatiBeniServizi>" + e;
    xml += "  </FatturaElettronicaBody>" + e;
    xml += "</" + wanted.root + ">" + e;
    return xml;
}

namespace {

[[noreturn]] void fail(const char* what) { throw std::runtime_error(what); }

// One key and self-signed certificate for the whole run.
struct Signer {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;

    Signer() {
        key = EVP_EC_gen("P-256");
        certificate = X509_new();
        if (!key || !certificate)
            fail("no key");
        // The field counts from zero, so 2 means X.509 v3, the version that allows the extension
        // added below.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        // Valid for 24 hours from the moment of creation.
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24L * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Firmatario di prova"), -1, -1, 0);
        // Issuer equal to subject makes it self-signed. The name belongs to the certificate, so it
        // is not freed here.
        X509_set_issuer_name(certificate, name);
        // Signers named by key id need the certificate to carry one.
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // The "hash" form of the key identifier is computed from the subject's public key, which
        // must therefore be set before this point.
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* keyId = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_key_identifier, "hash");
        if (!keyId || !X509_add_ext(certificate, keyId, -1))
            fail("no key id");
        // X509_add_ext stored a copy, so this one is still ours to free.
        X509_EXTENSION_free(keyId);
        // Signing comes last because the signature covers all the fields and extensions set above.
        if (!X509_sign(certificate, key, EVP_sha256()))
            fail("certificate not signed");
    }
    ~Signer() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

// Built on the first call and kept until the program exits; callers borrow the key and certificate
// and must not free them.
Signer& signer() {
    static Signer one;
    return one;
}

// Copies the bytes out, since the pointer leads into the BIO's own buffer and dies with it.
QByteArray drain(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

QByteArray writeDer(CMS_ContentInfo* cms) {
    BIO* out = BIO_new(BIO_s_mem());
    if (!i2d_CMS_bio(out, cms))
        fail("not written");
    QByteArray der = drain(out);
    BIO_free(out);
    return der;
}

// Minimal DER reading: the tag byte and the length of one element.
struct Element {
    unsigned char tag;
    // Bytes taken by tag and length together; the value starts right after them.
    qsizetype header;
    qsizetype length;
};

// Expects a one-byte tag and a definite length. For 30 82 01 0A the low bits of 82 announce two
// length bytes, giving length 266 and header 4.
Element element(QByteArrayView der) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(der[i]); };
    Element e{byte(0), 2, byte(1)};
    if (e.length & 0x80) {
        const int count = int(e.length & 0x7F);
        e.length = 0;
        for (int i = 0; i < count; ++i)
            e.length = (e.length << 8) | byte(2 + i);
        e.header += count;
    }
    return e;
}

// Lengths below 128 take one byte; longer ones get a count byte first, so 300 becomes 82 01 2C.
QByteArray lengthOf(qsizetype length) {
    if (length < 0x80)
        return QByteArray(1, char(length));
    QByteArray bytes;
    for (qsizetype rest = length; rest; rest >>= 8)
        bytes.prepend(char(rest & 0xFF));
    return char(0x80 | bytes.size()) + bytes;
}

// Re-encodes the elements of `der`, those that hold `content` with
// indefinite lengths, and the content string itself in chunks.
QByteArray reencode(QByteArrayView der, const char* content, qsizetype contentSize, int chunk) {
    QByteArray out;
    while (!der.isEmpty()) {
        const Element e = element(der);
        const QByteArrayView whole = der.first(e.header + e.length);
        const QByteArrayView value = whole.sliced(e.header);
        // Compares addresses, not bytes: content must point into the buffer that der views, and
        // the recursion keeps to views of that same buffer.
        const bool holds = content >= value.data() && content + contentSize <= value.data() + value.size();
        if (holds && e.tag == 0x04 && value.data() == content) {
            // 0x24 is the octet string tag 0x04 with the constructed bit 0x20 set, and 0x80
            // announces an indefinite length.
            out += char(0x24);
            out += char(0x80);
            // Ten bytes in chunks of 4 become pieces of 4, 4 and 2. The chunk must be above zero
            // or the loop would not advance.
            for (qsizetype at = 0; at < value.size(); at += chunk) {
                const QByteArrayView piece = value.sliced(at, qMin<qsizetype>(chunk, value.size() - at));
                out += char(0x04) + lengthOf(piece.size());
                out += piece;
            }
            // Two zero bytes close an indefinite length.
            out += QByteArray(2, '\0');
        } else if (holds && (e.tag & 0x20)) {
            // An enclosing element keeps its tag but loses its definite length, which would no
            // longer match the rewritten value.
            out += char(e.tag);
            out += char(0x80);
            out += reencode(value, content, contentSize, chunk);
            out += QByteArray(2, '\0');
        } else {
            // Elements off the path to the content, such as the signer's data, are copied byte for
            // byte.
            out += whole;
        }
        der = der.sliced(whole.size());
    }
    return out;
}

}  // namespace

QByteArray signedDer(const QByteArray& content, const Signing& how) {
    // CMS_BINARY keeps OpenSSL from translating line ends, so the content stays exactly as passed.
    const unsigned flags = CMS_BINARY | (how.detached ? CMS_DETACHED : 0);
    // Starts without a signer and unfinished, leaving room to add attributes before CMS_final
    // signs.
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, flags | CMS_PARTIAL);
    CMS_SignerInfo* info =
        CMS_add1_signer(cms, signer().certificate, signer().key, EVP_sha256(), flags | (how.keyId ? CMS_USE_KEYID : 0));
    if (!cms || !info)
        fail("no signer");
    if (how.cades) {
        // The final 1 also puts the certificate's issuer and serial number in the reference.
        ESS_SIGNING_CERT_V2* reference =
            OSSL_ESS_signing_cert_v2_new_init(EVP_sha256(), signer().certificate, nullptr, 1);
        unsigned char* encoded = nullptr;
        const int size = i2d_ESS_SIGNING_CERT_V2(reference, &encoded);
        if (size <= 0 ||
            !CMS_signed_add1_attr_by_NID(info, NID_id_smime_aa_signingCertificateV2, V_ASN1_SEQUENCE, encoded, size))
            fail("no signing certificate attribute");
        // The attribute holds its own copy of the encoding, which i2d allocated.
        OPENSSL_free(encoded);
        ESS_SIGNING_CERT_V2_free(reference);
    }
    BIO* in = BIO_new_mem_buf(content.constData(), int(content.size()));
    // Digests the content and signs, so signed attributes must already be in place.
    if (!CMS_final(cms, in, nullptr, flags))
        fail("not signed");
    BIO_free(in);
    QByteArray der = writeDer(cms);
    CMS_ContentInfo_free(cms);
    return der;
}

QByteArray signedStreamed(const QByteArray& content) {
    BIO* in = BIO_new_mem_buf(content.constData(), int(content.size()));
    // With CMS_STREAM the content is not read yet: that happens while the envelope is written, so
    // the input BIO must live until then.
    CMS_ContentInfo* cms = CMS_sign(signer().certificate, signer().key, nullptr, in, CMS_BINARY | CMS_STREAM);
    BIO* out = BIO_new(BIO_s_mem());
    if (!cms || !i2d_CMS_bio_stream(out, cms, in, CMS_BINARY | CMS_STREAM))
        fail("not streamed");
    QByteArray ber = drain(out);
    BIO_free(out);
    BIO_free(in);
    CMS_ContentInfo_free(cms);
    return ber;
}

QByteArray indefinite(const QByteArray& der, const QByteArray& content, int chunk) {
    // Takes the first match, so the content must not also occur earlier in the envelope. Empty
    // content matches at offset 0, ahead of any element's value, and the envelope comes back
    // unchanged.
    const qsizetype at = der.indexOf(content);
    if (at < 0)
        fail("content not in the envelope");
    return reencode(der, der.constData() + at, content.size(), chunk);
}

QByteArray cmsData(const QByteArray& content) {
    BIO* in = BIO_new_mem_buf(content.constData(), int(content.size()));
    CMS_ContentInfo* cms = CMS_data_create(in, CMS_BINARY);
    if (!cms)
        fail("no data");
    QByteArray der = writeDer(cms);
    CMS_ContentInfo_free(cms);
    BIO_free(in);
    return der;
}

QByteArray base64(const QByteArray& bytes, int lineLength, const QByteArray& lineEnd) {
    QByteArray text = bytes.toBase64();
    if (lineLength <= 0)
        return text;
    QByteArray lines;
    // The last line gets its line end too: 28 characters at length 12 give lines of 12, 12 and 4,
    // each ended. The one-line form above has none.
    for (qsizetype at = 0; at < text.size(); at += lineLength)
        lines += text.mid(at, lineLength) + lineEnd;
    return lines;
}

}  // namespace Fixtures
