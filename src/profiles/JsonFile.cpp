/*
 * Reads and writes whole JSON files. Reading goes OpenForReading, then ReadWhole, then
 * ParseJsonText. Writing goes StyledText, then a size check, then WriteFileBytes, which writes
 * through QSaveFile and commits by rename. KeepBrokenCopy reuses both paths through CopyFileBytes.
 * Every failure collapses to a null value, false, -1 or an empty string, mostly with a debug line.
 */
#include "profiles/JsonFile.h"

#include "platform/Debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <memory>
#include <sstream>

namespace profiles {
namespace {

// Opens the file read-only and reports errno of the attempt (0 on success).
// Non-blocking, so a FIFO in place of a file cannot hang the reader.
int OpenForReading(const QString& path, int* error) {
    // The path is converted to the local file-system encoding. An empty result is refused as
    // ENOENT without a system call.
    const QByteArray encoded = QFile::encodeName(path);
    const int fd =
        encoded.isEmpty() ? -1 : ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    *error = fd < 0 ? (encoded.isEmpty() ? ENOENT : errno) : 0;
    return fd;
}

// Reads a regular file whole from an open descriptor; closes it.
bool ReadWhole(int fd, QByteArray* bytes) {
    // fstat runs on the already open descriptor, so the file checked is the file read.
    struct stat info {};
    // FIFOs, directories and devices fail here, and so does anything larger than kMaxJsonFileSize.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              info.st_size <= kMaxJsonFileSize;
    if (ok) {
        bytes->resize(static_cast<qsizetype>(info.st_size));
        qsizetype done = 0;
        while (done < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
            // An interrupted read is retried. A zero return, meaning the file shrank, ends the
            // loop and fails the size check below.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ok = done == bytes->size();
        // The file grew while it was read: it cannot be read whole.
        char extra = 0;
        if (ok && ::read(fd, &extra, 1) > 0)
            ok = false;
    }
    ::close(fd);
    if (!ok)
        bytes->clear();
    return ok;
}

}  // namespace

bool ReadFileBytes(const QString& path, QByteArray* bytes) {
    int error = 0;
    const int fd = OpenForReading(path, &error);
    if (fd < 0)
        return false;
    return ReadWhole(fd, bytes);
}

Json::Value ParseJsonText(const std::string& text) {
    Json::CharReaderBuilder builder;
    // With collectComments, comments stay attached to values, and StyledWriter can write them
    // back.
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    Json::Value root;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        // Parser errors are discarded. A document consisting of the literal null is
        // indistinguishable from a failure.
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return Json::Value();
    } catch (...) {
        // The reader throws on excessive nesting; treat it as a parse error.
        return Json::Value();
    }
    return root;
}

Json::Value readjsonFile(const QString& path) {
    int error = 0;
    const int fd = OpenForReading(path, &error);
    // Logs the errno of every attempt, including 0 on success.
    platform::DebugLineF("readjsonFile 错误吗：：%d\n", error);
    QByteArray bytes;
    // An existing but empty file is treated like a missing one.
    if (fd < 0 || !ReadWhole(fd, &bytes) || bytes.isEmpty()) {
        platform::DebugLine(path);
        return Json::Value();
    }
    return ParseJsonText(bytes.toStdString());
}

std::string StyledText(const Json::Value& value) {
    try {
        Json::StyledWriter writer;
        return writer.write(value);
    } catch (...) {
        // An empty result makes WriteJsonFile refuse to write.
        return std::string();
    }
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // When no temporary file can be created beside the target, the write fails instead of writing
    // into the target directly.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        platform::DebugLine(QStringLiteral("write failed: ") + path + QStringLiteral(": ") +
                            file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        platform::DebugLine(QStringLiteral("write failed: ") + path + QStringLiteral(": ") +
                            file.errorString());
        // Discards the temporary file; the target is never touched.
        file.cancelWriting();
        return false;
    }
    // The rename happens here; before it the target keeps its old content.
    if (!file.commit()) {
        platform::DebugLine(QStringLiteral("write failed: ") + path + QStringLiteral(": ") +
                            file.errorString());
        return false;
    }
    return true;
}

int WriteJsonFile(const QString& path, const Json::Value& document) {
    const std::string text = StyledText(document);
    // An empty text only comes from a failed StyledText.
    if (text.empty())
        return -1;
    // What could not be read back is not written: the old file stays.
    if (static_cast<qint64>(text.size()) > kMaxJsonFileSize) {
        platform::DebugLine(
            QStringLiteral("write refused, %1 bytes is more than a file may hold: %2")
                .arg(static_cast<qint64>(text.size()))
                .arg(path));
        return -1;
    }
    return WriteFileBytes(path, QByteArray::fromStdString(text)) ? 0 : -1;
}

bool CopyFileBytes(const QString& source, const QString& destination) {
    QByteArray bytes;
    // The source is read whole, so non-regular or oversized sources cannot be copied.
    if (!ReadFileBytes(source, &bytes)) {
        platform::DebugLine(QStringLiteral("copy failed, source unreadable: ") + source);
        return false;
    }
    return WriteFileBytes(destination, bytes);
}

QString KeepBrokenCopy(const QString& path) {
    QString target = path + QStringLiteral(".broken");
    // Tries ".broken", then ".broken.1" up to ".broken.999"; existing copies are never
    // overwritten.
    for (int n = 1; QFileInfo::exists(target) && n < 1000; ++n)
        target = path + QStringLiteral(".broken.%1").arg(n);
    // When all names are taken, nothing is written and the empty result makes callers refuse their
    // repair.
    if (QFileInfo::exists(target) || !CopyFileBytes(path, target))
        return QString();
    platform::DebugLine(QStringLiteral("unusable file kept as ") + target);
    return target;
}

}  // namespace profiles
