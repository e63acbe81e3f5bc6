#pragma once

#include <QString>

class XmlDocument;

// What the archive keeps of an invoice besides its file: the supplier, the
// number and the date of the first body, and the customer. A value the
// invoice does not carry is the empty text; a party without a company name is
// named by surname, one blank and first name, either of them possibly empty.
struct InvoiceSummary {
    QString fornitore;
    QString numeroFattura;
    QString dataFattura;
    QString cliente;

    // Read from the document's root element. A simplified invoice keeps its
    // parties' names at other places, and they are read there.
    static InvoiceSummary of(const XmlDocument& document);
};
