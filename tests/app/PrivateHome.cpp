// The test program keeps its user data (profiles, device folders) in a home
// folder of its own, so it never meets the files of another test program
// running beside it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
    }

private:
    QTemporaryDir home_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateHome =
    ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace
