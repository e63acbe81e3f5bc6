/*
 * Decodes one invoice file to text and reports through the log sink given by the caller, which is
 * also handed to decodeInvoiceFile. Callers can tell three results apart: the invoice's text, the
 * text in kCannotLoad for a failed load, and an empty string for a file to pass over.
 */
#include "importer/core/converti_fattura.h"

#include "viewer/decoding/invoice_decoding.h"

namespace {

const QString kLogPrefix = QStringLiteral("preferenzeWindow.convertiFatturaInStringa - ");
const DecodeLogTexts kRebuildLog{kLogPrefix, kLogPrefix, QStringLiteral(" P7M CRIPTATO BASE64 (!)")};
const QString kCannotLoad = QStringLiteral("IMPOSSIBILE CARICARE");

}  // namespace

QString convertiFatturaInStringa(const QString& nativePath, const LogSink& log) {
    if (nativePath.isEmpty())
        return QString();
    const QString name = InvoiceFile::name(nativePath);
    // Time stamps are known by name alone, so they are turned away before any decoding.
    if (InvoiceFile::isTimeStamp(name))
        return QString();

    const DecodedInvoice decoded = decodeInvoiceFile(nativePath, name, InvoiceFile::extension(name), kRebuildLog, log);
    switch (decoded.outcome) {
    case DecodeOutcome::XmlInvoice:
    case DecodeOutcome::EnvelopeInvoice:
        return decoded.ToString();
    case DecodeOutcome::NotAnInvoice:
        log(kLogPrefix + QStringLiteral("Questo (") + name + QStringLiteral(") è un file XML ma non una fattura"));
        return QString();
    case DecodeOutcome::ContentNotXml:
        log(kLogPrefix + QStringLiteral("Doc. ") + name + QStringLiteral(" ERRORE XML: ") + decoded.parserMessage);
        return kCannotLoad;
    case DecodeOutcome::XmlUnreadable:
    case DecodeOutcome::EnvelopeUnreadable:
        return kCannotLoad;
    // Both leave the switch for the empty string below.
    case DecodeOutcome::NoFile:
    case DecodeOutcome::TimeStamp:
        break;
    }
    return QString();
}
