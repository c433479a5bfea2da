// The list of a device's profiles, "ProfileList.ini" in the device's user
// folder (a JSON document despite its name), and the profile files it
// names. This is the model behind the profile panel: the panel mirrors
// Names() into its combo and calls these operations.
//
// The list file is the reference: every operation re-reads it first and
// takes its entries (so an entry another program appended is kept), finds
// the profile it acts on by identifier, changes the file and writes it
// back. Entries whose "profileUUID" cannot name a file (missing, not a
// plain file name, or a second entry for the same file) are skipped with a
// debug line. A failed write leaves the list file, the profile files and
// this object as they were.
#pragma once

#include "profiles/ProfileStatus.h"

#include <json/json.h>

#include <QString>
#include <utility>
#include <vector>

namespace profiles {

class ProfileList {
public:
    static constexpr int kMaxProfiles = 50;  // limit of AddProfile
    static constexpr char kListFileName[] = "ProfileList.ini";

    // Results of RenameProfile; kRenameFailed when a file could not be
    // written (nothing changed), kRenameTooLong for a name of more than
    // kMaxProfileNameLength characters.
    enum RenameResult {
        kRenameFailed = -1,
        kRenameNameInUse = 0,
        kRenameDone = 1,
        kRenameBlank = 2,
        kRenameAmpersand = 3,
        kRenameTooLong = 4
    };

    // 1 keyboard, 2 mouse, 3 mousepad, 7 headset; 6 and 9 (behind a
    // receiver) count as mouse and keyboard.
    void SetDeviceType(int type) { m_deviceType = type; }
    int GetDeviceType() const { return m_deviceType; }
    // userFolder ends with "/"; defaultProfilePath is the device's template.
    void SetProfileFolders(const QString& userFolder, const QString& defaultProfilePath);
    QString GetUserFolder() const { return m_userFolder; }
    QString ListFilePath() const;

    // Reads the list (making a one-profile list "Profile1" when it is
    // missing, unusable or empty; an unusable file is kept as ".broken"
    // first) and selects "profileselect", or profile 0 when that is no
    // index of the list. False when the list could not be written; the
    // profiles are then known in memory only.
    bool InitProfileList();
    // Selects a profile and records it in the list file. False for an index
    // outside the list or a profile that left the list file.
    bool SelectProfile(int index);
    // "profile%d" from the template; refused at kMaxProfiles. The new
    // profile becomes the selected one.
    ProfileStatus AddProfile();
    // "<name> copy" of the selected profile; no count limit. A selected
    // profile whose file cannot be read is not copied.
    ProfileStatus CopyProfile();
    // A profile from a file (see ReadImportFile), named after the file,
    // with "(%d)" suffixes on clashes. The imported identifier is replaced.
    ProfileStatus ImportProfile(const QString& path);
    // Writes the selected profile's document to path.
    ProfileStatus ExportProfile(const QString& path) const;
    // The selected profile back to the template, keeping name and UUID (a
    // headset also keeps its custom equaliser presets).
    ProfileStatus ResetProfile();
    // Removes the selected profile and its file; never the last one. The
    // one before it (or the first) becomes the selected one.
    ProfileStatus DeleteProfile();
    // Renames the selected profile; see RenameResult.
    int RenameProfile(const QString& name);

    // The current selection, -1 for none.
    int GetSelectedProfile() const { return m_selected; }
    QString GetSelectedName() const;
    QString GetCurrentProfileUUID() const { return m_currentUuid; }
    // Path of the selected profile's file ("" when none).
    QString GetCurrentProfilePath() const;
    // Count and paths from a fresh read of the list file.
    int GetProfileCount() const;
    QString GetProfilePathAt(int index) const;

    // The names shown in the combo, in list order.
    const std::vector<QString>& Names() const { return m_names; }

    // The profile file of a UUID; empty for a UUID that is not a plain
    // file name (so a damaged list can never point outside the folder).
    QString ProfilePathFor(const QString& uuid) const;
    static bool IsSafeUuid(const QString& uuid);

    // Function tabs whose visibility the device type changes: name and
    // visible flag.
    static std::vector<std::pair<QString, bool>> TabVisibility(int deviceType);

private:
    struct Entry {
        QString name;
        QString uuid;
    };
    // The list file with "profilelist" holding only its usable entries (or
    // the profiles in memory when the file has none), and those entries.
    struct ListRead {
        Json::Value document;
        std::vector<Entry> entries;
        int selectIndex = -1;     // "profileselect" as an index of entries
        bool unparsable = false;  // the file exists but is no JSON object
    };
    ListRead ReadList() const;
    // Takes the entries of a read as the profiles in memory; the selection
    // follows its identifier (or stays at its index when it left the file).
    void TakeEntries(const ListRead& read);
    // Writes the read's document (keeping an unparsable file as ".broken"
    // first); false when nothing was written.
    bool WriteList(const ListRead& read) const;
    static Json::Value MakeEntry(const QString& name, const QString& uuid);
    QString NewUuid() const;
    int FindName(const QString& name, int except = -1) const;
    int FindUuid(const QString& uuid) const;
    bool WriteNewProfileFile(Json::Value document, const QString& name, const QString& uuid) const;
    // Writes the new profile file, then the list with its entry appended.
    ProfileStatus AppendProfile(ListRead& read, const QString& name, Json::Value document,
                                bool select);
    bool HasSelection() const;

    int m_deviceType = 0;
    QString m_userFolder;
    QString m_defaultProfilePath;
    int m_selected = -1;
    QString m_currentUuid;
    std::vector<QString> m_names;
    std::vector<QString> m_uuids;  // parallel to m_names
};

}  // namespace profiles
