// A folder that nobody may write into while the object lives, also when the
// tests run as root: the folder loses its write bits and, when the process
// may ignore file permissions, the calling thread gives up that power until
// the object goes.
#pragma once

#include <QString>

namespace testsupport {

class ScopedReadOnlyFolder {
public:
    explicit ScopedReadOnlyFolder(const QString& folder);
    ~ScopedReadOnlyFolder();
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    // True when creating a file in the folder is refused.
    bool IsReadOnly() const;

private:
    QString folder_;
    unsigned originalMode_ = 0;
    bool modeChanged_ = false;
    bool capabilityDropped_ = false;
    unsigned savedEffective_[2] = {0, 0};
};

}  // namespace testsupport
