#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <compare>
#include <optional>

// A decimal number as its digits, compared exactly: "1.10" and "1.1" are the
// same number, and no locale or binary rounding takes part.
struct DecimalNumber {
    QString whole;     // no leading zeros ("" for 0)
    QString fraction;  // no trailing zeros

    // The number the text begins with: optional blanks, digits, then a period
    // and more digits. Reading stops at the first character that cannot go
    // on, so "1.2\n" is 1.2, "1.2.3" is 1.2 and "1,2" is 1 (the period is the
    // only decimal separator). Nothing when the text does not begin with a
    // digit.
    static std::optional<DecimalNumber> leading(QStringView text);

    friend std::strong_ordering operator<=>(const DecimalNumber& a, const DecimalNumber& b);
    friend bool operator==(const DecimalNumber& a, const DecimalNumber& b) = default;
};

// Where the check asks and how long it waits; the program's settings unless a
// caller (a test) points it elsewhere.
struct VersionCheckConfig {
    QUrl probeAddress;
    QUrl versionFileAddress;
    QString downloadAddress;
    std::chrono::milliseconds probeTimeout;
    std::chrono::milliseconds versionFileTimeout;

    static VersionCheckConfig defaults();
};

// What the version file said, in the words of the status line.
struct VersionCheckResult {
    enum class Outcome { Newer, UpToDate, Failed };
    Outcome outcome = Outcome::Failed;
    QString statusText;
    // For Failed: what went wrong, as the end of a sentence ("il sito non ha risposto").
    QString failure;

    // The verdict on an answer of status 200: newer when the number the body
    // begins with is higher than the local major.minor; a body that begins
    // with no number is a failure, not an up-to-date verdict.
    static VersionCheckResult fromBody(const QString& body, int localMajor, int localMinor,
                                       const QString& downloadAddress);
    static VersionCheckResult failed(const QString& failure);
};

// The check's two requests, each asynchronous: the connectivity probe (a HEAD
// request; any answer with headers, whatever its status, means connected) and
// the fetch of the version file (only its first kMaxVersionFileBytes are read).
// One object per check; a new request, abort() or the destructor drops the
// request under way, and nothing is emitted for a dropped request.
class VersionCheck : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxVersionFileBytes = 1024;

    explicit VersionCheck(VersionCheckConfig config = VersionCheckConfig::defaults(), QObject* parent = nullptr);
    ~VersionCheck() override;

    void probe();
    // Compares against the running build's version.
    void fetch();
    void abort();
    bool isRunning() const { return m_reply != nullptr; }

signals:
    void probed(bool connected);
    void fetched(const VersionCheckResult& result);

private:
    enum class Request { Probe, Fetch };
    void send(Request kind);
    void onHeaders();
    void onBody();
    void onFinished();
    void onTimeout();
    void finishProbe(bool connected);
    void finishFetch();
    void drop();

    VersionCheckConfig m_config;
    QNetworkAccessManager m_network;
    QTimer m_deadline;
    QPointer<QNetworkReply> m_reply;
    Request m_kind = Request::Probe;
    QByteArray m_body;
};
