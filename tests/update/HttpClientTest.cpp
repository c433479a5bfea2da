// The HTTP client against the local HTTPS test service.
#include "UpdateTestServer.h"

#include "platform/StopEvent.h"
#include "update/HttpClient.h"
#include "update/UpdateAnswer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using namespace update;
using updatetest::SharedServer;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion here stops the test body from running, so no case runs against a
        // server that failed to start; the server's own error text is printed with the failure.
        ASSERT_TRUE(SharedServer().error().isEmpty()) << SharedServer().error().toStdString();
    }
};

// Sets its stop event 400 ms after it is made (on its own thread).
class DelayedStop {
public:
    // The worker thread starts from the member initializer list, but `event` and `stoppedAt_` are
    // declared before `thread_`, so both already exist when the thread touches them.
    DelayedStop()
        : thread_([this] {
              std::this_thread::sleep_for(std::chrono::milliseconds(400));
              // The time is taken just before the event is set, so `SinceStop` measures from the
              // moment the stop became visible to the client.
              stoppedAt_ = std::chrono::steady_clock::now();
              event.Set();
          }) {}
    // Joining here keeps the thread from outliving `event`, even when a test never calls
    // `SinceStop`.
    ~DelayedStop() { Join(); }
    // Time from the stop to now.
    std::chrono::steady_clock::duration SinceStop() {
        // Joining first guarantees the thread has written `stoppedAt_` before it is read, and
        // makes that write visible to this thread.
        Join();
        return std::chrono::steady_clock::now() - stoppedAt_;
    }
    platform::StopEvent event;

private:
    void Join() {
        if (thread_.joinable())
            thread_.join();
    }
    std::chrono::steady_clock::time_point stoppedAt_;
    // It must stay the last member: members are built in declaration order, and the thread uses
    // the others as soon as it starts.
    std::thread thread_;
};

struct RequestCase {
    const char* name;
    // Passed to `Base()`. The names used are "good", "wrongname", "selfsigned" and "plain".
    const char* server;  // which listener
    const char* path;
    // When false, `SetCaFile` is never called, so the test CA is not trusted.
    bool trustTestCa;
    int expectedError;
};

TEST_F(HttpClientTest, RequestOutcomes) {
    const RequestCase cases[] = {
        {"valid answer", "good", "/api/updates", true, kHttpOk},
        {"one https redirect", "good", "/hop/api/updates", true, kHttpOk},
        {"garbage JSON is passed on (the reader refuses it)", "good", "/garbage/api/updates", true,
         kHttpOk},
        {"10 MiB answer", "good", "/big/api/updates", true, kHttpTooLarge},
        {"10 MiB answer without length", "good", "/bigchunked/api/updates", true, kHttpTooLarge},
        {"wrong content type", "good", "/type/api/updates", true, kHttpNotJson},
        {"HTTP 500", "good", "/err/api/updates", true, kHttpStatus},
        {"redirect to http", "good", "/tohttp/api/updates", true, kHttpNotHttps},
        {"redirect loop", "good", "/loop/api/updates", true, kHttpTooManyRedirects},
        {"certificate for another name", "wrongname", "/api/updates", true, kHttpCertificate},
        {"self-signed certificate", "selfsigned", "/api/updates", true, kHttpCertificate},
        {"test CA not given", "good", "/api/updates", false, kHttpCertificate},
        {"plain http", "plain", "/api/updates", true, kHttpNotHttps},
    };
    // Each case gets a new client, so no error code or text carries over from the previous case.
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client;
        if (c.trustTestCa)
            client.SetCaFile(SharedServer().CaFile());
        QByteArray response;
        const QString url = SharedServer().Base(QString::fromLatin1(c.server)) + c.path;
        // The length 23 is given so that the trailing zero byte is sent. The text has 22
        // characters (8 + 4 + 9 + 1), plus the zero. Built from a plain C string, the array would
        // stop at the zero.
        const qint64 n = client.HttpRequest(QStringLiteral("POST"), url,
                                            QByteArray("app_key=NULL&version=0\0", 23), &response);
        EXPECT_EQ(client.HttpLastError(), c.expectedError)
            << client.HttpLastErrorText().toStdString();
        // On success the return value is the byte count stored in `response`, and it must be
        // positive.
        if (c.expectedError == kHttpOk) {
            EXPECT_EQ(n, response.size());
            EXPECT_GT(n, 0);
        } else {
            // On every error the return value is -1, whatever was received before the failure.
            EXPECT_EQ(n, -1);
            // Never a cut answer: only the marker.
            EXPECT_EQ(response, QByteArray(kNoLinkServer));
            EXPECT_FALSE(client.HttpLastErrorText().isEmpty());
        }
    }
}

