#include <openssl/err.h>

#include <QRandomGenerator>
#include <QStringDecoder>

#include "support/guiless_test_main.h"
#include "support/invoice_fixtures.h"
#include "viewer/decoding/envelope.h"

namespace {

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
        QTest::newRow("trailing bytes after the envelope") << der + "\r\n";
    }
    void signedContentOfEveryEnvelopeForm() {
        QFETCH(QByteArray, envelope);
        ERR_clear_error();
        const SignedContent content = PKCS7SignedData(envelope);
        QCOMPARE(content.bytes(), QByteArrayView(m_content));
        QCOMPARE(ERR_peek_error(), 0ul);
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
        QTest::newRow("BER without its end marks") << Fixtures::indefinite(der, m_content, 1000).chopped(4);
        QByteArray random(4096, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        random[0] = 0x30;  // looks like a sequence
        QTest::newRow("random bytes") << random;
    }
    void emptyForAnythingElse() {
        QFETCH(QByteArray, bytes);
        ERR_clear_error();
        QVERIFY(PKCS7SignedData(bytes).isEmpty());
        QCOMPARE(ERR_peek_error(), 0ul);  // no stale error for the next caller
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
        QTest::newRow("1 byte, padded") << QByteArray("QQ==") << QByteArray("A");
        QTest::newRow("2 bytes, padded") << QByteArray("QUI=") << QByteArray("AB");
        QTest::newRow("3 bytes") << QByteArray("QUJD") << QByteArray("ABC");
        QTest::newRow("1 byte, unpadded") << QByteArray("QQ") << QByteArray("A");
        QTest::newRow("2 bytes, unpadded") << QByteArray("QUI") << QByteArray("AB");
        QTest::newRow("padding split by a line end") << QByteArray("QQ=\r\n=") << QByteArray("A");
        QTest::newRow("nothing read after the padding") << QByteArray("QQ==QUJD") << QByteArray("A");
        QTest::newRow("a lone last character") << QByteArray("QUJDR") << QByteArray("ABC");
        QTest::newRow("PEM armour") << "-----BEGIN PKCS7-----\n" + Fixtures::base64(envelope, 64, "\n") +
                                           "-----END PKCS7-----\n"
                                    << envelope;
        QTest::newRow("PEM armour, CRLF, unpadded end")
            << QByteArray("-----BEGIN PKCS7-----\r\nQUI\r\n-----END PKCS7-----") << QByteArray("AB");
    }
    void base64ToleratesLinesAndBlanks() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(DecodeBase64(text), bytes);
    }

    void windows1252AsUtf8() {
        // Every defined byte as Qt's own codec reads it.
        QStringDecoder reference("windows-1252");
        if (!reference.isValid())
            QSKIP("no Windows-1252 codec in this Qt");
        const QByteArray undefined("\x81\x8d\x8f\x90\x9d");
        for (int i = 0; i < 256; ++i) {
            const QByteArray byte(1, char(i));
            const QString expected = undefined.contains(char(i)) ? QString(QChar(i)) : reference.decode(byte);
            QCOMPARE(QString::fromUtf8(utf8From1252(byte)), expected);
        }
        QCOMPARE(utf8From1252("Caff\xe8 \x80 5,00 \x93"
                              "citato\x94"),
                 QStringLiteral("Caffè € 5,00 “citato”").toUtf8());

        // Appends to what is there.
        QByteArray text("<a>");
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
        QTest::newRow("after a byte-order mark")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"x\"?>") << QByteArray("x");
        QTest::newRow("with standalone") << QByteArray(
                                                "<?xml version=\"1.0\" encoding=\"Windows-1252\" standalone=\"yes\"?>")
                                         << QByteArray("Windows-1252");
        QTest::newRow("no encoding") << QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?><a/>") << QByteArray();
        QTest::newRow("no declaration") << QByteArray("<a encoding=\"windows-1252\"/>") << QByteArray();
        QTest::newRow("not at the start")
            << QByteArray(" <?xml version=\"1.0\" encoding=\"windows-1252\"?>") << QByteArray();
        QTest::newRow("a processing instruction")
            << QByteArray("<?xml-stylesheet href=\"a\" encoding=\"windows-1252\"?>") << QByteArray();
        QTest::newRow("a value that looks like a name")
            << QByteArray("<?xml version=\"encoding='windows-1252'\"?>") << QByteArray();
        QTest::newRow("unclosed") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"") << QByteArray();
        QTest::newRow("mentioned in the text only")
            << QByteArray("<?xml version=\"1.0\"?><a>encoding=\"windows-1252\"?></a>") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void encodingOfTheDeclaration() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, encoding);
        const QByteArrayView found = xmlDeclarationEncoding(content);
        QCOMPARE(found, QByteArrayView(encoding));
        if (!found.isNull())  // a view into the content, which is rewritten in place
            QVERIFY(found.data() >= content.constData() && found.data() + found.size() <= content.constEnd());
    }
};

BRUVALLINA_GUILESS_TEST_MAIN(TestEnvelope)
#include "test_envelope.moc"
