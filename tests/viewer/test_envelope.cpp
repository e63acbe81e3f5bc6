/*
 * Checks the lighter reader of signed envelopes, PKCS7SignedData, against a second one,
 * cmsContent, and then the text helpers that go with it: in-place Base64, Windows-1252 to UTF-8
 * and the encoding named in an XML declaration. Envelopes come from the signing fixtures, from
 * pieces joined by tlv and signedData, or from damage done to a good one, and both readers get the
 * same bytes. The lighter reader refuses by giving empty content, so many expected values are
 * empty. OpenSSL's error queue outlives a call, so several tests also check that nothing is left
 * in it.
 */
#include <openssl/err.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <optional>

#include "support/cms_content.h"
#include "support/guiless_test_main.h"
#include "support/invoice_fixtures.h"
#include "support/samples.h"
#include "viewer/decoding/envelope.h"
#include "viewer/decoding/text_encoding.h"

namespace {

using TestSupport::cmsContent;

// Both readers on the same bytes: the same content, or both nothing.
bool readersAgree(QByteArrayView bytes) {
    // value_or makes no result equal to an empty one, because the lighter reader has only
    // emptiness to refuse with. The temporaries live until the end of the full expression, so the
    // views stay valid during the comparison.
    return PKCS7SignedData(bytes).bytes() == QByteArrayView(cmsContent(bytes).value_or(QByteArray()));
}

// One DER element, for structures no signing library would write.
QByteArray tlv(unsigned char tag, const QByteArray& value) {
    QByteArray length;
    // Lengths up to 127 fit in the one length byte. From 128 on, its top bit would be read as the
    // mark of the long form.
    if (value.size() < 0x80) {
        length += char(value.size());
    } else {
        // Takes the length apart from its low end and prepends, so the bytes end up most
        // significant first; their number, with the top bit set, then goes in front. For 1000
        // bytes: E8, then 03, then 82, giving 82 03 E8.
        for (qsizetype rest = value.size(); rest; rest >>= 8)
            length.prepend(char(rest & 0xFF));
        length.prepend(char(0x80 | length.size()));
    }
    return char(tag) + length + value;
}

// The two identifiers are whole elements, tag 06 and length 09 included, so they are joined as
// they stand and not wrapped in tlv again.
const QByteArray kSignedDataOid = QByteArray::fromHex("06092a864886f70d010702");
const QByteArray kDataOid = QByteArray::fromHex("06092a864886f70d010701");
const QByteArray kSha256 = tlv(0x30, QByteArray::fromHex("0609608648016503040201"));

// A ContentInfo around a SignedData made of these parts, as they stand.
QByteArray signedData(const QByteArray& version, const QByteArray& digests, const QByteArray& encapsulated,
                      const QByteArray& rest = tlv(0x31, {})) {
    // Each tlv measures what it is given, so the outer lengths stay right even when a part is left
    // out or wrong, and the defect under test is the only one. By default rest is an empty SET of
    // signer infos.
    return tlv(0x30, kSignedDataOid + tlv(0xA0, tlv(0x30, version + digests + encapsulated + rest)));
}
// The content sits in an OCTET STRING (04) inside an explicit tag (A0). Rows below leave out one
// layer or change its tag and expect a refusal.
QByteArray encapsulated(const QByteArray& content) { return tlv(0x30, kDataOid + tlv(0xA0, tlv(0x04, content))); }

const QByteArray kVersion1 = tlv(0x02, QByteArray(1, '\x01'));

QByteArray allBytes() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

QByteArray utf8From1252(QByteArrayView bytes) {
    QByteArray utf8;
    appendWindows1252AsUtf8(utf8, bytes);
    return utf8;
}

}  // namespace

class TestEnvelope : public QObject {
    Q_OBJECT

    QByteArray m_content = Fixtures::invoice({.lines = 40});

private slots:
    void signedContentOfEveryEnvelopeForm_data() {
        QTest::addColumn<QByteArray>("envelope");
        const QByteArray der = Fixtures::signedDer(m_content);
        QVERIFY(m_content.size() > 3000);  // several chunks below
        QTest::newRow("DER") << der;
        QTest::newRow("BER, indefinite lengths, 1000-byte chunks") << Fixtures::indefinite(der, m_content, 1000);
        QTest::newRow("BER, one-byte chunks") << Fixtures::indefinite(der, m_content, 1);
        QTest::newRow("BER as OpenSSL streams it") << Fixtures::signedStreamed(m_content);
        QTest::newRow("CAdES") << Fixtures::signedDer(m_content, {.cades = true});
        QTest::newRow("signer by key id") << Fixtures::signedDer(m_content, {.keyId = true});
        QTest::newRow("CAdES, signer by key id, BER")
            << Fixtures::indefinite(Fixtures::signedDer(m_content, {.cades = true, .keyId = true}), m_content, 1000);
        // Bytes after the outermost element must not matter, so the reader has to go by the
        // envelope's own length.
        QTest::newRow("trailing bytes after the envelope") << der + "\r\n";
        // A time-stamp token's type in place of id-data; the BER form has no
        // lengths to mend around the longer identifier.
        QByteArray nested = Fixtures::indefinite(der, m_content, 1000);
        // Only the first match is replaced, the type in front of the content. The new identifier
        // takes 13 bytes against 11, so in DER the lengths around it would all be two short.
        nested.replace(nested.indexOf(kDataOid), kDataOid.size(), QByteArray::fromHex("060b2a864886f70d0109100104"));
        QTest::newRow("nested content type other than id-data") << nested;
    }
    void signedContentOfEveryEnvelopeForm() {
        QFETCH(QByteArray, envelope);
        // Signing in the data slot may have left errors in OpenSSL's queue. Clearing it first
        // makes the check below speak of this reader alone.
        ERR_clear_error();
        const SignedContent content = PKCS7SignedData(envelope);
        QCOMPARE(content.bytes(), QByteArrayView(m_content));
        // Looked at before cmsContent is called, so that nothing done there counts against the
        // lighter reader.
        QCOMPARE(ERR_peek_error(), 0ul);
        QCOMPARE(cmsContent(envelope), m_content);
    }

    void emptyForAnythingElse_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray der = Fixtures::signedDer(m_content);
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("plain XML") << m_content;
        QTest::newRow("Base64 of an envelope") << Fixtures::base64(der, 64, "\n");
        QTest::newRow("detached signature") << Fixtures::signedDer(m_content, {.detached = true});
        QTest::newRow("CMS data, not signed") << Fixtures::cmsData(m_content);
        QTest::newRow("cut after the header") << der.first(20);
        QTest::newRow("cut in the content") << der.first(der.size() / 2);
        QTest::newRow("last byte missing") << der.first(der.size() - 1);
        // Each end mark is two zero bytes, so cutting four bytes takes the last two marks away
        // while the content itself is still complete.
        QTest::newRow("BER without its end marks") << Fixtures::indefinite(der, m_content, 1000).chopped(4);
        QByteArray random(4096, Qt::Uninitialized);
        // The generator fills 32-bit words, hence 4096 / 4 = 1024 of them, and the fixed seed
        // gives the same bytes on every run.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        random[0] = 0x30;  // looks like a sequence
        QTest::newRow("random bytes") << random;
    }
    void emptyForAnythingElse() {
        QFETCH(QByteArray, bytes);
        ERR_clear_error();
        QVERIFY(PKCS7SignedData(bytes).isEmpty());
        QCOMPARE(ERR_peek_error(), 0ul);  // no stale error for the next caller
        QVERIFY(cmsContent(bytes).value_or(QByteArray()).isEmpty());
    }

    // What the envelope carries makes no difference to either reader: the
    // contents the decoding tests sign, in every form, Base64 decoded in place.
    void everyContentInEveryForm_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("envelope");
        QByteArray large = Fixtures::invoice({.lines = 40});
        // Goes in just before the closing body tag, so the XML stays well formed. With over
        // 150,000 bytes the content needs three length bytes in DER, where the one-byte content
        // needs a single one.
        large.insert(large.indexOf("  </FatturaElettronicaBody>"),
                     "<Allegati><Attachment>" + QByteArray(150000, 'A') + "</Attachment></Allegati>");
        const struct {
            const char* title;
            QByteArray content;
        } contents[] = {
            {"invoice", Fixtures::invoice()},
            {"Windows-1252", Fixtures::invoice({.declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                                .description = "Caff\xe8 \x80 5,00"})},
            {"byte-order mark, CRLF", Fixtures::invoice({.lineEnd = "\r\n", .byteOrderMark = true})},
            {"no declaration", Fixtures::invoice({.declaration = {}})},
            {"XML that is no invoice", "<nota>ciao</nota>"},
            {"plain text", "ciao"},
            {"one byte", "x"},
            {"200 KB with an attachment", large},
        };
        for (const auto& [title, content] : contents) {
            const QByteArray der = Fixtures::signedDer(content, {.cades = true});
            QByteArray decoded = Fixtures::base64(der, 76, "\r\n");
            // The envelope of the Base64 row is what the decoder leaves in its own buffer, so the
            // reader is tried on exactly that.
            DecodeBase64InPlace(decoded);
            const QString name = QLatin1StringView(title) + QStringLiteral(", ");
            QTest::newRow(qPrintable(name + QStringLiteral("DER"))) << content << der;
            QTest::newRow(qPrintable(name + QStringLiteral("BER, chunks")))
                << content << Fixtures::indefinite(Fixtures::signedDer(content, {.keyId = true}), content, 700);
            QTest::newRow(qPrintable(name + QStringLiteral("streamed")))
                << content << Fixtures::signedStreamed(content);
            QTest::newRow(qPrintable(name + QStringLiteral("Base64"))) << content << decoded;
        }
    }
    void everyContentInEveryForm() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, envelope);
        QCOMPARE(PKCS7SignedData(envelope).bytes(), QByteArrayView(content));
        // Compared without value_or: an optional without a value differs from any content, so a
        // refusal by CMS fails the row.
        QCOMPARE(cmsContent(envelope), content);
    }

    // Structures made by hand, one field at a time, against the CMS reader.
    // The last rows are the difference the lighter reader is for: what is
    // inside a certificate or a signer info is not looked at.
    void handMadeStructures_data() {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<QByteArray>("content");  // empty: refused
        QTest::addColumn<bool>("cmsRefuses");
        const QByteArray abc = "abc";
        const QByteArray digests = tlv(0x31, kSha256);
        QTest::newRow("no certificates, no signers")
            << signedData(kVersion1, digests, encapsulated(abc)) << abc << false;
        QTest::newRow("version 5") << signedData(tlv(0x02, "\x05"), digests, encapsulated(abc)) << abc << false;
        // FF is -1 as a signed DER integer. Versions 5 and -1 are both read, so the number itself
        // does not decide.
        QTest::newRow("negative version") << signedData(tlv(0x02, "\xff"), digests, encapsulated(abc)) << abc << false;
        // Five bytes, 2 to the power 32, one more than 32 unsigned bits can hold. fromHex is used
        // because a string literal turned into a QByteArray ends at its first zero byte.
        QTest::newRow("version past 32 bits")
            << signedData(tlv(0x02, QByteArray::fromHex("0100000000")), digests, encapsulated(abc)) << QByteArray()
            << false;
        // An empty part leaves the element out altogether, so the digest SET stands where an
        // integer is due.
        QTest::newRow("version missing") << signedData({}, digests, encapsulated(abc)) << QByteArray() << false;
        QTest::newRow("no digest algorithms")
            << signedData(kVersion1, tlv(0x31, {}), encapsulated(abc)) << abc << false;
        // The SET is right but its member is an INTEGER where a SEQUENCE is due. The refusal shows
        // that digest algorithms are looked into, unlike the certificates further down.
        QTest::newRow("a digest algorithm that is no algorithm")
            << signedData(kVersion1, tlv(0x31, tlv(0x02, "\x01")), encapsulated(abc)) << QByteArray() << false;
        // Empty content cannot be told from a refusal here, so the row asks only that neither
        // reader yields any bytes.
        QTest::newRow("empty content") << signedData(kVersion1, digests, encapsulated({})) << QByteArray() << false;
        // 24 is the constructed OCTET STRING, which may hold further ones. "a" comes first, then
        // the inner chunk with "b" and "c", and joining them in order gives "abc".
        QTest::newRow("content in chunks of chunks")
            << signedData(kVersion1, digests,
                          tlv(0x30, kDataOid + tlv(0xA0, tlv(0x24, tlv(0x04, "a") +
                                                                       tlv(0x24, tlv(0x04, "b") + tlv(0x04, "c"))))))
            << abc << false;
        QTest::newRow("content tagged implicitly")
            << signedData(kVersion1, digests, tlv(0x30, kDataOid + tlv(0x80, abc))) << QByteArray() << false;
        QTest::newRow("content with the wrong tag")
            << signedData(kVersion1, digests, tlv(0x30, kDataOid + tlv(0xA1, tlv(0x04, abc)))) << QByteArray() << false;
        QTest::newRow("content not a string")
            << signedData(kVersion1, digests, tlv(0x30, kDataOid + tlv(0xA0, tlv(0x02, "\x01")))) << QByteArray()
            << false;
        QTest::newRow("content type missing")
            << signedData(kVersion1, digests, tlv(0x30, tlv(0xA0, tlv(0x04, abc)))) << QByteArray() << false;
        // The explicit empty rest replaces the default argument, which would supply the empty SET.
        QTest::newRow("signer infos missing")
            << signedData(kVersion1, digests, encapsulated(abc), {}) << QByteArray() << false;
        // The fields have a fixed order: A0 for certificates, A1 for CRLs, then 31 for signer
        // infos.
        QTest::newRow("CRLs before certificates")
            << signedData(kVersion1, digests, encapsulated(abc), tlv(0xA1, {}) + tlv(0xA0, {}) + tlv(0x31, {}))
            << QByteArray() << false;
        QTest::newRow("an element after the signer infos")
            << signedData(kVersion1, digests, encapsulated(abc), tlv(0x31, {}) + tlv(0x05, {})) << QByteArray()
            << false;
        QTest::newRow("signed-data type without content") << tlv(0x30, kSignedDataOid) << QByteArray() << false;
        QTest::newRow("signed-data type, empty explicit tag")
            << tlv(0x30, kSignedDataOid + tlv(0xA0, {})) << QByteArray() << false;
        QTest::newRow("signed-data type holding a string")
            << tlv(0x30, kSignedDataOid + tlv(0xA0, tlv(0x04, abc))) << QByteArray() << false;
        QTest::newRow("data type holding a string")
            << tlv(0x30, kDataOid + tlv(0xA0, tlv(0x04, abc))) << QByteArray() << false;
        QTest::newRow("unknown type holding anything")
            << tlv(0x30, QByteArray::fromHex("06032a0304") + tlv(0xA0, tlv(0x05, {}))) << QByteArray() << false;
        // An INTEGER stands in the certificates field. The lighter reader passes over it and still
        // gives the content, while CMS decodes it and refuses.
        QTest::newRow("a certificate that is no certificate")
            << signedData(kVersion1, digests, encapsulated(abc), tlv(0xA0, tlv(0x02, "\x01")) + tlv(0x31, {})) << abc
            << true;
        QTest::newRow("a signer info that is no signer info")
            << signedData(kVersion1, digests, encapsulated(abc), tlv(0x31, tlv(0x30, {}))) << abc << true;
        // The inner element 30 05 promises five bytes that the field around it does not have. So
        // lengths inside the certificates field still count, though what they enclose does not.
        QTest::newRow("a certificate whose length overruns")
            << signedData(kVersion1, digests, encapsulated(abc), tlv(0xA0, QByteArray::fromHex("3005")) + tlv(0x31, {}))
            << QByteArray() << false;
    }
    void handMadeStructures() {
        QFETCH(QByteArray, envelope);
        QFETCH(QByteArray, content);
        QFETCH(bool, cmsRefuses);
        QCOMPARE(PKCS7SignedData(envelope).bytes(), QByteArrayView(content));
        QCOMPARE(ERR_peek_error(), 0ul);
        // In these rows CMS has to give no value at all; in the others, no value and an empty one
        // count the same.
        if (cmsRefuses)
            QCOMPARE(cmsContent(envelope), std::nullopt);
        else
            QCOMPARE(cmsContent(envelope).value_or(QByteArray()), content);
    }

    // The tax agency's examples, signed here as real files come.
    void officialSamplesSigned_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("envelope");
        const QStringList files = TestSupport::officialSamples();
        if (files.isEmpty())
            QSKIP("the official samples are not here");
        for (const QString& path : files) {
            const QString name = QFileInfo(path).fileName();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray xml = file.readAll();
            const QByteArray der = Fixtures::signedDer(xml, {.cades = true});
            QTest::newRow(qPrintable(name + QStringLiteral(" DER"))) << xml << der;
            QTest::newRow(qPrintable(name + QStringLiteral(" BER, chunks")))
                << xml << Fixtures::indefinite(Fixtures::signedDer(xml, {.keyId = true}), xml, 512);
            QTest::newRow(qPrintable(name + QStringLiteral(" streamed"))) << xml << Fixtures::signedStreamed(xml);
        }
    }
    void officialSamplesSigned() {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, envelope);
        QCOMPARE(PKCS7SignedData(envelope).bytes(), QByteArrayView(xml));
        // Both readers are held to the sample's own bytes and not just to each other, so a mistake
        // they shared would show.
        QCOMPARE(cmsContent(envelope), xml);
    }

    // There is no test called envelopeForms, so Qt Test does not call this by itself; it is the
    // common table of the truncation and damage tests.
    void envelopeForms_data() {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<QByteArray>("content");
        // Small, so that every length can be tried.
        const QByteArray content = "<?xml version=\"1.0\"?><p:FatturaElettronica>Caff\xc3\xa8</p:FatturaElettronica>";
        const QByteArray der = Fixtures::signedDer(content);
        QTest::newRow("DER") << der << content;
        QTest::newRow("BER, chunks") << Fixtures::indefinite(der, content, 16) << content;
        QTest::newRow("CAdES, signer by key id")
            << Fixtures::signedDer(content, {.cades = true, .keyId = true}) << content;
        QTest::newRow("streamed") << Fixtures::signedStreamed(content) << content;
    }

    // A file cut short anywhere is refused by both, never half read.
    void truncatedAtEveryLength_data() { envelopeForms_data(); }
    void truncatedAtEveryLength() {
        QFETCH(QByteArray, envelope);
        QFETCH(QByteArray, content);
        QVERIFY(readersAgree(envelope));
        for (qsizetype length = 0; length < envelope.size(); ++length) {
            const QByteArrayView cut = QByteArrayView(envelope).first(length);
            // The first half asks the lighter reader to refuse. Once it has, agreement means that
            // CMS gives nothing either.
            if (!PKCS7SignedData(cut).isEmpty() || !readersAgree(cut))
                QFAIL(qPrintable(QStringLiteral("cut to %1 of %2 bytes").arg(length).arg(envelope.size())));
        }
        QCOMPARE(ERR_peek_error(), 0ul);
    }

    // Damage anywhere: where both readers decode the same fields they agree
    // exactly; inside the certificates, CRLs and signer infos the lighter one
    // may take what CMS refuses, but never the other way round, and any
    // content it gives is the one CMS gives.
    void randomByteFlips_data() { envelopeForms_data(); }
    void randomByteFlips() {
        QFETCH(QByteArray, envelope);
        QFETCH(QByteArray, content);
        // The certificates (always there, longer than 255 bytes) follow the
        // content, and the signer infos end the envelope, before the three
        // end marks of a BER one.
        const qsizetype undecodedAt = envelope.indexOf("\xA0\x82", envelope.indexOf(content.first(8)));
        // 80 as the second byte means indefinite length. Three end marks of two bytes each are
        // then kept out of the range, since they belong to the structure both readers follow.
        const qsizetype undecodedEnd = envelope.size() - (envelope[1] == '\x80' ? 6 : 0);
        // indexOf gives -1 when nothing is found, and the lower bound checked in the loop would
        // then exclude nothing.
        QVERIFY(undecodedAt > 0);
        QRandomGenerator random(2024);
        int refusedByBoth = 0, takenByBoth = 0, takenByLighterOnly = 0;
        for (int i = 0; i < 1500; ++i) {
            const qsizetype at = random.bounded(int(envelope.size()));
            QByteArray damaged = envelope;
            // bounded(255) gives 0 to 254, so the mask is 1 to 255 and the byte always changes: 30
            // with mask 01 becomes 31.
            damaged[at] = char(damaged[at] ^ char(1 + random.bounded(255)));
            const SignedContent read = PKCS7SignedData(damaged);
            const QByteArrayView lighter = read.bytes();
            const std::optional<QByteArray> reference = cmsContent(damaged);
            const QString where = QStringLiteral("byte %1 of %2").arg(at).arg(envelope.size());
            if (reference) {
                // Compared with what CMS read and not with the original, as a flip inside the
                // content changes it for both readers alike.
                if (lighter != QByteArrayView(*reference))
                    QFAIL(qPrintable(where + QStringLiteral(": not what CMS reads")));
                ++takenByBoth;
            } else if (!lighter.isEmpty()) {
                if (at < undecodedAt || at >= undecodedEnd)
                    QFAIL(qPrintable(where + QStringLiteral(": taken, though CMS refuses it")));
                // The flip is known to lie in the fields after the content, so here the original
                // content must come back.
                if (lighter != QByteArrayView(content))
                    QFAIL(qPrintable(where + QStringLiteral(": damage outside the content changed it")));
                ++takenByLighterOnly;
            } else {
                ++refusedByBoth;
            }
        }
        QCOMPARE(ERR_peek_error(), 0ul);
        // The damage reached every kind of outcome, so each branch was tried.
        QVERIFY(refusedByBoth > 0 && takenByBoth > 0 && takenByLighterOnly > 0);
    }

    void base64ToleratesLinesAndBlanks_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray envelope = Fixtures::signedDer(m_content);
        QTest::newRow("one line") << Fixtures::base64(envelope, 0, {}) << envelope;
        QTest::newRow("64 columns, LF") << Fixtures::base64(envelope, 64, "\n") << envelope;
        QTest::newRow("76 columns, LF") << Fixtures::base64(envelope, 76, "\n") << envelope;
        QTest::newRow("64 columns, CRLF") << Fixtures::base64(envelope, 64, "\r\n") << envelope;
        QTest::newRow("76 columns, CRLF") << Fixtures::base64(envelope, 76, "\r\n") << envelope;
        QTest::newRow("blanks around") << " \t\r\n" + Fixtures::base64(envelope, 76, "\r\n") + "\r\n\r\n  " << envelope;
        QTest::newRow("every byte value") << Fixtures::base64(allBytes(), 76, "\n") << allBytes();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << QByteArray();
        // One byte takes two characters: Q and Q are 16 and 16, or 010000 010000, whose first
        // eight bits are 41, the letter A. The four bits left over are dropped.
        QTest::newRow("1 byte, padded") << QByteArray("QQ==") << QByteArray("A");
        QTest::newRow("2 bytes, padded") << QByteArray("QUI=") << QByteArray("AB");
        QTest::newRow("3 bytes") << QByteArray("QUJD") << QByteArray("ABC");
        QTest::newRow("1 byte, unpadded") << QByteArray("QQ") << QByteArray("A");
        QTest::newRow("2 bytes, unpadded") << QByteArray("QUI") << QByteArray("AB");
        QTest::newRow("padding split by a line end") << QByteArray("QQ=\r\n=") << QByteArray("A");
        QTest::newRow("nothing read after the padding") << QByteArray("QQ==QUJD") << QByteArray("A");
        // R carries six bits, too few for a byte, so only the full group QUJD counts.
        QTest::newRow("a lone last character") << QByteArray("QUJDR") << QByteArray("ABC");
        // The letters of BEGIN and PKCS7 are Base64 characters themselves, so the armour lines
        // have to be skipped whole, not just their dashes.
        QTest::newRow("PEM armour") << "-----BEGIN PKCS7-----\n" + Fixtures::base64(envelope, 64, "\n") +
                                           "-----END PKCS7-----\n"
                                    << envelope;
        // The open group QUI must end at the armour line. Taking the E of END as its fourth
        // character would add a third byte.
        QTest::newRow("PEM armour, CRLF, unpadded end")
            << QByteArray("-----BEGIN PKCS7-----\r\nQUI\r\n-----END PKCS7-----") << QByteArray("AB");
    }
    void base64ToleratesLinesAndBlanks() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        // The fetched copy may share its data with the row's, and the first write would then move
        // the text to a new buffer. Detaching beforehand makes the address comparable.
        text.detach();
        const char* buffer = text.constData();
        DecodeBase64InPlace(text);
        QCOMPARE(text, bytes);
        if (!text.isEmpty())  // decoded where the text was: no second buffer
            QCOMPARE(text.constData(), buffer);
    }

    // Whole groups are decoded four characters at a time, so lines whose length
    // is not a multiple of four split groups in every possible place.
    void base64AtEveryLineLength() {
        QByteArray bytes(304, Qt::Uninitialized);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        // These sizes leave 0, 1 and 2 bytes over after groups of three, in very short input and
        // after many lines alike, so each kind of ending meets every line length.
        for (int size : {0, 1, 2, 3, 4, 5, 299, 300, 301}) {
            const QByteArray wanted = bytes.first(size);
            // A length of 0 means one line. With 5, the breaks fall after one, two and three
            // characters of successive groups, and then between two groups.
            for (int lineLength = 0; lineLength <= 81; ++lineLength)
                for (const QByteArray& lineEnd : {QByteArray("\n"), QByteArray("\r\n"), QByteArray(" ")}) {
                    QByteArray text = Fixtures::base64(wanted, lineLength, lineEnd);
                    DecodeBase64InPlace(text);
                    if (text != wanted)
                        QFAIL(qPrintable(QStringLiteral("%1 bytes in lines of %2").arg(size).arg(lineLength)));
                }
        }
    }

    void windows1252AsUtf8() {
        // Every defined byte as Qt's own codec reads it.
        QStringDecoder reference("windows-1252");
        if (!reference.isValid())
            QSKIP("no Windows-1252 codec in this Qt");
        // The five values that Windows-1252 leaves undefined are expected as the code point of the
        // same number, so 81 becomes U+0081.
        const QByteArray undefined("\x81\x8d\x8f\x90\x9d");
        for (int i = 0; i < 256; ++i) {
            const QByteArray byte(1, char(i));
            const QString expected = undefined.contains(char(i)) ? QString(QChar(i)) : reference.decode(byte);
            QCOMPARE(QString::fromUtf8(utf8From1252(byte)), expected);
        }
        // The literal is split because the c of citato is a hex digit and would otherwise be read
        // as part of the escape before it.
        QCOMPARE(utf8From1252("Caff\xe8 \x80 5,00 \x93"
                              "citato\x94"),
                 QStringLiteral("Caffè € 5,00 “citato”").toUtf8());

        // Appends to what is there.
        QByteArray text("<a>");
        // E0 becomes the two bytes C3 A0, placed after the three characters already there.
        appendWindows1252AsUtf8(text, "\xe0</a>");
        QCOMPARE(text, QStringLiteral("<a>à</a>").toUtf8());
    }

    void encodingOfTheDeclaration_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("double quotes") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>")
                                       << QByteArray("windows-1252");
        QTest::newRow("single quotes, blanks")
            << QByteArray("<?xml version='1.0'\r\n  encoding = 'UTF-8' ?><a/>") << QByteArray("UTF-8");
        // The three bytes EF BB BF may come before the declaration; a blank may not, as a later
        // row shows.
        QTest::newRow("after a byte-order mark")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"x\"?>") << QByteArray("x");
        QTest::newRow("with standalone") << QByteArray(
                                                "<?xml version=\"1.0\" encoding=\"Windows-1252\" standalone=\"yes\"?>")
                                         << QByteArray("Windows-1252");
        QTest::newRow("no encoding") << QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?><a/>") << QByteArray();
        QTest::newRow("no declaration") << QByteArray("<a encoding=\"windows-1252\"/>") << QByteArray();
        QTest::newRow("not at the start")
            << QByteArray(" <?xml version=\"1.0\" encoding=\"windows-1252\"?>") << QByteArray();
        // Starts with the same five characters as a declaration, so what follows them has to be
        // checked too.
        QTest::newRow("a processing instruction")
            << QByteArray("<?xml-stylesheet href=\"a\" encoding=\"windows-1252\"?>") << QByteArray();
        // The name inside the quoted version is part of a value, and a plain search for
        // "encoding=" would find it.
        QTest::newRow("a value that looks like a name")
            << QByteArray("<?xml version=\"encoding='windows-1252'\"?>") << QByteArray();
        QTest::newRow("unclosed") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"") << QByteArray();
        // The declaration ends at its first "?>"; the second one, in the text, must not stretch
        // it.
        QTest::newRow("mentioned in the text only")
            << QByteArray("<?xml version=\"1.0\"?><a>encoding=\"windows-1252\"?></a>") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void encodingOfTheDeclaration() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, encoding);
        const QByteArrayView found = xmlDeclarationEncoding(content);
        QCOMPARE(found, QByteArrayView(encoding));
        // A null view has no position to check. Otherwise both ends must lie within the content's
        // own buffer, so a view into a temporary copy would fail.
        if (!found.isNull())  // a view into the content, which is rewritten in place
            QVERIFY(found.data() >= content.constData() && found.data() + found.size() <= content.constEnd());
    }
};

BRUVALLINA_GUILESS_TEST_MAIN(TestEnvelope)
#include "test_envelope.moc"
