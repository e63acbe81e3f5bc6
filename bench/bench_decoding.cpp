// Invoices per second through the archive rebuild's decoder, for plain XML,
// DER envelopes and Base64 envelopes, beside a bare libxml2 parse of the same
// invoices (the floor for any XML reader) and the decoder's own time for the
// plain XML (what an envelope should cost little more than). Two corpora:
// typical invoices, and large ones of 200 KB with an attachment.
//
//   bench_decoding [typical invoices per kind, default 500 (a tenth as many large ones)] [rounds, default 5]

#include <libxml/parser.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

#include "bench_support.h"
#include "importer/core/converti_fattura.h"
#include "shell/app.h"
#include "support/invoice_fixtures.h"

using namespace Bench;

namespace {

struct Corpus {
    QStringList plain, der, base64;
    qint64 bytes = 0;  // of XML
};

// Each invoice three times: plain, in a CAdES envelope, and that envelope as Base64.
Corpus makeCorpus(const QTemporaryDir& dir, const QString& prefix, int count,
                  const std::function<QByteArray(int)>& invoice) {
    Corpus corpus;
    for (int i = 0; i < count; ++i) {
        const QByteArray xml = invoice(i);
        const QByteArray envelope = Fixtures::signedDer(xml, {.cades = true});
        const QString stem = dir.filePath(prefix + QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')));
        write(corpus.plain.emplace_back(stem + QStringLiteral(".xml")), xml);
        write(corpus.der.emplace_back(stem + QStringLiteral(".xml.p7m")), envelope);
        write(corpus.base64.emplace_back(stem + QStringLiteral("_b64.xml.p7m")),
              Fixtures::base64(envelope, 76, "\r\n"));
        corpus.bytes += xml.size();
    }
    return corpus;
}

// An attachment of about that many bytes (random, so it does not compress),
// in Base64 as the invoice carries it, before the end of the body.
QByteArray withAttachment(QByteArray xml, int size, int seed) {
    QByteArray pdf(qsizetype(size / 4) * 4, Qt::Uninitialized);
    QRandomGenerator(quint32(seed)).fillRange(reinterpret_cast<quint32*>(pdf.data()), pdf.size() / 4);
    const QByteArray attachment =
        "    <Allegati><NomeAttachment>fattura.pdf</NomeAttachment><FormatoAttachment>PDF"
        "</FormatoAttachment><Attachment>" +
        pdf.toBase64() + "</Attachment></Allegati>\n";
    const qsizetype at = xml.indexOf("  </FatturaElettronicaBody>");
    if (at < 0)
        qFatal("no invoice body");
    return xml.insert(at, attachment);
}

// The bare parse of the plain files. Taken before any decoding: the decoder's
// XML layer refuses external entities, and with them xmlReadFile's own loading.
double bareParse(const Corpus& corpus, int rounds) {
    const auto parse = [&] {
        for (const QString& path : corpus.plain) {
            xmlDocPtr doc = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
            if (!doc)
                qFatal("bare parse failed: %s", qPrintable(path));
            xmlFreeDoc(doc);
        }
    };
    parse();  // warm the caches
    return best(rounds, parse);
}

void run(QTextStream& out, const Corpus& corpus, double floor, int rounds) {
    const qsizetype count = corpus.plain.size();
    const auto decode = [](const QStringList& paths) {
        return [&paths] {
            for (const QString& path : paths)
                if (!convertiFatturaInStringa(path, App().logSink()).startsWith(u"<?xml"))
                    qFatal("not decoded: %s", qPrintable(path));
        };
    };

    out << "\n"
        << count << " invoices per kind, " << corpus.bytes / count << " bytes of XML on average, best of " << rounds
        << " rounds\n";
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("kind"), -28)
               .arg(QStringLiteral("invoices/s"), 12)
               .arg(QStringLiteral("x bare parse"), 14)
               .arg(QStringLiteral("x plain XML"), 13);
    out << QStringLiteral("%1 %2\n")
               .arg(QStringLiteral("bare libxml2 parse"), -28)
               .arg(double(count) / floor, 12, 'f', 0);
    const struct {
        const char* kind;
        const QStringList& paths;
    } kinds[] = {{"rebuild decoder, plain XML", corpus.plain},
                 {"rebuild decoder, DER", corpus.der},
                 {"rebuild decoder, Base64", corpus.base64}};
    double plain = 0;
    for (const auto& kind : kinds) {
        const double seconds = best(rounds, decode(kind.paths));
        if (plain == 0)
            plain = seconds;
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(QLatin1StringView(kind.kind), -28)
                   .arg(double(count) / seconds, 12, 'f', 0)
                   .arg(seconds / floor, 14, 'f', 2)
                   .arg(seconds / plain, 13, 'f', 2);
    }
    out.flush();
}

}  // namespace

int main(int argc, char** argv) {
    prepareProcess();
    class App app(argc, argv);
    qInstallMessageHandler(dropDebugLog);
    const auto [count, rounds] = counts(app.arguments(), 500, 5, "usage: bench_decoding [invoices per kind] [rounds]");

    QTemporaryDir dir;
    QTextStream out(stdout);
    // Typical invoices, from a few lines to a long one, as a work folder holds them.
    const Corpus typical = makeCorpus(dir, QStringLiteral("IT01234567890_"), count, [](int i) {
        return Fixtures::invoice({.description = "Fornitura n. " + QByteArray::number(i), .lines = 1 + (i * 37) % 120});
    });
    // Large invoices: a PDF-sized attachment makes most of their 200 KB, and
    // of what the envelope has to hand over.
    const int largeCount = std::max(1, count / 10);
    const Corpus large = makeCorpus(dir, QStringLiteral("IT09876543210_"), largeCount, [](int i) {
        return withAttachment(Fixtures::invoice({.description = "Fornitura n. " + QByteArray::number(i), .lines = 40}),
                              140000, i);
    });
    const double typicalFloor = bareParse(typical, rounds);
    const double largeFloor = bareParse(large, rounds);
    run(out, typical, typicalFloor, rounds);
    run(out, large, largeFloor, rounds);
    return 0;
}
