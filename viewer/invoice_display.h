#pragma once

#include <QString>
#include <optional>

#include "viewer/decoding/invoice_decoding.h"

// What showing one invoice needs of the window that shows it. The main window
// implements it; tests put a fake in its place.
class InvoiceDisplay {
public:
    virtual ~InvoiceDisplay() = default;

    // Writes the name into gui_filename and the extension into gui_filetype.
    virtual void setFileLabels(const QString& name, const QString& extension) = 0;
    // The text gui_filetype shows, from which the branch is chosen.
    virtual QString fileTypeLabel() const = 0;
    // Empties gui_filename and gui_filetype.
    virtual void clearFileLabels() = 0;
    virtual void mostraManuale() = 0;
    // The real window forwards to App().mostraBox.
    virtual void mostraBox(const QString& cosa, const QString& dove, const QString& spiega, qint32 tipo) = 0;
};

// Decodes the file chosen for the view, or none when the dialog was cancelled,
// and shows every refusal. On XmlInvoice and EnvelopeInvoice the result holds
// the document, which the window keeps and renders; on NoFile the window then
// disables its print button. Runs on the user-interface thread.
DecodedInvoice caricaSingolaFattura(InvoiceDisplay& window, const std::optional<QString>& nativePath);
