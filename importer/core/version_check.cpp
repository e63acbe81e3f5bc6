/*
 * Reads a version number out of a downloaded text, compares it with the running build's and words
 * the verdict, after two network requests made one at a time. send() starts a request and its
 * deadline; the reply's signals or the timer then lead to finishProbe() or finishFetch(), or
 * straight to a failure when the fetch times out. These share m_reply, m_kind and m_body, and pass
 * through drop() before they emit, so a listener finds the object idle and may start the next
 * request from its slot.
 */
#include "importer/core/version_check.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "shell/core/build_info.h"
#include "shell/core/settings.h"

namespace {

// QChar::isDigit would also accept the digits of other scripts, which the comparison by character
// code could not order against 0 to 9.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Moves `at` past the run of digits and returns a view into the caller's text; with no digit
// there, the view is empty and `at` stays.
QStringView takeDigits(QStringView text, qsizetype& at) {
    const qsizetype start = at;
    while (at < text.size() && isAsciiDigit(text[at]))
        ++at;
    return text.mid(start, at - start);
}

const QString kFailurePrefix = QStringLiteral("Non riesco a controllare la versione: ");

}  // namespace

// " 007.50 beta" gives whole "7" and fraction "5".
std::optional<DecimalNumber> DecimalNumber::leading(QStringView text) {
    qsizetype at = 0;
    // A file saved with a byte-order mark or a leading blank still begins with its number.
    while (at < text.size() && (text[at].isSpace() || text[at] == QChar::ByteOrderMark))
        ++at;
    QStringView whole = takeDigits(text, at);
    if (whole.isEmpty())
        return std::nullopt;
    QStringView fraction;
    // The period counts only with a digit after it, so "2." is 2; the size test comes first
    // because text[at + 1] must exist.
    if (at + 1 < text.size() && text[at] == QLatin1Char('.') && isAsciiDigit(text[at + 1])) {
        ++at;
        fraction = takeDigits(text, at);
    }
    // "0" and "000" both end as "", so every zero compares equal.
    while (!whole.isEmpty() && whole.front() == QLatin1Char('0'))
        whole = whole.sliced(1);
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    return DecimalNumber{whole.toString(), fraction.toString()};
}

// 10 is above 9.5 by length alone (2 digits against 1). 1.9 is above 1.10, whose fraction is held
// as "1", and an empty fraction comes before any other.
std::strong_ordering operator<=>(const DecimalNumber& a, const DecimalNumber& b) {
    // Without leading zeros, the longer whole part is the larger number.
    if (const auto byLength = a.whole.size() <=> b.whole.size(); byLength != 0)
        return byLength;
    if (const int byDigits = a.whole.compare(b.whole); byDigits != 0)
        return byDigits <=> 0;
    // Without trailing zeros, fractions compare digit by digit, the shorter first on a tie.
    return a.fraction.compare(b.fraction) <=> 0;
}

VersionCheckConfig VersionCheckConfig::defaults() {
    return VersionCheckConfig{QUrl(QString::fromUtf8(Settings::kIndirizzoProvaConnessione)),
                              QUrl(QString::fromUtf8(Settings::kIndirizzoVersione)),
                              QString::fromUtf8(Settings::kIndirizzoDownload), Settings::kAttesaProvaConnessione,
                              Settings::kAttesaVersione};
}

// The local major must not be negative: a minus sign is no digit, so `local` would hold nothing
// when it is dereferenced.
VersionCheckResult VersionCheckResult::fromBody(const QString& body, int localMajor, int localMinor,
                                                const QString& downloadAddress) {
    const std::optional<DecimalNumber> remote = DecimalNumber::leading(body);
    if (!remote)
        return failed(QStringLiteral("la risposta del sito non è un numero di versione"));
    // The local version is read the same way as the remote one: major 1 and minor 10 give 1.1.
    const std::optional<DecimalNumber> local =
        DecimalNumber::leading(QString::number(localMajor) + QLatin1Char('.') + QString::number(localMinor));
    // Only a strictly higher remote number is Newer; an equal or lower one falls through to
    // UpToDate.
    if (*local < *remote) {
        return VersionCheckResult{Outcome::Newer,
                                  QStringLiteral("Esiste una versione aggiornata online, la ") + body +
                                      QLatin1Char('\n') + QStringLiteral("Puoi scaricarla su ") + downloadAddress,
                                  QString()};
    }
    return VersionCheckResult{Outcome::UpToDate, QStringLiteral("Possiedi già la versione più aggiornata"), QString()};
}

