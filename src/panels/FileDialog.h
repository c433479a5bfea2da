// Choosing a file to read or to write. Panels and the main window ask
// through IFileDialog, so tests answer in place of a person; QtFileDialog
// is the real one.
#pragma once

#include <QString>

class QWidget;

namespace panels {

// The filter of profile files.
inline constexpr char kProfileFileFilter[] = "Profile Files(*.json)";

class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The file chosen to read, "" when the person cancelled.
    virtual QString GetOpenFileName(QWidget* owner, const QString& title,
                                    const QString& filter) = 0;
    // The file chosen to write, "" when cancelled. `suggestedName` fills
    // the name field; `defaultSuffix` (no dot) is added to a name typed
    // without one.
    virtual QString GetSaveFileName(QWidget* owner, const QString& title, const QString& filter,
                                    const QString& suggestedName, const QString& defaultSuffix) = 0;
};

// Qt's file dialogs, opened in the folder used last (the home folder at
// first).
class QtFileDialog : public IFileDialog {
public:
    QString GetOpenFileName(QWidget* owner, const QString& title, const QString& filter) override;
    QString GetSaveFileName(QWidget* owner, const QString& title, const QString& filter,
                            const QString& suggestedName, const QString& defaultSuffix) override;

private:
    QString StartFolder() const;
    QString lastFolder_;
};

}  // namespace panels
