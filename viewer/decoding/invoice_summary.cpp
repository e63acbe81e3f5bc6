#include "viewer/decoding/invoice_summary.h"

#include <optional>

#include "viewer/decoding/xml.h"

namespace {

// The value of the first node the query finds; nothing when it finds none.
std::optional<QString> first(const XmlNode& root, const QString& query) {
    const XmlNodeList found = root.Xql(query);
    if (found.Length() < 1)
        return std::nullopt;
    return found.Item(0).Value();
}

QString valueOf(const XmlNode& root, const QString& query) { return first(root, query).value_or(QString()); }

// The party whose personal data are at `at`: its company name, or else its
// surname, a blank and its first name.
QString partyName(const XmlNode& root, const QString& at) {
    if (std::optional<QString> denominazione = first(root, at + QStringLiteral("/Denominazione/text()")))
        return *denominazione;
    return valueOf(root, at + QStringLiteral("/Cognome/text()")) + u' ' +
           valueOf(root, at + QStringLiteral("/Nome/text()"));
}

}  // namespace

InvoiceSummary InvoiceSummary::of(const XmlDocument& document) {
    const XmlNode root = document.DocumentElement();
    // The elements below the root carry no namespace, whatever the root's is.
    const bool simplified = root.Name() == u"FatturaElettronicaSemplificata";
    InvoiceSummary summary;
    summary.fornitore = partyName(
        root, simplified ? QStringLiteral("FatturaElettronicaHeader/CedentePrestatore")
                         : QStringLiteral("FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica"));
    summary.numeroFattura =
        valueOf(root, QStringLiteral("FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero/text()"));
    summary.dataFattura =
        valueOf(root, QStringLiteral("FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Data/text()"));
    summary.cliente = partyName(
        root, simplified ? QStringLiteral("FatturaElettronicaHeader/CessionarioCommittente/AltriDatiIdentificativi")
                         : QStringLiteral("FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/Anagrafica"));
    return summary;
}
