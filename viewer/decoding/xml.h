#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

// A thin layer over libxml2/libxslt, safe for documents from outside: no
// network, no external entity or DTD is ever loaded, and a transform may read
// or write no file.

class XmlException : public std::runtime_error {
public:
    explicit XmlException(const QString& message);
    // The parser's own description of the failure.
    QString Message() const { return QString::fromUtf8(what()); }
};

class XmlNodeList;

class XmlNode {
public:
    XmlNode() = default;

    // Nodes matching an XPath expression evaluated relative to this node (no
    // namespace prefix declared), in document order.
    XmlNodeList Xql(const QString& xpath) const;
    // The text of a text node; the text content of any other node.
    QString Value() const;
    QString Name() const;
    bool isNull() const { return m_node == nullptr; }

private:
    friend class XmlDocument;
    XmlNode(std::shared_ptr<_xmlDoc> doc, _xmlNode* node) : m_doc(std::move(doc)), m_node(node) {}
    std::shared_ptr<_xmlDoc> m_doc;  // keeps the tree alive as long as the node
    _xmlNode* m_node = nullptr;
};

class XmlNodeList {
public:
    int Length() const { return int(m_nodes.size()); }
    XmlNode Item(int index) const { return m_nodes.at(size_t(index)); }

private:
    friend class XmlNode;
    std::vector<XmlNode> m_nodes;
};

class XmlDocument {
public:
    XmlDocument() = default;

    // Parses bytes; the encoding comes from their byte-order mark or XML
    // declaration, UTF-8 when neither says otherwise. Throws XmlException.
    void LoadXml(const QByteArray& bytes);
    // Parses a text: it is handed over as UTF-8, whatever its declaration says.
    void LoadXml(const QString& text);
    // Reads and parses a file, read as an invoice file is (InvoiceFile::read).
    // Throws XmlException when it cannot be read or parsed.
    void LoadXmlFile(const QString& path);

    bool isLoaded() const { return m_doc != nullptr; }

    // The whole document written back as text (UTF-8, with its declaration).
    QString ToString() const;
    QByteArray ToUtf8() const;

    // The HTML page a stylesheet makes of the document. The stylesheet text is
    // compiled once per run and reused; a stylesheet or transform that fails
    // gives the empty text.
    QString Transform(const QByteArray& xslt) const;

    XmlNode DocumentElement() const;

private:
    std::shared_ptr<_xmlDoc> m_doc;
};
