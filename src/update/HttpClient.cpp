/*
 * Wraps libcurl for HTTPS-only GET and POST requests and for verified file downloads, with helpers
 * for addresses, hashes and error text. Each call builds a Transfer whose write and progress
 * callbacks check the stop event, the status, the content type and the size limits. Perform drives
 * that transfer on a multi handle and records the outcome in lastError_ and lastErrorText_ through
 * Fail. HttpRequest gathers a JSON answer in memory. DownloadFile streams into a ".part" file
 * while hashing and renames it only after the size, SHA-256 and fsync checks succeed.
 */
#include "update/HttpClient.h"

#include "platform/StopEvent.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace update {
namespace {

// This is the longest wait in curl_multi_poll between stop checks, so a stop is seen within about
// 100 ms even on an idle connection.
constexpr auto kStopPollInterval = std::chrono::milliseconds(100);

void GlobalInit() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once runs it once per process, at the first
    // client built.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Stopped(const platform::StopEvent* stop) {
    // A null event means the transfer can never be stopped.
    return stop && stop->IsSet();
}

// The folder of hashed certificates libcurl was built to use; the bundle
// file is replaced by an extra CA file, the folder keeps the system's roots.
const char* SystemCaPath() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // Falls back to the common system folder when libcurl reports no built-in path.
    if (info && info->capath)
        return info->capath;
    return "/etc/ssl/certs";
}

bool IsJsonContentType(const char* contentType) {
    if (!contentType)
        return false;
    // Parameters after ';' are dropped and the rest is trimmed and lower-cased. "Application/JSON;
    // charset=utf-8" and "application/problem+json" pass, while "text/json" does not.
    QByteArray type(contentType);
    const int semicolon = type.indexOf(';');
    if (semicolon >= 0)
        type.truncate(semicolon);
    type = type.trimmed().toLower();
    return type == "application/json" ||
           (type.startsWith("application/") && type.endsWith("+json"));
}

// Maps a transport result to our code.
int CodeFor(CURLcode result) {
    // Results not listed, such as a write error from a callback abort, become kHttpTransferFailed;
    // Perform reports callback aborts through abortCode before reaching this.
    switch (result) {
        case CURLE_OK:
            return kHttpOk;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kHttpNotHttps;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kHttpHostNotFound;
        case CURLE_COULDNT_CONNECT:
            return kHttpConnectFailed;
        case CURLE_OPERATION_TIMEDOUT:
            return kHttpTimedOut;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return kHttpCertificate;
        case CURLE_SSL_CONNECT_ERROR:
            return kHttpTlsFailed;
        case CURLE_TOO_MANY_REDIRECTS:
            return kHttpTooManyRedirects;
        case CURLE_HTTP_RETURNED_ERROR:
            return kHttpStatus;
        case CURLE_PARTIAL_FILE:
            return kHttpClosedEarly;
        case CURLE_FILESIZE_EXCEEDED:
            return kHttpTooLarge;
        default:
            return kHttpTransferFailed;
    }
}

}  // namespace

QString HttpErrorText(int code) {
    // kHttpOk has no text, and an unknown code reads as "transfer failed".
    switch (code) {
        case kHttpOk:
            return {};
        case kHttpEmptyUrl:
            return QStringLiteral("no address");
        case kHttpBadMethod:
            return QStringLiteral("method is not GET or POST");
        case kHttpNotHttps:
            return QStringLiteral("not an https address");
        case kHttpCancelled:
            return QStringLiteral("cancelled");
        case kHttpHostNotFound:
            return QStringLiteral("host not found");
        case kHttpConnectFailed:
            return QStringLiteral("cannot connect");
        case kHttpCertificate:
            return QStringLiteral("certificate not accepted");
        case kHttpTlsFailed:
            return QStringLiteral("secure connection failed");
        case kHttpTimedOut:
            return QStringLiteral("timed out");
        case kHttpTooLarge:
            return QStringLiteral("more data than allowed");
        case kHttpStatus:
            return QStringLiteral("server error");
        case kHttpNotJson:
            return QStringLiteral("answer is not JSON");
        case kHttpTooManyRedirects:
            return QStringLiteral("too many redirects");
        case kHttpClosedEarly:
            return QStringLiteral("connection closed early");
        case kHttpSizeMismatch:
            return QStringLiteral("size differs from the announced size");
        case kHttpChecksumMismatch:
            return QStringLiteral("SHA-256 differs from the announced one");
        case kHttpFileError:
            return QStringLiteral("cannot write the file");
        case kHttpBadArgument:
            return QStringLiteral("invalid download request");
        default:
            return QStringLiteral("transfer failed");
    }
}

bool IsHttpsUrl(const QString& url) {
    // A host is required and user info is refused, so an address cannot carry credentials.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") &&
           !parsed.host().isEmpty() && parsed.userInfo().isEmpty();
}

bool IsSha256Hex(const QString& text) {
    // Takes exactly 64 hex digits of either case, the hex length of a SHA-256 digest.
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

QString FileSha256(const QString& path, const platform::StopEvent* stop) {
    QFile file(path);
    // An empty result means failure: the file cannot be opened, a read fails or the stop is set. A
    // real digest is never empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads 64 KiB at a time so the stop event is checked between chunks of large files.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    while (true) {
        if (Stopped(stop))
            return {};
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return {};
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool VerifyFile(const QString& path, qint64 size, const QString& sha256,
                const platform::StopEvent* stop) {
    // The size and format checks come first, so a wrong file is usually rejected without hashing.
    // toHex gives lower case, hence the case-insensitive compare.
    if (QFile(path).size() != size || !IsSha256Hex(sha256))
        return false;
    const QString actual = FileSha256(path, stop);
    return !actual.isEmpty() && actual.compare(sha256, Qt::CaseInsensitive) == 0;
}

// The state of one transfer, shared with the transport's callbacks.
struct HttpClient::Transfer {
    // Both callbacks reach this struct through their data pointer, so it must stay alive until
    // Perform returns; callers keep it on their stack.
    CURL* easy = nullptr;
    const platform::StopEvent* stop = nullptr;
    // Receives the body; returns false (with abortCode set) to end it.
    std::function<bool(const char* data, size_t size)> sink;
    // Checked at the first body bytes and after the transfer.
    bool requireJson = false;
    qint64 maxBytes = 0;
    // Set once CheckHead has run, so the head is checked exactly once per transfer.
    bool checkedHead = false;
    // A callback sets this before it aborts. Perform prefers it to libcurl's own result, which
    // would only say that the write failed.
    int abortCode = kHttpOk;
    QString abortDetail;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The final answer's status, type and length, once its body starts.
    bool CheckHead() {
        checkedHead = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // With redirects followed, this is the final response, and any status outside 200–299 ends
        // the transfer.
        if (status < 200 || status > 299) {
            abortCode = kHttpStatus;
            abortDetail = QStringLiteral("HTTP status %1").arg(status);
            return false;
        }
        if (requireJson) {
            const char* type = nullptr;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
            if (!IsJsonContentType(type)) {
                abortCode = kHttpNotJson;
                abortDetail = QStringLiteral("content type %1")
                                  .arg(type ? QString::fromLatin1(type) : QStringLiteral("none"));
                return false;
            }
        }
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // An unannounced length is -1 and passes, leaving the sink to enforce the limit. With
        // maxBytes 1000 and 2000 announced, the transfer fails with kHttpTooLarge before any byte
        // is stored.
        if (length > maxBytes) {
            abortCode = kHttpTooLarge;
            abortDetail =
                QStringLiteral("%1 bytes announced, at most %2").arg(length).arg(maxBytes);
            return false;
        }
        return true;
    }

    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // Returning anything other than `bytes` makes libcurl abort the transfer.
        if (Stopped(t->stop)) {
            t->abortCode = kHttpCancelled;
            return 0;
        }
        if (!t->checkedHead && !t->CheckHead())
            return 0;
        return t->sink(data, bytes) ? bytes : 0;
    }

    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        // A non-zero return aborts the transfer. This callback also runs while no data flows, so a
        // stop is seen during slow phases.
        if (Stopped(t->stop)) {
            t->abortCode = kHttpCancelled;
            return 1;
        }
        return 0;
    }
};

HttpClient::HttpClient() {
    GlobalInit();
}
HttpClient::~HttpClient() = default;

void HttpClient::Fail(int code, const QString& detail) {
    lastError_ = code;
    lastErrorText_ = HttpErrorText(code);
    // Example: kHttpStatus with detail "HTTP status 404" gives "server error: HTTP status 404". A
    // detail equal to the base text is not repeated.
    if (!detail.isEmpty() && detail != lastErrorText_)
        lastErrorText_ += QStringLiteral(": ") + detail;
}

// Runs the prepared transfer on a multi handle so that the stop event is
// seen between socket waits. True on a complete 2xx answer that passed the
// checks; otherwise the error is recorded.
bool HttpClient::Perform(Transfer& t) {
    CURL* easy = t.easy;
    // Signals are off because transfers run on worker threads, and only https is allowed,
    // including after redirects.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    // Peer and host name are verified, and TLS 1.2 is the lowest version accepted.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    const QByteArray caFile = caFile_.toLocal8Bit();
    // An extra CA file replaces the bundle while the system folder keeps the usual roots. Without
    // one, libcurl's defaults stand.
    if (!caFile.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, SystemCaPath());
    }
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits_.connect.count()));
    // A transfer slower than stallBytesPerSecond for the stall time ends as a timeout; libcurl
    // reads LOW_SPEED_TIME in seconds.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits_.stallBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(limits_.stallTime.count()));
    // libcurl refuses an announced size above maxBytes with CURLE_FILESIZE_EXCEEDED, which maps to
    // kHttpTooLarge.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.maxBytes));
    // A status from 400 up ends the transfer before any body reaches Write, and the detail is
    // rebuilt from the status below.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // Progress callbacks are off by default; turning them on gives Progress its stop checks.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);

    // The multi interface lets the loop check the stop event between waits, where
    // curl_easy_perform would block throughout.
    CURLM* multi = curl_multi_init();
    if (!multi) {
        Fail(kHttpTransferFailed, QStringLiteral("no transfer handle"));
        return false;
    }
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    bool done = false;
    while (!done) {
        if (Stopped(stop_)) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // Only the DONE message of the single easy handle ends the loop, and it carries the
        // transfer's result.
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        }
        // If nothing is running and no DONE message came, the loop would spin forever, so this
        // counts as a failed transfer.
        if (!done && running == 0) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!done)
            curl_multi_poll(multi, nullptr, 0, int(kStopPollInterval.count()), nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);

    // Checks run in a fixed order. A cancellation wins over any other outcome, even when the stop
    // comes after the data is complete; next comes a callback's own code, then libcurl's result.
    if (cancelled || t.abortCode == kHttpCancelled || Stopped(stop_)) {
        Fail(kHttpCancelled);
        return false;
    }
    if (t.abortCode != kHttpOk) {
        Fail(t.abortCode, t.abortDetail);
        return false;
    }
    if (result != CURLE_OK) {
        int code = CodeFor(result);
        // libcurl's message in the error buffer is preferred over the generic text for the result
        // code.
        QString detail = QString::fromUtf8(t.errorBuffer).trimmed();
        if (detail.isEmpty())
            detail = QString::fromUtf8(curl_easy_strerror(result));
        if (result == CURLE_HTTP_RETURNED_ERROR) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            detail = QStringLiteral("HTTP status %1").arg(status);
        }
        Fail(code, detail);
        return false;
    }
    // An empty body never reached the write callback: check the head now.
    if (!t.checkedHead && !t.CheckHead()) {
        Fail(t.abortCode, t.abortDetail);
        return false;
    }
    lastError_ = kHttpOk;
    lastErrorText_.clear();
    return true;
}

qint64 HttpClient::HttpRequest(const QString& method, const QString& url, const QByteArray& body,
                               QByteArray* response, qint64 capacity) {
    // Every failure leaves kNoLinkServer in `response` and returns -1.
    auto failed = [&](int code, const QString& detail = {}) -> qint64 {
        Fail(code, detail);
        if (response)
            *response = QByteArray(kNoLinkServer);
        return -1;
    };
    if (url.isEmpty())
        return failed(kHttpEmptyUrl);
    // The method is matched without case, so "post" is accepted.
    const QString verb = method.toUpper();
    if (verb != QLatin1String("GET") && verb != QLatin1String("POST"))
        return failed(kHttpBadMethod);
    if (!IsHttpsUrl(url))
        return failed(kHttpNotHttps, url.left(80));
    // Zero or a negative capacity means the limit from HttpLimits.
    if (capacity <= 0)
        capacity = limits_.maxAnswerBytes;

    CURL* easy = curl_easy_init();
    if (!easy)
        return failed(kHttpTransferFailed, QStringLiteral("no transfer handle"));
    QByteArray answer;
    Transfer t;
    t.easy = easy;
    t.stop = stop_;
    // Answers must be JSON. This is checked from the Content-Type at the first body bytes or, for
    // an empty body, after the transfer.
    t.requireJson = true;
    t.maxBytes = capacity;
    t.sink = [&](const char* data, size_t size) {
        // This enforces the capacity even when no length was announced. With capacity 1000, 900
        // bytes held and a 200-byte chunk arriving, the total of 1100 stops the transfer.
        if (answer.size() + qint64(size) > capacity) {
            t.abortCode = kHttpTooLarge;
            t.abortDetail = QStringLiteral("answer above %1 bytes").arg(capacity);
            return false;
        }
        answer.append(data, qsizetype(size));
        return true;
    };
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(limits_.request.count()));
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, kFormContentType);
    headers = curl_slist_append(headers, kAcceptHeader);
    // An empty Expect header stops libcurl from waiting for a 100-continue before it sends a POST
    // body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (verb == QLatin1String("POST")) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The body goes as it is, a terminating zero byte included.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        // libcurl does not copy this buffer, so `body` must outlive Perform; as a parameter it
        // does.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    const bool ok = Perform(t);
    // The header list is freed only after Perform, because libcurl uses it during the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    if (!ok) {
        if (response)
            *response = QByteArray(kNoLinkServer);
        return -1;
    }
    if (response)
        *response = answer;
    // An empty 2xx JSON answer returns 0, which is success; only -1 means failure.
    return answer.size();
}

bool HttpClient::DownloadFile(const QString& url, const QString& destination, qint64 expectedSize,
                              const QString& expectedSha256, const DownloadProgress& progress) {
    qint64 received = 0;
    // Sends the single final report of the call on every path. Its total is the expected size only
    // on success, and done is what actually arrived.
    auto finish = [&](bool ok) {
        if (progress) {
            DownloadReport report;
            report.total = ok ? expectedSize : 0;
            report.done = received;
            report.finished = true;
            report.ok = ok;
            report.error = lastError_;
            report.errorText = lastErrorText_;
            progress(report);
        }
        return ok;
    };
    if (url.isEmpty()) {
        Fail(kHttpEmptyUrl);
        return finish(false);
    }
    if (!IsHttpsUrl(url)) {
        Fail(kHttpNotHttps, url.left(80));
        return finish(false);
    }
    // Requires a positive size within maxDownloadBytes, a valid SHA-256 and a destination before
    // anything on disk is touched.
    if (expectedSize <= 0 || expectedSize > limits_.maxDownloadBytes ||
        !IsSha256Hex(expectedSha256) || destination.isEmpty()) {
        Fail(kHttpBadArgument);
        return finish(false);
    }

    // The body goes to a ".part" file beside the destination, so the destination only ever appears
    // complete.
    const QByteArray partPath = (destination + QStringLiteral(".part")).toLocal8Bit();
    const QByteArray finalPath = destination.toLocal8Bit();
    ::unlink(partPath.constData());
    // Any leftover part file is removed first. O_EXCL and O_NOFOLLOW then refuse a file or link
    // that appears at the path in between, and mode 0600 limits access to the owner.
    const int fd =
        ::open(partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail(kHttpFileError, QString::fromLocal8Bit(std::strerror(errno)));
        return finish(false);
    }
    // Closes and deletes the part file on every failure after it was created.
    auto discard = [&] {
        ::close(fd);
        ::unlink(partPath.constData());
    };

    CURL* easy = curl_easy_init();
    if (!easy) {
        discard();
        Fail(kHttpTransferFailed, QStringLiteral("no transfer handle"));
        return finish(false);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The first report says the transfer has begun.
    int lastPercent = 0;
    if (progress) {
        DownloadReport report;
        report.total = expectedSize;
        progress(report);
    }
    Transfer t;
    t.easy = easy;
    t.stop = stop_;
    // An announced length above the expected size is refused before any data arrives.
    t.maxBytes = expectedSize;
    t.sink = [&](const char* data, size_t size) {
        if (received + qint64(size) > expectedSize) {
            t.abortCode = kHttpTooLarge;
            t.abortDetail = QStringLiteral("more than the announced %1 bytes").arg(expectedSize);
            return false;
        }
        // write may take fewer bytes than asked or be interrupted, so it loops until the whole
        // chunk is on disk. A zero or failed write ends the transfer.
        for (size_t written = 0; written < size;) {
            const ssize_t n = ::write(fd, data + written, size - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                t.abortCode = kHttpFileError;
                t.abortDetail = QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            written += size_t(n);
        }
        // The hash grows as data arrives, so the file is never read back.
        hash.addData(QByteArrayView(data, qsizetype(size)));
        received += qint64(size);
        // A report goes out only when the whole percent changes. With 1000 bytes expected, totals
        // of 5 and then 12 bytes give 0% with no report, then 1%.
        const int percent = int(received * 100 / expectedSize);
        if (progress && percent != lastPercent) {
            lastPercent = percent;
            DownloadReport report;
            report.total = expectedSize;
            report.done = received;
            progress(report);
        }
        return true;
    };
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    bool ok = Perform(t);
    curl_easy_cleanup(easy);

    // Fewer bytes than expected after a clean end counts as an early close, e.g. "600 of 1000
    // bytes".
    if (ok && received != expectedSize) {
        Fail(kHttpClosedEarly, QStringLiteral("%1 of %2 bytes").arg(received).arg(expectedSize));
        ok = false;
    }
    if (ok &&
        QString::fromLatin1(hash.result().toHex()).compare(expectedSha256, Qt::CaseInsensitive) !=
            0) {
        Fail(kHttpChecksumMismatch);
        ok = false;
    }
    // fsync runs before rename, so the data is on disk before the file takes its final name.
    if (ok && ::fsync(fd) != 0) {
        Fail(kHttpFileError, QString::fromLocal8Bit(std::strerror(errno)));
        ok = false;
    }
    if (!ok) {
        discard();
        return finish(false);
    }
    ::close(fd);
    // rename replaces any existing destination in one step. On failure the part file is removed.
    if (::rename(partPath.constData(), finalPath.constData()) != 0) {
        Fail(kHttpFileError, QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(partPath.constData());
        return finish(false);
    }
    return finish(true);
}

}  // namespace update
