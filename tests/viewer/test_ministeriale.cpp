/*
 * Renders sample invoices with the program's ministeriale XSL style sheet and checks the resulting
 * HTML page label by label. Most slots follow one path: fixture() reads an invoice, withText() may
 * change one value in it, render() transforms it to a string, and HtmlPage answers XPath queries
 * on the result. Two invoices carry the bulk of the checks: completa.xml, with one document and a
 * wide set of fields, and lotto.xml, with three documents. The slots share no state, since each
 * renders its own page. The last two go through the official samples, when present, and the viewer
 * widget.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEnginePage>

#include "support/html_page.h"
#include "support/samples.h"
#include "support/test_main.h"
#include "viewer/decoding/xml.h"
#include "viewer/html_viewer.h"

namespace {

// Written by the style sheet after a code it has no wording for. The slots use it both ways:
// codes_data expects it after made-up codes such as TD99, while pageFrame and officialSamples
// require that it appear nowhere.
const QString kNotForeseen = QStringLiteral("(!!! codice non previsto !!!)");

// BRUVALLINA_FIXTURES is a macro holding a string literal, which the compiler joins to the path
// after it. A missing file ends the whole run through qFatal, because a test on empty data would
// fail with a misleading message.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(BRUVALLINA_FIXTURES "/ministeriale/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Each call parses a document of its own, so a value changed for one check cannot show up in
// another.
QString render(const QByteArray& xml) {
    XmlDocument doc;
    doc.LoadXml(xml);
    return doc.Transform(App::kFoglioDiStileXSL_ministeriale());
}

// The invoice with the text of the n-th (0-based) <element> replaced.
QByteArray withText(QByteArray xml, const QString& element, int occurrence, const QString& text) {
    // Matches an element that has no attributes and no child elements. The whole tag name must
    // fit, so Tipo passes over TipoDocumento and TipoCassa. An element written in the short empty
    // form does not match and is not counted either.
    const QRegularExpression pattern(QStringLiteral("<%1>[^<]*</%1>").arg(element));
    QRegularExpressionMatchIterator it = pattern.globalMatch(QString::fromUtf8(xml));
    // Counts the matches in document order from 0. Their positions are counted in characters of
    // the decoded string, so the replacement is made in a string decoded the same way and not in
    // the bytes, where an accented letter takes two.
    for (int i = 0; it.hasNext(); ++i) {
        const QRegularExpressionMatch match = it.next();
        if (i == occurrence) {
            QString out = QString::fromUtf8(xml);
            // Both values go into one arg() call, so a percent sign with a digit in the new text
            // is not taken for a placeholder. The text is escaped, which keeps the invoice
            // well-formed when it holds markup, as in invoiceTextStaysText.
            out.replace(match.capturedStart(), match.capturedLength(),
                        QStringLiteral("<%1>%2</%1>").arg(element, text.toHtmlEscaped()));
            return out.toUtf8();
        }
    }
    // Reached when the fixture has fewer such elements than asked for. qFatal ends the program, so
    // a test cannot go on with an unchanged invoice.
    qFatal("no <%s> number %d in the fixture", qPrintable(element), occurrence);
    return xml;
}

// The items of the n-th list after a section heading (h3), or after one of
// its subsection headings (h4 or h5) when one is given.
QString listItems(const QString& section, const QString& subsection, int n) {
    // Headings are quoted with double quotes in the XPath, since some hold an apostrophe, as in
    // Dati dell'ordine di acquisto. normalize-space makes line breaks and indentation in the page
    // irrelevant.
    const QString h3 = QStringLiteral("h3[normalize-space(.)=\"%1\"]").arg(section);
    // A subsection heading such as Dati anagrafici occurs under several sections, so its section
    // has to match as well: preceding-sibling::h3[1] is the nearest h3 above it, since that axis
    // counts backwards. For the one under Dati del cessionario / committente, the two earlier ones
    // are passed over because their nearest h3 is another.
    const QString anchor = subsection.isEmpty()
                               ? QStringLiteral("//div[@class='page']/") + h3
                               : QStringLiteral(
                                     "//div[@class='page']/*[(self::h4 or self::h5) and normalize-space(.)=\"%1\"]"
                                     "[preceding-sibling::h3[1][normalize-space(.)=\"%2\"]]")
                                     .arg(subsection, section);
    // The n-th list is counted from the heading onwards, past any later heading, so a count that
    // is too high can give a later section's list and not an empty result. Just the list's direct
    // items are taken; a nested list shows up as part of the text of the item that holds it.
    return anchor + QStringLiteral("/following-sibling::ul[%1]/li").arg(n);
}

// The text of every list item of a page, nested items included.
QStringList allItems(const HtmlPage& page) { return page.texts(QStringLiteral("//li")); }

// Tells a painted page from one still in a single colour. Every fourth pixel in each direction is
// compared with the top left one, so a mark smaller than that can be missed. A null picture counts
// as blank, which also keeps pixel(0, 0) from being read outside the image.
bool isBlank(const QImage& image) {
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

}  // namespace

class TestMinisteriale : public QObject {
    Q_OBJECT

private slots:
    void storedAsUtf8WithByteOrderMarkAndLineFeeds() {
        const QByteArray& text = App::kFoglioDiStileXSL_ministeriale();
        // The text starts with the three bytes of the UTF-8 byte order mark. The escape \xBF ends
        // before the angle bracket because that is not a hexadecimal digit; a letter from a to f
        // there would be read as part of the escape.
        QVERIFY(text.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\"?>"));
        QVERIFY(!text.contains('\r'));
        // Nothing of the invoice may reach the page as markup, nor any file be read.
        QVERIFY(!text.contains("disable-output-escaping"));
        QVERIFY(!text.contains("document("));
    }

    void pageFrame() {
        const QString html = render(fixture(QStringLiteral("completa.xml")));
        const HtmlPage page(html);
        QVERIFY(page.isValid());
        QCOMPARE(page.count(QStringLiteral("/html/head/meta[@http-equiv='X-UA-Compatible'][@content='IE=edge']")), 1);
        QCOMPARE(page.count(QStringLiteral("//style")), 1);
        // The container has to be the first element of the body, and the h1 the first element
        // inside fattura-elettronica; batchNumbersEachDocument counts on the latter when it takes
        // the header page as the second one.
        QCOMPARE(page.count(QStringLiteral("/html/body/*[1][self::div][@id='fattura-container']")), 1);
        QCOMPARE(
            page.text(QStringLiteral("//div[@id='fattura-container']/div[@id='fattura-elettronica']/*[1][self::h1]")),
            QStringLiteral("FATTURA ELETTRONICA"));
        // Searched for in the raw text, because a namespace declaration is not an attribute to
        // XPath and could not be counted on the parsed page.
        QVERIFY2(!html.contains(QStringLiteral("xmlns")), "a namespace declaration leaked into the page");

        // A header page and one page for the single document, each with its
        // version line and footer; no batch numbering for a single document.
        QCOMPARE(page.texts(QStringLiteral("//div[@class='page']/div[@class='versione']")),
                 QStringList(2, QStringLiteral("Versione FPR12")));
        QCOMPARE(page.texts(QStringLiteral("//div[@class='page']/*[last()][self::div][@class='footer']")),
                 QStringList(2, QStringLiteral("Versione prodotta con foglio di stile SdI www.fatturapa.gov.it")));
        QCOMPARE(page.count(QStringLiteral("//div[@class='footer']/a[starts-with(@href, 'https://')]")), 2);
        QCOMPARE(page.count(QStringLiteral("//h2")), 0);
        // Holds only as long as completa.xml uses codes the style sheet knows, so a new code in
        // the fixture has to be one of them.
        QVERIFY(!page.bodyText().contains(kNotForeseen));
    }

    // Each data row lists the headings of one page from top to bottom, with h3, h4 and h5 mixed.
    // The lists must match in full, so a heading added to the style sheet has to be added here at
    // its place.
    void sectionsInOrder_data() {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QStringList>("headings");
        // Dati anagrafici is expected four times, once for each party that has one, since the
        // headings repeat under their sections.
        QTest::newRow("header") << 1
                                << QStringList{"Dati relativi alla trasmissione",
                                               "Dati del cedente / prestatore",
                                               "Dati anagrafici",
                                               "Dati della sede",
                                               "Dati della stabile organizzazione",
                                               "Dati di iscrizione nel registro delle imprese",
                                               "Recapiti",
                                               "Riferimento amministrativo",
                                               "Dati del rappresentante fiscale del cedente / prestatore",
                                               "Dati anagrafici",
                                               "Dati del cessionario / committente",
                                               "Dati anagrafici",
                                               "Dati della sede",
                                               "Stabile organizzazione del cessionario / committente",
                                               "Dati del rappresentante fiscale del cessionario / committente",
                                               "Dati del terzo intermediario soggetto emittente",
                                               "Dati anagrafici",
                                               "Soggetto emittente la fattura"};
        QTest::newRow("body") << 2
                              << QStringList{"Dati generali del documento",
                                             "Ritenuta",
                                             "Bollo",
                                             "Cassa previdenziale",
                                             "Sconto/maggiorazione",
                                             "Dati dell'ordine di acquisto",
                                             "Dati del contratto",
                                             "Dati della convenzione",
                                             "Dati della ricezione",
                                             "Dati della fattura collegata",
                                             "Stato avanzamento lavori",
                                             "Dati del documento di trasporto",
                                             "Dati relativi al trasporto",
                                             "Dati del vettore",
                                             "Altri dati",
                                             "Dati relativi alla fattura principale",
                                             "Dati relativi alle linee di dettaglio della fornitura",
                                             "Nr. linea: 1",
                                             "Codifica articolo",
                                             "Sconto/Maggiorazione",
                                             "Altri dati gestionali",
                                             "Nr. linea: 2",
                                             "Nr. linea: 3",
                                             "Dati di riepilogo per aliquota IVA e natura",
                                             "Dati Veicoli ex art. 38 dl 331/1993",
                                             "Dati relativi al pagamento",
                                             "Dettaglio pagamento",
                                             "Dati relativi agli allegati"};
    }
    void sectionsInOrder() {
        QFETCH(int, pageNumber);
        QFETCH(QStringList, headings);
        const HtmlPage page(render(fixture(QStringLiteral("completa.xml"))));
        // The round brackets make the page number count over all pages of the document. Without
        // them it would count among the children of each parent. It starts at 1, as positions do
        // in XPath.
        QCOMPARE(page.texts(
                     QStringLiteral("(//div[@class='page'])[%1]//*[self::h3 or self::h4 or self::h5]").arg(pageNumber)),
                 headings);
    }

    // Every field of the page, label by label in order, on invoices whose
    // values are all different: a field read from the wrong element shows.
    void fieldsInOrder_data() {
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("subsection");
        // Which list after the heading is meant, from 1. It is above 1 where one heading is
        // followed by several lists, as with two pension funds or two orders.
        QTest::addColumn<int>("list");
        QTest::addColumn<QStringList>("items");
        // Most rows use the rich invoice. The batch serves where a party is a person in one and a
        // company in the other, since a name is shown either as Denominazione or as Nome and
        // Cognome.
        const QString full = QStringLiteral("completa.xml");
        const QString batch = QStringLiteral("lotto.xml");

        // With an empty subsection listItems starts from the h3 itself. Values are shown as the
        // invoice has them, so the progressive number keeps its leading zeros: 00042.
        QTest::newRow("trasmissione") << full << "Dati relativi alla trasmissione"
                                      << "" << 1
                                      << QStringList{"Identificativo del trasmittente: IT01234567890",
                                                     "Progressivo di invio: 00042",
                                                     "Formato Trasmissione: FPR12",
                                                     "Codice identificativo destinatario: ABC1234",
                                                     "Telefono del trasmittente: 0611111111",
                                                     "E-mail del trasmittente: trasmittente@example.it",
                                                     "Destinatario PEC: cliente@pec.example.it"};
        // A date appears twice in its item, first as written and then in words: 2005-03-15 (15
        // Marzo 2005). A code gets its wording in the same way, RF01 (ordinario).
        QTest::newRow("cedente anagrafici") << full << "Dati del cedente / prestatore"
                                            << "Dati anagrafici" << 1
                                            << QStringList{"Identificativo fiscale ai fini IVA: IT11111111111",
                                                           "Codice fiscale: RSSMRA80A01H501U",
                                                           "Nome: Mario",
                                                           "Cognome: Rossi",
                                                           "Titolo: Avv.",
                                                           "Codice EORI: IT11111111111EO",
                                                           "Albo professionale di appartenenza: Ordine degli Avvocati",
                                                           "Provincia di competenza dell'Albo: RM",
                                                           "Numero iscrizione all'Albo: A12345",
                                                           "Data iscrizione all'Albo: 2005-03-15 (15 Marzo 2005)",
                                                           "Regime fiscale: RF01 (ordinario)"};
        // Three items are enough for this supplier: a field missing from the invoice leaves no
        // empty label behind.
        QTest::newRow("cedente denominazione")
            << batch << "Dati del cedente / prestatore"
            << "Dati anagrafici" << 1
            << QStringList{"Identificativo fiscale ai fini IVA: IT01234567890", "Denominazione: Fornitore Lotti S.r.l.",
                           "Regime fiscale: RF19 (Regime forfettario)"};
        QTest::newRow("cedente sede") << full << "Dati del cedente / prestatore"
                                      << "Dati della sede" << 1
                                      << QStringList{"Indirizzo: Via Roma", "Numero civico: 10", "CAP: 00100",
                                                     "Comune: Roma",        "Provincia: RM",     "Nazione: IT"};
        QTest::newRow("cedente stabile organizzazione")
            << full << "Dati del cedente / prestatore"
            << "Dati della stabile organizzazione" << 1
            << QStringList{"Indirizzo: Via Milano", "Numero civico: 20", "CAP: 20100",
                           "Comune: Milano",        "Provincia: MI",     "Nazione: IT"};
        QTest::newRow("cedente REA") << full << "Dati del cedente / prestatore"
                                     << "Dati di iscrizione nel registro delle imprese" << 1
                                     << QStringList{"Provincia Ufficio Registro Imprese: RM",
                                                    "Numero di iscrizione: REA-998877", "Capitale sociale: 10000.00",
                                                    "Numero soci: SU (socio unico)",
                                                    "Stato di liquidazione: LN (non in liquidazione)"};
        QTest::newRow("cedente recapiti")
            << full << "Dati del cedente / prestatore"
            << "Recapiti" << 1 << QStringList{"Telefono: 0622222222", "Fax: 0633333333", "E-mail: studio@example.it"};
        QTest::newRow("cedente riferimento") << full << "Dati del cedente / prestatore"
                                             << "Riferimento amministrativo" << 1 << QStringList{"Riferimento: AMM-01"};
        // Labels are compared letter by letter, and they differ from party to party: the title is
        // Titolo onorifico here but Titolo for the supplier, and the tax code is Codice fiscale
        // here but Codice Fiscale for the customer. Making them uniform in the style sheet alone
        // fails these rows.
        QTest::newRow("rappresentante fiscale") << full << "Dati del rappresentante fiscale del cedente / prestatore"
                                                << "Dati anagrafici" << 1
                                                << QStringList{"Identificativo fiscale ai fini IVA: IT22222222222",
                                                               "Codice fiscale: BNCGPP70C03F205Z",
                                                               "Nome: Giuseppe",
                                                               "Cognome: Bianchi",
                                                               "Titolo onorifico: Dott.",
                                                               "Codice EORI: IT22222222222EO"};
        QTest::newRow("cessionario anagrafici")
            << full << "Dati del cessionario / committente"
            << "Dati anagrafici" << 1
            << QStringList{"Identificativo fiscale ai fini IVA: IT33333333333", "Codice Fiscale: 33333333333",
                           "Denominazione: Cliente & Figli S.p.A.", "Codice EORI: IT33333333333EO"};
        QTest::newRow("cessionario persona") << batch << "Dati del cessionario / committente"
                                             << "Dati anagrafici" << 1
                                             << QStringList{"Codice Fiscale: FRNLCU60E05D612K", "Nome: Lucia",
                                                            "Cognome: Ferri", "Titolo onorifico: Prof.ssa"};
        QTest::newRow("cessionario sede")
            << full << "Dati del cessionario / committente"
            << "Dati della sede" << 1 << QStringList{"Indirizzo: Corso Torino", "Numero civico: 30", "CAP: 10100",
                                                     "Comune: Torino",          "Provincia: TO",     "Nazione: IT"};
        QTest::newRow("cessionario stabile organizzazione")
            << full << "Dati del cessionario / committente"
            << "Stabile organizzazione del cessionario / committente" << 1
            << QStringList{"Indirizzo: Piazza Napoli", "Numero civico: 40", "CAP: 80100",
                           "Comune: Napoli",           "Provincia: NA",     "Nazione: IT"};
        // The customer's tax representative is a subsection below the customer, whereas the
        // supplier's is a section of its own; hence the section named here is the customer's.
        QTest::newRow("cessionario rappresentante")
            << full << "Dati del cessionario / committente"
            << "Dati del rappresentante fiscale del cessionario / committente" << 1
            << QStringList{"Identificativo fiscale ai fini IVA: DE444444444",
                           "Denominazione: Rappresentanze Cliente S.r.l."};
        QTest::newRow("cessionario rappresentante persona")
            << batch << "Dati del cessionario / committente"
            << "Dati del rappresentante fiscale del cessionario / committente" << 1
            << QStringList{"Identificativo fiscale ai fini IVA: FR77777777777", "Nome: Paul", "Cognome: Martin"};
        QTest::newRow("terzo intermediario") << full << "Dati del terzo intermediario soggetto emittente"
                                             << "Dati anagrafici" << 1
                                             << QStringList{"Identificativo fiscale ai fini IVA: IT55555555555",
                                                            "Codice Fiscale: 55555555555",
                                                            "Nome: Carla",
                                                            "Cognome: Neri",
                                                            "Titolo onorifico: Rag.",
                                                            "Codice EORI: IT55555555555EO"};
        QTest::newRow("soggetto emittente") << full << "Soggetto emittente la fattura"
                                            << "" << 1 << QStringList{"Soggetto emittente: TZ (terzo)"};

        // Causale may repeat in the invoice and gives one item for each, in their order. The
        // rounding is shown with its sign, -0.01.
        QTest::newRow("documento") << full << "Dati generali del documento"
                                   << "" << 1
                                   << QStringList{"Tipologia documento: TD01 (fattura)",
                                                  "Valuta importi: EUR",
                                                  "Data documento: 2019-10-02 (02 Ottobre 2019)",
                                                  "Numero documento: FT/2019/77",
                                                  "Importo totale documento: 1234.50",
                                                  "Arrotondamento su Importo totale documento: -0.01",
                                                  "Causale: Prestazioni professionali di settembre",
                                                  "Causale: Seconda riga della causale",
                                                  "Art. 73 DPR 633/72: SI"};
        QTest::newRow("ritenuta") << full << "Dati generali del documento"
                                  << "Ritenuta" << 1
                                  << QStringList{"Tipologia ritenuta: RT01 (ritenuta persone fisiche)",
                                                 "Importo ritenuta: 200.00", "Aliquota ritenuta (%): 20.00",
                                                 "Causale di pagamento: A (decodifica come da modello 770S)"};
        QTest::newRow("bollo") << full << "Dati generali del documento"
                               << "Bollo" << 1 << QStringList{"Bollo virtuale: SI", "Importo bollo: 2.00"};
        QTest::newRow("cassa 1") << full << "Dati generali del documento"
                                 << "Cassa previdenziale" << 1
                                 << QStringList{
                                        ("Tipologia cassa previdenziale: TC01 (Cassa Nazionale Previdenza e Assistenza "
                                         "Avvocati e Procuratori legali)"),
                                        "Aliquota contributo cassa (%): 4.00",
                                        "Importo contributo cassa: 40.00",
                                        "Imponibile previdenziale: 1000.00",
                                        "Aliquota IVA applicata: 22.00",
                                        "Contributo cassa soggetto a ritenuta: SI",
                                        "Riferimento amministrativo / contabile: CASSA-RIF"};
        // Both funds stand under one heading, so the second is list 2. Its wording for N1 is
        // (escluse ex art. 15), with a space before the number, while codes_data expects art.15
        // without it for lines and summaries: the wording depends on where the code stands.
        QTest::newRow("cassa 2") << full << "Dati generali del documento"
                                 << "Cassa previdenziale" << 2
                                 << QStringList{
                                        "Tipologia cassa previdenziale: TC22 (INPS)",
                                        "Aliquota contributo cassa (%): 2.00",
                                        "Importo contributo cassa: 8.00",
                                        "Imponibile previdenziale: 400.00",
                                        "Aliquota IVA applicata: 0.00",
                                        "Tipologia di non imponibilità del contributo: N1 (escluse ex art. 15)"};
        // The discount has a percentage and the surcharge below an amount; in either case the
        // value that is missing leaves no item.
        QTest::newRow("sconto documento")
            << full << "Dati generali del documento"
            << "Sconto/maggiorazione" << 1 << QStringList{"Tipologia: SC (sconto)", "Percentuale: 5.00"};
        QTest::newRow("maggiorazione documento")
            << full << "Dati generali del documento"
            << "Sconto/maggiorazione" << 2 << QStringList{"Tipologia: MG (maggiorazione)", "Importo: 3.00"};
        QTest::newRow("ordine, linee 1 e 3") << full << "Dati dell'ordine di acquisto"
                                             << "" << 1
                                             << QStringList{"Numero linea di fattura a cui si riferisce: 1,3",
                                                            "Identificativo ordine di acquisto: ORD-7",
                                                            "Data ordine di acquisto: 2019-09-01 (01 Settembre 2019)",
                                                            "Numero linea ordine di acquisto: 5",
                                                            "Codice commessa/convenzione: COMM-9",
                                                            "Codice Unitario Progetto (CUP): CUP-123",
                                                            "Codice Identificativo Gara (CIG): CIG-456"};
        QTest::newRow("secondo ordine") << full << "Dati dell'ordine di acquisto"
                                        << "" << 2 << QStringList{"Identificativo ordine di acquisto: ORD-8"};
        QTest::newRow("contratto") << full << "Dati del contratto"
                                   << "" << 1
                                   << QStringList{"Numero linea di fattura a cui si riferisce: 2",
                                                  "Identificativo contratto: CTR-1",
                                                  "Data contratto: 2019-01-10 (10 Gennaio 2019)",
                                                  "Numero linea contratto: 6"};
        QTest::newRow("convenzione") << full << "Dati della convenzione"
                                     << "" << 1
                                     << QStringList{"Identificativo convenzione: CONV-2",
                                                    "Data convenzione: 2018-06-11 (11 Giugno 2018)",
                                                    "Numero linea convenzione: 7"};
        QTest::newRow("ricezione") << full << "Dati della ricezione"
                                   << "" << 1
                                   << QStringList{"Identificativo ricezione: RIC-3",
                                                  "Data ricezione: 2019-09-28 (28 Settembre 2019)",
                                                  "Numero linea ricezione: 8"};
        QTest::newRow("fattura collegata")
            << full << "Dati della fattura collegata"
            << "" << 1
            << QStringList{"Identificativo fattura collegata: FT-OLD",
                           "Data fattura collegata: 2019-08-30 (30 Agosto 2019)", "Numero linea fattura collegata: 9"};
        QTest::newRow("SAL") << full << "Stato avanzamento lavori"
                             << "" << 1 << QStringList{"Numero fase avanzamento: 1,2"};
        QTest::newRow("DDT 1") << full << "Dati del documento di trasporto"
                               << "" << 1
                               << QStringList{"Numero DDT: DDT-55", "Data DDT: 2019-09-30 (30 Settembre 2019)",
                                              "Numero linea di fattura a cui si riferisce: 2"};
        // The second transport document has no line reference, so the item that closes the first
        // one's list is absent.
        QTest::newRow("DDT 2") << full << "Dati del documento di trasporto"
                               << "" << 2
                               << QStringList{"Numero DDT: DDT-56", "Data DDT: 2019-10-01 (01 Ottobre 2019)"};
        QTest::newRow("vettore") << full << "Dati relativi al trasporto"
                                 << "Dati del vettore" << 1
                                 << QStringList{"Identificativo fiscale ai fini IVA: IT66666666666",
                                                "Codice Fiscale: VRDLGU70B02F205X",
                                                "Nome: Luigi",
                                                "Cognome: Verdi",
                                                "Titolo onorifico: Sig.",
                                                "Codice EORI: IT66666666666EO",
                                                "Numero licenza di guida: LIC-77"};
        // A date with a time is put into words with the time after it: 2019-10-02T10:30:00 becomes
        // (02 Ottobre 2019 10:30:00). The delivery address labels all carry di resa, which keeps
        // them apart from the addresses of the parties.
        QTest::newRow("trasporto") << full << "Dati relativi al trasporto"
                                   << "Altri dati" << 1
                                   << QStringList{
                                          "Mezzo di trasporto: Furgone",
                                          "Causale trasporto: Vendita",
                                          "Numero colli trasportati: 3",
                                          "Descrizione beni trasportati: Scatole di documenti",
                                          "Unità di misura del peso merce: kg",
                                          "Peso lordo: 12.50",
                                          "Peso netto: 11.00",
                                          "Data e ora ritiro merce: 2019-10-02T10:30:00 (02 Ottobre 2019 10:30:00)",
                                          "Data inizio trasporto: 2019-10-03 (03 Ottobre 2019)",
                                          "Tipologia di resa: EXW (codifica secondo standard ICC)",
                                          "Indirizzo di resa: Via del Porto",
                                          "Numero civico indirizzo di resa: 7",
                                          "CAP indirizzo di resa: 16100",
                                          "Comune di resa: Genova",
                                          "Provincia di resa: GE",
                                          "Nazione di resa: IT"};
        QTest::newRow("fattura principale")
            << full << "Dati relativi alla fattura principale"
            << "" << 1
            << QStringList{"Numero fattura principale: FP-1", "Data fattura principale: 2019-07-01 (01 Luglio 2019)"};
        // The nested lists of article codes, discounts and other data are part of the item that
        // holds them, so each is expected as a single run of text: the heading, then the labels
        // and values of its entries. Two article codes thus give Tipo and Valore twice in one
        // item. Figures are not brought to a common form: 12.5 keeps its one decimal beside 2.50.
        QTest::newRow("linea 1")
            << full << "Dati relativi alle linee di dettaglio della fornitura"
            << "Nr. linea: 1" << 1
            << QStringList{
                   "Tipo cessione/prestazione: AC (spesa accessoria)",
                   "Codifica articolo Tipo: EAN Valore: 8001234567890 Tipo: INTERNO Valore: ART-1",
                   "Descrizione bene/servizio: Consulenza legale",
                   "Quantità: 2.50",
                   "Unità di misura: ore",
                   "Data inizio periodo di riferimento: 2019-09-01 (01 Settembre 2019)",
                   "Data fine periodo di riferimento: 2019-09-30 (30 Settembre 2019)",
                   "Valore unitario: 400.00",
                   ("Sconto/Maggiorazione Tipo: SC (sconto) Percentuale (%): 10.00 Tipo: MG (maggiorazione) Importo: "
                    "5.00"),
                   "Valore totale: 905.00",
                   "IVA (%): 22.00",
                   "Soggetta a ritenuta: SI",
                   "Riferimento amministrativo/contabile: RIF-LINEA",
                   ("Altri dati gestionali Tipo dato: CONTO Valore testo: Centro di costo 4 Valore numerico: 12.5 "
                    "Valore data: 2019-12-31 (31 Dicembre 2019)")};
        // N4 reads (esente) for a line and (esenti) in the summary further down, so the two
        // wordings are not interchangeable.
        QTest::newRow("linea 2") << full << "Dati relativi alle linee di dettaglio della fornitura"
                                 << "Nr. linea: 2" << 1
                                 << QStringList{"Descrizione bene/servizio: Spese di notifica",
                                                "Quantità: 1.00",
                                                "Valore unitario: 100.00",
                                                "Valore totale: 100.00",
                                                "IVA (%): 0.00",
                                                "Natura operazione: N4 (esente)"};
        // A large amount has to come out digit by digit, with its final zero and without a
        // thousands separator or an exponent; converted to a number in XPath, 98765432.10 would
        // lose the zero. The line has no quantity, so that item is absent.
        QTest::newRow("importi come scritti")
            << full << "Dati relativi alle linee di dettaglio della fornitura"
            << "Nr. linea: 3" << 1
            << QStringList{"Descrizione bene/servizio: Lavori edili in subappalto", "Valore unitario: 98765432.10",
                           "Valore totale: 98765432.10", "IVA (%): 0.00",
                           "Natura operazione: N6.3 (inversione contabile - subappalto nel settore edile)"};
        QTest::newRow("riepilogo 1") << full << "Dati di riepilogo per aliquota IVA e natura"
                                     << "" << 1
                                     << QStringList{
                                            "Aliquota IVA (%): 22.00", "Spese accessorie: 1.50",
                                            "Arrotondamento: 0.02",    "Totale imponibile/importo: 945.00",
                                            "Totale imposta: 207.90",  "Esigibilità IVA: I (esigibilità immediata)"};
        // Summaries stand one list after another under the same heading. This one has a rate of
        // 0.00 with a Natura and a legal reference, where the first has neither but shows when the
        // tax falls due.
        QTest::newRow("riepilogo 2") << full << "Dati di riepilogo per aliquota IVA e natura"
                                     << "" << 2
                                     << QStringList{"Aliquota IVA (%): 0.00", "Natura operazioni: N4 (esenti)",
                                                    "Totale imponibile/importo: 100.00", "Totale imposta: 0.00",
                                                    "Riferimento normativo: Art. 10 DPR 633/72"};
        QTest::newRow("veicoli") << full << "Dati Veicoli ex art. 38 dl 331/1993"
                                 << "" << 1
                                 << QStringList{
                                        "Data prima immatricolazione / iscrizione PR: 2018-05-20 (20 Maggio 2018)",
                                        "Totale percorso: 15000 km"};
        // The conditions are the first list after the section heading; the details have a
        // subsection heading of their own, from which the two rows below count.
        QTest::newRow("condizioni di pagamento")
            << full << "Dati relativi al pagamento"
            << "" << 1 << QStringList{"Condizioni di pagamento: TP02 (pagamento completo)"};
        QTest::newRow("dettaglio pagamento 1")
            << full << "Dati relativi al pagamento"
            << "Dettaglio pagamento" << 1
            << QStringList{"Beneficiario del pagamento: Studio Rossi",
                           "Modalità: MP05 (bonifico)",
                           "Decorrenza termini di pagamento: 2019-10-02 (02 Ottobre 2019)",
                           "Termini di pagamento (in giorni): 30",
                           "Data scadenza pagamento: 2019-11-01 (01 Novembre 2019)",
                           "Importo: 1034.50",
                           "Codice Ufficio Postale: UP-01",
                           "Cognome del quietanzante: Gialli",
                           "Nome del quietanzante: Anna",
                           "CF del quietanzante: GLLNNA75D44H501Y",
                           "Titolo del quietanzante: Dott.ssa",
                           "Istituto finanziario: Banca Esempio",
                           "Codice IBAN: IT60X0542811101000000123456",
                           "Codice ABI: 05428",
                           "Codice CAB: 11101",
                           "Codice BIC: BPPIITRRXXX",
                           "Sconto per pagamento anticipato: 10.00",
                           "Data limite per il pagamento anticipato: 2019-10-15 (15 Ottobre 2019)",
                           "Penale per ritardato pagamento: 20.00",
                           "Data di decorrenza della penale: 2019-11-15 (15 Novembre 2019)",
                           "Codice pagamento: PAG-1"};
        // Both payments follow a single Dettaglio pagamento heading, hence list 2. This one has a
        // method and an amount only, so the other items of the first payment are absent.
        QTest::newRow("dettaglio pagamento 2")
            << full << "Dati relativi al pagamento"
            << "Dettaglio pagamento" << 2 << QStringList{"Modalità: MP23 (PagoPA)", "Importo: 200.00"};
        QTest::newRow("allegato") << full << "Dati relativi agli allegati"
                                  << "" << 1
                                  << QStringList{"Nome dell'allegato: dettaglio.pdf", "Algoritmo di compressione: ZIP",
                                                 "Formato: PDF", "Descrizione: Dettaglio delle ore"};
    }
    void fieldsInOrder() {
        QFETCH(QString, invoice);
        QFETCH(QString, section);
        QFETCH(QString, subsection);
        QFETCH(int, list);
        QFETCH(QStringList, items);
        const HtmlPage page(render(fixture(invoice)));
        // The whole list is compared, so an extra item or a changed order fails as well as a wrong
        // value. A heading that is not found fails too, since no row expects an empty list.
        QCOMPARE(page.texts(listItems(section, subsection, list)), items);
    }

    void fieldsLeftOut() {
        // The raw HTML is kept for the first check, so the attachment's content would also be
        // found inside a link or another attribute.
        const QString html = render(fixture(QStringLiteral("completa.xml")));
        // The attachment's content is never put on the page.
        QVERIFY(!html.contains(QStringLiteral("QUxMRUdBVE8tTk9OLVZJU0lCSUxF")));

        // A section without data is not written, nor is an empty subsection.
        const HtmlPage page(render(fixture(QStringLiteral("lotto.xml"))));
        // An element counts as the heading when its whole text equals it. The search covers
        // elements at any depth, because Codifica articolo would sit inside a line's item and not
        // beside the section headings.
        for (const QString& heading :
             {QStringLiteral("Dati del rappresentante fiscale del cedente / prestatore"),
              QStringLiteral("Soggetto emittente la fattura"), QStringLiteral("Recapiti"), QStringLiteral("Ritenuta"),
              QStringLiteral("Dati relativi al trasporto"), QStringLiteral("Dati relativi al pagamento"),
              QStringLiteral("Codifica articolo")})
            QVERIFY2(page.count(QStringLiteral("//*[normalize-space(.)=\"%1\"]").arg(heading)) == 0,
                     qPrintable(heading));
        // The address has no house number and no province, so four of the six labels seen in
        // completa.xml remain, still in the same order.
        QCOMPARE(page.texts(
                     listItems(QStringLiteral("Dati del cedente / prestatore"), QStringLiteral("Dati della sede"), 1)),
                 (QStringList{"Indirizzo: Via Lunga", "CAP: 50100", "Comune: Firenze", "Nazione: IT"}));
    }

    void formatDate_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("item");
        const QString date = QStringLiteral("Data");
        const QString pickUp = QStringLiteral("DataOraRitiro");
        const QStringList months{"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                 "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
        for (int m = 1; m <= 12; ++m) {
            // The month is padded to two digits, so 3 becomes 03 and the value 2020-03-05,
            // expected back as Data documento: 2020-03-05 (05 Marzo 2020). Its name comes from
            // index m - 1, here 2, and the day keeps its leading zero in the words too.
            const QString value = QStringLiteral("2020-%1-05").arg(m, 2, 10, QLatin1Char('0'));
            QTest::addRow("month %d", m) << date << value
                                         << QStringLiteral("Data documento: %1 (05 %2 2020)").arg(value, months[m - 1]);
        }
        // A month outside 01 to 12 does not break the page: day, year and the original text are
        // kept, and only the month's name is replaced by a set phrase. 13 and 00 are the values
        // just beyond either end.
        QTest::newRow("month 13") << date << "2019-13-02"
                                  << "Data documento: 2019-13-02 (02 Mese non riconosciuto 2019)";
        QTest::newRow("month 00") << date << "2019-00-02"
                                  << "Data documento: 2019-00-02 (02 Mese non riconosciuto 2019)";
        QTest::newRow("date-time") << pickUp << "2019-10-02T10:30:00"
                                   << "Data e ora ritiro merce: 2019-10-02T10:30:00 (02 Ottobre 2019 10:30:00)";
        // The words show the clock time as written: fractions of a second and the zone +02:00 are
        // dropped, with no conversion to another zone.
        QTest::newRow("date-time with zone")
            << pickUp << "2012-10-22T16:46:12.000+02:00"
            << "Data e ora ritiro merce: 2012-10-22T16:46:12.000+02:00 (22 Ottobre 2012 16:46:12)";
        // Without a time the words end after the year; no zeros are filled in.
        QTest::newRow("plain date where a time may be") << pickUp << "2019-10-02"
                                                        << "Data e ora ritiro merce: 2019-10-02 (02 Ottobre 2019)";
    }
    void formatDate() {
        QFETCH(QString, element);
        QFETCH(QString, value);
        QFETCH(QString, item);
        // Just the first element of that name is changed. The expected item is then looked for
        // among all items of the page, and a failure lists them all, so that the text actually
        // shown can be read off.
        const HtmlPage page(render(withText(fixture(QStringLiteral("completa.xml")), element, 0, value)));
        QVERIFY2(allItems(page).contains(item), qPrintable(allItems(page).join(u'\n')));
    }

    // Codes, including those defined since 2021, an unknown one and an empty
    // one. Occurrences count in the rich invoice: the first Natura is the
    // second pension fund's, the second is line 2's, the fourth the exempt summary's.
    void codes_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("item");
        QTest::newRow("TD24") << "TipoDocumento" << 0 << "TD24"
                              << "Tipologia documento: TD24 (fattura differita di cui all'art. 21, comma 4, terzo "
                                 "periodo lett. a) DPR 633/72)";
        QTest::newRow("TD17")
            << "TipoDocumento" << 0 << "TD17"
            << "Tipologia documento: TD17 (integrazione/autofattura per acquisto servizi dall'estero)";
        QTest::newRow("TD29") << "TipoDocumento" << 0 << "TD29"
                              << "Tipologia documento: TD29 (comunicazione per omessa o irregolare fatturazione - art. "
                                 "6 c. 8 d.lgs. 471/97)";
        QTest::newRow("TD20") << "TipoDocumento" << 0 << "TD20"
                              << "Tipologia documento: TD20 (autofattura)";
        // The code itself is still printed before the remark, so the reader sees what the invoice
        // holds. A literal plus a QString gives a QString, as the column needs.
        QTest::newRow("TD99") << "TipoDocumento" << 0 << "TD99"
                              << "Tipologia documento: TD99 " + kNotForeseen;
        // Codes are compared with case: TD01 is known, yet td01 is not, and it is printed as the
        // invoice has it.
        QTest::newRow("TD lower case") << "TipoDocumento" << 0 << "td01"
                                       << "Tipologia documento: td01 " + kNotForeseen;
        // An empty code gives the label alone, without the remark about an unknown code and
        // without a space after the colon.
        QTest::newRow("TD empty") << "TipoDocumento" << 0 << ""
                                  << "Tipologia documento:";
        QTest::newRow("RF03") << "RegimeFiscale" << 0 << "RF03"
                              << "Regime fiscale: RF03 (nuove iniziative produttive) - Non più valido in quanto "
                                 "abrogato dalla legge di stabilità 2015";
        QTest::newRow("RF14")
            << "RegimeFiscale" << 0 << "RF14"
            << "Regime fiscale: RF14 (rivendita beni usati, oggetti d\u2019arte, d\u2019antiquariato o da collezione)";
        QTest::newRow("RF20")
            << "RegimeFiscale" << 0 << "RF20"
            << "Regime fiscale: RF20 (Regime transfrontaliero di Franchigia IVA - Direttiva UE 2020/285)";
        // RF20 and RF21 lie on either side of the end of the known codes.
        QTest::newRow("RF21") << "RegimeFiscale" << 0 << "RF21"
                              << "Regime fiscale: RF21 " + kNotForeseen;
        QTest::newRow("MP22") << "ModalitaPagamento" << 0 << "MP22"
                              << "Modalità: MP22 (Trattenuta su somme già riscosse)";
        QTest::newRow("MP99") << "ModalitaPagamento" << 0 << "MP99"
                              << "Modalità: MP99 " + kNotForeseen;
        // The label tells which Natura was changed: Tipologia di non imponibilità del contributo
        // for a pension fund, Natura operazione for a line, Natura operazioni for a summary. A
        // wrong occurrence number would therefore be noticed, since the expected item would be
        // missing.
        QTest::newRow("fund N2.1") << "Natura" << 0 << "N2.1"
                                   << "Tipologia di non imponibilità del contributo: N2.1 (non soggette ad IVA ai "
                                      "sensi degli artt. da 7 a 7-septies del DPR 633/72)";
        QTest::newRow("fund N9") << "Natura" << 0 << "N9"
                                 << "Tipologia di non imponibilità del contributo: N9 " + kNotForeseen;
        QTest::newRow("line N1") << "Natura" << 1 << "N1"
                                 << "Natura operazione: N1 (esclusa ex art.15)";
        QTest::newRow("line N3.5") << "Natura" << 1 << "N3.5"
                                   << "Natura operazione: N3.5 (non imponibile - a seguito di dichiarazioni d'intento)";
        QTest::newRow("line N6.2") << "Natura" << 1 << "N6.2"
                                   << "Natura operazione: N6.2 (inversione contabile - cessione di oro e argento ai "
                                      "sensi della legge 7/2000 nonché di oreficeria usata ad OPO)";
        QTest::newRow("line N7") << "Natura" << 1 << "N7"
                                 << "Natura operazione: N7 (IVA assolta in altro Stato UE)";
        QTest::newRow("summary N1") << "Natura" << 3 << "N1"
                                    << "Natura operazioni: N1 (escluse ex art.15)";
        QTest::newRow("summary N2.2") << "Natura" << 3 << "N2.2"
                                      << "Natura operazioni: N2.2 (non soggette - altri casi)";
        QTest::newRow("summary N6.9") << "Natura" << 3 << "N6.9"
                                      << "Natura operazioni: N6.9 (inversione contabile - altri casi)";
        QTest::newRow("summary N3") << "Natura" << 3 << "N3"
                                    << "Natura operazioni: N3 (non imponibili)";
        QTest::newRow("TC99") << "TipoCassa" << 0 << "TC99"
                              << "Tipologia cassa previdenziale: TC99 " + kNotForeseen;
        QTest::newRow("RT02") << "TipoRitenuta" << 0 << "RT02"
                              << "Tipologia ritenuta: RT02 (ritenuta persone giuridiche)";
        QTest::newRow("RT04") << "TipoRitenuta" << 0 << "RT04"
                              << "Tipologia ritenuta: RT04 (contributo ENASARCO)";
        QTest::newRow("RT07") << "TipoRitenuta" << 0 << "RT07"
                              << "Tipologia ritenuta: RT07 " + kNotForeseen;
        QTest::newRow("EI S") << "EsigibilitaIVA" << 0 << "S"
                              << "Esigibilità IVA: S (scissione dei pagamenti)";
        QTest::newRow("EI D") << "EsigibilitaIVA" << 0 << "D"
                              << "Esigibilità IVA: D (esigibilità differita)";
        QTest::newRow("TP01") << "CondizioniPagamento" << 0 << "TP01"
                              << "Condizioni di pagamento: TP01 (pagamento a rate)";
        QTest::newRow("TP03") << "CondizioniPagamento" << 0 << "TP03"
                              << "Condizioni di pagamento: TP03 (anticipo)";
        // SU and LN, the values in the fixture, are covered by the row cedente REA in
        // fieldsInOrder_data; SM and LS complete the pairs.
        QTest::newRow("SM") << "SocioUnico" << 0 << "SM"
                            << "Numero soci: SM (più soci)";
        QTest::newRow("LS") << "StatoLiquidazione" << 0 << "LS"
                            << "Stato di liquidazione: LS (in liquidazione)";
        QTest::newRow("CC") << "SoggettoEmittente" << 0 << "CC"
                            << "Soggetto emittente: CC (cessionario/committente)";
        QTest::newRow("PR") << "TipoCessionePrestazione" << 0 << "PR"
                            << "Tipo cessione/prestazione: PR (premio)";
        QTest::newRow("AB") << "TipoCessionePrestazione" << 0 << "AB"
                            << "Tipo cessione/prestazione: AB (abbuono)";
        QTest::newRow("document discount XX") << "Tipo" << 0 << "XX"
                                              << "Tipologia: XX " + kNotForeseen;
        QTest::newRow("line discount XX") << "Tipo" << 2 << "XX"
                                          << "Tipo: XX " + kNotForeseen;
    }
    void codes() {
        QFETCH(QString, element);
        QFETCH(int, occurrence);
        QFETCH(QString, code);
        QFETCH(QString, item);
        const HtmlPage page(render(withText(fixture(QStringLiteral("completa.xml")), element, occurrence, code)));
        // contains() on a list compares whole items, so the wording must match to the last
        // character, and text before or after it fails.
        QVERIFY2(allItems(page).contains(item), qPrintable(allItems(page).join(u'\n')));
    }

    void batchNumbersEachDocument() {
        const HtmlPage page(render(fixture(QStringLiteral("lotto.xml"))));
        QCOMPARE(page.texts(QStringLiteral("//div[@id='fattura-elettronica']/h2")),
                 (QStringList{"Numero documento nel lotto: 1", "Numero documento nel lotto: 2",
                              "Numero documento nel lotto: 3"}));
        // Each number stands right before its document's page, after the header's.
        QCOMPARE(page.texts(QStringLiteral("//h2/following-sibling::*[1][self::div][@class='page']"
                                           "//li[starts-with(normalize-space(.), 'Numero documento:')]")),
                 (QStringList{"Numero documento: L-1", "Numero documento: L-2", "Numero documento: L-3"}));
        // The h1 is the first child, so the header page must be the second, before the first h2.
        QCOMPARE(page.count(QStringLiteral("//div[@id='fattura-elettronica']/*[2][self::div][@class='page']") +
                            QStringLiteral("//h3[.='Dati relativi alla trasmissione']")),
                 1);
        // Four pages: one for the header, which the documents share, and one for each of the three
        // documents.
        QCOMPARE(page.texts(QStringLiteral("//div[@class='page']/div[@class='versione']")),
                 QStringList(4, QStringLiteral("Versione FPR12")));
        QCOMPARE(page.count(QStringLiteral("//div[@class='page']/div[@class='footer']")), 4);
    }

    void otherFormatsGiveAnEmptyPage_data() {
        QTest::addColumn<QByteArray>("invoice");
        const QByteArray full = fixture(QStringLiteral("completa.xml"));
        // This copy and the next exchange the namespace of version 1.2 for that of an older
        // format. Elements and values remain the same, so the empty page follows from the
        // namespace alone.
        QByteArray v11 = full;
        v11.replace("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2",
                    "http://www.fatturapa.gov.it/sdi/fatturapa/v1.1");
        QByteArray v10 = full;
        v10.replace("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2",
                    "http://www.fatturapa.gov.it/sdi/fatturapa/v1.0");
        QByteArray unqualified = full;
        // Takes the prefix off the root's start and end tags, which leaves the root in no
        // namespace although the prefix p is still declared.
        unqualified.replace("p:FatturaElettronica", "FatturaElettronica");
        QTest::newRow("version 1.1") << v11;
        QTest::newRow("version 1.0") << v10;
        QTest::newRow("simplified") << fixture(QStringLiteral("semplificata.xml"));
        QTest::newRow("no namespace") << unqualified;
    }
    void otherFormatsGiveAnEmptyPage() {
        QFETCH(QByteArray, invoice);
        const HtmlPage page(render(invoice));
        QVERIFY(page.isValid());
        QCOMPARE(page.count(QStringLiteral("//div[@id='fattura-container']")), 1);
        // The container itself is still written. node() counts text and comments as well as
        // elements, so it must be empty to the last space.
        QCOMPARE(page.count(QStringLiteral("//div[@id='fattura-container']/node()")), 0);
        QCOMPARE(page.bodyText(), QString());
    }

    void invoiceTextStaysText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("script") << "<script>alert(1)</script>";
        QTest::newRow("attribute break-out") << "\"><img src=x onerror=alert(1)>";
        QTest::newRow("style") << "<style>body{display:none}</style>";
    }
    void invoiceTextStaysText() {
        QFETCH(QString, text);
        // The text goes into an element, a line's description, and below into an attribute, the
        // version. withText cannot reach an attribute, so there the bytes are replaced directly;
        // toHtmlEscaped also escapes double quotes, without which the attribute would end early.
        QByteArray xml = withText(fixture(QStringLiteral("completa.xml")), QStringLiteral("Descrizione"), 1, text);
        xml.replace("versione=\"FPR12\"", "versione=\"" + text.toHtmlEscaped().toUtf8() + "\"");
        const HtmlPage page(render(xml));
        // The page has a style element of its own in the head, so style is looked for in the body
        // alone.
        QCOMPARE(page.count(QStringLiteral("//script | //img | //body//style")), 0);
        // The text has to arrive unchanged as well: dropping or shortening it would pass the count
        // above but fail here.
        QVERIFY(allItems(page).contains(QStringLiteral("Descrizione bene/servizio: ") + text));
        QCOMPARE(page.text(QStringLiteral("(//div[@class='versione'])[1]")), QStringLiteral("Versione ") + text);
    }

    void officialSamples() {
        const QStringList files = TestSupport::officialSamples();
        // The samples are optional. Without them the slot is skipped and not failed, so a run
        // without failures does not prove that they were checked.
        if (files.isEmpty())
            QSKIP("the official sample invoices are not here");
        for (const QString& path : files) {
            const QString name = QFileInfo(path).fileName();
            XmlDocument doc;
            doc.LoadXmlFile(path);
            const HtmlPage page(doc.Transform(App::kFoglioDiStileXSL_ministeriale()));
            QVERIFY2(page.isValid(), qPrintable(name));
            const QString root = doc.DocumentElement().Name();
            // Root elements of other names must give the empty container, as in
            // otherFormatsGiveAnEmptyPage, and the checks on pages and items are passed over for
            // them.
            if (root != u"FatturaElettronica") {
                QCOMPARE(page.count(QStringLiteral("//div[@id='fattura-container']/node()")), 0);
                continue;
            }
            const XmlNode top = doc.DocumentElement();
            // The expected counts are taken from the invoice itself, since the samples may differ:
            // one body gives 2 pages and no h2, three bodies give 4 pages and 3 h2.
            const int bodies = top.Xql(QStringLiteral("FatturaElettronicaBody")).Length();
            QCOMPARE(page.count(QStringLiteral("//div[@class='page']")), 1 + bodies);
            QCOMPARE(page.count(QStringLiteral("//h2")), bodies > 1 ? bodies : 0);

            const QStringList items = allItems(page);
            // Asks for the text nodes of Denominazione, so a supplier given by first and last name
            // yields none and the loop has nothing to check.
            const XmlNodeList suppliers = top.Xql(QStringLiteral(
                "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica/Denominazione/text()"));
            for (int i = 0; i < suppliers.Length(); ++i)
                QVERIFY2(items.contains(QStringLiteral("Denominazione: ") + suppliers.Item(i).Value()),
                         qPrintable(name));
            const XmlNodeList numbers =
                top.Xql(QStringLiteral("FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero/text()"));
            for (int i = 0; i < numbers.Length(); ++i)
                QVERIFY2(items.contains(QStringLiteral("Numero documento: ") + numbers.Item(i).Value()),
                         qPrintable(name));
            // An invoice without payment data gives an empty node list and passes. The label
            // Importo is also used for discounts, so this shows that each amount is on the page,
            // not where.
            const XmlNodeList payments = top.Xql(
                QStringLiteral("FatturaElettronicaBody/DatiPagamento/DettaglioPagamento/ImportoPagamento/text()"));
            for (int i = 0; i < payments.Length(); ++i)
                QVERIFY2(items.contains(QStringLiteral("Importo: ") + payments.Item(i).Value()), qPrintable(name));
            // Each code and date in the samples has to be known to the style sheet; the message
            // names the sample in which one was not.
            QVERIFY2(!page.bodyText().contains(kNotForeseen), qPrintable(name));
            QVERIFY2(!page.bodyText().contains(QStringLiteral("Mese non riconosciuto")), qPrintable(name));
        }
    }

    // Layout is judged by eye: this keeps a picture of the page and checks
    // only that the view painted it.
    void showsInTheHtmlView() {
        HTMLViewer view;
        view.resize(1200, 2400);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.LoadPage(render(fixture(QStringLiteral("completa.xml"))),
                      QDir(App().temporaryFolder()).filePath(QStringLiteral("ministeriale.html")));
        QVERIFY(loaded.wait(60000));
        QVERIFY(loaded.first().first().toBool());

        QString shown;
        // toPlainText answers later through the callback, which writes to shown by reference.
        // shown must therefore outlive the wait below, and it stays empty until the answer comes.
        view.page()->toPlainText([&shown](const QString& text) { shown = text; });
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(QStringLiteral("FATTURA ELETTRONICA")), 20000);
        QVERIFY(shown.contains(QStringLiteral("Dati relativi alla trasmissione")));

        QImage shot;
        // Painting may come after loading, so the view is grabbed again on each try. The
        // assignment inside the condition keeps the latest picture for the file below.
        QTRY_VERIFY_WITH_TIMEOUT(!isBlank(shot = view.grab().toImage()), 20000);
        const QString file = QDir::temp().filePath(QStringLiteral("bruvallina-ministeriale.png"));
        // A picture that cannot be saved does not fail the slot. The file name is the same each
        // time, so a later run replaces the picture of the one before.
        if (shot.save(file))
            qInfo("page picture: %s", qPrintable(file));
    }
};

BRUVALLINA_TEST_MAIN(TestMinisteriale)
#include "test_ministeriale.moc"
