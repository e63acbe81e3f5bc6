#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "shell/core/log_sink.h"

class XmlDocument;

// The one pipeline that turns an invoice file into an XML document, shared by
// the invoice view and the archive rebuild. Each of them words its own log
// lines and reacts to the outcome in its own way.

enum class DecodeOutcome {
    NoFile,         // no file was given
    TimeStamp,      // the name marks a time stamp; nothing was read
    XmlUnreadable,  // an .xml file that cannot be read or is not well-formed
    NotAnInvoice,   // an .xml file that never mentions FatturaElettronica
    XmlInvoice,
    EnvelopeUnreadable,  // any other extension: the file cannot be opened
    ContentNotXml,       // what the envelope (or Base64 text) holds does not parse
    EnvelopeInvoice,
};

// How one caller words the log lines written while decoding.
struct DecodeLogTexts {
    QString xmlPrefix;   // the first line of the .xml branch
    QString prefix;      // every other line
    QString base64Line;  // after "Doc. " and the name, when the file is read as Base64
};

struct DecodedInvoice {
    DecodeOutcome outcome = DecodeOutcome::NoFile;
    // The document, for the two invoice outcomes.
    std::shared_ptr<XmlDocument> document;
    // The parser's message, for ContentNotXml.
    QString parserMessage;

    // The document written as text. The .xml branch has already written it
    // once for its invoice test, and that text is reused.
    QString ToString() const;

private:
    friend DecodedInvoice decodeInvoiceFile(const QString&, const QString&, const QString&, const DecodeLogTexts&,
                                            const LogSink&);
    QByteArray m_written;
};

namespace InvoiceFile {
// The largest file read as an invoice. Real invoices, even with attachments,
// stay far below it; anything larger is refused before it is read.
inline constexpr qint64 kMaxBytes = qint64(100) * 1024 * 1024;
// The name with its extension: the last component of the path.
QString name(const QString& nativePath);
// The text after the last "." of the name; the whole name when it has none.
QString extension(const QString& name);
// A time-stamp file ("_MT_" anywhere in its name, in any letter case).
bool isTimeStamp(const QString& name);
// The whole file, or nothing for one that cannot be read: only a regular file
// (or a link to one) of at most kMaxBytes is read.
std::optional<QByteArray> read(const QString& path);
}  // namespace InvoiceFile

// Decodes one file whose name passed the time-stamp test, choosing the branch
// by the extension given: "xml" in any letter case is plain XML, anything else
// an envelope, binary or Base64. Only a regular file (or a link to one) of at
// most kMaxBytes is opened; anything else is the branch's unreadable outcome. Writes its lines, worded by `texts`, to
// `log`; shows nothing, so it can run on any thread.
DecodedInvoice decodeInvoiceFile(const QString& nativePath, const QString& name, const QString& extension,
                                 const DecodeLogTexts& texts, const LogSink& log);
