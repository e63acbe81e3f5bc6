/*
 * Turns an invoice file into text: the path and name are checked, decodeInvoiceFile does the
 * decoding, and its outcome decides the string. An invoice gives its own text, a failed load gives
 * the fixed text in kCannotLoad, and whatever is passed over gives an empty string.
 */
#include "importer/converti_fattura.h"

#include "shell/app.h"
#include "viewer/invoice_decoding.h"

namespace {

const QString kLogPrefix = QStringLiteral("preferenzeWindow.convertiFatturaInStringa - ");
// Must stay below kLogPrefix, since constants in one file are initialised in the order they are
// defined.
const DecodeLogTexts kRebuildLog{kLogPrefix, kLogPrefix, QStringLiteral(" P7M CRIPTATO BASE64 (!)")};
const QString kCannotLoad = QStringLiteral("IMPOSSIBILE CARICARE");

}  // namespace

QString convertiFatturaInStringa(const QString& nativePath) {
    if (nativePath.isEmpty())
        return QString();
    const QString name = InvoiceFile::name(nativePath);
    if (InvoiceFile::isTimeStamp(name))
        return QString();

    const DecodedInvoice decoded = decodeInvoiceFile(nativePath, name, InvoiceFile::extension(name), kRebuildLog);
    switch (decoded.outcome) {
    case DecodeOutcome::XmlInvoice:
    case DecodeOutcome::EnvelopeInvoice:
        return decoded.ToString();
    case DecodeOutcome::NotAnInvoice:
        App().Log(kLogPrefix + QStringLiteral("Questo (") + name +
                  QStringLiteral(") è un file XML ma non una fattura"));
        return QString();
    case DecodeOutcome::ContentNotXml:
        App().Log(kLogPrefix + QStringLiteral("Doc. ") + name + QStringLiteral(" ERRORE XML: ") +
                  decoded.parserMessage);
        return kCannotLoad;
    // Unlike the case above, these add no log line here.
    case DecodeOutcome::XmlUnreadable:
    case DecodeOutcome::EnvelopeUnreadable:
        return kCannotLoad;
    case DecodeOutcome::NoFile:
    case DecodeOutcome::TimeStamp:
        break;
    }
    return QString();
}
