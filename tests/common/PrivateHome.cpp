// Linked into a test program, this gives the whole program a home folder of
// its own, so its user data never meets another test program's.
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");  // the user data root follows HOME
    }

private:
    QTemporaryDir home_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateHome =
    ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace
