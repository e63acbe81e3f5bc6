#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A minimal HTTP/1.1 server on 127.0.0.1 for the version check's tests: one
// canned answer per path, each connection closed after its answer. A path
// marked silent accepts the connection and never says a word.
class LocalHttpServer : public QObject {
public:
    struct Answer {
        QByteArray status = "200 OK";
        QByteArray body;
        bool silent = false;
    };

    LocalHttpServer() {
        connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    // An address on which nothing listens: a connection to it is refused.
    static QUrl refusedUrl(const QString& path) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    void answer(const QByteArray& path, const Answer& answer) { m_answers.insert(path, answer); }

    // The request lines received so far ("HEAD /", "GET /VersioneBruvallina.txt").
    const QList<QByteArray>& requests() const { return m_requests; }
    // The bytes of answers handed to the network so far, and those the answers held.
    qint64 bytesSent() const { return m_bytesSent; }
    qint64 bytesAnswered() const { return m_bytesAnswered; }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) { m_bytesSent += bytes; });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_pending.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket* socket) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QByteArray method = requestLine.value(0);
        const QByteArray path = requestLine.value(1);
        m_requests.append(method + ' ' + path);

        const Answer answer = m_answers.value(path, Answer{"404 Not Found", "not here", false});
        if (answer.silent)
            return;
        QByteArray reply = "HTTP/1.1 " + answer.status +
                           "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                           "\r\nConnection: close\r\n\r\n";
        if (method != "HEAD")
            reply += answer.body;
        m_bytesAnswered += reply.size();
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_requests;
    qint64 m_bytesSent = 0;
    qint64 m_bytesAnswered = 0;
};
