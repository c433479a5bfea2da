/*
 * Keeps a folder unwritable while the object lives: the constructor clears the folder's write bits
 * and, if the thread's effective set holds CAP_DAC_OVERRIDE, drops that one capability. The
 * destructor undoes only the steps whose flags record success, restoring the capabilities before
 * the mode. IsReadOnly checks the outcome by trying to create a file.
 */
#include "ReadOnlyFolder.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QFile>

namespace testsupport {

namespace {

// Version 3 uses two data entries, one for capabilities 0 to 31 and one for 32 to 63. A pid of 0
// in the header means the calling thread.
bool GetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ScopedReadOnlyFolder::ScopedReadOnlyFolder(const QString& folder) : folder_(folder) {
    const QByteArray path = QFile::encodeName(folder_);
    struct stat info {};
    if (::stat(path.constData(), &info) == 0) {
        // Keeps only the permission and special bits, so a folder of mode 040755 is stored as 0755
        // and set to 0555.
        originalMode_ = info.st_mode & 07777;
        modeChanged_ = ::chmod(path.constData(), originalMode_ & ~0222u) == 0;
    }
    __user_cap_data_struct data[2] = {};
    if (GetCaps(data) && (data[0].effective & (1u << CAP_DAC_OVERRIDE))) {
        savedEffective_[0] = data[0].effective;
        savedEffective_[1] = data[1].effective;
        data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        capabilityDropped_ = SetCaps(data);
    }
}

ScopedReadOnlyFolder::~ScopedReadOnlyFolder() {
    if (capabilityDropped_) {
        __user_cap_data_struct data[2] = {};
        if (GetCaps(data)) {
            data[0].effective = savedEffective_[0];
            data[1].effective = savedEffective_[1];
            SetCaps(data);
        }
    }
    if (modeChanged_)
        ::chmod(QFile::encodeName(folder_).constData(), originalMode_);
}

// Creating a file tests the real outcome, including any override power still held, rather than
// reading the mode bits.
bool ScopedReadOnlyFolder::IsReadOnly() const {
    QFile probe(folder_ + QStringLiteral("/.write-probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return false;
    }
    return true;
}

}  // namespace testsupport