TEST_F(HttpClientTest, GarbageAnswerGivesStatusZero) {
    HttpClient client;
    client.SetCaFile(SharedServer().CaFile());
    QByteArray response;
    // The client does not judge the body: the garbage path counts as `kHttpOk` in the table above.
    // Only the parser below rejects it.
    ASSERT_GT(client.HttpRequest(QStringLiteral("POST"),
                                 SharedServer().Base() + "/garbage/api/updates", {}, &response),
              0);
    UpdateCandidate candidate;
    candidate.row = UpdateModelTable()[0];
    // With local version 0x104 the answer is compared against a real firmware version, so the
    // invalid status comes from the body itself.
    candidate.localVersion = 0x104;
    EXPECT_EQ(ParseUpdateAnswer(candidate, response).status, kStatusInvalid);
}

TEST_F(HttpClientTest, PlainHttpIsNeverContacted) {
    // The recorded requests are cleared first, so the emptiness check below covers only this test.
    SharedServer().ClearRequests();
    HttpClient client;
    QByteArray response;
    // No CA is set, yet the error is `kHttpNotHttps` and not a certificate error. The scheme is
    // refused before any connection is tried.
    EXPECT_EQ(client.HttpRequest(QStringLiteral("POST"), SharedServer().Base("plain") + "/x", {},
                                 &response),
              -1);
    EXPECT_EQ(client.HttpLastError(), kHttpNotHttps);
    EXPECT_TRUE(SharedServer().Requests().isEmpty());
}

TEST_F(HttpClientTest, ArgumentErrorsKeepTheirCodes) {
    HttpClient client;
    QByteArray response;
    EXPECT_EQ(client.HttpRequest(QStringLiteral("POST"), QString(), {}, &response), -1);
    EXPECT_EQ(client.HttpLastError(), kHttpEmptyUrl);
    // Again no CA is set and the error is `kHttpBadMethod`, so the method check comes before the
    // connection.
    EXPECT_EQ(client.HttpRequest(QStringLiteral("PUT"), SharedServer().Base() + "/api/updates", {},
                                 &response),
              -1);
    EXPECT_EQ(client.HttpLastError(), kHttpBadMethod);
    // Method names are compared without case.
    client.SetCaFile(SharedServer().CaFile());
    EXPECT_GT(client.HttpRequest(QStringLiteral("post"), SharedServer().Base() + "/api/updates", {},
                                 &response),
              0);
    EXPECT_EQ(client.HttpLastError(), kHttpOk);
}

TEST_F(HttpClientTest, RequestCarriesTheHeadersAndTheZeroByte) {
    SharedServer().ClearRequests();
    HttpClient client;
    client.SetCaFile(SharedServer().CaFile());
    // There are 39 text characters (8 + 19 + 9 + 3), and the explicit length adds the zero byte to
    // make 40. The Content-Length header below must count that zero.
    const QByteArray body("app_key=BRIXEL_1_RX41M_MS_1&version=104\0", 40);
    QByteArray response;
    ASSERT_GT(client.HttpRequest(QStringLiteral("POST"), SharedServer().Base() + "/api/updates",
                                 body, &response),
              0);
    // Exactly one request is expected, because the list was cleared at the start of the test.
    const QList<QJsonObject> requests = SharedServer().Requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject r = requests.front();
    EXPECT_EQ(r["method"].toString(), "POST");
    // The server stores each body as hex text, so it is decoded back to bytes before the
    // comparison.
    EXPECT_EQ(QByteArray::fromHex(r["body"].toString().toLatin1()), body);
    const QJsonObject h = r["headers"].toObject();
    EXPECT_EQ(h["Content-Length"].toString(), "40");
    EXPECT_EQ(h["Content-Type"].toString(), "application/x-www-form-urlencoded");
    EXPECT_EQ(h["Accept"].toString(), "application/prs.Brixel.v1+json");
    // The client sends these header values as fixed texts.
    EXPECT_EQ(h["User-Agent"].toString(), "WinHTTP Client/1.0");
}

