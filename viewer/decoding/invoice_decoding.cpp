#include "viewer/decoding/invoice_decoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1StringView>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "viewer/decoding/envelope.h"
#include "viewer/decoding/text_encoding.h"
#include "viewer/decoding/xml.h"

namespace InvoiceFile {

QString name(const QString& nativePath) { return QFileInfo(QDir::cleanPath(nativePath)).fileName(); }

QString extension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot + 1);
}

bool isTimeStamp(const QString& name) { return name.contains(u"_MT_", Qt::CaseInsensitive); }

namespace {
bool isReadable(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_size <= kMaxBytes; }
}  // namespace

// Only regular files are opened, and looked at before: a FIFO would block the
// read forever and a device would never end it.
std::optional<QByteArray> read(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0 || !isReadable(info))
        return std::nullopt;
    // Not blocking, and looked at again once open, in case the name was given
    // to something else in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (::fstat(fd, &info) != 0 || !isReadable(info) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxBytes)
        return std::nullopt;
    return bytes;
}

}  // namespace InvoiceFile

QString DecodedInvoice::ToString() const {
    if (!m_written.isNull())
        return QString::fromUtf8(m_written);
    return document ? document->ToString() : QString();
}

namespace {

// Content declared as windows-1252, as UTF-8 text whose declaration says so.
// Only the declaration is rewritten: the invoice's own texts stay as written.
QByteArray convertedFromWindows1252(QByteArrayView content, QByteArrayView declared) {
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    const qsizetype at = declared.data() - content.data();
    QByteArray utf8;
    appendWindows1252AsUtf8(utf8, content.first(at));
    utf8.append("UTF-8");
    appendWindows1252AsUtf8(utf8, content.sliced(at + declared.size()));
    return utf8;
}

DecodedInvoice refused(DecodeOutcome outcome) {
    DecodedInvoice result;
    result.outcome = outcome;
    return result;
}

}  // namespace

DecodedInvoice decodeInvoiceFile(const QString& nativePath, const QString& name, const QString& extension,
                                 const DecodeLogTexts& texts, const LogSink& log) {
    DecodedInvoice result;
    auto document = std::make_shared<XmlDocument>();

    // Plain XML: files saved on Windows often end in ".XML".
    if (extension.compare(u"xml", Qt::CaseInsensitive) == 0) {
        log(texts.xmlPrefix + QStringLiteral("Controllo se il documento è una fattura..."));
        const std::optional<QByteArray> bytes = InvoiceFile::read(nativePath);
        if (!bytes)
            return refused(DecodeOutcome::XmlUnreadable);
        try {
            document->LoadXml(*bytes);
        } catch (const XmlException&) {
            return refused(DecodeOutcome::XmlUnreadable);
        }
        result.m_written = document->ToUtf8();
        // Any mention passes, in a name, a value, a text or a comment.
        if (!QLatin1StringView(result.m_written).contains(QLatin1StringView("FatturaElettronica"), Qt::CaseInsensitive))
            return refused(DecodeOutcome::NotAnInvoice);
        result.outcome = DecodeOutcome::XmlInvoice;
        result.document = std::move(document);
        return result;
    }

    log(texts.prefix + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M"));
    std::optional<QByteArray> read = InvoiceFile::read(nativePath);
    if (!read)
        return refused(DecodeOutcome::EnvelopeUnreadable);
    // Decoded in place below when it turns out to be Base64 text.
    QByteArray& raw = *read;

    SignedContent content = PKCS7SignedData(raw);
    if (content.isEmpty()) {
        // Files downloaded from the exchange system are often Base64 text.
        log(texts.prefix + QStringLiteral("Doc. ") + name + texts.base64Line);
        DecodeBase64InPlace(raw);
        content = PKCS7SignedData(raw);
        // Not tested again: what is still empty fails to parse below.
    }

    try {
        // Only the declaration decides, and only the exact spelling is ours to
        // convert; any other content reaches the parser as bytes, which then
        // honours whatever encoding the declaration names.
        const QByteArrayView declared = xmlDeclarationEncoding(content.bytes());
        if (declared == "windows-1252") {
            log(texts.prefix + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M con encoding Windows-1252"));
            document->LoadXml(convertedFromWindows1252(content.bytes(), declared));
        } else {
            log(texts.prefix + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M con encoding UTF-8"));
            document->LoadXml(QByteArray::fromRawData(content.bytes().data(), content.bytes().size()));
        }
    } catch (const XmlException& error) {
        result.outcome = DecodeOutcome::ContentNotXml;
        result.parserMessage = error.Message();
        return result;
    }
    result.outcome = DecodeOutcome::EnvelopeInvoice;
    result.document = std::move(document);
    return result;
}
