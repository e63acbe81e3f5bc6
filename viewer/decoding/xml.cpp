/*
 * Parses XML held in memory into libxml2 trees, queries them with XPath and renders them to text
 * through XSLT. Every document load ends in the local parse function, which runs the one-time
 * library set-up, reports failures as exceptions and hands back a tree under shared ownership.
 * Document and node objects hold that same owner, so a node stays usable after its document object
 * is gone or has loaded something else. Stylesheets take another path: a mutex-guarded cache
 * compiles and owns them, and a transform only borrows the pointer. Queries and transforms that
 * fail give empty results instead of throwing.
 */
#include "viewer/decoding/xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <mutex>
#include <optional>

#include "viewer/decoding/invoice_decoding.h"

namespace {

// Documents from outside never reach the network, and nothing is substituted
// or loaded from a DTD (no NOENT, DTDLOAD, DTDATTR, DTDVALID, XINCLUDE, HUGE).
constexpr int kParseOptions = XML_PARSE_NONET;

// A null input tells libxml2 that the resource could not be loaded. The loader is a process-wide
// setting, so it holds for stylesheets as well as documents.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

xsltSecurityPrefsPtr g_security = nullptr;

void ignoreTransformError(void*, const char*, ...) {}

// Callers that arrive together wait until the first has finished, so whoever returns from here
// finds the loader installed and g_security filled.
void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        xsltInit();
        g_security = xsltNewSecurityPrefs();
        for (const xsltSecurityOption option :
             {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
              XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(g_security, option, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(g_security);
    });
}

// Keeps the first error of a parse on this thread and silences libxml2's own
// printing of it. libxml2 keeps its error handler per thread.
class ErrorCapture {
public:
    ErrorCapture() { xmlSetStructuredErrorFunc(this, &ErrorCapture::record); }
    ~ErrorCapture() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    // The handler registered with libxml2 holds this object's address, so a copy would not be the
    // one that receives the errors. Captures must not be nested on a thread either: the inner
    // destructor clears the handler instead of restoring the outer one.
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    QString message(xmlParserCtxtPtr context) const {
        if (!m_first.isEmpty())
            return m_first;
        if (const xmlError* last = context ? xmlCtxtGetLastError(context) : nullptr; last && last->message)
            return QString::fromUtf8(last->message).trimmed();
        return QStringLiteral("Document is empty");
    }

private:
    static void record(void* self, xmlErrorPtr error) {
        auto* capture = static_cast<ErrorCapture*>(self);
        // Warnings rank below XML_ERR_ERROR and are dropped. Once m_first is filled, later errors,
        // often mere consequences of the first, leave it alone.
        if (capture->m_first.isEmpty() && error && error->message && error->level >= XML_ERR_ERROR)
            capture->m_first = QString::fromUtf8(error->message).trimmed();
    }
    QString m_first;
};

// The tree is freed when the last document or node sharing it lets go.
std::shared_ptr<xmlDoc> adopt(xmlDocPtr doc) { return std::shared_ptr<xmlDoc>(doc, xmlFreeDoc); }

// Invoices declare no entities. A declared one is refused as soon as the
// parser meets it: its references stay in the tree and are expanded again at
// every read, so one entity repeated a few thousand times turns a small file
// into pages of gigabytes. Parameter and unparsed entities likewise.
const char* const kEntityRefused =
    "Il documento dichiara delle entità nella DTD, che una fattura elettronica non usa: non viene letto";

// The parser hands its own context to SAX callbacks; _private leads from there to the flag in
// parse's stack frame, which outlives the parser run.
void refuseEntities(void* parser) {
    auto* context = static_cast<xmlParserCtxtPtr>(parser);
    *static_cast<bool*>(context->_private) = true;
    xmlStopParser(context);
}
void refuseEntity(void* parser, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    refuseEntities(parser);
}
void refuseUnparsedEntity(void* parser, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
    refuseEntities(parser);
}

std::shared_ptr<xmlDoc> parse(const char* data, qsizetype size, const char* encoding) {
    initialise();
    ErrorCapture errors;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        throw XmlException(QStringLiteral("Out of memory"));
    bool entityDeclared = false;
    context->_private = &entityDeclared;
    // These replace the default handlers, so a declared entity is never entered in the tree.
    // Unparsed entities arrive through a callback of their own and need the second line.
    context->sax->entityDecl = refuseEntity;
    context->sax->unparsedEntityDecl = refuseUnparsedEntity;
    xmlDocPtr doc = nullptr;
    // The parser takes an int length, hence the range check before the cast. With zero bytes
    // nothing is parsed, doc stays null and the message falls through to "Document is empty".
    if (size > 0 && size <= INT_MAX)
        doc = xmlCtxtReadMemory(context, data, int(size), nullptr, encoding, kParseOptions);
    const bool wellFormed = doc && context->wellFormed && !entityDeclared;
    // Must be built before the context is freed, since the last error is read from it. The entity
    // refusal comes first, so that it is reported rather than whatever the stopped parser
    // recorded.
    const QString message = entityDeclared ? QString::fromUtf8(kEntityRefused)
                            : wellFormed   ? QString()
                                           : errors.message(context);
    xmlFreeParserCtxt(context);
    if (!wellFormed) {
        if (doc)
            xmlFreeDoc(doc);
        throw XmlException(message);
    }
    return adopt(doc);
}

// Compiled stylesheets, one per distinct text, for the life of the program.
class StylesheetCache {
public:
    xsltStylesheetPtr get(const QByteArray& text) {
        // Held through the compilation too, so two threads asking for the same new text compile it
        // once.
        QMutexLocker lock(&m_mutex);
        if (auto it = m_sheets.constFind(text); it != m_sheets.constEnd())
            return it.value();
        xsltStylesheetPtr sheet = nullptr;
        if (!text.isEmpty()) {
            ErrorCapture errors;
            if (xmlDocPtr doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr, kParseOptions)) {
                sheet = xsltParseStylesheetDoc(doc);  // takes the document on success
                if (!sheet)
                    xmlFreeDoc(doc);
            }
        }
        // A null sheet is stored as well: a text that failed to compile is not tried again. The
        // cache keeps ownership of what it returns.
        m_sheets.insert(text, sheet);
        return sheet;
    }

    ~StylesheetCache() {
        for (xsltStylesheetPtr sheet : std::as_const(m_sheets))
            if (sheet)
                xsltFreeStylesheet(sheet);
    }

private:
    QMutex m_mutex;
    QHash<QByteArray, xsltStylesheetPtr> m_sheets;
};

StylesheetCache& stylesheets() {
    static StylesheetCache cache;
    return cache;
}

QString text(const xmlChar* value) { return QString::fromUtf8(reinterpret_cast<const char*>(value)); }

}  // namespace

XmlException::XmlException(const QString& message) : std::runtime_error(message.toStdString()) {}

// m_doc is assigned only after parse returns, so a load that throws leaves the earlier document in
// place.
void XmlDocument::LoadXml(const QByteArray& bytes) { m_doc = parse(bytes.constData(), bytes.size(), nullptr); }

void XmlDocument::LoadXml(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The explicit encoding overrides the declaration. Under a declared windows-1252, the "è" just
    // written as C3 A8 would otherwise be read back as "Ã¨".
    m_doc = parse(utf8.constData(), utf8.size(), "UTF-8");
}

void XmlDocument::LoadXmlFile(const QString& path) {
    const std::optional<QByteArray> bytes = InvoiceFile::read(path);
    if (!bytes)
        throw XmlException(QStringLiteral("Non riesco a leggere il file ") + path);
    LoadXml(*bytes);
}

QByteArray XmlDocument::ToUtf8() const {
    if (!m_doc)
        return QByteArray();
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(m_doc.get(), &buffer, &size, "UTF-8");
    // Copies the bytes, so the buffer libxml2 allocated can be released right after.
    QByteArray out(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return out;
}

QString XmlDocument::ToString() const { return QString::fromUtf8(ToUtf8()); }

QString XmlDocument::Transform(const QByteArray& xslt) const {
    if (!m_doc)
        return QString();
    initialise();
    xsltStylesheetPtr sheet = stylesheets().get(xslt);
    if (!sheet)
        return QString();

    xsltTransformContextPtr context = xsltNewTransformContext(sheet, m_doc.get());
    if (!context)
        return QString();
    xsltSetCtxtSecurityPrefs(g_security, context);
    // A refused read is an ordinary outcome here, not for stderr.
    xsltSetTransformErrorFunc(context, nullptr, ignoreTransformError);
    xmlDocPtr result = xsltApplyStylesheetUser(sheet, m_doc.get(), nullptr, nullptr, nullptr, context);
    xsltFreeTransformContext(context);
    if (!result)
        return QString();

    xmlChar* buffer = nullptr;
    int size = 0;
    QString html;
    // A result without nodes saves successfully yet leaves the buffer null, hence the second test.
    if (xsltSaveResultToString(&buffer, &size, result, sheet) == 0 && buffer)
        html = QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    xmlFreeDoc(result);
    return html;
}

XmlNode XmlDocument::DocumentElement() const {
    return m_doc ? XmlNode(m_doc, xmlDocGetRootElement(m_doc.get())) : XmlNode();
}

XmlNodeList XmlNode::Xql(const QString& xpath) const {
    XmlNodeList list;
    if (!m_node)
        return list;
    xmlXPathContextPtr context = xmlXPathNewContext(m_doc.get());
    if (!context)
        return list;
    // Relative paths start at this node; one beginning with "/" still starts at the document's
    // root.
    context->node = m_node;
    ErrorCapture errors;
    const QByteArray expression = xpath.toUtf8();
    if (xmlXPathObjectPtr result =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.constData()), context)) {
        // An expression yielding a number, string or boolean, such as count(*), gives an empty
        // list, as does one that fails to compile.
        if (result->type == XPATH_NODESET && result->nodesetval) {
            xmlXPathNodeSetSort(result->nodesetval);
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
                list.m_nodes.push_back(XmlNode(m_doc, result->nodesetval->nodeTab[i]));
        }
        // Frees the node set but not its nodes, which belong to the tree.
        xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(context);
    return list;
}

QString XmlNode::Value() const {
    if (!m_node)
        return QString();
    // This content belongs to the tree and must not be freed, unlike the copy below, which joins
    // the text of all descendants: <a>1<b>2</b></a> gives "12".
    if (m_node->type == XML_TEXT_NODE || m_node->type == XML_CDATA_SECTION_NODE)
        return text(m_node->content);
    xmlChar* content = xmlNodeGetContent(m_node);
    QString value = text(content);
    xmlFree(content);
    return value;
}

// For an element with a declared namespace prefix this is the local part alone: "p:Body" gives
// "Body".
QString XmlNode::Name() const { return m_node ? text(m_node->name) : QString(); }