TEST_F(HttpClientTest, TwoClientsOnTwoThreadsKeepTheirOwnState) {
    // One client trusts the test CA, the other does not; run them at once.
    int errors[2] = {-1, -1};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([i, &errors] {
            HttpClient client;
            if (i == 0)
                client.SetCaFile(SharedServer().CaFile());
            QByteArray response;
            // Five requests per thread make the two clients' transfers overlap in time. Only the
            // last request's error is kept.
            for (int n = 0; n < 5; ++n)
                client.HttpRequest(QStringLiteral("POST"), SharedServer().Base() + "/api/updates",
                                   {}, &response);
            // Each thread writes only its own slot, and the joins below happen before the main
            // thread reads them.
            errors[i] = client.HttpLastError();
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(errors[0], kHttpOk);
    EXPECT_EQ(errors[1], kHttpCertificate);
}

TEST_F(HttpClientTest, StopEndsAStalledRequestWithinASecond) {
    DelayedStop stop;
    HttpClient client;
    client.SetCaFile(SharedServer().CaFile());
    client.SetStopEvent(&stop.event);
    QByteArray response;
    // The "/stall" path keeps the request open, so only the stop event set at 400 ms can end it.
    const qint64 n = client.HttpRequest(
        QStringLiteral("POST"), SharedServer().Base() + "/stall/api/updates", {}, &response);
    // This limit holds for the time after the stop, not for the 400 ms before it.
    EXPECT_LT(stop.SinceStop(), std::chrono::seconds(1));
    EXPECT_EQ(n, -1);
    EXPECT_EQ(client.HttpLastError(), kHttpCancelled);
}

TEST_F(HttpClientTest, StalledTransferEndsByItself) {
    HttpClient client;
    client.SetCaFile(SharedServer().CaFile());
    HttpLimits limits;
    // No stop event is set here. Only the stall time is shortened, to one second, and every other
    // limit keeps its default, so the client has to give up on its own.
    limits.stallTime = std::chrono::seconds(1);
    client.SetLimits(limits);
    QByteArray response;
    EXPECT_EQ(client.HttpRequest(QStringLiteral("POST"),
                                 SharedServer().Base() + "/stall/api/updates", {}, &response),
              -1);
    EXPECT_EQ(client.HttpLastError(), kHttpTimedOut);
}

// ---- downloads ----

struct DownloadCase {
    const char* name;
    const char* path;
    // Passed as the expected size; 0 is replaced by the good file's length before the call.
    qint64 size;  // 0: the good file's size
    // When false, a well-formed checksum of 64 '0' characters is passed, which does not match the
    // file.
    bool goodChecksum;
    int expectedError;
};

class DownloadTest : public HttpClientTest {
protected:
    // Each test gets a new empty folder, so the folder checks see only that test's files.
    QTemporaryDir dir_;
    QString Destination() const { return dir_.path() + QStringLiteral("/MS.bin"); }
    // Only `expected` (or nothing) is left in the folder.
    void ExpectFolderHolds(const QStringList& expected) {
        // Hidden and system files are listed too, so nothing left behind by a failed download can
        // escape the check.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
    }
};

TEST_F(DownloadTest, OutcomesLeaveOnlyVerifiedFiles) {
    // This is the real length of the file the server sends for "/files/good.bin", and it is used
    // as the expected size of most cases.
    const qint64 good = updatetest::UpdateTestServer::GoodFile().size();
    const DownloadCase cases[] = {
        {"good", "/files/good.bin", 0, true, kHttpOk},
        {"no announced length", "/files/unannounced.bin", 0, true, kHttpOk},
        {"closed early", "/files/short.bin", 0, true, kHttpClosedEarly},
        {"longer than announced", "/files/good.bin", good / 2, true, kHttpTooLarge},
        {"wrong checksum", "/files/good.bin", 0, false, kHttpChecksumMismatch},
        {"not found", "/files/missing.bin", 0, true, kHttpStatus},
        {"above the download limit", "/files/good.bin", qint64(257) * 1024 * 1024, true,
         kHttpBadArgument},
    };
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A good case leaves MS.bin behind; removing it lets each later failing case expect an
        // empty folder.
        QFile::remove(Destination());
        HttpClient client;
        client.SetCaFile(SharedServer().CaFile());
        std::vector<DownloadReport> reports;
        const bool ok = client.DownloadFile(
            SharedServer().Base() + c.path, Destination(), c.size ? c.size : good,
            c.goodChecksum ? updatetest::UpdateTestServer::GoodFileSha256() : QString(64, '0'),
            [&](const DownloadReport& r) { reports.push_back(r); });
        EXPECT_EQ(client.HttpLastError(), c.expectedError)
            << client.HttpLastErrorText().toStdString();
        // The return value and the error code must agree: true exactly when the error is
        // `kHttpOk`.
        EXPECT_EQ(ok, c.expectedError == kHttpOk);
        // Exactly one final report, and it is the last one.
        ASSERT_FALSE(reports.empty());
        int finals = 0;
        for (const DownloadReport& r : reports)
            finals += r.finished ? 1 : 0;
        EXPECT_EQ(finals, 1);
        EXPECT_TRUE(reports.back().finished);
        EXPECT_EQ(reports.back().ok, ok);
        // The final report's total is the file's size on success and 0 on any failure.
        EXPECT_EQ(reports.back().total, ok ? good : 0);
        if (ok) {
            ExpectFolderHolds({QStringLiteral("MS.bin")});
            QFile file(Destination());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), updatetest::UpdateTestServer::GoodFile());
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(Destination()).constData(), &info), 0);
            // 0600 means read and write for the owner only, with no execute bit.
            EXPECT_EQ(info.st_mode & 0777, 0600u);  // never executable
        } else {
            // On failure nothing may remain: neither the destination nor any partial file.
            ExpectFolderHolds({});
        }
    }
}

