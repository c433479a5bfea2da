// The local HTTPS update service of the tests: certificates made with
// openssl in a temporary folder, the Python server started on 127.0.0.1.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace updatetest {

class UpdateTestServer {
public:
    UpdateTestServer();
    ~UpdateTestServer();

    // Makes the certificates and starts the server; false with error() set.
    bool Start();
    QString error() const { return error_; }

    // https://127.0.0.1:PORT of a server: "good", "wrongname", "selfsigned";
    // http://127.0.0.1:PORT for "plain".
    QString Base(const QString& server = QStringLiteral("good")) const;
    // The CA that signed the "good" and "wrongname" certificates.
    QString CaFile() const;
    QString Folder() const { return dir_.path() + QLatin1Char('/'); }

    // The answers by app key ("{base}", "{sha256}" and "{size}" are filled in).
    bool SetAnswers(const QJsonObject& answers);
    // Every request the servers received, one JSON object per line.
    QList<QJsonObject> Requests() const;
    void ClearRequests();

    // The bytes of "/files/good.bin" and their SHA-256.
    static QByteArray GoodFile();
    static QString GoodFileSha256();

private:
    bool Run(const QStringList& arguments);

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> server_;
    QMap<QString, int> ports_;
    QString error_;
};

// The one server of a test program, started on first use.
UpdateTestServer& SharedServer();

}  // namespace updatetest
