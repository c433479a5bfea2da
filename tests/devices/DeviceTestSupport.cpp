#include "DeviceTestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

// The whole test program keeps its user data in a home folder of its own,
// so it never meets the files of another test program running beside it.
class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
    }

private:
    QTemporaryDir home_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateHome =
    ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace
