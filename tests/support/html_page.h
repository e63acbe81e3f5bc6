#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <QString>
#include <QStringList>

// A rendered page parsed back with libxml2's HTML parser, for assertions by
// XPath. Texts are normalised: runs of blanks and line ends become one blank.
class HtmlPage {
public:
    explicit HtmlPage(const QString& html) {
        const QByteArray bytes = html.toUtf8();
        m_doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                               HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    }
    ~HtmlPage() {
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    bool isValid() const { return m_doc && xmlDocGetRootElement(m_doc); }

    // The normalised text of every node the expression selects, in document order.
    QStringList texts(const QString& xpath) const {
        QStringList out;
        eval(xpath, [&](xmlNodePtr node) {
            xmlChar* content = xmlNodeGetContent(node);
            out << QString::fromUtf8(reinterpret_cast<const char*>(content)).simplified();
            xmlFree(content);
        });
        return out;
    }
    QString text(const QString& xpath) const {
        const QStringList all = texts(xpath);
        return all.isEmpty() ? QString() : all.first();
    }
    int count(const QString& xpath) const {
        int n = 0;
        eval(xpath, [&](xmlNodePtr) { ++n; });
        return n;
    }
    // The normalised text of the whole body.
    QString bodyText() const { return text(QStringLiteral("//body")); }

private:
    template <typename F>
    void eval(const QString& xpath, F&& visit) const {
        if (!m_doc)
            return;
        xmlXPathContextPtr context = xmlXPathNewContext(m_doc);
        const QByteArray expression = xpath.toUtf8();
        if (xmlXPathObjectPtr result =
                xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.constData()), context)) {
            if (result->type == XPATH_NODESET && result->nodesetval)
                for (int i = 0; i < result->nodesetval->nodeNr; ++i)
                    visit(result->nodesetval->nodeTab[i]);
            xmlXPathFreeObject(result);
        }
        xmlXPathFreeContext(context);
    }

    xmlDocPtr m_doc = nullptr;
};
