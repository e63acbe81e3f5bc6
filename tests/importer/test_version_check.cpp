/*
 * Tests the version check from the bottom up: reading a decimal number off the start of a text,
 * ordering two such numbers, turning a response body into an outcome with its status text, and
 * then the probe and fetch requests themselves. The request tests give a LocalHttpServer one
 * scripted answer per path, point a VersionCheckConfig at it and wait on a signal spy. Results
 * arrive through the event loop, so a spy has to exist before the request starts and the test has
 * to wait instead of reading a return value. Status texts are compared whole, which makes their
 * wording and line ends part of what is tested.
 */
#include <QSignalSpy>
#include <QTest>

#include "importer/core/version_check.h"
#include "shell/core/build_info.h"
#include "support/guiless_test_main.h"
#include "support/local_http_server.h"
#include "support/version_site.h"

using Outcome = VersionCheckResult::Outcome;
using namespace VersionSite;

// QSignalSpy stores signal arguments as QVariant, so the type has to be known to the meta-type
// system before value<VersionCheckResult>() can take it out again.
Q_DECLARE_METATYPE(VersionCheckResult)

namespace {

// Ends in a blank because the remote text follows directly, exactly as the site sent it.
const QString kNewer = QStringLiteral("Esiste una versione aggiornata online, la ");
const QString kUpToDate = QStringLiteral("Possiedi già la versione più aggiornata");

// Takes the number from the build itself, so the row that expects "up to date" still holds after
// the version is raised.
QByteArray runningVersion() {
    return QByteArray::number(BuildInfo::majorVersion()) + '.' + QByteArray::number(BuildInfo::minorVersion());
}

// Runs one fetch to its end. The wait keeps the event loop turning until the signal comes or five
// seconds pass; on a time-out a made-up failure is returned, so takeFirst is not called on an
// empty spy. The check is a local object and is destroyed on return, so whatever is still under
// way ends with it.
VersionCheckResult fetchOnce(const VersionCheckConfig& config) {
    VersionCheck check(config);
    QSignalSpy fetched(&check, &VersionCheck::fetched);
    check.fetch();
    if (!fetched.wait(5000))
        return VersionCheckResult::failed(QStringLiteral("the test saw no result"));
    return fetched.takeFirst().at(0).value<VersionCheckResult>();
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestVersionCheck : public QObject {
    Q_OBJECT

private slots:
    // The expected parts are digit strings in a normal form: no leading zeros in the whole part,
    // no trailing zeros in the fraction. "01.50" therefore becomes "1" and "5". In rows where
    // isNumber is false the last two columns are mere fillers and are not compared.
    void readsTheNumberATextBeginsWith_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("fraction");
        QTest::newRow("plain") << "1.2" << true << "1"
                               << "2";
        QTest::newRow("line end after it") << "1.2\r\n"
                                           << true << "1"
                                           << "2";
        QTest::newRow("trailing zeros are no digits") << "1.10" << true << "1"
                                                      << "1";
        QTest::newRow("leading zeros neither") << "01.50" << true << "1"
                                               << "5";
        // Stripping zeros leaves both parts empty, yet this is a number. Empty parts therefore do
        // not mean "no number"; only the empty optional does.
        QTest::newRow("zero") << "0.0" << true << ""
                              << "";
        QTest::newRow("blanks and a byte-order mark first") << "\xEF\xBB\xBF  2.0 beta" << true << "2"
                                                            << "";
        // Reading stops at the comma, so the result is plain 1 and the digit after it is lost.
        QTest::newRow("comma is no decimal separator") << "1,2" << true << "1"
                                                       << "";
        QTest::newRow("a second period ends it") << "1.2.3" << true << "1"
                                                 << "2";
        QTest::newRow("a period without digits ends it") << "3.x" << true << "3"
                                                         << "";
        QTest::newRow("no exponent") << "1e5" << true << "1"
                                     << "";
        // Thirty digits fit neither a 64-bit integer nor a double exactly, so the parts have to
        // stay text. The zeros at the front of the fraction carry place value and must be kept.
        QTest::newRow("many digits, exactly")
            << "123456789012345678901234567890.000000000000000000001" << true << "123456789012345678901234567890"
            << "000000000000000000001";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("markup") << "<html><body>1.2</body></html>" << false << ""
                                << "";
        QTest::newRow("a word first") << "versione 1.2" << false << ""
                                      << "";
        // At least one digit is needed before the period, although a whole part of "0" would also
        // end up empty.
        QTest::newRow("no whole part") << ".5" << false << ""
                                       << "";
        QTest::newRow("a sign") << "-1.2" << false << ""
                                << "";
        // These are Arabic-Indic digits, which QChar::isDigit accepts. Only '0' to '9' may count
        // here.
        QTest::newRow("digits of another script") << QString::fromUtf8("\u0661.\u0662") << false << ""
                                                  << "";
    }
    void readsTheNumberATextBeginsWith() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        const std::optional<DecimalNumber> number = DecimalNumber::leading(text);
        QCOMPARE(number.has_value(), isNumber);
        // Reading the parts of an empty optional would be undefined, so they are compared only
        // when a number was found.
        if (isNumber) {
            QFETCH(QString, whole);
            QFETCH(QString, fraction);
            QCOMPARE(number->whole, whole);
            QCOMPARE(number->fraction, fraction);
        }
    }

