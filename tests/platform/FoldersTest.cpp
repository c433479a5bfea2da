/*
 * Checks the path helpers: the per-user data root and per-device folders, the instance folder with
 * its skin and default-data subfolders, backslash conversion in relative paths, the two-folder
 * lookup of helper programs, and reading a written setting back. The user-folder test expects the
 * root to lie in a test-mode location. The instance test clears the override at its end so later
 * tests see the executable's folder again.
 */
#include "platform/Folders.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

TEST(Folders, UserFoldersAreCreatedAndEndWithSlash) {
    const QString root = platform::GetUserDataRoot();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(root.endsWith("/NUVARO ZR7/"));
    EXPECT_TRUE(QFileInfo(root).isDir());
    // Test mode keeps the real home untouched.
    EXPECT_TRUE(root.contains(".qttest")) << root.toStdString();

    // Deleting the folder first forces the next call to create it, so the isDir check proves
    // creation rather than a leftover from an earlier run.
    QDir(root + "MouseTest").removeRecursively();
    const QString device = platform::GetDeviceUserFolder("MouseTest");
    EXPECT_EQ(device, root + "MouseTest/");
    EXPECT_TRUE(QFileInfo(device).isDir());
    // An empty device name yields an empty path, not the root itself.
    EXPECT_TRUE(platform::GetDeviceUserFolder(QString()).isEmpty());
}

TEST(Folders, InstanceFolderAndResourceFolders) {
    QTemporaryDir instance;
    ASSERT_TRUE(instance.isValid());
    // Every folder getter derives from the override, each with a trailing slash added to the bare
    // temporary path.
    platform::SetInstanceFolder(instance.path());
    EXPECT_EQ(platform::InstanceFolder(), instance.path() + "/");
    EXPECT_EQ(platform::SkinFolder(), instance.path() + "/skin/");
    EXPECT_EQ(platform::GetDefaultDataFolder(), instance.path() + "/DefaultData/");
    platform::SetInstanceFolder(QString());
    // Without an override the executable's folder is used in the build tree.
    EXPECT_EQ(platform::InstanceFolder(), QCoreApplication::applicationDirPath() + "/");
}

TEST(Folders, BackslashPathsResolveWithForwardSlashes) {
    EXPECT_EQ(platform::NormalizeRelativePath("XML\\CustomControlXML\\DeviceProfile.xml"),
              "XML/CustomControlXML/DeviceProfile.xml");
    EXPECT_EQ(platform::ResolvePath("/opt/skin", "power\\power.png"), "/opt/skin/power/power.png");
    // An absolute second argument is returned as it is, whatever the base.
    EXPECT_EQ(platform::ResolvePath("/opt/skin/", "/abs/file.png"), "/abs/file.png");
}

// The build tree keeps helpers beside the program; an installed program finds
// them in <prefix>/libexec/nuvaro-zr7/; a file that cannot run is no helper.
TEST(Folders, HelperIsFoundBesideTheProgramOrInLibexec) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.path() + "/bin";
    const QString libexec = root.path() + "/libexec/nuvaro-zr7";
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(libexec));
    // An ASSERT inside this lambda returns only from the lambda, so a failed open leaves the file
    // missing and the test goes on.
    auto makeFile = [](const QString& path, bool executable) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // Only owner bits are set; the non-executable variant lacks just ExeOwner, so the file
        // exists and is readable but cannot run.
        f.setPermissions(executable ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                                    : (QFile::ReadOwner | QFile::WriteOwner));
    };
    const QString name = "nuvaro-zr7-audiorecord";
    EXPECT_TRUE(platform::HelperExecutable(name, bin).isEmpty());
    makeFile(libexec + "/" + name, true);
    EXPECT_EQ(platform::HelperExecutable(name, bin), libexec + "/" + name);
    // Beside the program wins (a build tree inside an install prefix).
    makeFile(bin + "/" + name, true);
    // The trailing slash on the folder argument gives the same joined path as the bare form used
    // above.
    EXPECT_EQ(platform::HelperExecutable(name, bin + "/"), bin + "/" + name);
    // Not executable: skipped.
    makeFile(bin + "/other", false);
    EXPECT_TRUE(platform::HelperExecutable("other", bin).isEmpty());
    // Only bare names: nothing outside the two folders.
    for (const QString& bad :
         {QString(), QString("."), QString(".."), QString("../bin/" + name), QString("/bin/sh")})
        EXPECT_TRUE(platform::HelperExecutable(bad, bin).isEmpty()) << bad.toStdString();
}

TEST(Settings, ValuesPersistInTheIniFile) {
    ASSERT_TRUE(platform::WriteSetting("LANGUAGE", 1));
    EXPECT_EQ(platform::ReadSetting("LANGUAGE").toInt(), 1);
    // An absent key returns the supplied default, here 42.
    EXPECT_EQ(platform::ReadSetting("absent", 42).toInt(), 42);
    EXPECT_TRUE(QFileInfo::exists(platform::SettingsFilePath()));
}