TEST_F(DownloadTest, PlainHttpAndBadChecksumTextAreRefusedBeforeSending) {
    // The first pair fails on the plain http scheme, the second on a three-character checksum
    // text. No CA is set, and neither needs one, because both are refused before sending.
    for (const auto& [url, sha] :
         {std::pair{SharedServer().Base("plain") + "/files/good.bin",
                    updatetest::UpdateTestServer::GoodFileSha256()},
          std::pair{SharedServer().Base() + "/files/good.bin", QStringLiteral("abc")}}) {
        HttpClient client;
        int finals = 0;
        EXPECT_FALSE(client.DownloadFile(url, Destination(), 200000, sha,
                                         [&](const DownloadReport& r) { finals += r.finished; }));
        // Even a request refused before sending gives its callback exactly one final report.
        EXPECT_EQ(finals, 1);
        ExpectFolderHolds({});
    }
}

TEST_F(DownloadTest, StopCancelsAStalledDownloadAndRemovesThePart) {
    DelayedStop stop;
    HttpClient client;
    client.SetCaFile(SharedServer().CaFile());
    client.SetStopEvent(&stop.event);
    int finals = 0;
    // The stalling file never completes, so the stop event set at 400 ms is what ends the
    // download. The 64 'a' checksum is never compared.
    const bool ok = client.DownloadFile(SharedServer().Base() + "/files/stall.bin", Destination(),
                                        1000, QString(64, 'a'),
                                        [&](const DownloadReport& r) { finals += r.finished; });
    EXPECT_LT(stop.SinceStop(), std::chrono::seconds(1));
    EXPECT_FALSE(ok);
    EXPECT_EQ(client.HttpLastError(), kHttpCancelled);
    EXPECT_EQ(finals, 1);
    // The cancelled download's partial file is removed, leaving the folder empty.
    ExpectFolderHolds({});
}

}  // namespace