// Keeps the bare reason beside the full sentence, so a caller can show either.
VersionCheckResult VersionCheckResult::failed(const QString& failure) {
    return VersionCheckResult{Outcome::Failed, kFailurePrefix + failure, failure};
}

// One deadline covers the whole request: send() starts it, and arriving data does not extend it.
VersionCheck::VersionCheck(VersionCheckConfig config, QObject* parent) : QObject(parent), m_config(std::move(config)) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &VersionCheck::onTimeout);
}

VersionCheck::~VersionCheck() { drop(); }

void VersionCheck::probe() { send(Request::Probe); }

void VersionCheck::fetch() { send(Request::Fetch); }

void VersionCheck::abort() { drop(); }

// Dropping first leaves at most one reply alive and m_body empty for the new answer.
void VersionCheck::send(Request kind) {
    drop();
    m_kind = kind;
    if (kind == Request::Probe) {
        QNetworkRequest request(m_config.probeAddress);
        // A redirect is an answer too: the site is reachable.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        m_reply = m_network.head(request);
        m_deadline.start(m_config.probeTimeout);
    } else {
        QNetworkRequest request(m_config.versionFileAddress);
        // A moved file is followed, but never from https to plain http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        m_reply = m_network.get(request);
        // Qt buffers no more than this, whatever the size of the answer.
        m_reply->setReadBufferSize(kMaxVersionFileBytes);
        m_deadline.start(m_config.versionFileTimeout);
    }
    // The reply's signals come once control is back in the event loop, so connecting after the
    // request has been made misses none.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &VersionCheck::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &VersionCheck::onBody);
    connect(m_reply, &QNetworkReply::finished, this, &VersionCheck::onFinished);
}

// Ends the probe as soon as a status is known, without waiting for the reply to finish.
void VersionCheck::onHeaders() {
    if (m_kind == Request::Probe && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        finishProbe(true);
}

void VersionCheck::onBody() {
    if (m_kind != Request::Fetch)
        return;
    // Asks only for the room left, so m_body never exceeds the limit: with 1000 bytes held, at
    // most 24 more are read.
    m_body += m_reply->read(kMaxVersionFileBytes - m_body.size());
    if (m_body.size() >= kMaxVersionFileBytes)
        finishFetch();
}

void VersionCheck::onFinished() {
    // A host that cannot be reached finishes with no status, hence not connected; a 404 has one
    // and counts as connected.
    if (m_kind == Request::Probe)
        finishProbe(m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    else
        finishFetch();
}

void VersionCheck::onTimeout() {
    if (m_kind == Request::Probe) {
        finishProbe(false);
    } else {
        drop();
        emit fetched(VersionCheckResult::failed(QStringLiteral("il sito non ha risposto")));
    }
}

void VersionCheck::finishProbe(bool connected) {
    drop();
    emit probed(connected);
}

void VersionCheck::finishFetch() {
    // The rest of a long answer is not wanted; the status is read before the reply goes.
    m_body += m_reply->read(kMaxVersionFileBytes - m_body.size());
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply cut off here at the limit is still running and counts as complete; one that broke
    // after 300 bytes is finished with an error and does not.
    const bool complete =
        m_reply->isFinished() ? m_reply->error() == QNetworkReply::NoError : m_body.size() >= kMaxVersionFileBytes;
    // Taken before drop() clears m_body.
    const QString body = QString::fromUtf8(m_body);
    drop();

    VersionCheckResult result;
    // The order matters: a 404 also sets the reply's error, and testing `complete` first would
    // report a broken connection instead of the code.
    if (!status.isValid())
        result = VersionCheckResult::failed(QStringLiteral("la connessione con il sito non è riuscita"));
    else if (status.toInt() != 200)
        result = VersionCheckResult::failed(QStringLiteral("il sito ha risposto con il codice ") + status.toString());
    else if (!complete)
        result = VersionCheckResult::failed(QStringLiteral("la connessione con il sito si è interrotta"));
    else
        result = VersionCheckResult::fromBody(body, BuildInfo::majorVersion(), BuildInfo::minorVersion(),
                                              m_config.downloadAddress);
    emit fetched(result);
}

void VersionCheck::drop() {
    m_deadline.stop();
    m_body.clear();
    // Disconnected before abort(), which emits finished() at once and would re-enter onFinished().
    // deleteLater() is needed because this may run inside one of the reply's own signals. With no
    // reply, only the timer and the buffer are reset.
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}
