/*
 * Renders invoice XML to HTML through the XSLT stylesheets and checks the result by XPath, down to
 * single cells. A small fixture is edited as text with changed() or minima(), passed to render(),
 * and the output is read through HtmlPage; the last two tests load the page into an HTMLViewer
 * instead and measure or photograph it. Each _data slot fills the table for the slot of the same
 * name, which Qt Test runs once per row, so column names and QFETCH names must agree. The XPath
 * constants and table() are shared widely: renaming a class, an id or a first heading in a
 * stylesheet breaks many tests at once.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "shell/core/stylesheets.h"
#include "support/html_page.h"
#include "support/samples.h"
#include "support/test_main.h"
#include "support/view_text.h"
#include "viewer/decoding/xml.h"
#include "viewer/html_viewer.h"

// The "Standard" and "AssoSoftware" stylesheets, loaded the way the program
// loads them, applied to small invoices of ours and to the official samples.

namespace {

using Change = std::pair<QByteArray, QByteArray>;

// The stylesheet the pop-up's name stands for, as the main window chooses it.
const QByteArray& stylesheet(const QString& name) { return Stylesheets::text(Stylesheets::named(name)); }

// Reads the whole file as bytes, so line ends and indentation reach the tests unchanged, and some
// of the replacements below depend on them. A missing file ends the run through qFatal: QVERIFY
// returns void and cannot be used in a function that returns a value, and an empty invoice would
// only show up later as a confusing mismatch.
QByteArray fixture(const QString& name) {
    // BRUVALLINA_FIXTURES has to expand to a string literal, because the path is formed by joining
    // adjacent literals at compile time.
    QFile file(QStringLiteral(BRUVALLINA_FIXTURES "/stylesheets/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The invoice with each change made; every text to change must occur exactly once.
QByteArray changed(QByteArray xml, const QList<Change>& changes) {
    // The changes are applied in list order, each to the result of the one before. A text put in
    // by an earlier change therefore counts when a later one is checked for being unique.
    for (const auto& [from, to] : changes) {
        // Without this check a text that is not found would leave the invoice as it was, and the
        // test would then judge the wrong input. A text found twice would change a second place
        // that the test says nothing about.
        if (xml.count(from) != 1)
            qFatal("the fixture holds \"%s\" %d times", from.constData(), int(xml.count(from)));
        // Replaced text is not searched again, so the new text may contain the old one. Many
        // callers insert in this way: they give an anchor such as </DatiGenerali> and replace it
        // with the new elements followed by the same anchor.
        xml.replace(from, to);
    }
    return xml;
}

// The smallest ordinary invoice, as it stands or with some of its text replaced. The strings that
// the tests replace, such as the quantity 1.00 or the document total 122.00, must stay unique in
// fattura_minima.xml; adding a second line or payment there with the same values would stop those
// tests in changed().
QByteArray minima(const QList<Change>& changes = {}) {
    return changed(fixture(QStringLiteral("fattura_minima.xml")), changes);
}

// Takes the stylesheet by its name in the pop-up and returns the page as text. Each call parses
// the invoice into a new document, so two renderings in one test share nothing but the
// stylesheet's bytes.
QString render(const QString& sheet, const QByteArray& xml) {
    XmlDocument doc;
    doc.LoadXml(xml);
    return doc.Transform(stylesheet(sheet));
}

// Lines 1..count, each with a PrezzoTotale; those in `marked` carry the
// AssoSoftware release mark among other management data.
QByteArray withLines(int count, const QList<int>& marked) {
    // Builds the new lines first and then puts them where the fixture's own line was. The header,
    // the IVA summary, the payment and the document total stay those of the minimal invoice, so
    // the amounts no longer add up; tests that use this should look at the line table and the
    // release mark, not at totals.
    QByteArray lines;
    for (int n = 1; n <= count; ++n) {
        // Line numbers start at 1, and the description repeats the number ("Riga 3"), so that a
        // row of the page can be traced back to its line.
        lines += "<DettaglioLinee><NumeroLinea>" + QByteArray::number(n) + "</NumeroLinea><Descrizione>Riga " +
                 QByteArray::number(n) +
                 "</Descrizione><PrezzoUnitario>1.00</PrezzoUnitario>"
                 "<PrezzoTotale>1.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA>";
        // A marked line gets three management entries: the release mark itself and two companions,
        // one of them a version. releaseMark() expects that version, "2.1 VERSIONE", in the row
        // that shows the mark.
        if (marked.contains(n))
            lines +=
                "<AltriDatiGestionali><TipoDato>AswRelStd</TipoDato><RiferimentoTesto>1.0</RiferimentoTesto></"
                "AltriDatiGestionali>"
                "<AltriDatiGestionali><TipoDato>ASWSWHOUSE</TipoDato><RiferimentoTesto>Gestionale</RiferimentoTesto></"
                "AltriDatiGestionali>"
                "<AltriDatiGestionali><TipoDato>VERSIONE</TipoDato><RiferimentoTesto>2.1</RiferimentoTesto></"
                "AltriDatiGestionali>";
        lines += "</DettaglioLinee>";
    }
    // The cut runs from the start of the first opening tag to just past the first closing tag,
    // which takes out exactly one line. The fixture must hold that element, since neither position
    // is checked.
    const QByteArray xml = minima();
    const qsizetype from = xml.indexOf("<DettaglioLinee>");
    const qsizetype to = xml.indexOf("</DettaglioLinee>") + int(qstrlen("</DettaglioLinee>"));
    return xml.left(from) + lines + xml.mid(to);
}

// XPath pieces for the page's tables.
QString table(const QString& firstHeading) {
    // Finds a section's table by the text of its first heading, which has to match in full. The
    // heading is put between double quotes because some contain an apostrophe ("Dati ritenuta
    // d'acconto") and XPath 1.0 has no way to escape a quote; a heading passed here must therefore
    // contain no double quote. A page with several invoice bodies gives one table for each body.
    return QStringLiteral("//table[@class='tbFoglio'][thead/tr/th[1]=\"%1\"]").arg(firstHeading);
}
// The parentheses make [1] mean the first such table of the whole page; without them it would mean
// the first among its siblings. The path ends at the cells, so a test can add a position: with
// "[4]" it selects the date cell.
const QString kDocumento = QStringLiteral("(//table[@class='tbFoglio'])[1]/tbody/tr/td");
const QString kLinee = table(QStringLiteral("Cod. articolo"));
const QString kRiepilogo = table(QStringLiteral("esigibilità iva / riferimenti normativi"));
const QString kPagamenti = table(QStringLiteral("Modalità pagamento"));
// The path steps from table straight to tr, as the stylesheets write it. A browser would put a
// tbody in between, so these two paths suit HtmlPage but not a script run in the view. The
// supplier's cell also holds the intermediary or issuer, when the invoice has one.
const QString kFornitore = QStringLiteral("//table[@id='tbHeader']/tr/td[1]");
const QString kCliente = QStringLiteral("//table[@id='tbHeader']/tr/td[2]");
// contains() is used because the lines may carry further classes (mt5) or a longer name
// (headContent_anagrafica), and those must be found as well.
const QString kRighe = QStringLiteral("/div[contains(@class, 'headContent')]");

// 1234.50 as the page writes it: 1.234,50.
QString italian(const QString& decimal) {
    // Expects an unsigned decimal with a point. For 98765432.1 the whole part is "98765432" and
    // the fraction "1" is padded to "100" and cut to "10". Dots go in from the right, at positions
    // 5 and then 2, so one insertion does not move the place of the next: 98.765.432,10. A number
    // without a point gets ",00". Decimals beyond the second are cut, not rounded.
    QString whole = decimal.section(u'.', 0, 0);
    const QString fraction = (decimal.section(u'.', 1, 1) + QStringLiteral("00")).left(2);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    return whole + u',' + fraction;
}

// Reads the invoice or the stylesheet itself, as opposed to HtmlPage, which reads the output. A
// path starting with a slash begins at the document, any other at the root element. When nothing
// matches the list is empty, so callers that take one value use value(0), which gives a null
// string instead of failing.
QStringList values(const XmlDocument& doc, const QString& xpath) {
    QStringList out;
    const XmlNodeList nodes = doc.DocumentElement().Xql(xpath);
    for (int i = 0; i < nodes.Length(); ++i)
        out << nodes.Item(i).Value().trimmed();
    return out;
}

// The rich invoice rendered with that stylesheet, shown in the view at that
// size from a page file in the folder; false when it does not load.
bool showRichInvoice(HTMLViewer& view, const QString& sheet, const QSize& size, const QTemporaryDir& dir) {
    // The size is set before loading, so the page is laid out at its final width from the start.
    view.resize(size);
    view.show();
    // The spy has to exist before LoadPage is called, or the signal could be emitted with nobody
    // recording it.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.LoadPage(render(sheet, fixture(QStringLiteral("fattura_completa.xml"))),
                  dir.filePath(QStringLiteral("pagina.html")));
    // wait() returns false after 30 seconds without a signal, and the && then keeps first() from
    // being called on an empty list. The signal's one argument says whether the load succeeded, so
    // a page that finishes with an error also gives false.
    return loaded.wait(30000) && loaded.first().first().toBool();
}

// For tests that need nothing but the stylesheet's name. It adds to the table of the test being
// prepared, so it may be called only from a _data slot.
void addSheetRows() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("Standard") << QStringLiteral("Standard");
    QTest::newRow("AssoSoftware") << QStringLiteral("AssoSoftware");
}

}  // namespace

// Lets a list of changes be a column of test data. It stands outside the unnamed namespace because
// the macro specializes a template of Qt's and has to be used at global scope.
Q_DECLARE_METATYPE(QList<Change>)

class TestStylesheets : public QObject {
    Q_OBJECT

private slots:
    // Each stylesheet is stored with one kind of line end, and not the same one: line feeds for
    // Standard, carriage returns for AssoSoftware. An editor or a version control setting that
    // converts line ends would fail this test.
    void storedForms_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("Standard") << QStringLiteral("Standard") << QByteArray("\n");
        QTest::newRow("AssoSoftware") << QStringLiteral("AssoSoftware") << QByteArray("\r");
    }
    void storedForms() {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, lineEnd);
        const QByteArray& text = stylesheet(sheet);
        QVERIFY(text.startsWith("<?xml version=\"1.0\"?>" + lineEnd));  // no byte-order mark, no encoding
        // The other line-end character must be missing altogether, which also rules out CR LF
        // pairs in either text.
        QVERIFY(!text.contains(lineEnd == "\n" ? '\r' : '\n'));
        // The declaration names no encoding, so an XML parser takes the text as UTF-8, and it has
        // to be valid as such. The decoding takes place in the assignment to a QString, because
        // the call itself returns a lazy object; with auto instead, hasError() would be asked
        // before anything was decoded.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(text);
        QVERIFY(!utf8.hasError());

        // This attribute would let invoice text reach the page unescaped.
        // invoiceTextIsNeverMarkup() checks the same rule from the side of the output.
        QVERIFY(!text.contains("disable-output-escaping"));
        QVERIFY(!text.contains("<!--#"));  // every variant marker was dealt with

        XmlDocument xslt;
        xslt.LoadXml(text);
        const XmlNode root = xslt.DocumentElement();
        // The version is checked as written in the file. The paths that follow use local-name()
        // because the XSLT elements are in a namespace and no prefix is bound for these queries.
        QCOMPARE(values(xslt, QStringLiteral("/*/@version")), QStringList({"1.1"}));
        QCOMPARE(root.Xql(QStringLiteral("*[local-name() = 'output']")).Length(), 1);
        // Asking for all the attributes at once also proves that there is no other: the output
        // element says "html" and sets no encoding or indentation.
        QCOMPARE(values(xslt, QStringLiteral("/*/*[local-name() = 'output']/@*")), QStringList({"html"}));
        // The attributes come in the order written: the name, then the comma and the dot. The pair
        // is swapped with respect to XSLT's default, and this is what makes 1234.5 appear as
        // 1.234,50.
        QCOMPARE(values(xslt, QStringLiteral("/*/*[local-name() = 'decimal-format']/@*")),
                 QStringList({"euro", ",", "."}));
        // No parameters, nothing imported, included or read.
        QCOMPARE(
            root.Xql(QStringLiteral("*[local-name() = 'param' or local-name() = 'import' or local-name() = 'include']"))
                .Length(),
            0);
        // document() is the XSLT function that reads another file while the page is being built.
        // The search runs on the whole text, so the word followed by a parenthesis may not appear
        // even in a comment.
        QVERIFY(!decoded.contains(QStringLiteral("document(")));
        // The thirteen templates, in order, before the helpers of our own.
        QCOMPARE(
            values(xslt, QStringLiteral(
                             "/*/*[local-name() = 'template']/@*[local-name() = 'name' or local-name() = 'match']"))
                .mid(0, 13),
            QStringList({"FormatDateIta", "FormatIVA", "FormatSconto", "FormatColSconto", "DatiCorrelati", "DatiDDT",
                         "DettaglioLinee", "DettaglioLineeASW", "AltraDescrizioneLinea", "DatiRitenuta",
                         "DettaglioPagamento", "FatturaElettronica", "/"}));
    }

    void pageFrame_data() { addSheetRows(); }
    // The outer structure around the invoice, which the view and the style rules rely on: the
    // compatibility header, a single style block, and the container with the page inside it.
    void pageFrame() {
        QFETCH(QString, sheet);
        const QString html = render(sheet, minima());
        const HtmlPage page(html);
        QVERIFY(page.isValid());
        QCOMPARE(page.text(QStringLiteral("/html/head/meta[@http-equiv='X-UA-Compatible']/@content")),
                 QStringLiteral("IE=edge"));
        QCOMPARE(page.count(QStringLiteral("//style")), 1);
        // *[1][self::div] asks that the first element of the body is this div. Written as div[1]
        // the path would also accept a body where something else comes before it.
        QCOMPARE(page.count(QStringLiteral("/html/body/*[1][self::div][@id='fattura-container']")), 1);
        QCOMPARE(
            page.count(QStringLiteral("//div[@id='fattura-container']/div[@id='fattura-elettronica'][@class='page']")),
            1);
        // Namespace declarations of the invoice or of the stylesheet are copied to the output
        // unless they are excluded, and would then appear on the HTML elements.
        QVERIFY(!html.contains(QStringLiteral("xmlns")));

        const bool standard = sheet == QLatin1String("Standard");
        // Standard adds two paragraphs after the container, AssoSoftware none. The path takes
        // direct children of the body, so paragraphs inside the invoice would not be counted.
        QCOMPARE(page.texts(QStringLiteral("/html/body/p/@id")),
                 standard ? QStringList({"disclaimer", "autore"}) : QStringList());
        if (standard) {
            // The accented letter here is a plain e followed by a combining grave accent (U+0300),
            // not the single character. QCOMPARE does not normalize, so retyping the word in this
            // test or in the stylesheet with the usual key makes the two differ while looking the
            // same.
            QCOMPARE(
                page.text(QStringLiteral("//p[@id='disclaimer']")),
                QStringLiteral(
                    "Copia analogica della fattura elettronica inviata a SdI | Il documento xml originale "
                    "e\u0300 disponibile online sul portale \"Fatture e Corrispettivi dell'Agenzia delle Entrate\""));
            // Just the beginning is compared; what follows "di " may change without touching this
            // test.
            QVERIFY(page.text(QStringLiteral("//p[@id='autore']"))
                        .startsWith(QStringLiteral("Fattura generata tramite il programma \"La Bruvallina\" di ")));
        }
    }

    // The two stylesheets print the same tables and differ in the title bars, in the wording of
    // the date heading and in the number of horizontal rules, and those are the columns of this
    // data.
    void sectionsInOrder_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("titleBars");
        QTest::addColumn<QString>("dateHeading");
        QTest::addColumn<int>("rules");
        QTest::newRow("Standard") << QStringLiteral("Standard")
                                  << QStringList({"Dati Documento", "Prodotti e Servizi", "Riepiloghi IVA e totali",
                                                  "Modalità di pagamento e Scadenze"})
                                  << QStringLiteral("Data doc.") << 1;
        QTest::newRow("AssoSoftware") << QStringLiteral("AssoSoftware") << QStringList({"RIEPILOGHI IVA E TOTALI"})
                                      << QStringLiteral("Data documento") << 0;
    }
    void sectionsInOrder() {
        QFETCH(QString, sheet);
        QFETCH(QStringList, titleBars);
        QFETCH(QString, dateHeading);
        QFETCH(int, rules);
        const HtmlPage page(render(sheet, fixture(QStringLiteral("fattura_completa.xml"))));
        QCOMPARE(page.texts(QStringLiteral("//table[@class='tbTitolo']//th")), titleBars);
        // One first heading per table, in page order, and the same seven for both stylesheets.
        // These are also the texts by which table() finds a section, so this list is the first
        // thing to look at when many paths stop matching.
        QCOMPARE(
            page.texts(QStringLiteral("//table[@class='tbFoglio']/thead/tr/th[1]")),
            QStringList({"Tipologia documento", "Causale", "Cod. articolo", "Dati Cassa Previdenziale",
                         "esigibilità iva / riferimenti normativi", "Dati ritenuta d'acconto", "Modalità pagamento"}));
        QCOMPARE(
            page.texts(QStringLiteral("(//table[@class='tbFoglio'])[1]/thead/tr/th")),
            QStringList({"Tipologia documento", "Art. 73", "Numero documento", dateHeading, "Codice destinatario"}));
        QCOMPARE(page.texts(kLinee + QStringLiteral("/thead/tr/th")),
                 QStringList({"Cod. articolo", "Descrizione", "Quantità", "Prezzo unitario", "UM", "Sconto o magg.",
                              "%IVA", "Prezzo totale"}));
        // Its widths are set by one column element per heading (lineTableColumns).
        QCOMPARE(page.count(kLinee + QStringLiteral("/colgroup/col[@style]")), 8);
        QCOMPARE(page.texts(table(QStringLiteral("Dati Cassa Previdenziale")) + QStringLiteral("/thead/tr/th")),
                 QStringList({"Dati Cassa Previdenziale", "Imponibile", "%Contr.", "Ritenuta", "%IVA", "Importo"}));
        QCOMPARE(page.texts(kPagamenti + QStringLiteral("/thead/tr/th")),
                 QStringList({"Modalità pagamento", "Dettagli", "Scadenze", "Importo"}));

        // The summary's two heading rows with their spans.
        QCOMPARE(page.texts(kRiepilogo + QStringLiteral("//th")),
                 QStringList({"esigibilità iva / riferimenti normativi", "%IVA", "Spese accessorie", "Arr.",
                              "Totale imponibile", "Totale imposta", "Importo bollo", "Sconto/Maggiorazione", "Arr.",
                              "Totale documento"}));
        // Six of the ten headings carry a colspan. With one column for each of the other four the
        // sum is 3+2+2+2+3+4+4 = 20 columns over the two rows. Changing one span alone would push
        // the headings away from the amounts below them.
        QCOMPARE(page.texts(kRiepilogo + QStringLiteral("//th/@colspan")), QStringList({"3", "2", "2", "2", "3", "4"}));

        QCOMPARE(page.count(QStringLiteral("//hr")), rules);
        QCOMPARE(page.count(QStringLiteral("//div[@class='separa']")), 6);
        // The path goes from the label to the list after it, so the attachment must stand under
        // "Allegati:" and not just somewhere on the page. Name and description share one list
        // item.
        QCOMPARE(page.texts(QStringLiteral(
                     "//div[@class='tx-small'][.='Allegati:']/following-sibling::ul[@class='ulAllegati']/li")),
                 QStringList({"ddt.pdf Documento di trasporto"}));
        // Neither stylesheet closes this invoice with a release mark; the invoices that get one
        // are in releaseMark().
        QCOMPARE(page.count(QStringLiteral("//div[@class='dtASWRELSTD']")), 0);
    }

    // Standard sets the names of supplier and customer in bold, with surname and name as two
    // separate elements, while AssoSoftware uses no bold in the header. The customer's cell also
    // has a class of its own in Standard.
    void parties_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("customerClass");
        QTest::addColumn<QStringList>("bold");
        QTest::newRow("Standard") << QStringLiteral("Standard")
                                  << QStringList({"Fornitore", "Terzo Intermediario", "Cliente"})
                                  << QStringLiteral("tdHeadFornitore")
                                  << QStringList({"Ferramenta Rossi & Figli S.r.l.", "Bianchi", "Mario"});
        QTest::newRow("AssoSoftware") << QStringLiteral("AssoSoftware")
                                      << QStringList({"Cedente/prestatore (fornitore)", "Terzo Intermediario",
                                                      "Cessionario/committente (cliente)"})
                                      << QStringLiteral("tdHead") << QStringList();
    }
    void parties() {
        QFETCH(QString, sheet);
        QFETCH(QStringList, headings);
        QFETCH(QString, customerClass);
        QFETCH(QStringList, bold);
        const HtmlPage page(render(sheet, fixture(QStringLiteral("fattura_completa.xml"))));
        QCOMPARE(page.texts(QStringLiteral("//table[@id='tbHeader']//div[@class='headerLabel']")), headings);
        QCOMPARE(page.text(kFornitore + QStringLiteral("/@class")), QStringLiteral("tdHead"));
        QCOMPARE(page.text(kCliente + QStringLiteral("/@class")), customerClass);
        // The last two lines belong to the intermediary, who is printed below the supplier in the
        // same cell. The order is that of the page, and an element missing from the invoice leaves
        // no empty line behind.
        QCOMPARE(
            page.texts(kFornitore + kRighe),
            QStringList({"Identificativo fiscale ai fini IVA: IT01234567890", "Codice fiscale: 01234567890",
                         "Denominazione: Ferramenta Rossi & Figli S.r.l.", "Regime fiscale: RF01 (ordinario)",
                         "Indirizzo: Via Roma 12", "Comune: Milano Provincia: MI", "Cap: 20121 Nazione: IT",
                         "Telefono: 02 1234567", "Email: info@rossi.example.it", "Riferimento Amministrazione: AMM-7",
                         "Identificativo fiscale ai fini IVA: IT09876543210", "Denominazione: Studio Verdi"}));
        // Two lines are set off: the first of the supplier and the first of the intermediary.
        // firstPartyLine() follows this rule through the cases where the usual first line is
        // missing.
        QCOMPARE(page.texts(kFornitore + QStringLiteral("/div[contains(@class, 'mt5')]")),
                 QStringList({"Identificativo fiscale ai fini IVA: IT01234567890",
                              "Identificativo fiscale ai fini IVA: IT09876543210"}));
        QCOMPARE(
            page.texts(kCliente + kRighe),
            QStringList({"Codice fiscale: BNCMRA80A01H501U", "Cognome nome: Bianchi Mario", "Indirizzo: Via Verdi 3",
                         "Comune: Roma Provincia: RM", "Cap: 00100 Nazione: IT", "Pec: bianchi@pec.example.it"}));
        QCOMPARE(page.texts(QStringLiteral("//table[@id='tbHeader']//b")), bold);
    }

    // The first line a party writes under its heading is set off (mt5),
    // whichever of its elements is there; no other line is.
    void firstPartyLine_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("supplier");  // the set-off lines of the cell
        QTest::addColumn<QStringList>("customer");
        // These pieces must match the fixture character for character, since minima() looks each
        // of them up and insists on finding it once.
        const QByteArray supplierVat =
            "<IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>01234567890</IdCodice></IdFiscaleIVA>";
        const QByteArray customerVat =
            "<IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>09876543210</IdCodice></IdFiscaleIVA>";
        const QByteArray customerName = "<Anagrafica><Denominazione>Beta S.r.l.</Denominazione></Anagrafica>";
        // The rows for the customer remove one element after another, so that each time the next
        // line becomes the first: VAT number, name, street, town, postcode. The page's order
        // counts, not the invoice's: CAP comes before Comune in the XML, yet with the street gone
        // the town's line is first, and "Cap: 16121 Nazione: IT" leads only after the town is
        // removed too.
        const QByteArray street = "<Indirizzo>Corso Italia 8</Indirizzo>";
        const QByteArray town = "<Comune>Genova</Comune><Provincia>GE</Provincia>";
        const QString supplierVatLine = QStringLiteral("Identificativo fiscale ai fini IVA: IT01234567890");
        const QString customerVatLine = QStringLiteral("Identificativo fiscale ai fini IVA: IT09876543210");
        const QByteArray simplified = fixture(QStringLiteral("fattura_semplificata.xml"));
        for (const QString& sheet : {QStringLiteral("Standard"), QStringLiteral("AssoSoftware")}) {
            // Returns a pointer because a lambda's deduced return type drops the reference, and
            // QTestData cannot be copied; hence the star in front of each call. The row's name is
            // formatted from the stylesheet and the case, for example "Standard, customer by
            // town".
            const auto row = [&sheet](const char* name) { return &QTest::addRow("%s, %s", qPrintable(sheet), name); };
            *row("VAT numbers") << sheet << minima() << QStringList({supplierVatLine})
                                << QStringList({customerVatLine});
            *row("private customer, fiscal code")
                << sheet << minima({{customerVat, "<CodiceFiscale>BNCMRA80A01H501U</CodiceFiscale>"}})
                << QStringList({supplierVatLine}) << QStringList({"Codice fiscale: BNCMRA80A01H501U"});
            *row("customer by name") << sheet << minima({{customerVat, ""}}) << QStringList({supplierVatLine})
                                     << QStringList({"Denominazione: Beta S.r.l."});
            *row("customer by surname and name")
                << sheet
                << minima({{customerVat, ""},
                           {customerName, "<Anagrafica><Nome>Anna</Nome><Cognome>Verdi</Cognome></Anagrafica>"}})
                << QStringList({supplierVatLine}) << QStringList({"Cognome nome: Verdi Anna"});
            *row("supplier by regime")
                << sheet
                << minima(
                       {{supplierVat, ""}, {"<Anagrafica><Denominazione>Alfa S.p.A.</Denominazione></Anagrafica>", ""}})
                << QStringList({"Regime fiscale: RF01 (ordinario)"}) << QStringList({customerVatLine});
            *row("customer by street") << sheet << minima({{customerVat, ""}, {customerName, ""}})
                                       << QStringList({supplierVatLine}) << QStringList({"Indirizzo: Corso Italia 8"});
            *row("customer by town") << sheet << minima({{customerVat, ""}, {customerName, ""}, {street, ""}})
                                     << QStringList({supplierVatLine}) << QStringList({"Comune: Genova Provincia: GE"});
            *row("customer by postcode") << sheet
                                         << minima({{customerVat, ""}, {customerName, ""}, {street, ""}, {town, ""}})
                                         << QStringList({supplierVatLine}) << QStringList({"Cap: 16121 Nazione: IT"});
            *row("customer by PEC")
                << sheet
                << minima({{customerVat, ""},
                           {customerName, ""},
                           {"<Sede><Indirizzo>Corso Italia 8</Indirizzo><CAP>16121</CAP><Comune>Genova</Comune>"
                            "<Provincia>GE</Provincia><Nazione>IT</Nazione></Sede>",
                            "<Sede/>"},
                           {"</CodiceDestinatario>",
                            "</CodiceDestinatario><PECDestinatario>beta@pec.example.it</PECDestinatario>"}})
                << QStringList({supplierVatLine}) << QStringList({"Pec: beta@pec.example.it"});
            *row("issuer by fiscal code")
                << sheet
                << minima({{"</CessionarioCommittente>",
                            "</CessionarioCommittente><TerzoIntermediarioOSoggettoEmittente><DatiAnagrafici>"
                            "<CodiceFiscale>RSSGNN60R30H501U</CodiceFiscale><Anagrafica><Denominazione>Delta"
                            "</Denominazione></Anagrafica></DatiAnagrafici></TerzoIntermediarioOSoggettoEmittente>"}})
                << QStringList({supplierVatLine, "Codice fiscale: RSSGNN60R30H501U"}) << QStringList({customerVatLine});
            *row("simplified") << sheet << simplified << QStringList({supplierVatLine})
                               << QStringList({"Codice fiscale: GLLLCU75C10D612Y"});
            *row("simplified, supplier by name") << sheet << changed(simplified, {{supplierVat, ""}})
                                                 << QStringList({"Denominazione: Bar Centrale di Gialli"})
                                                 << QStringList({"Codice fiscale: GLLLCU75C10D612Y"});
            *row("simplified, customer by surname and name")
                << sheet << changed(simplified, {{"<CodiceFiscale>GLLLCU75C10D612Y</CodiceFiscale>", ""}})
                << QStringList({supplierVatLine}) << QStringList({"Cognome nome: Gialli Luca"});
        }
    }
    void firstPartyLine() {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, supplier);
        QFETCH(QStringList, customer);
        const HtmlPage page(render(sheet, xml));
        // The class list is padded with blanks so that mt5 is matched as a whole word; a plain
        // contains() would accept a class such as mt50 as well.
        const QString setOff = QStringLiteral("/div[contains(concat(' ', @class, ' '), ' mt5 ')]");
        // Takes the element right after each party's heading, provided it is a line of that party.
        const QString afterHeading = QStringLiteral(
            "/div[@class='headerLabel']/following-sibling::*[1][self::div][contains(@class, 'headContent')]");
        // The same list is expected from both paths. The first shows which lines are set off, the
        // second which lines follow a heading, so together they prove that these are the same
        // lines and no others.
        for (const auto& [cell, lines] : {std::pair{kFornitore, supplier}, std::pair{kCliente, customer}}) {
            QCOMPARE(page.texts(cell + setOff), lines);
            QCOMPARE(page.texts(cell + afterHeading), lines);
        }
    }

    // Each row inserts its XML right after the customer's element, and the path picks the part of
    // the page that this should affect. The issuer's heading depends on SoggettoEmittente: CC and
    // TZ have wordings of their own, and when it is absent the heading names both possibilities.
    void headerVariants_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("xpath");
        QTest::addColumn<QStringList>("expected");
        const QByteArray terzo =
            "<TerzoIntermediarioOSoggettoEmittente><DatiAnagrafici><CodiceFiscale>RSSGNN60R30H501U</CodiceFiscale>"
            "<Anagrafica><Nome>Gianni</Nome><Cognome>Rossi</Cognome></Anagrafica></DatiAnagrafici>"
            "</TerzoIntermediarioOSoggettoEmittente>";
        const QString labels = QStringLiteral("//table[@id='tbHeader']//div[@class='headerLabel']");
        QTest::newRow("issuer CC") << terzo + "<SoggettoEmittente>CC</SoggettoEmittente>" << labels
                                   << QStringList(
                                          {"Fornitore", "Soggetto Emittente (cessionario committente)", "Cliente"});
        QTest::newRow("issuer TZ") << terzo + "<SoggettoEmittente>TZ</SoggettoEmittente>" << labels
                                   << QStringList({"Fornitore", "Terzo Intermediario", "Cliente"});
        QTest::newRow("issuer unstated") << terzo << labels
                                         << QStringList(
                                                {"Fornitore", "Terzo Intermediario o Soggetto Emittente", "Cliente"});
        // The supplier's own six lines come first in the cell, so position() > 6 leaves those of
        // the issuer. The surname is printed before the name although the XML has them the other
        // way round.
        QTest::newRow("issuer lines")
            << terzo << kFornitore + QStringLiteral("/div[contains(@class, 'headContent')][position() > 6]")
            << QStringList({"Codice fiscale: RSSGNN60R30H501U", "Cognome nome: Rossi Gianni"});
        QTest::newRow("issuer not bold") << terzo << QStringLiteral("//table[@id='tbHeader']//b")
                                         << QStringList({"Alfa S.p.A.", "Beta S.r.l."});
        // The name must be in the very first element of the page and that element a table, hence
        // *[1][self::table]. The row after this one shows that no empty table is left when the
        // invoice gives no name.
        QTest::newRow("document name") << QByteArray("<NomeDocumento>Fattura pro forma</NomeDocumento>")
                                       << QStringLiteral(
                                              "//div[@id='fattura-elettronica']/*[1][self::table][@class='tbNoBorder']")
                                       << QStringList({"Fattura pro forma"});
        QTest::newRow("no document name")
            << QByteArray() << QStringLiteral("//table[@class='tbNoBorder']") << QStringList();
    }
    void headerVariants() {
        QFETCH(QByteArray, header);
        QFETCH(QString, xpath);
        QFETCH(QStringList, expected);
        const HtmlPage page(render(QStringLiteral("Standard"),
                                   minima({{"</CessionarioCommittente>", "</CessionarioCommittente>" + header}})));
        QCOMPARE(page.texts(xpath), expected);
    }

    // The simplified invoice has its own layout for the goods and its own wording of the document
    // type in each stylesheet.
    void simplifiedInvoice_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("nameClass");
        QTest::addColumn<QString>("documentType");
        QTest::newRow("Standard") << QStringLiteral("Standard") << QStringLiteral("headContent_anagrafica")
                                  << QStringLiteral("TD07 Fattura semplificata");
        QTest::newRow("AssoSoftware") << QStringLiteral("AssoSoftware") << QStringLiteral("headContent")
                                      << QStringLiteral("TD07 (fattura semplificata)");
    }
    void simplifiedInvoice() {
        QFETCH(QString, sheet);
        QFETCH(QString, nameClass);
        QFETCH(QString, documentType);
        const QString html = render(sheet, fixture(QStringLiteral("fattura_semplificata.xml")));
        const HtmlPage page(html);
        QCOMPARE(page.texts(kFornitore + kRighe),
                 QStringList({"Identificativo fiscale ai fini IVA: IT01234567890",
                              "Denominazione: Bar Centrale di Gialli", "Regime fiscale: RF02 (contribuenti minimi)",
                              "Indirizzo: Piazza Duomo 1", "Comune: Firenze Provincia: FI", "Cap: 50122 Nazione: IT"}));
        QCOMPARE(page.text(kFornitore + QStringLiteral("/div[starts-with(., 'Denominazione')]/@class")), nameClass);
        QCOMPARE(
            page.texts(kCliente + kRighe),
            QStringList({"Codice fiscale: GLLLCU75C10D612Y", "Cognome nome: Gialli Luca", "Indirizzo: Via dei Servi 9",
                         "Comune: Firenze Provincia: FI", "Cap: 50122 Nazione: IT", "Pec: gamma@pec.example.it"}));
        // No bold even with Standard, unlike the ordinary invoice; the supplier's name gets a
        // class of its own there instead.
        QCOMPARE(page.count(QStringLiteral("//table[@id='tbHeader']//b")), 0);

        // The second cell belongs to the "Art. 73" heading and stays empty here; the cell must
        // still exist, or the number and the date would slide under the wrong headings.
        QCOMPARE(page.texts(kDocumento), QStringList({documentType, "", "S-12", "30-06-2021", "Indicata PEC"}));
        const QString simplified = table(QStringLiteral("Descrizione"));
        QCOMPARE(page.texts(simplified + QStringLiteral("/thead/tr/th")),
                 QStringList({"Descrizione", "Imposta", "%IVA", "Prezzo totale"}));
        // The rate cell stays empty because it is not worked out from the amounts, even though
        // 4,40 within a total of 24,40 would come to 22%.
        QCOMPARE(page.texts(simplified + QStringLiteral("/tbody/tr[1]/td")),
                 QStringList({"Colazioni di lavoro", "4,40", "", "24,40"}));
        // A union of paths gives its nodes in document order, not in the order of the two halves.
        // The pieces of the first cell therefore come first, though they are asked for second, and
        // then the other three cells. The filter on node() drops blank text, so the first cell
        // splits into the description and the reference to the law.
        QCOMPARE(page.texts(simplified + QStringLiteral("/tbody/tr[2]/td[position() > 1] | ") + simplified +
                            QStringLiteral("/tbody/tr[2]/td[1]/node()[normalize-space()]")),
                 QStringList({"Giornali", "RIF.NORM. Art. 74 DPR 633/72", "", "N2.2", "3,00"}));
        // Nothing of the ordinary invoice's body follows.
        QCOMPARE(page.count(QStringLiteral("//table[@class='tbFoglio']")), 2);
        QCOMPARE(page.count(QStringLiteral("//table[@class='tbTitolo']")), sheet == QLatin1String("Standard") ? 1 : 0);
        QVERIFY(!html.contains(QStringLiteral("NaN")));
    }

    // A PEC address wins over the code, even over a real one such as ABC1234. The code 0000000 by
    // itself is not shown, and a PEC element without text counts as no PEC at all.
    void addresseeCode_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("pec");
        QTest::addColumn<QString>("cell");
        QTest::newRow("0000000 with PEC")
            << QByteArray("0000000") << QByteArray("beta@pec.example.it") << QStringLiteral("Indicata PEC");
        QTest::newRow("0000000 without PEC") << QByteArray("0000000") << QByteArray() << QString();
        QTest::newRow("code without PEC") << QByteArray("ABC1234") << QByteArray() << QStringLiteral("ABC1234");
        QTest::newRow("code with PEC") << QByteArray("ABC1234") << QByteArray("beta@pec.example.it")
                                       << QStringLiteral("Indicata PEC");
        // "<empty/>" is a marker for this test, not an address: an empty byte array already stands
        // for leaving the element out, so the present but empty element needs another value.
        QTest::newRow("empty PEC element") << QByteArray("0000000") << QByteArray("<empty/>") << QString();
    }
    void addresseeCode() {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, pec);
        QFETCH(QString, cell);
        // The replacement begins with the code element and puts the PEC right behind it, in place
        // of the fixture's code.
        QByteArray trasmissione = "<CodiceDestinatario>" + code + "</CodiceDestinatario>";
        if (pec == "<empty/>")
            trasmissione += "<PECDestinatario/>";
        else if (!pec.isEmpty())
            trasmissione += "<PECDestinatario>" + pec + "</PECDestinatario>";
        const HtmlPage page(render(QStringLiteral("Standard"),
                                   minima({{"<CodiceDestinatario>ABC1234</CodiceDestinatario>", trasmissione}})));
        QCOMPARE(page.text(kDocumento + QStringLiteral("[5]")), cell);
        // The address also appears as a line in the customer's cell. With an empty element there
        // must be no line, not even the bare label.
        const QStringList pecLine =
            pec.isEmpty() || pec == "<empty/>" ? QStringList() : QStringList({"Pec: " + QString::fromUtf8(pec)});
        QCOMPARE(page.texts(kCliente + QStringLiteral("/div[starts-with(., 'Pec:')]")), pecLine);
    }

    // Each row changes one code in the minimal invoice and names the one cell or line where its
    // wording must appear. The stylesheet and the expected text are given as plain literals, which
    // Qt Test stores as QString in these columns, reading them as UTF-8.
    void codeLabels_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<QString>("xpath");
        QTest::addColumn<QString>("expected");
        const QByteArray td = "<TipoDocumento>TD01</TipoDocumento>";
        const auto tipo = [&](const char* code) {
            return QList<Change>{{td, "<TipoDocumento>" + QByteArray(code) + "</TipoDocumento>"}};
        };
        const QString documento = kDocumento + QStringLiteral("[1]");
        QTest::newRow("TD01") << "Standard" << tipo("TD01") << documento << "TD01 Fattura";
        QTest::newRow("TD17, since 2021") << "Standard" << tipo("TD17") << documento
                                          << "TD17 Integrazione/autofattura per acquisto servizi dall'estero";
        QTest::newRow("TD29")
            << "Standard" << tipo("TD29") << documento
            << "TD29 Comunicazione per omessa o irregolare fatturazione (art. 6 comma 8 d.lgs. 471/97)";
        QTest::newRow("TD99") << "Standard" << tipo("TD99") << documento << "TD99 (!!! codice non previsto !!!)";
        // An empty code gives an empty cell, not the message for unknown codes that TD99 gets.
        QTest::newRow("TD empty") << "Standard" << tipo("") << documento << "";
        QTest::newRow("ASW TD04") << "AssoSoftware" << tipo("TD04") << documento << "TD04 (nota di credito)";
        QTest::newRow("ASW TD02") << "AssoSoftware" << tipo("TD02") << documento
                                  << "TD02 (acconto/anticipo su fattura)";
        QTest::newRow("ASW TD16") << "AssoSoftware" << tipo("TD16") << documento
                                  << "TD16 (integrazione fattura reverse charge interno)";
        QTest::newRow("ASW TD99") << "AssoSoftware" << tipo("TD99") << documento
                                  << "TD99 (!!! codice non previsto !!!)";

        const QByteArray mp = "<ModalitaPagamento>MP05</ModalitaPagamento>";
        const QString pagamento = kPagamenti + QStringLiteral("/tbody/tr[1]/td[1]");
        QTest::newRow("MP05") << "Standard" << QList<Change>{} << pagamento << "MP05 Bonifico";
        QTest::newRow("MP23, since 2021")
            << "Standard" << QList<Change>{{mp, "<ModalitaPagamento>MP23</ModalitaPagamento>"}} << pagamento
            << "MP23 PagoPA";
        // An unknown payment mode is shown by its code alone, unlike unknown document types,
        // regimes, funds and withholdings, which add "codice non previsto".
        QTest::newRow("MP99 alone") << "AssoSoftware"
                                    << QList<Change>{{mp, "<ModalitaPagamento>MP99</ModalitaPagamento>"}} << pagamento
                                    << "MP99";

        const QByteArray rf = "<RegimeFiscale>RF01</RegimeFiscale>";
        const auto regime = [&](const char* code) {
            return QList<Change>{{rf, "<RegimeFiscale>" + QByteArray(code) + "</RegimeFiscale>"}};
        };
        const QString regimeLine = kFornitore + QStringLiteral("/div[starts-with(., 'Regime fiscale:')]");
        QTest::newRow("RF19") << "Standard" << regime("RF19") << regimeLine
                              << "Regime fiscale: RF19 (Regime forfettario)";
        QTest::newRow("RF14")
            << "Standard" << regime("RF14") << regimeLine
            << "Regime fiscale: RF14 (rivendita beni usati, oggetti d\u2019arte, d\u2019antiquariato o da collezione)";
        QTest::newRow("RF20, since 2021")
            << "AssoSoftware" << regime("RF20") << regimeLine
            << "Regime fiscale: RF20 (Regime transfrontaliero di Franchigia IVA - Direttiva UE 2020/285)";
        QTest::newRow("RF99") << "Standard" << regime("RF99") << regimeLine
                              << "Regime fiscale: RF99 (!!! codice non previsto !!!)";

        // The opening tag of the document total is the anchor for the next two helpers: they put
        // their block in front of it and then write the tag again, so that the total itself is
        // kept.
        const QByteArray total = "<ImportoTotaleDocumento>";
        const auto cassa = [&](const char* code) {
            return QList<Change>{{total, "<DatiCassaPrevidenziale><TipoCassa>" + QByteArray(code) +
                                             "</TipoCassa><AlCassa>4.00</AlCassa><ImportoContributoCassa>4.00"
                                             "</ImportoContributoCassa><Natura>N4</Natura></DatiCassaPrevidenziale>" +
                                             total}};
        };
        const QString fondo = table(QStringLiteral("Dati Cassa Previdenziale")) + QStringLiteral("/tbody/tr/td");
        QTest::newRow("TC22") << "Standard" << cassa("TC22") << fondo + "[1]"
                              << "TC22 (INPS)";
        QTest::newRow("TC23") << "Standard" << cassa("TC23") << fondo + "[1]"
                              << "TC23 (!!! codice non previsto !!!)";
        // The block gives a nature and no rate, and the nature is then shown in the fifth cell,
        // under "%IVA".
        QTest::newRow("fund nature") << "Standard" << cassa("TC01") << fondo + "[5]"
                                     << "N4";

        const auto ritenuta = [&](const char* code) {
            return QList<Change>{
                {total, "<DatiRitenuta><TipoRitenuta>" + QByteArray(code) +
                            "</TipoRitenuta><ImportoRitenuta>4.00"
                            "</ImportoRitenuta><AliquotaRitenuta>20.00</AliquotaRitenuta><CausalePagamento>A"
                            "</CausalePagamento></DatiRitenuta>" +
                            total}};
        };
        const QString withholding = table(QStringLiteral("Dati ritenuta d'acconto")) + QStringLiteral("/tbody/tr/td");
        QTest::newRow("RT01") << "Standard" << ritenuta("RT01") << withholding + "[1]"
                              << "RT01 (ritenuta persone fisiche)";
        QTest::newRow("RT04, since 2021") << "Standard" << ritenuta("RT04") << withholding + "[1]"
                                          << "RT04 (contributo ENASARCO)";
        QTest::newRow("RT09") << "Standard" << ritenuta("RT09") << withholding + "[1]"
                              << "RT09 (!!! codice non previsto !!!)";
        QTest::newRow("withholding cause") << "Standard" << ritenuta("RT01") << withholding + "[3]"
                                           << "A (decodifica come da modello 770S)";

        const QString aliquota = kLinee + QStringLiteral("/tbody/tr[1]/td[7]");
        const QByteArray lineTotal = "<PrezzoTotale>100.00</PrezzoTotale>";
        // The line still has its rate of 22.00, yet the cell shows the nature alone. The code is
        // printed with its part after the point and without a description.
        QTest::newRow("nature N6.3 as written")
            << "Standard" << QList<Change>{{lineTotal, lineTotal + "<Natura>N6.3</Natura>"}} << aliquota << "N6.3";

        const QByteArray ei = "<EsigibilitaIVA>I</EsigibilitaIVA>";
        const QString esigibilita = kRiepilogo + QStringLiteral("/tbody/tr[1]/td[1]");
        QTest::newRow("EI I") << "Standard" << QList<Change>{} << esigibilita << "I (esigibilità immediata)";
        QTest::newRow("EI S") << "Standard" << QList<Change>{{ei, "<EsigibilitaIVA>S</EsigibilitaIVA>"}} << esigibilita
                              << "S (scissione dei pagamenti)";
        QTest::newRow("EI X") << "Standard" << QList<Change>{{ei, "<EsigibilitaIVA>X</EsigibilitaIVA>"}} << esigibilita
                              << "X (!!! codice non previsto !!!)";
        // A missing element is not an unknown code: the page says that nothing was declared and
        // that immediate liability is presumed.
        QTest::newRow("EI absent") << "Standard" << QList<Change>{{ei, ""}} << esigibilita
                                   << "Esigib. non dich. (si presume immediata)";
    }
    void codeLabels() {
        QFETCH(QString, sheet);
        QFETCH(QList<Change>, changes);
        QFETCH(QString, xpath);
        QFETCH(QString, expected);
        const HtmlPage page(render(sheet, minima(changes)));
        // Some rows expect an empty text, and this makes sure that it comes from a cell that
        // exists. It also catches a path that matches in more than one place.
        QCOMPARE(page.count(xpath), 1);
        QCOMPARE(page.text(xpath), expected);
    }

    // AssoSoftware words each document type in small letters within one pair
    // of parentheses, keeping the acronyms that Standard's label has.
    void assoSoftwareDocumentTypes_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("label");  // null: only the form is checked
        // Twelve codes with their exact wording. The loop below adds the rest of TD16 to TD29,
        // which are 14 codes less the three already listed, for 23 rows in all.
        const QList<std::pair<const char*, const char*>> listed = {
            {"TD01", "(fattura)"},
            {"TD02", "(acconto/anticipo su fattura)"},
            {"TD03", "(acconto/anticipo su parcella)"},
            {"TD04", "(nota di credito)"},
            {"TD05", "(nota di debito)"},
            {"TD06", "(parcella)"},
            {"TD20", "(autofattura)"},
            {"TD07", "(fattura semplificata)"},
            {"TD08", "(nota di credito semplificata)"},
            {"TD09", "(nota di debito semplificata)"},
            {"TD19", "(integrazione/autofattura per acquisto di beni ex art. 17 c. 2 DPR 633/72)"},
            {"TD28", "(acquisti da San Marino con IVA - fattura cartacea)"},
        };
        for (const auto& [code, label] : listed)
            QTest::newRow(code) << QByteArray(code) << QString::fromUtf8(label);
        // The null string tells the test to check the form alone. It has to be null and not merely
        // empty, since isNull() makes the difference there.
        for (int n = 16; n <= 29; ++n)
            if (n != 19 && n != 20 && n != 28)
                QTest::addRow("TD%d", n) << "TD" + QByteArray::number(n) << QString();
    }
    void assoSoftwareDocumentTypes() {
        QFETCH(QByteArray, code);
        QFETCH(QString, label);
        const QList<Change> change = {
            {"<TipoDocumento>TD01</TipoDocumento>", "<TipoDocumento>" + code + "</TipoDocumento>"}};
        const QString prefix = QString::fromLatin1(code) + u' ';
        // Both stylesheets render the same invoice, because Standard's label is the source of the
        // acronyms that AssoSoftware must keep.
        const QString standard =
            HtmlPage(render(QStringLiteral("Standard"), minima(change))).text(kDocumento + QStringLiteral("[1]"));
        const QString asw =
            HtmlPage(render(QStringLiteral("AssoSoftware"), minima(change))).text(kDocumento + QStringLiteral("[1]"));
        QVERIFY2(standard.startsWith(prefix) && asw.startsWith(prefix),
                 qPrintable(standard + QStringLiteral(" / ") + asw));
        const QString words = asw.mid(prefix.size());
        if (!label.isNull())
            QCOMPARE(words, label);
        // A second opening parenthesis is not allowed even inside the first pair. Standard's TD29
        // has "(art. 6 comma 8 d.lgs. 471/97)" in its label, and copying it unchanged between
        // parentheses would fail here.
        QVERIFY2(words.startsWith(u'(') && words.endsWith(u')') && !words.mid(1).contains(u'('), qPrintable(words));
        // Index 1 is within range: the check above has passed, so the text begins with one
        // parenthesis and ends with the other and is at least two characters long.
        QVERIFY2(words.at(1).isLower(), qPrintable(words));
        // An acronym is a whole word of two or more capital letters, such as IVA or DPR. A label
        // without one passes this part with no comparison made.
        static const QRegularExpression acronym(QStringLiteral("\\b[A-Z]{2,}\\b"));
        for (const QRegularExpressionMatch& match : acronym.globalMatch(standard.mid(prefix.size())))
            QVERIFY2(words.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(match.captured()))),
                     qPrintable(match.captured() + QStringLiteral(" in ") + words));
    }

    // Each row replaces one number and names one cell. Quantities and unit prices show at least
    // two decimals and up to eight, while amounts have exactly two. The output uses a dot for
    // thousands and a comma for decimals throughout.
    void numbers_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("xpath");
        QTest::addColumn<QString>("expected");
        const QString quantita = kLinee + QStringLiteral("/tbody/tr[1]/td[3]");
        const QString prezzo = kLinee + QStringLiteral("/tbody/tr[1]/td[4]");
        const QString aliquota = kLinee + QStringLiteral("/tbody/tr[1]/td[7]");
        const QString totaleRiga = kLinee + QStringLiteral("/tbody/tr[1]/td[8]");
        // The totals are in the last row of the summary table, and the document total is its
        // fourth cell.
        const QString totale = kRiepilogo + QStringLiteral("/tbody/tr[last()]/td[4]");
        const QByteArray q = "<Quantita>1.00</Quantita>";
        const QByteArray t = "<ImportoTotaleDocumento>122.00</ImportoTotaleDocumento>";
        const auto qty = [](const char* v) { return "<Quantita>" + QByteArray(v) + "</Quantita>"; };
        const auto tot = [](const char* v) {
            return "<ImportoTotaleDocumento>" + QByteArray(v) + "</ImportoTotaleDocumento>";
        };

        QTest::newRow("big quantity") << q << qty("98765432.1") << quantita << "98.765.432,10";
        QTest::newRow("quantity 2.5") << q << qty("2.5") << quantita << "2,50";
        QTest::newRow("quantity 0.125") << q << qty("0.125") << quantita << "0,125";
        QTest::newRow("eight decimals") << q << qty("12345678901.12345678") << quantita << "12.345.678.901,12345678";
        // Nine decimals are rounded at the eighth, with the half going up: 1.123456785 becomes
        // 1,12345679.
        QTest::newRow("nine decimals round") << q << qty("1.123456785") << quantita << "1,12345679";
        // A quantity of zero leaves the cell empty, as a missing or empty one does. The document
        // total behaves differently: a value that rounds to zero is printed as 0,00.
        QTest::newRow("quantity 0") << q << qty("0.00") << quantita << "";
        QTest::newRow("quantity absent") << q << QByteArray() << quantita << "";
        QTest::newRow("quantity empty") << q << qty("") << quantita << "";
        // Price and rate depend on the line total. Without it the line is treated as a mere
        // description, and both cells stay empty although the invoice still holds their values.
        QTest::newRow("line total absent hides price")
            << QByteArray("<PrezzoTotale>100.00</PrezzoTotale>") << QByteArray() << prezzo << "";
        QTest::newRow("line total absent hides rate")
            << QByteArray("<PrezzoTotale>100.00</PrezzoTotale>") << QByteArray() << aliquota << "";
        QTest::newRow("line total big") << QByteArray("<PrezzoTotale>100.00</PrezzoTotale>")
                                        << QByteArray("<PrezzoTotale>98765432.1</PrezzoTotale>") << totaleRiga
                                        << "98.765.432,10";
        QTest::newRow("unit price") << QByteArray("<PrezzoUnitario>100.00</PrezzoUnitario>")
                                    << QByteArray("<PrezzoUnitario>0.12345</PrezzoUnitario>") << prezzo << "0,12345";
        // The text to change includes the line break, the six blanks and the closing tag because
        // the rate 22.00 also occurs elsewhere in the invoice, and changed() wants a single match.
        // Reindenting the fixture breaks this row.
        QTest::newRow("rate") << QByteArray("<AliquotaIVA>22.00</AliquotaIVA>\n      </DettaglioLinee>")
                              << QByteArray("<AliquotaIVA>4</AliquotaIVA></DettaglioLinee>") << aliquota << "4,00";

        QTest::newRow("total 1234.5") << t << tot("1234.5") << totale << "1.234,50";
        QTest::newRow("total big") << t << tot("98765432.10") << totale << "98.765.432,10";
        QTest::newRow("total huge") << t << tot("123456789012.12") << totale << "123.456.789.012,12";
        // 1.005 has no exact binary form; as a double it lies slightly below, and formatting that
        // to two places would give 1,00. The expected 1,01 needs rounding on the decimal digits.
        // In the next row 0.995 has the same trouble, and its rounding must also carry into the
        // whole part.
        QTest::newRow("total half up") << t << tot("1.005") << totale << "1,01";
        QTest::newRow("total carries") << t << tot("0.995") << totale << "1,00";
        QTest::newRow("total negative") << t << tot("-50") << totale << "-50,00";
        // The sign goes when nothing is left of the number: -0.001 rounds to 0,00, not to -0,00.
        QTest::newRow("total negative zero") << t << tot("-0.001") << totale << "0,00";
        QTest::newRow("total integer") << t << tot("7") << totale << "7,00";
        QTest::newRow("total empty") << t << tot("") << totale << "";
        QTest::newRow("total absent") << t << QByteArray() << totale << "";
        // Text that is not a number is shown as written, so the reader sees what the invoice says
        // instead of NaN. The next row does the same with a minus in the middle.
        QTest::newRow("total not a number") << t << tot("dodici") << totale << "dodici";
        QTest::newRow("minus inside, no number") << t << tot("12-3") << totale << "12-3";

        // The XPath library reads an exponent, and its minus is not the number's.
        QTest::newRow("quantity 1.5E-3") << q << qty("1.5E-3") << quantita << "0,0015";
        QTest::newRow("quantity 25e-1") << q << qty("25e-1") << quantita << "2,50";
        QTest::newRow("quantity -1e-8") << q << qty("-1e-8") << quantita << "-0,00000001";
        QTest::newRow("total 1.2345E3") << t << tot("1.2345E3") << totale << "1.234,50";
        QTest::newRow("total -9.87654321E7") << t << tot("-9.87654321E7") << totale << "-98.765.432,10";
        QTest::newRow("total 1e+2") << t << tot("1e+2") << totale << "100,00";
        // An exponent without digits is ignored, so both 5E and 5E- are read as 5.
        QTest::newRow("total 5E") << t << tot("5E") << totale << "5,00";
        QTest::newRow("total 5E-") << t << tot("5E-") << totale << "5,00";
        QTest::newRow("total 12E1") << t << tot("12E1") << totale << "120,00";
        // Rounding comes after the exponent has been applied: -4.4e-3 is -0.0044, which rounds to
        // zero and loses its sign, while 5e-3 in the next row is 0.005 and rounds up to 0,01.
        QTest::newRow("total -4.4e-3 rounds to zero") << t << tot("-4.4e-3") << totale << "0,00";
        QTest::newRow("total 5e-3 rounds up") << t << tot("5e-3") << totale << "0,01";
        QTest::newRow("total 1e-40") << t << tot("1e-40") << totale << "0,00";
        // Larger than a double can hold, which is about 1.8e308, so it is shown as written, like
        // text that is not a number.
        QTest::newRow("total 1e400") << t << tot("1e400") << totale << "1e400";
    }
    void numbers() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, xpath);
        QFETCH(QString, expected);
        const QString html = render(QStringLiteral("Standard"), minima({{from, to}}));
        QCOMPARE(HtmlPage(html).text(xpath), expected);
        // The whole page is searched, since a bad number may also spoil a cell other than the one
        // the row names.
        QVERIFY(!html.contains(QStringLiteral("NaN")));
    }

    // xs:date allows blanks around the value and a time zone after it; the
    // document date goes through all three stylesheets.
    void dates_data() {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QString>("standard");      // the document table's cell
        QTest::addColumn<QString>("ministeriale");  // the list item
        // Standard and AssoSoftware print day, month and year alone. The ministerial page prints
        // the value as written and then in words, so each row has one expected text for the first
        // two and another for the third.
        QTest::newRow("plain") << QByteArray("2014-12-18") << "18-12-2014"
                               << "Data documento: 2014-12-18 (18 Dicembre 2014)";
        QTest::newRow("blanks around") << QByteArray("  2014-12-18 ") << "18-12-2014"
                                       << "Data documento: 2014-12-18 (18 Dicembre 2014)";
        QTest::newRow("line ends and tabs around") << QByteArray("\n\t2014-12-18\n  ") << "18-12-2014"
                                                   << "Data documento: 2014-12-18 (18 Dicembre 2014)";
        QTest::newRow("time zone") << QByteArray("2014-12-18+01:00") << "18-12-2014"
                                   << "Data documento: 2014-12-18+01:00 (18 Dicembre 2014)";
        QTest::newRow("UTC") << QByteArray("2014-12-18Z") << "18-12-2014"
                             << "Data documento: 2014-12-18Z (18 Dicembre 2014)";
        // The time goes into the ministerial wording and is left out by the other two. In the next
        // row the fraction of a second and the zone stay in the value as written, but the words
        // stop at 09:05:30.
        QTest::newRow("date-time") << QByteArray("2014-12-18T09:05:30") << "18-12-2014"
                                   << "Data documento: 2014-12-18T09:05:30 (18 Dicembre 2014 09:05:30)";
        QTest::newRow("date-time with zone, blanks around")
            << QByteArray(" 2014-12-18T09:05:30.5+01:00 ") << "18-12-2014"
            << "Data documento: 2014-12-18T09:05:30.5+01:00 (18 Dicembre 2014 09:05:30)";
        // Without a date nothing may follow the label, neither empty parentheses nor a month
        // without a day.
        QTest::newRow("empty") << QByteArray() << ""
                               << "Data documento:";
        QTest::newRow("blanks only") << QByteArray("   ") << ""
                                     << "Data documento:";
    }
    void dates() {
        QFETCH(QByteArray, date);
        QFETCH(QString, standard);
        QFETCH(QString, ministeriale);
        const QByteArray xml = minima({{"<Data>2020-03-05</Data>", "<Data>" + date + "</Data>"}});
        // The fourth cell of the document table is the date in both stylesheets, so one expected
        // value serves for the two.
        for (const QString& sheet : {QStringLiteral("Standard"), QStringLiteral("AssoSoftware")})
            QCOMPARE(HtmlPage(render(sheet, xml)).text(kDocumento + QStringLiteral("[4]")), standard);

        const HtmlPage page(render(QStringLiteral("Ministeriale"), xml));
        const QStringList items = page.texts(QStringLiteral("//li[starts-with(., 'Data documento:')]"));
        QCOMPARE(items, QStringList({ministeriale}));
    }

    void summaryAndLines() {
        const QString html = render(QStringLiteral("Standard"), fixture(QStringLiteral("fattura_completa.xml")));
        const HtmlPage page(html);
        // The summary with zero taxable amount has no row; a zero tax is "0".
        QCOMPARE(page.count(kRiepilogo + QStringLiteral("/tbody/tr[td]")), 4);
        // The amounts agree with each other: 22% of 1.234,50 is 271,59. The two empty cells are
        // for extra costs and rounding, which this summary does not have.
        QCOMPARE(page.texts(kRiepilogo + QStringLiteral("/tbody/tr[1]/td")),
                 QStringList({"I (esigibilità immediata)", "22,00", "", "", "1.234,50", "271,59"}));
        // The nature N2.1 takes the place of the rate. The first cell reads "immediata)Art."
        // without a blank because the text of its inner div is joined directly to what comes
        // before; the next check reads that div by itself.
        QCOMPARE(page.texts(kRiepilogo + QStringLiteral("/tbody/tr[2]/td")),
                 QStringList(
                     {"Esigib. non dich. (si presume immediata)Art. 7-ter DPR 633/72", "N2.1", "", "", "50,00", "0"}));
        QCOMPARE(page.text(kRiepilogo + QStringLiteral("/tbody/tr[2]/td[1]/div[@class='tx-small']")),
                 QStringLiteral("Art. 7-ter DPR 633/72"));
        QCOMPARE(page.texts(kRiepilogo + QStringLiteral("/tbody/tr[3]/td")),
                 QStringList({"S (scissione dei pagamenti)", "22,00", "10,00", "", "100,00", "22,00"}));
        // Stamp duty, discounts, rounding and document total. Both discounts share one cell: the
        // percentage is shown as a percentage and the amount as an amount.
        QCOMPARE(page.texts(kRiepilogo + QStringLiteral("/tbody/tr[last()]/td")),
                 QStringList({"2,00", "-10% +5,00", "0,01", "98.765.432,10"}));
        // Each document discount is followed by one blank.
        QVERIFY(html.contains(QStringLiteral(">-10% +5,00 </td>")));

        // A line with a zero total keeps code, description, quantity, unit and discounts.
        QCOMPARE(page.texts(kLinee + QStringLiteral("/tbody/tr[td[2][starts-with(., 'Riga descrittiva')]]/td")),
                 QStringList({"NOTA (INT)", "Riga descrittiva", "3,00", "", "PZ", "+1,50", "", ""}));
        QCOMPARE(page.texts(kLinee + QStringLiteral("/tbody/tr[td[2][starts-with(., 'Trasporto')]]/td")),
                 QStringList({"", "Trasporto (AC)", "", "50,00", "", "", "N2.1", "50,00"}));
        // The row is found by how its description begins, not by its position, because rows with
        // references stand among the lines and would shift the count.
        const QString viti = kLinee + QStringLiteral("/tbody/tr[td[2][starts-with(., 'Viti inox')]]");
        // The description cell is left out here and checked next. The figures hold together:
        // 98.765.432,10 less 10% is 88.888.888,89. The discount "-10.00%" keeps the point because
        // it is printed as the invoice writes it.
        QCOMPARE(
            page.texts(viti + QStringLiteral("/td[position() != 2]")),
            QStringList({"8001234567890 (EAN)", "98.765.432,10", "1,00", "PZ", "-10.00%", "22,00", "88.888.888,89"}));
        // Management data: the batch wording in any case; the program's own types never show.
        QCOMPARE(
            page.texts(viti + QStringLiteral("/td[2]/div[@class='tx-small']")),
            QStringList({"Periodo da 01-09-2019 a 30-09-2019",
                         "Tipo dato: ASWLOTTSCA (dati relativi a lotti e scadenze) Lotto: L-77 Scadenza: 31-12-2021 "
                         "Quantità del suddetto lotto: 12,50",
                         "Tipo dato: CONAI Rif. testo: contributo assolto", "RIF.AMM. RA-1"}));
        QVERIFY(!html.contains(QStringLiteral("nascosto")));

        // Payments: every detail of every payment, the unknown mode alone.
        QCOMPARE(page.texts(kPagamenti + QStringLiteral("/tbody/tr/td[1]")),
                 QStringList({"MP05 Bonifico", "MP23 PagoPA", "MP99"}));
        // One div for each piece of information that the payment has, in a fixed order, closed by
        // a line of dashes.
        QCOMPARE(page.texts(kPagamenti + QStringLiteral("/tbody/tr[1]/td[2]/div")),
                 QStringList({"Beneficiario Rossi & Figli", "IBAN IT60X0542811101000000123456",
                              "ABI 05428 CAB 11101 BIC BPPIITRRXXX", "Banca Esempio",
                              "Data limite pagamento anticipato 10-10-2019 Sconto anticipato 5,00",
                              "Data penale 15-11-2019 Importo penale 7,50", "Codice pagamento PAG-1",
                              "------------------------"}));
        // text() takes the bare text nodes, which a br separates. The first payment gives two of
        // them, and its due date of 01-11-2019 is indeed 30 days after 02-10-2019.
        QCOMPARE(page.texts(kPagamenti + QStringLiteral("/tbody/tr/td[3]/text()")),
                 QStringList({"Data termine 02-10-2019 30 gg", "Data scadenza 01-11-2019", "Giorni termine 60"}));
        QCOMPARE(page.count(kPagamenti + QStringLiteral("/tbody/tr[1]/td[3]/br")), 1);
        QCOMPARE(page.texts(kPagamenti + QStringLiteral("/tbody/tr[3]/td[2]")),
                 QStringList({"Quietanzante Dott. Neri Anna NRENNA70A41H501X"}));
        QCOMPARE(page.texts(kPagamenti + QStringLiteral("/tbody/tr/td[4]")),
                 QStringList({"1.000,00", "500,00", "1,00"}));

        // The contribution is 4% of 1.000,00, that is 40,00; "SI" says that the withholding
        // applies to it.
        QCOMPARE(page.texts(table(QStringLiteral("Dati Cassa Previdenziale")) + QStringLiteral("/tbody/tr/td")),
                 QStringList({"TC22 (INPS)", "1.000,00", "4,00", "SI", "22,00", "40,00"}));
        QCOMPARE(
            page.texts(table(QStringLiteral("Dati ritenuta d'acconto")) + QStringLiteral("/tbody/tr/td")),
            QStringList({"RT01 (ritenuta persone fisiche)", "20,00", "A (decodifica come da modello 770S)", "200,00"}));
        QCOMPARE(page.texts(kDocumento),
                 QStringList({"TD01 Fattura", "SI", "FT-2019/42", "02-10-2019", "Indicata PEC"}));
        QCOMPARE(page.text(table(QStringLiteral("Causale")) + QStringLiteral("/tbody/tr/td")),
                 QStringLiteral("Fornitura di ferramenta come da ordine"));
    }

    // DDT-1 shows how runs work. It appears once above "Viti inox" and "Riga descrittiva", which
    // follow each other, and again above the last line, because "Trasporto" in between does not
    // belong to it.
    void references() {
        const HtmlPage page(render(QStringLiteral("Standard"), fixture(QStringLiteral("fattura_completa.xml"))));
        // Body-level references first (no line number, or a blank one), then
        // each line with the references that name it, before each run of lines.
        const QStringList expected = {
            "Vs.Ord. ORD-1 del 01-09-2019 CUP: CUP-1 CIG: CIG-1",
            "Fatt.Coll. FT-2019/1",
            "DDT DDT-2 del 01-10-2019",
            "------------------------",
            "DDT DDT-1 del 30-09-2019",
            "Viti inox",
            "Riga descrittiva",
            "Contratto CTR-9",
            "Trasporto (AC)",
            "DDT DDT-1 del 30-09-2019",
            "Fatt.coll. FT-2019/2",
            "<script>alert(\"x\")</script> \"><img src=x onerror=alert(1)>",
        };
        const QStringList rows = page.texts(kLinee + QStringLiteral("/tbody/tr/td[2]"));
        // The sizes are compared first, so the loop can index both lists. Beginnings are compared
        // instead of whole texts because the cell of a line goes on with its management data.
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QVERIFY2(rows[i].startsWith(expected[i]), qPrintable(rows[i] + QStringLiteral(" / ") + expected[i]));
        // Description rows: eight cells, the text in the second in small type.
        QCOMPARE(page.count(kLinee + QStringLiteral("/tbody/tr[td[2]/div[@class='tx-xsmall']][count(td) = 8]")), 8);
        QCOMPARE(page.count(kLinee + QStringLiteral("/tbody/tr[td[2]/div[@class='tx-xsmall']][normalize-space(td[1]) = "
                                                    "''][normalize-space(td[3]) = '']")),
                 8);
    }

    // Elements whose names begin with Opz let the invoice bring its own wording for parts of the
    // page. They are placed before a line, after it, beside its total, beside a payment and below
    // the summary, and each must appear at its own place.
    void optionalTexts() {
        // The first change brings in RiferimentoNumeroLinea elements with the same number. They do
        // not disturb this anchor, because it starts with the angle bracket and so matches the
        // whole tag name.
        const QByteArray line = "<NumeroLinea>1</NumeroLinea>";
        const HtmlPage page(render(
            QStringLiteral("Standard"),
            minima(
                {{"</DatiGenerali>",
                  "<DatiDDT><NumeroDDT>D-5</NumeroDDT><RiferimentoNumeroLinea>1</RiferimentoNumeroLinea>"
                  "</DatiDDT><DatiOrdineAcquisto><RiferimentoNumeroLinea>1</RiferimentoNumeroLinea>"
                  "<IdDocumento>O-5</IdDocumento></DatiOrdineAcquisto></DatiGenerali>"},
                 {line, line + "<OpzPreLineaDatiDDT>Consegna del mattino</OpzPreLineaDatiDDT>"
                               "<OpzPreLineaDatiDDT>Consegna della sera</OpzPreLineaDatiDDT>"
                               "<OpzPostLinea>Dopo la riga</OpzPostLinea><OpzPrezzoTotale>netto</OpzPrezzoTotale>"},
                 {"<ImportoPagamento>", "<OpzDescrizionePagamento>a vista</OpzDescrizionePagamento><ImportoPagamento>"},
                 {"</DatiBeniServizi>", "<OpzRiepilogoIVA>Operazione soggetta</OpzRiepilogoIVA></DatiBeniServizi>"}})));
        // The optional texts stand in for the line's DDT; its order still shows.
        QCOMPARE(
            page.texts(kLinee + QStringLiteral("/tbody/tr/td[2]")),
            QStringList({"Consegna del mattino", "Consegna della sera", "Vs.Ord. O-5", "Consulenza", "Dopo la riga"}));
        // The line itself is the fourth row, after the two texts and the order. The optional word
        // follows the amount in the same cell as a separate node, hence the split by node().
        QCOMPARE(page.texts(kLinee + QStringLiteral("/tbody/tr[4]/td[8]/node()[normalize-space()]")),
                 QStringList({"100,00", "netto"}));
        QCOMPARE(page.texts(kPagamenti + QStringLiteral("/tbody/tr/td[1]/node()[normalize-space()]")),
                 QStringList({"MP05 Bonifico", "a vista"}));
        QCOMPARE(page.texts(QStringLiteral("//div[@id='fattura-elettronica']/div[@class='tx-small']")),
                 QStringList({"* Operazione soggetta"}));
    }

    // A reference naming consecutive lines heads their run once; a line with
    // its own text of that kind stands in for it, so the run starts again after.
    void referenceRuns_data() {
        QTest::addColumn<QByteArray>("references");
        QTest::addColumn<QList<Change>>("lineTexts");
        QTest::addColumn<QStringList>("rows");
        const auto ddt = [](std::initializer_list<const char*> lines) {
            QByteArray xml = "<DatiDDT><NumeroDDT>D-1</NumeroDDT>";
            for (const char* n : lines)
                xml += "<RiferimentoNumeroLinea>" + QByteArray(n) + "</RiferimentoNumeroLinea>";
            return xml + "</DatiDDT>";
        };
        // Adds a line's own text of the given kind right after its number, which is how the
        // stylesheets know that the usual reference is not to be printed there. The kind is the
        // ending of the element's name, for example "DatiDDT".
        const auto own = [](int line, const char* kind) {
            const QByteArray number = "<NumeroLinea>" + QByteArray::number(line) + "</NumeroLinea>";
            return QList<Change>{{number, number + "<OpzPreLinea" + kind + ">Propria</OpzPreLinea" + kind + ">"}};
        };
        QTest::newRow("one run") << ddt({"1", "2", "3"}) << QList<Change>()
                                 << QStringList({"DDT D-1", "Riga 1", "Riga 2", "Riga 3"});
        QTest::newRow("two runs") << ddt({"1", "3"}) << QList<Change>()
                                  << QStringList({"DDT D-1", "Riga 1", "Riga 2", "DDT D-1", "Riga 3"});
        QTest::newRow("own DDT text on the first line")
            << ddt({"1", "2"}) << own(1, "DatiDDT")
            << QStringList({"Propria", "Riga 1", "DDT D-1", "Riga 2", "Riga 3"});
        QTest::newRow("own DDT text inside the run")
            << ddt({"1", "2", "3"}) << own(2, "DatiDDT")
            << QStringList({"DDT D-1", "Riga 1", "Propria", "Riga 2", "DDT D-1", "Riga 3"});
        QTest::newRow("own order text on the first line")
            << QByteArray(
                   "<DatiOrdineAcquisto><RiferimentoNumeroLinea>1</RiferimentoNumeroLinea><RiferimentoNumeroLinea>2"
                   "</RiferimentoNumeroLinea><IdDocumento>O-1</IdDocumento></DatiOrdineAcquisto>")
            << own(1, "DatiOrdineAcquisto") << QStringList({"Propria", "Riga 1", "Vs.Ord. O-1", "Riga 2", "Riga 3"});
        QTest::newRow("another kind's text keeps the run")
            << ddt({"1", "2"}) << own(1, "DatiOrdineAcquisto")
            << QStringList({"DDT D-1", "Propria", "Riga 1", "Riga 2", "Riga 3"});
    }
    void referenceRuns() {
        QFETCH(QByteArray, references);
        QFETCH(QList<Change>, lineTexts);
        QFETCH(QStringList, rows);
        // The references go in first and the lines' own texts after them, all in one list of
        // changes. None of the three lines carries the release mark.
        const QByteArray xml =
            changed(withLines(3, {}), QList<Change>{{"</DatiGenerali>", references + "</DatiGenerali>"}} + lineTexts);
        for (const QString& sheet : {QStringLiteral("Standard"), QStringLiteral("AssoSoftware")})
            QCOMPARE(HtmlPage(render(sheet, xml)).texts(kLinee + QStringLiteral("/tbody/tr/td[2]")), rows);
    }

    // Two things are checked: the row of the marked line, which shows the version instead of its
    // description, and the closing mark at the foot of the page. A row number of 0 means that no
    // line is replaced.
    void releaseMark_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<int>("markRow");      // 0: none
        QTest::addColumn<QString>("closing");  // null: no closing mark
        for (const QString& sheet : {QStringLiteral("Standard"), QStringLiteral("AssoSoftware")}) {
            // Standard's closing mark is there but has no text, so this string is empty and not
            // null; QString() in the "no mark" rows is null and means that there is no mark at
            // all.
            const QString label = sheet == QLatin1String("Standard") ? QStringLiteral("")
                                                                     : QStringLiteral("Conforme Standard AssoSoftware");
            QTest::addRow("%s, no mark", qPrintable(sheet)) << sheet << 3 << QList<int>() << 0 << QString();
            // With two marked lines, as the next row's name says, their numbers run together as
            // 25. No line has that number, so all five keep their descriptions, while the closing
            // mark is still printed.
            QTest::addRow("%s, line 2", qPrintable(sheet)) << sheet << 3 << QList<int>({2}) << 2 << label;
            QTest::addRow("%s, lines 2 and 5 give 25", qPrintable(sheet))
                << sheet << 5 << QList<int>({2, 5}) << 0 << label;
        }
    }
    void releaseMark() {
        QFETCH(QString, sheet);
        QFETCH(int, lines);
        QFETCH(QList<int>, marked);
        QFETCH(int, markRow);
        QFETCH(QString, closing);
        const HtmlPage page(render(sheet, withLines(lines, marked)));
        const QStringList rows = page.texts(kLinee + QStringLiteral("/tbody/tr/td[2]"));
        // The minimal invoice has no references, so there is one row for each line and the row
        // number equals the line number.
        QCOMPARE(rows.size(), lines);
        for (int n = 1; n <= lines; ++n) {
            if (n == markRow) {
                const QString cell = QStringLiteral("(%1/tbody/tr)[%2]/td[2]").arg(kLinee).arg(n);
                // In the marked row the description is replaced by the dashes and the version, and
                // the row still has its eight cells.
                QCOMPARE(page.texts(cell + QStringLiteral("/node()[normalize-space()]")),
                         QStringList({"------------------------", "2.1 VERSIONE"}));
                QCOMPARE(page.count(cell + QStringLiteral("/../td")), 8);
            } else
                QCOMPARE(page.text(QStringLiteral("(%1/tbody/tr)[%2]/td[2]/text()[1]").arg(kLinee).arg(n)),
                         QStringLiteral("Riga %1").arg(n));
        }
        const QString mark = QStringLiteral("//div[@id='fattura-elettronica']/div[@class='dtASWRELSTD']");
        QCOMPARE(page.count(mark), closing.isNull() ? 0 : 1);
        if (!closing.isNull()) {
            QCOMPARE(page.text(mark), closing);
            // The span with the label belongs to AssoSoftware; the div of Standard must be there
            // without it.
            QCOMPARE(page.count(mark + QStringLiteral("/span[@class='headerLabel']")), closing.isEmpty() ? 0 : 1);
        }
    }

    // One file may hold several invoices under a single header. The body is copied three times
    // with a different number each time, and the page has to print the parties once and the tables
    // of each body in turn.
    void batchOfThreeBodies() {
        QByteArray xml = minima();
        const qsizetype from = xml.indexOf("<FatturaElettronicaBody>");
        const qsizetype to = xml.indexOf("</FatturaElettronicaBody>") + qsizetype(qstrlen("</FatturaElettronicaBody>"));
        const QByteArray body = xml.mid(from, to - from);
        QByteArray bodies;
        // Each round works on a fresh copy of the body, so the text with 7 is still there to be
        // replaced. Without the copy the second round would find an 8 and change nothing.
        for (const char* number : {"7", "8", "9"})
            bodies += QByteArray(body).replace("<Numero>7</Numero>", "<Numero>" + QByteArray(number) + "</Numero>");
        xml = xml.left(from) + bodies + xml.mid(to);

        const HtmlPage page(render(QStringLiteral("Standard"), xml));
        QCOMPARE(page.count(QStringLiteral("//table[@id='tbHeader']")), 1);
        QCOMPARE(page.texts(
                     QStringLiteral("//table[@class='tbFoglio'][thead/tr/th[1]='Tipologia documento']/tbody/tr/td[3]")),
                 QStringList({"7", "8", "9"}));
        // Standard prints four title bars for an ordinary invoice, so three bodies make twelve.
        QCOMPARE(page.count(QStringLiteral("//table[@class='tbTitolo']")), 12);
        QCOMPARE(page.count(kRiepilogo), 3);
    }

    // The root element's namespace decides whether an invoice is drawn. The two older addresses
    // must still be accepted; the last row gives an ordinary invoice the namespace of the
    // simplified one, which does not count as known.
    void namespaces_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<bool>("known");
        const QByteArray v12 = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";
        for (const QString& sheet : {QStringLiteral("Standard"), QStringLiteral("AssoSoftware")}) {
            QTest::addRow("%s 1.1", qPrintable(sheet))
                << sheet << QByteArray("http://www.fatturapa.gov.it/sdi/fatturapa/v1.1") << true;
            QTest::addRow("%s 1.0", qPrintable(sheet))
                << sheet << QByteArray("http://www.fatturapa.gov.it/sdi/fatturapa/v1.0") << true;
            QTest::addRow("%s unknown", qPrintable(sheet)) << sheet << QByteArray("urn:example:fattura") << false;
            QTest::addRow("%s simplified namespace", qPrintable(sheet))
                << sheet << QByteArray("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.0") << false;
        }
    }
    void namespaces() {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, root);
        QFETCH(bool, known);
        // The declaration alone is changed. The prefix p stays in use on the elements, so the
        // document remains well formed and nothing but its namespace differs.
        const QByteArray v12 = "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\"";
        const HtmlPage reference(render(sheet, minima()));
        const HtmlPage page(render(sheet, minima({{v12, "xmlns:p=\"" + root + "\""}})));
        QVERIFY(page.isValid());
        if (known) {
            // An older namespace must give the same text as the current one, so the page from the
            // unchanged invoice is the measure and no expected text has to be written out here.
            QCOMPARE(page.bodyText(), reference.bodyText());
            return;
        }
        // With an unknown namespace the page is still valid HTML but its container is empty. What
        // remains of Standard is its two closing paragraphs, and of AssoSoftware no text.
        QCOMPARE(page.count(QStringLiteral("//div[@id='fattura-container']/*")), 0);
        if (sheet == QLatin1String("Standard"))
            QCOMPARE(page.bodyText(), page.text(QStringLiteral("//p[@id='disclaimer']")) + u' ' +
                                          page.text(QStringLiteral("//p[@id='autore']")));
        else
            QCOMPARE(page.bodyText(), QString());
    }

    void invoiceTextIsNeverMarkup_data() { addSheetRows(); }
    // A line's description in the rich invoice contains a script element and an image with an
    // event handler. If the text were copied unescaped, these would become real elements of the
    // page.
    void invoiceTextIsNeverMarkup() {
        QFETCH(QString, sheet);
        const QString html = render(sheet, fixture(QStringLiteral("fattura_completa.xml")));
        const HtmlPage page(html);
        QCOMPARE(page.count(QStringLiteral("//script")), 0);
        QCOMPARE(page.count(QStringLiteral("//img")), 0);
        QCOMPARE(page.count(QStringLiteral("//@onerror")), 0);
        // The cell must hold the whole description as plain text. Merely finding no script element
        // would also be satisfied by a stylesheet that drops the text.
        QCOMPARE(page.count(QStringLiteral("//td[.='<script>alert(\"x\")</script> \"><img src=x onerror=alert(1)>']")),
                 1);
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;")));
    }

    void noNaNOnAnyPage_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QByteArray>("xml");
        QByteArray empty = minima();
        // Empties the numbers wherever they occur, so this does not go through changed(), which
        // refuses a text found more than once. The elements stay in place without content, which
        // is the case where XPath's number() gives NaN.
        for (const char* number : {">1.00<", ">100.00<", ">22.00<", ">122.00<"})
            empty.replace(number, "><");
        for (const QString& sheet : {QStringLiteral("Standard"), QStringLiteral("AssoSoftware")}) {
            for (const char* name : {"fattura_completa.xml", "fattura_minima.xml", "fattura_semplificata.xml"})
                QTest::addRow("%s %s", qPrintable(sheet), name) << sheet << fixture(QString::fromLatin1(name));
            QTest::addRow("%s empty numbers", qPrintable(sheet)) << sheet << empty;
        }
    }
    void noNaNOnAnyPage() {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, xml);
        const QString html = render(sheet, xml);
        // Proves that an invoice was drawn; an empty page would pass the next check without
        // showing anything.
        QVERIFY(html.contains(QStringLiteral("fattura-elettronica")));
        QVERIFY(!html.contains(QStringLiteral("NaN")));
    }

    void officialSamples_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("path");
        const QStringList files = TestSupport::officialSamples();
        // Skipping here passes over the whole test when the samples are not installed, so the rest
        // of the run does not depend on them.
        if (files.isEmpty())
            QSKIP("the official sample invoices are not here");
        for (const QString& sheet : {QStringLiteral("Standard"), QStringLiteral("AssoSoftware")})
            for (const QString& file : files)
                QTest::addRow("%s %s", qPrintable(sheet), qPrintable(QFileInfo(file).fileName())) << sheet << file;
    }
    // The expected values are read from the sample itself and then looked for on the page, so a
    // new sample needs no figures written in this file.
    void officialSamples() {
        QFETCH(QString, sheet);
        QFETCH(QString, path);
        XmlDocument doc;
        doc.LoadXmlFile(path);
        const QString html = doc.Transform(stylesheet(sheet));
        const HtmlPage page(html);
        QVERIFY(page.isValid());
        QVERIFY(!html.contains(QStringLiteral("NaN")));
        // A sample with a code missing from the stylesheets' lists shows up here.
        QVERIFY(!html.contains(QStringLiteral("codice non previsto")));

        // The first name in document order is the supplier's. A sample without one gives a null
        // string, which the next check reports.
        const QString supplier = values(doc, QStringLiteral("//CedentePrestatore//Denominazione/text()")).value(0);
        QVERIFY(!supplier.isEmpty());
        QVERIFY2(page.text(kFornitore).contains(supplier), qPrintable(supplier));

        // One number for each body of the file. They are compared as a list, so their order and
        // count must agree with the tables on the page.
        const QStringList numbers = values(doc, QStringLiteral("//DatiGeneraliDocumento/Numero/text()"));
        QVERIFY(!numbers.isEmpty());
        QCOMPARE(page.texts(
                     QStringLiteral("//table[@class='tbFoglio'][thead/tr/th[1]='Tipologia documento']/tbody/tr/td[3]")),
                 numbers);

        // The document total is optional. Where it is missing the amounts of the payments are
        // used, or for a simplified invoice those of its goods, so that each sample is checked on
        // at least one figure.
        QStringList totals = values(doc, QStringLiteral("//ImportoTotaleDocumento/text()"));
        if (totals.isEmpty())
            totals = values(
                doc,
                QStringLiteral("//ImportoPagamento/text() | //FatturaElettronicaBody/DatiBeniServizi/Importo/text()"));
        QVERIFY(!totals.isEmpty());
        const QString body = page.bodyText();
        for (const QString& total : std::as_const(totals))
            QVERIFY2(body.contains(italian(total)), qPrintable(italian(total)));
    }

    // The line table's columns as the view lays them out: together exactly the
    // table's width, their content widths in the proportions of the headings'
    // widths (80 pixels for the code, 48% of 800 for the description, ...),
    // which add up to 914, more than the table.
    void lineTableColumns_data() { addSheetRows(); }
    void lineTableColumns() {
        QFETCH(QString, sheet);
        // Declared before the view so that it is destroyed after it: the folder with the page file
        // must last as long as the view shows it.
        QTemporaryDir dir;
        HTMLViewer view;
        QVERIFY(showRichInvoice(view, sheet, QSize(1000, 800), dir));

        // Pages run no script of their own; this runs in the application's world.
        QVariantList widths =
            evaluate(&view, QStringLiteral("(function() {"
                                           "  for (const table of document.querySelectorAll('table.tbFoglio')) {"
                                           "    const cells = table.querySelectorAll('thead th');"
                                           "    if (cells.length && cells[0].textContent.trim() === 'Cod. articolo')"
                                           "      return [table.getBoundingClientRect().width]"
                                           "          .concat(Array.from(cells, c => c.getBoundingClientRect().width));"
                                           "  }"
                                           "  return [];"
                                           "})()"))
                .toList();
        QCOMPARE(widths.size(), 9);

        // A collapsed border may add its half pixel.
        const double tableWidth = widths.takeFirst().toDouble();
        QVERIFY2(tableWidth >= 800 && tableWidth <= 801, qPrintable(QString::number(tableWidth)));
        // These repeat the widths set in the stylesheets and add up to 80+384+80+100+40+80+50+100
        // = 914. A width changed there has to be changed here too, along with the 914 used below.
        const QList<double> nominal = {80, 0.48 * 800, 80, 100, 40, 80, 50, 100};
        double sum = 0;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const double width = widths[i].toDouble();
            // Padding takes 8 pixels in each of the 8 columns, leaving 800 - 64 = 736 for the
            // content, so each nominal width shrinks by 736/914, about 0.805. The code column
            // comes to 80 * 0.805 + 8, about 72.4 pixels, and the description to about 317.2.
            const double wanted = nominal[i] * (800 - 8 * 8) / 914 + 8;  // each cell pads by 4 on both sides
            QVERIFY2(qAbs(width - wanted) <= 1.5,
                     qPrintable(QStringLiteral("column %1: %2 pixels, not %3").arg(i + 1).arg(width).arg(wanted)));
            sum += width;
        }
        // The single tolerances could add up to several pixels, so the sum is checked as well: the
        // columns must fill the table and not go beyond it.
        QVERIFY2(sum >= 799 && sum <= tableWidth, qPrintable(QString::number(sum)));
    }

    // The page as the program's view shows it. Layout is judged by eye: set
    // BRUVALLINA_SCREENSHOTS to a folder to keep the pictures.
    void rendersInWebEngine_data() { addSheetRows(); }
    void rendersInWebEngine() {
        QFETCH(QString, sheet);
        QTemporaryDir dir;
        HTMLViewer view;
        QVERIFY(showRichInvoice(view, sheet, QSize(1000, 2200), dir));  // the whole page

        // Lower case on both sides, because the same heading is written in capitals by one
        // stylesheet and in mixed case by the other.
        const QString text = viewText(&view).toLower();
        for (const char* heading : {"fornitore", "cliente", "tipologia documento", "riepiloghi iva e totali",
                                    "modalità pagamento", "ferramenta rossi & figli s.r.l."})
            QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);

        // Wait for a painted frame that is not blank.
        QImage shot;
        int inked = 0;
        // The load signal comes before the engine has necessarily painted, so the view is
        // photographed again every 100 milliseconds, up to 50 times. One point in four is looked
        // at, every second one in both directions, and 2000 of those darker than 200 out of 255
        // count as a painted page.
        for (int attempt = 0; attempt < 50 && inked < 2000; ++attempt) {
            QTest::qWait(100);
            shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            inked = 0;
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    if (qGray(shot.pixel(x, y)) < 200)
                        ++inked;
        }
        // Saved before the final check, so that the picture is also kept when the page turns out
        // blank. The stylesheet's name is part of the file name, and the two rows therefore do not
        // overwrite each other.
        if (const QByteArray folder = qgetenv("BRUVALLINA_SCREENSHOTS"); !folder.isEmpty())
            shot.save(
                QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("fattura-%1.png").arg(sheet.toLower())));
        QVERIFY2(inked >= 2000, qPrintable(QStringLiteral("%1 dark points").arg(inked)));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included here, after the definition.
BRUVALLINA_TEST_MAIN(TestStylesheets)
#include "test_stylesheets.moc"
