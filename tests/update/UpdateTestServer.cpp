/*
 * Builds a throwaway HTTPS update service for tests. Start first uses openssl in a temporary
 * folder to make a CA and three leaf certificates, then launches a Python script with that folder
 * as its argument and reads the ports it prints. The tests and the script share only files in that
 * folder: answers.json, written by SetAnswers, and requests.log, read by Requests and deleted by
 * ClearRequests. SharedServer keeps one instance per test program, made and started on first call.
 * A gtest environment destroys it after the last test, which stops the process and deletes the
 * folder.
 */
#include "UpdateTestServer.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace updatetest {

UpdateTestServer::UpdateTestServer() = default;

// Closes the server's stdin first and gives it 2 seconds to exit; only if it is still running is
// it killed, and the second wait lets the kill take effect before dir_'s destructor removes the
// folder.
UpdateTestServer::~UpdateTestServer() {
    if (server_) {
        server_->closeWriteChannel();
        if (!server_->waitForFinished(2000))
            server_->kill();
        server_->waitForFinished(2000);
    }
}

// Runs openssl synchronously inside the temporary folder, so relative names like ca.key land
// there; a 30 second timeout, a crash or a nonzero exit all count as failure and put the arguments
// plus openssl's stderr into error_.
bool UpdateTestServer::Run(const QStringList& arguments) {
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool UpdateTestServer::Start() {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
        error_ = QStringLiteral("openssl and python3 are needed (scripts/test installs them)");
        return false;
    }
    // Key options shared by every certificate: a new unencrypted P-256 EC key, valid for 2 days.
    const QStringList ec = {QStringLiteral("-newkey"),  QStringLiteral("ec"),
                            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                            QStringLiteral("-nodes"),   QStringLiteral("-days"),
                            QStringLiteral("2")};
    auto cert = [&](const QString& name, const QString& san, bool signedByCa) {
        QStringList args = {QStringLiteral("req"), QStringLiteral("-x509")};
        args += ec;
        args += {QStringLiteral("-keyout"), name + ".key",
                 QStringLiteral("-out"),    name + ".pem",
                 QStringLiteral("-subj"),   QStringLiteral("/CN=") + san.section(':', 1),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + san};
        if (signedByCa)
            args += {QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"),
                     QStringLiteral("ca.key")};
        return Run(args);
    };
    QStringList ca = {QStringLiteral("req"), QStringLiteral("-x509")};
    ca += ec;
    ca += {QStringLiteral("-keyout"), QStringLiteral("ca.key"),
           QStringLiteral("-out"),    QStringLiteral("ca.pem"),
           QStringLiteral("-subj"),   QStringLiteral("/CN=Update Test CA"),
           QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
           QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
    if (!Run(ca) || !cert(QStringLiteral("good"), QStringLiteral("IP:127.0.0.1"), true) ||
        !cert(QStringLiteral("wrongname"), QStringLiteral("DNS:other.example"), true) ||
        !cert(QStringLiteral("selfsigned"), QStringLiteral("IP:127.0.0.1"), false))
        return false;
    // Gives the folder an empty answers.json before the server process is launched.
    SetAnswers({});

    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    server_->start(
        QStringLiteral("python3"),
        {QStringLiteral(NUVARO_SOURCE_DIR "/tests/update/update_test_server.py"), dir_.path()});
    if (!server_->waitForStarted(10000)) {
        error_ = QStringLiteral("the test server did not start");
        return false;
    }
    // Waits until one full line is on stdout, up to 15 seconds per chunk of output; if nothing
    // comes, the server's stderr becomes the error text.
    while (!server_->canReadLine()) {
        if (!server_->waitForReadyRead(15000)) {
            error_ = QStringLiteral("the test server printed no ports: ") +
                     QString::fromLocal8Bit(server_->readAllStandardError());
            return false;
        }
    }
    const QString line = QString::fromLatin1(server_->readLine()).trimmed();
    // The line is split on spaces into name=port pairs, e.g. good=40123 sets ports_["good"] to
    // 40123; a pair without a number stores 0.
    for (const QString& pair : line.split(' ')) {
        ports_[pair.section('=', 0, 0)] = pair.section('=', 1).toInt();
    }
    // Only good is required here; a missing name reads as 0 and fails, while other missing names
    // just give port 0 later in Base.
    if (ports_.value(QStringLiteral("good")) <= 0) {
        error_ = QStringLiteral("unexpected server line: ") + line;
        return false;
    }
    return true;
}

// Any name other than plain gets https, and an unknown name gets port 0 because QMap::value
// defaults to 0.
QString UpdateTestServer::Base(const QString& server) const {
    const QString scheme =
        server == QLatin1String("plain") ? QStringLiteral("http") : QStringLiteral("https");
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(ports_.value(server));
}

QString UpdateTestServer::CaFile() const {
    return Folder() + QStringLiteral("ca.pem");
}

// Writes the whole document to answers.json.new and then swaps it in by remove and rename, so
// answers.json is never half written; false if the side file can't be opened or the rename fails.
bool UpdateTestServer::SetAnswers(const QJsonObject& answers) {
    QFile file(Folder() + QStringLiteral("answers.json.new"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(answers).toJson());
    file.close();
    QFile::remove(Folder() + QStringLiteral("answers.json"));
    return file.rename(Folder() + QStringLiteral("answers.json"));
}

// A missing log gives an empty list; blank lines are skipped, and a line that is not a JSON object
// still adds an empty QJsonObject.
QList<QJsonObject> UpdateTestServer::Requests() const {
    QList<QJsonObject> requests;
    QFile file(Folder() + QStringLiteral("requests.log"));
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            requests.append(QJsonDocument::fromJson(line).object());
    return requests;
}

void UpdateTestServer::ClearRequests() {
    QFile::remove(Folder() + QStringLiteral("requests.log"));
}

// Fixed content: byte i is (i*7+3) mod 251, e.g. byte 0 is 3 and byte 36 is 255 mod 251 = 4, so
// the bytes and their hash are the same on every run.
QByteArray UpdateTestServer::GoodFile() {
    QByteArray bytes(200000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + 3) % 251);
    return bytes;
}

QString UpdateTestServer::GoodFileSha256() {
    return QString::fromLatin1(
        QCryptographicHash::hash(GoodFile(), QCryptographicHash::Sha256).toHex());
}

namespace {

// A function-local static, so the server is made only when a test first asks for it and can be
// reset by the environment's TearDown.
std::unique_ptr<UpdateTestServer>& SharedServerSlot() {
    static std::unique_ptr<UpdateTestServer> server;
    return server;
}

// Ends the shared server (and removes its folder) after the last test.
class SharedServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { SharedServerSlot().reset(); }
};
// Registered during static initialization, before the tests run; gtest owns the environment
// object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

}  // namespace

// Start's result is ignored here; callers check error() to learn whether the server came up.
UpdateTestServer& SharedServer() {
    auto& server = SharedServerSlot();
    if (!server) {
        server = std::make_unique<UpdateTestServer>();
        server->Start();
    }
    return *server;
}

}  // namespace updatetest
