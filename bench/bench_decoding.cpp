// Invoices per second through the archive rebuild's decoder, for plain XML,
// DER envelopes and Base64 envelopes, beside a bare libxml2 parse of the same
// invoices (the floor for any XML reader).
//
//   bench_decoding [invoices per kind, default 500] [rounds, default 5]

#include <libxml/parser.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

#include "importer/core/converti_fattura.h"
#include "shell/app.h"
#include "support/invoice_fixtures.h"
#include "support/test_main.h"

namespace {

void dropDebugLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The log file is still written; only its copy for the terminal goes.
    if (type != QtDebugMsg)
        QTextStream(stderr) << message << '\n';
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The best of several rounds, in seconds.
double best(int rounds, const std::function<void()>& run) {
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e9);
    }
    return fastest;
}

}  // namespace

int main(int argc, char** argv) {
    TestSupport::isolateUserFolders();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App::prepareProcess();
    class App app(argc, argv);
    qInstallMessageHandler(dropDebugLog);

    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 500;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 5;
    if (count <= 0 || rounds <= 0)
        qFatal("usage: bench_decoding [invoices per kind] [rounds]");

    QTemporaryDir dir;
    QStringList plain, der, base64;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        // From a few lines to a long invoice, as a work folder holds them.
        const QByteArray xml =
            Fixtures::invoice({.description = "Fornitura n. " + QByteArray::number(i), .lines = 1 + (i * 37) % 120});
        const QByteArray envelope = Fixtures::signedDer(xml, {.cades = true});
        const QString stem = dir.filePath(QStringLiteral("IT01234567890_%1").arg(i, 5, 10, QChar(u'0')));
        write(plain.emplace_back(stem + QStringLiteral(".xml")), xml);
        write(der.emplace_back(stem + QStringLiteral(".xml.p7m")), envelope);
        write(base64.emplace_back(stem + QStringLiteral("_b64.xml.p7m")), Fixtures::base64(envelope, 76, "\r\n"));
        bytes += xml.size();
    }

    const auto bareParse = [&] {
        for (const QString& path : plain) {
            xmlDocPtr doc = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
            if (!doc)
                qFatal("bare parse failed");
            xmlFreeDoc(doc);
        }
    };
    const auto decode = [](const QStringList& paths) {
        return [&paths] {
            for (const QString& path : paths)
                if (!convertiFatturaInStringa(path, App().logSink()).startsWith(u"<?xml"))
                    qFatal("not decoded: %s", qPrintable(path));
        };
    };

    bareParse();  // warm the caches
    const double floor = best(rounds, bareParse);
    QTextStream out(stdout);
    out << count << " invoices per kind, " << bytes / count << " bytes of XML on average, best of " << rounds
        << " rounds\n";
    out << QStringLiteral("%1 %2 %3\n")
               .arg(QStringLiteral("kind"), -28)
               .arg(QStringLiteral("invoices/s"), 12)
               .arg(QStringLiteral("x bare parse"), 14);
    out << QStringLiteral("%1 %2\n").arg(QStringLiteral("bare libxml2 parse"), -28).arg(count / floor, 12, 'f', 0);
    const struct {
        const char* kind;
        const QStringList& paths;
    } kinds[] = {
        {"rebuild decoder, plain XML", plain}, {"rebuild decoder, DER", der}, {"rebuild decoder, Base64", base64}};
    for (const auto& kind : kinds) {
        const double seconds = best(rounds, decode(kind.paths));
        out << QStringLiteral("%1 %2 %3\n")
                   .arg(QLatin1StringView(kind.kind), -28)
                   .arg(count / seconds, 12, 'f', 0)
                   .arg(seconds / floor, 14, 'f', 2);
    }
    return 0;
}
