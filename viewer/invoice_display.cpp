/*
 * Takes a chosen path through checks and decoding, then turns the outcome into boxes, log lines
 * and changes to the window. A missing path and a time stamp's name are settled first, without
 * decoding; other files go through the labels, the decoder and a switch on its outcome. The window
 * is reached through InvoiceDisplay, the log through App(). Rendering is left to the caller.
 */
#include "viewer/invoice_display.h"

#include "shell/app.h"

namespace {

const QString kLogPrefix = QStringLiteral("mainWindow.caricaSingolaFatturaconFolderItem - ");
const QString kLocation = QStringLiteral("Locazione:mainWindow.caricaSingolaFatturaConFolderItem");

// Has to stay below kLogPrefix: globals of one source file are initialised in the order they are
// defined, so placed above it this would read a string not yet constructed.
const DecodeLogTexts kDisplayLog{
    QStringLiteral("mainWindow.caricaSingolaFattura - "),
    kLogPrefix,
    QStringLiteral(" P7M CRIPTATO BASE64"),
};

void showUnreadable(InvoiceDisplay& window, const QString& name, const QString& kind) {
    window.mostraManuale();
    App().Log(kLogPrefix + QStringLiteral("Errore nel caricamento della fattura:") + name +
              QStringLiteral(" (di tipo ") + kind + u')');
    window.mostraBox(QStringLiteral("Eccezione sollevata!"), kLocation,
                     QStringLiteral("Non riesco a caricare la fattura: ") + name +
                         QStringLiteral("\nÈ per caso stata spostata dalla directory di lavoro?"),
                     3);
}

}  // namespace

DecodedInvoice caricaSingolaFattura(InvoiceDisplay& window, const std::optional<QString>& nativePath) {
    if (!nativePath) {
        window.mostraBox(QStringLiteral("Eccezione sollevata!"),
                         QStringLiteral("Locazione: mainWindow.caricaSingolaFatturaConFolderItem"),
                         QStringLiteral("L'utente ha deliberatamente scelto di uscire dalla finestra di selezione"), 2);
        return {};
    }

    const QString name = InvoiceFile::name(*nativePath);
    if (InvoiceFile::isTimeStamp(name)) {
        window.mostraBox(QStringLiteral("Non riesco a caricare il file"), kLocation,
                         QStringLiteral("Questa è una marca temporale, non una fattura"), 3);
        window.mostraManuale();
        DecodedInvoice result;
        result.outcome = DecodeOutcome::TimeStamp;
        return result;
    }

    // The labels show the file from here on, also when it is refused; the
    // branch follows what the type label shows.
    window.setFileLabels(name, InvoiceFile::extension(name));
    // The type is read back from the window, so this has to follow setFileLabels; called earlier,
    // it would pass the previous file's extension.
    DecodedInvoice result = decodeInvoiceFile(*nativePath, name, window.fileTypeLabel(), kDisplayLog, App().logSink());

    switch (result.outcome) {
    case DecodeOutcome::XmlUnreadable:
        showUnreadable(window, name, QStringLiteral("XML"));
        break;
    case DecodeOutcome::NotAnInvoice:
        window.mostraBox(QStringLiteral("Non riesco a caricare il file"), kLocation,
                         QStringLiteral("Questo è un file XML ma non una fattura elettronica"), 3);
        App().Log(kLogPrefix + QStringLiteral("Questo (") + name +
                  QStringLiteral(") è un file XML ma non una fattura"));
        window.clearFileLabels();
        window.mostraManuale();
        break;
    case DecodeOutcome::XmlInvoice:
        App().Log(QStringLiteral("mainWindow.caricaSingolaFattura - Doc. ") + name + QStringLiteral(" XML"));
        break;
    case DecodeOutcome::EnvelopeUnreadable:
        showUnreadable(window, name, QStringLiteral("P7M"));
        break;
    // The labels already carry the refused file's name here; on this outcome mainWindow puts back
    // those of the invoice still on view.
    case DecodeOutcome::ContentNotXml:
        // The view keeps what it showed: no manual here.
        window.mostraBox(QStringLiteral("Eccezione sollevata!"), kLocation,
                         QStringLiteral("Non riesco a caricare la fattura ") + name +
                             QStringLiteral("\n\nErrore XML: ") + result.parserMessage,
                         3);
        break;
    // These need no message here: a time stamp has returned above, and an envelope's invoice is
    // rendered by the caller from the returned document.
    case DecodeOutcome::EnvelopeInvoice:
    case DecodeOutcome::NoFile:
    case DecodeOutcome::TimeStamp:
        break;
    }
    return result;
}
