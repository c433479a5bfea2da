// The HTTP client of the update check: a form POST that returns a small
// answer, and a download that streams a package into a file. Every transfer
// is HTTPS with the certificate and the host name verified (the system's
// trust store, plus an optional extra CA file); redirects stay on HTTPS.
// Proxies come from the environment (https_proxy, no_proxy).
//
// One HttpClient per worker: each object has its own handles, settings and
// error state, so two workers never share anything. Calls block; a stop
// event given with SetStopEvent ends a running transfer within about 100 ms.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {
class StopEvent;
}

namespace update {

// Error codes of HttpLastError. 3 and 87 keep their traditional numbers;
// the others are ours.
enum HttpError : int {
    kHttpOk = 0,
    kHttpEmptyUrl = 3,
    kHttpBadMethod = 87,
    kHttpNotHttps = 1001,   // the address or a redirect is not https
    kHttpCancelled = 1002,  // the stop event ended the transfer
    kHttpHostNotFound = 1003,
    kHttpConnectFailed = 1004,
    kHttpCertificate = 1005,  // peer certificate or host name not accepted
    kHttpTlsFailed = 1006,    // handshake failed for another reason
    kHttpTimedOut = 1007,     // connect, whole request or stalled transfer
    kHttpTooLarge = 1008,     // answer or download above its limit
    kHttpStatus = 1009,       // the server answered with a non-2xx status
    kHttpNotJson = 1010,      // the answer's content type is not JSON
    kHttpTooManyRedirects = 1011,
    kHttpClosedEarly = 1012,   // fewer bytes than announced
    kHttpSizeMismatch = 1013,  // download size differs from the expected size
    kHttpChecksumMismatch = 1014,
    kHttpFileError = 1015,       // the destination could not be written
    kHttpBadArgument = 1016,     // e.g. a download without size or checksum
    kHttpTransferFailed = 1017,  // any other transport error
};

// A short English text for an error code.
QString HttpErrorText(int code);

// The limits every transfer runs under. Tests may shrink them.
struct HttpLimits {
    std::chrono::milliseconds connect{15000};
    // Whole-request limit of HttpRequest (downloads have only the stall rule).
    std::chrono::milliseconds request{60000};
    // A transfer slower than stallBytesPerSecond for stallTime ends.
    long stallBytesPerSecond = 1;
    std::chrono::seconds stallTime{30};
    qint64 maxAnswerBytes = 100 * 1024;
    qint64 maxDownloadBytes = qint64(256) * 1024 * 1024;
    long maxRedirects = 3;
};

// Returned by HttpRequest in the response when no answer was received.
inline constexpr char kNoLinkServer[] = "NO_LINK_SERVER";

// The headers every request carries.
inline constexpr char kUserAgent[] = "WinHTTP Client/1.0";
inline constexpr char kFormContentType[] = "Content-Type: application/x-www-form-urlencoded";
inline constexpr char kAcceptHeader[] = "Accept:application/prs.Brixel.v1+json";

// One report of a download. Progress reports have finished = false; every
// download ends with exactly one report with finished = true.
struct DownloadReport {
    qint64 total = 0;  // the expected size; 0 in the final report of a failure
    qint64 done = 0;   // bytes received so far
    bool finished = false;
    bool ok = false;  // only in the final report: file in place and verified
    int error = kHttpOk;
    QString errorText;
};
using DownloadProgress = std::function<void(const DownloadReport&)>;

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // An extra CA file trusted beside the system's store (PEM); empty for none.
    void SetCaFile(const QString& path) { caFile_ = path; }
    // The stop event that cancels a running transfer; null for none. It must
    // outlive the calls.
    void SetStopEvent(const platform::StopEvent* stop) { stop_ = stop; }
    void SetLimits(const HttpLimits& limits) { limits_ = limits; }
    const HttpLimits& Limits() const { return limits_; }

    // Sends a request (method "GET" or "POST", any case) with the form body
    // and stores the answer's body in `response`, at most `capacity` bytes.
    // Returns the number of bytes stored, or -1 with HttpLastError set; a
    // failed request leaves kNoLinkServer in `response`, never a cut answer.
    // The answer must have a 2xx status and a JSON content type.
    qint64 HttpRequest(const QString& method, const QString& url, const QByteArray& body,
                       QByteArray* response, qint64 capacity = -1);

    // Downloads `url` into `destination`. The bytes go to destination +
    // ".part" (mode 0600) and are renamed to `destination` only when exactly
    // `expectedSize` bytes with the SHA-256 `expectedSha256` (hex) arrived;
    // on any failure the part file is removed. `progress` (may be empty) is
    // called on this thread. Returns true when the file is in place.
    bool DownloadFile(const QString& url, const QString& destination, qint64 expectedSize,
                      const QString& expectedSha256, const DownloadProgress& progress);

    // The error of the last call (kHttpOk after a success) and its text with
    // the transport's detail.
    int HttpLastError() const { return lastError_; }
    QString HttpLastErrorText() const { return lastErrorText_; }

private:
    struct Transfer;
    bool Perform(Transfer& transfer);
    void Fail(int code, const QString& detail = {});

    QString caFile_;
    const platform::StopEvent* stop_ = nullptr;
    HttpLimits limits_;
    int lastError_ = kHttpOk;
    QString lastErrorText_;
};

// True when `url` is an absolute https address with a host.
bool IsHttpsUrl(const QString& url);
// True when `text` is 64 hexadecimal digits.
bool IsSha256Hex(const QString& text);
// SHA-256 of a file in lower-case hex; empty when it cannot be read.
QString FileSha256(const QString& path, const platform::StopEvent* stop = nullptr);
// True when the file has exactly `size` bytes and that SHA-256.
bool VerifyFile(const QString& path, qint64 size, const QString& sha256,
                const platform::StopEvent* stop = nullptr);

}  // namespace update