    // Versions are ordered as decimal fractions, not as separate major and minor counters. 1.9 is
    // above 1.10 because the fractions "9" and "1" are compared from the first decimal place on,
    // and 1.09 is below 1.1 because '0' comes before '1'.
    void comparesAsDecimals_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");  // the sign of a - b
        QTest::newRow("same") << "1.1"
                              << "1.1" << 0;
        QTest::newRow("1.10 is 1.1") << "1.10"
                                     << "1.1" << 0;
        QTest::newRow("1.9 is above 1.10") << "1.9"
                                           << "1.10" << 1;
        QTest::newRow("1.09 is below 1.1") << "1.09"
                                           << "1.1" << -1;
        // A plain text comparison would put "10" before "9", so the length of the whole part has
        // to count first.
        QTest::newRow("10 is above 9.99") << "10"
                                          << "9.99" << 1;
        QTest::newRow("2 is 2.0") << "2"
                                  << "2.0" << 0;
        QTest::newRow("1.25 is above 1.2") << "1.25"
                                           << "1.2" << 1;
        QTest::newRow("0 is below 0.1") << "0"
                                        << "0.1" << -1;
    }
    void comparesAsDecimals() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Both optionals are dereferenced unchecked, so every row must hold texts that begin with
        // a number.
        const std::strong_ordering got = *DecimalNumber::leading(a) <=> *DecimalNumber::leading(b);
        // A std::strong_ordering can be compared with a literal 0 but is no integer, so it is
        // mapped to -1, 0 or 1 for the table.
        QCOMPARE((got < 0) ? -1 : (got > 0) ? 1 : 0, order);
        // The swapped comparison must give the opposite sign, which catches an ordering that is
        // right in one direction only.
        const std::strong_ordering back = *DecimalNumber::leading(b) <=> *DecimalNumber::leading(a);
        QCOMPARE((back < 0) ? -1 : (back > 0) ? 1 : 0, -order);
    }

    // The body goes into the status text unchanged, line end included. For "1.2\n" the download
    // line brings its own newline, so an empty line stands between the two.
    void verdictOnABody_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("status");
        const QString download = QStringLiteral("\nPuoi scaricarla su ") + kDownload;
        QTest::newRow("newer, its line end kept") << "1.2\n" << 1 << 1 << Outcome::Newer << kNewer + "1.2\n" + download;
        QTest::newRow("newer, CR LF kept") << "1.2\r\n" << 1 << 1 << Outcome::Newer << kNewer + "1.2\r\n" + download;
        QTest::newRow("newer major") << "2.0" << 1 << 1 << Outcome::Newer << kNewer + "2.0" + download;
        // Text after the number does not disturb the comparison and is shown to the user along
        // with it.
        QTest::newRow("newer with notes")
            << "1.2 - stampa migliorata\n"
            << 1 << 1 << Outcome::Newer << kNewer + "1.2 - stampa migliorata\n" + download;
        QTest::newRow("same") << "1.1\n" << 1 << 1 << Outcome::UpToDate << kUpToDate;
        QTest::newRow("lower") << "1.0" << 1 << 1 << Outcome::UpToDate << kUpToDate;
        QTest::newRow("remote 1.10 is 1.1") << "1.10" << 1 << 1 << Outcome::UpToDate << kUpToDate;
        // Major 1 and minor 10 are joined to 1.10, which equals 1.1, so a remote 1.9 counts as
        // newer.
        QTest::newRow("local 1.10 is 1.1, below 1.9")
            << "1.9" << 1 << 10 << Outcome::Newer << kNewer + "1.9" + download;
        // "1,2" is read as 1, which is below the local 1.1, so no update is announced.
        QTest::newRow("comma reads as 1") << "1,2" << 1 << 1 << Outcome::UpToDate << kUpToDate;
        QTest::newRow("html")
            << "<!DOCTYPE html><html><body>Pagina non trovata</body></html>" << 1 << 1 << Outcome::Failed
            << "Non riesco a controllare la versione: la risposta del sito non è un numero di versione";
        QTest::newRow("empty")
            << "" << 1 << 1 << Outcome::Failed
            << "Non riesco a controllare la versione: la risposta del sito non è un numero di versione";
    }
    void verdictOnABody() {
        QFETCH(QString, body);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(Outcome, outcome);
        QFETCH(QString, status);
        const VersionCheckResult result = VersionCheckResult::fromBody(body, major, minor, kDownload);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.statusText, status);
        // The failure text is filled exactly when the outcome is Failed; callers can tell the
        // cases apart by either.
        QCOMPARE(result.failure.isEmpty(), outcome != Outcome::Failed);
    }

    // The probe asks only whether the site answers at all. Error codes and redirects count as
    // connected; silence and a refused connection do not.
    void probeAsksForHeadersOnly_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("connected");
        QTest::newRow("200") << QByteArray("200 OK") << false << false << true;
        QTest::newRow("404 is an answer") << QByteArray("404 Not Found") << false << false << true;
        QTest::newRow("500 is an answer") << QByteArray("500 Internal Server Error") << false << false << true;
        // The status string carries a header line after its CR LF, which is how the server is made
        // to send a Location.
        QTest::newRow("a redirect is an answer")
            << QByteArray("301 Moved Permanently\r\nLocation: /altrove") << false << false << true;
        QTest::newRow("no answer within the time-out") << QByteArray() << true << false << false;
        QTest::newRow("connection refused") << QByteArray() << false << true << false;
    }
    void probeAsksForHeadersOnly() {
        QFETCH(QByteArray, status);
        QFETCH(bool, silent);
        QFETCH(bool, refused);
        QFETCH(bool, connected);
        LocalHttpServer server;
        server.answer("/", {status, "corpo", silent});
        VersionCheckConfig config = pointedAt(server);
        if (refused)
            config.probeAddress = LocalHttpServer::refusedUrl(QStringLiteral("/"));

        VersionCheck check(config);
        QSignalSpy probed(&check, &VersionCheck::probed);
        check.probe();
        // The check counts as running as soon as probe() returns, before the event loop has
        // handled anything.
        QVERIFY(check.isRunning());
        QVERIFY(probed.wait(5000));
        QCOMPARE(probed.takeFirst().at(0).toBool(), connected);
        QVERIFY(!check.isRunning());
        // A refused connection never reaches this server. In the redirect row the single entry
        // also proves that the probe does not go on to /altrove.
        if (!refused)
            QCOMPARE(server.requests(), QList<QByteArray>{"HEAD /"});
        if (connected) {
            QTest::qWait(int(kProbeTimeout.count()) + 300);  // nothing more arrives, not even from the time-out
            // takeFirst emptied the spy above, so any entry now would be a second signal for the
            // same probe.
            QCOMPARE(probed.size(), 0);
        }
    }

    // Unlike the probe, a fetch needs a successful status and a body that begins with a number.
    // Each other case must yield a failure with its own reason.
    void fetchReportsEveryAnswer_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("statusText");
        const QString failure = QStringLiteral("Non riesco a controllare la versione: ");
        QTest::newRow("newer") << QByteArray("200 OK") << QByteArray("9999.1\n") << false << false << Outcome::Newer
                               << kNewer + "9999.1\n\nPuoi scaricarla su " + kDownload;
        QTest::newRow("the running version") << QByteArray("200 OK") << runningVersion() + "\n"
                                             << false << false << Outcome::UpToDate << kUpToDate;
        QTest::newRow("lower") << QByteArray("200 OK") << QByteArray("0.9") << false << false << Outcome::UpToDate
                               << kUpToDate;
        // The body would pass as a newer version, so this row shows that the status code decides
        // before the body is looked at.
        QTest::newRow("404") << QByteArray("404 Not Found") << QByteArray("9999.1") << false << false << Outcome::Failed
                             << failure + "il sito ha risposto con il codice 404";
        QTest::newRow("500") << QByteArray("500 Internal Server Error") << QByteArray("9999.1") << false << false
                             << Outcome::Failed << failure + "il sito ha risposto con il codice 500";
        QTest::newRow("an html page") << QByteArray("200 OK")
                                      << QByteArray("<html><head><title>Manutenzione</title></head></html>") << false
                                      << false << Outcome::Failed
                                      << failure + "la risposta del sito non è un numero di versione";
        QTest::newRow("no answer within the time-out")
            << QByteArray() << QByteArray() << true << false << Outcome::Failed << failure + "il sito non ha risposto";
        QTest::newRow("connection refused after the probe")
            << QByteArray() << QByteArray() << false << true << Outcome::Failed
            << failure + "la connessione con il sito non è riuscita";
    }
    void fetchReportsEveryAnswer() {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, silent);
        QFETCH(bool, refused);
        QFETCH(Outcome, outcome);
        QFETCH(QString, statusText);
        LocalHttpServer server;
        server.answer(kVersionPath, {status, body, silent});
        VersionCheckConfig config = pointedAt(server);
        if (refused)
            config.versionFileAddress = LocalHttpServer::refusedUrl(QString::fromLatin1(kVersionPath));

        const VersionCheckResult result = fetchOnce(config);
        QCOMPARE(result.statusText, statusText);
        QCOMPARE(result.outcome, outcome);
        // One GET and nothing else: a fetch sends no probe of its own first and does not repeat
        // itself.
        if (!refused)
            QCOMPARE(server.requests(), QList<QByteArray>{"GET " + kVersionPath});
    }

    // A fetch does follow a redirect. The page that comes with the 302 must not be judged, and the
    // request list shows both steps in order.
    void followsAMovedVersionFile() {
        LocalHttpServer server;
        server.answer(kVersionPath, {"302 Found\r\nLocation: /nuova" + kVersionPath, "<html>spostato</html>", false});
        server.answer("/nuova" + kVersionPath, {"200 OK", "9999.1", false});
        const VersionCheckResult result = fetchOnce(pointedAt(server));
        QCOMPARE(result.outcome, Outcome::Newer);
        QCOMPARE(server.requests(), (QList<QByteArray>{"GET " + kVersionPath, "GET /nuova" + kVersionPath}));
    }

    void readsOnlyTheBeginningOfALongAnswer() {
        LocalHttpServer server;
        // Ten megabytes are far more than the check keeps, and enough that the server cannot hand
        // everything over before the download is dropped.
        const QByteArray body = "9999.1\n" + QByteArray(qsizetype(10) * 1024 * 1024, 'x');
        server.answer(kVersionPath, {"200 OK", body, false});

        const VersionCheckResult result = fetchOnce(pointedAt(server));
        QCOMPARE(result.outcome, Outcome::Newer);
        // The cut falls at kMaxVersionFileBytes and the kept part appears whole in the status
        // text, filler included.
        const QString kept = QString::fromLatin1(body.left(VersionCheck::kMaxVersionFileBytes));
        QCOMPARE(result.statusText, kNewer + kept + "\nPuoi scaricarla su " + kDownload);
        // The download was dropped, not carried on to its end.
        QTest::qWait(200);
        QVERIFY2(server.bytesSent() < server.bytesAnswered(), QByteArray::number(server.bytesSent()).constData());
    }

    // A body over the size limit must not turn an error into a success: the number at its start is
    // ignored and the failure still names code 404.
    void aLongErrorPageIsStillAFailure() {
        LocalHttpServer server;
        server.answer(kVersionPath, {"404 Not Found", "9999.1" + QByteArray(qsizetype(10) * 1024 * 1024, ' '), false});
        const VersionCheckResult result = fetchOnce(pointedAt(server));
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(result.failure, QStringLiteral("il sito ha risposto con il codice 404"));
    }

    void abortedOrDestroyedChecksReportNothing() {
        LocalHttpServer server;
        // Both paths stay silent, so a request remains under way until it is aborted, replaced or
        // timed out.
        server.answer("/", {"200 OK", {}, true});
        server.answer(kVersionPath, {"200 OK", {}, true});
        const VersionCheckConfig config = pointedAt(server);

        VersionCheck check(config);
        QSignalSpy probed(&check, &VersionCheck::probed);
        QSignalSpy fetched(&check, &VersionCheck::fetched);
        check.probe();
        // Waits until the server has seen the request, so that abort() hits one that is really
        // under way. The count grows to 2 for the fetch below.
        QTRY_COMPARE(server.requests().size(), 1);
        check.abort();
        QVERIFY(!check.isRunning());
        check.fetch();
        QTRY_COMPARE(server.requests().size(), 2);
        check.abort();
        // Lets the time-outs of both aborted requests pass, so a late signal would show up in the
        // spies.
        QTest::qWait(kPastTimeoutsMs);
        QCOMPARE(probed.size(), 0);
        QCOMPARE(fetched.size(), 0);

        // A new request drops the one under way: only the second one answers.
        check.probe();
        check.fetch();
        QVERIFY(fetched.wait(5000));
        // The server is still silent, so the fetch ends by its time-out. The probe it replaced
        // must not report one as well.
        QCOMPARE(fetched.takeFirst().at(0).value<VersionCheckResult>().failure,
                 QStringLiteral("il sito non ha risposto"));
        QCOMPARE(probed.size(), 0);

        // A server of its own starts with an empty request list, so the count of 1 below belongs
        // to the doomed check alone.
        LocalHttpServer other;
        other.answer(kVersionPath, {"200 OK", {}, true});
        // Held by a raw pointer because the moment of destruction is what is tested: it is deleted
        // while its request is open.
        auto* doomed = new VersionCheck(pointedAt(other));
        doomed->fetch();
        QTRY_COMPARE(other.requests().size(), 1);
        delete doomed;
        QTest::qWait(kPastTimeoutsMs);  // the dropped reply's events find nobody to call
    }
};

BRUVALLINA_GUILESS_TEST_MAIN(TestVersionCheck)
#include "test_version_check.moc"
