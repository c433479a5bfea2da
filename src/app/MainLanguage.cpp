/*
 * Reads the language list from Language.config, picks the start language from the stored setting
 * or the desktop locale, and sets up the font table and face substitutions. MainLanguage::Apply
 * ties these together: it finds the entry by index, replaces the fonts only when the switch needs
 * it, loads the entry's table into the resource manager and reloads every text. The list file is
 * read again on each lookup, so every index means a position among the entries that file yields at
 * that moment. InstallFontSubstitutions stores the brand face that ApplyMainFontTable later uses
 * for kBrandFontId.
 */
#include "app/MainLanguage.h"

#include "platform/Debug.h"
#include "platform/Folders.h"
#include "platform/Settings.h"
#include "profiles/JsonFile.h"
#include "ui/UIManager.h"
#include "ui/UIResourceManager.h"

#include <QFileInfo>
#include <QFont>
#include <QLocale>

namespace app {

namespace {
// The first brand face given to InstallFontSubstitutions, or empty before that call or when the
// brand list is empty.
QString g_brandFace;
}

QString LanguageListPath() {
    return platform::GetDefaultDataFolder() + QStringLiteral("Language.config");
}

std::vector<LanguageEntry> ReadLanguageList(const QString& path) {
    std::vector<LanguageEntry> list;
    const Json::Value doc = profiles::readjsonFile(path);
    if (!doc.isObject() || !doc["Language"].isArray())
        return list;
    for (const Json::Value& v : doc["Language"]) {
        if (!v.isObject())
            continue;
        LanguageEntry e;
        e.name = QString::fromStdString(
            v["Language_name"].isString() ? v["Language_name"].asString() : "");
        e.file = QString::fromStdString(
            v["Language_file"].isString() ? v["Language_file"].asString() : "");
        // A missing or non-integer id becomes 0, and a missing name or file becomes empty, which
        // drops the entry below; indexes therefore count only the kept entries.
        e.id = v["Language_ID"].isIntegral() ? v["Language_ID"].asInt() : 0;
        e.textId = QString::fromStdString(
            v["Language_text"].isString() ? v["Language_text"].asString() : "");
        if (e.name.isEmpty() || e.file.isEmpty())
            continue;
        list.push_back(e);
    }
    return list;
}

int LoadLanguageIndex() {
    bool ok = false;
    // A setting that does not convert to an int gives index 0 without reading the list.
    const int stored = platform::ReadSetting(QStringLiteral("LANGUAGE")).toInt(&ok);
    if (!ok)
        return 0;
    const auto list = ReadLanguageList(LanguageListPath());
    // Matches by stored id, not by position: for example, a stored id 7 on the third kept entry
    // gives index 2.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == stored)
            return int(i);
    }
    return 0;
}

bool HasStoredLanguage() {
    return platform::ReadSetting(QStringLiteral("LANGUAGE")).isValid();
}

QString DesktopLanguageName(const QStringList& uiLanguages) {
    const QString first = uiLanguages.isEmpty() ? QString() : uiLanguages.first();
    // Only the first preferred language counts: "zh", "zh-TW" and "ZH_hk" match, while "zhx" or a
    // later "zh" entry behind "en-US" gives "en_US".
    const bool chinese = first.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0 ||
                         first.startsWith(QLatin1String("zh-"), Qt::CaseInsensitive) ||
                         first.startsWith(QLatin1String("zh_"), Qt::CaseInsensitive);
    return chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US");
}

int StartLanguageIndex() {
    if (HasStoredLanguage())
        return LoadLanguageIndex();
    const int desktop = FindLanguageIndex(DesktopLanguageName(QLocale::system().uiLanguages()));
    // FindLanguageIndex gives -1 when the list has no entry of that name; index 0 is used then.
    return desktop >= 0 ? desktop : 0;
}

QStringList KnownLanguageNames() {
    QStringList names;
    for (const LanguageEntry& e : ReadLanguageList(LanguageListPath()))
        names << e.name;
    return names;
}

int FindLanguageIndex(const QString& name) {
    const auto list = ReadLanguageList(LanguageListPath());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString FaceForLanguageIndex(int index) {
    // Index 15 gets the Thai face, indexes 0 and 2 get their CJK faces, and every other index
    // shares one face.
    switch (index) {
        case 15:
            return QStringLiteral("Noto Sans Thai");
        case 0:
            return QStringLiteral("汉仪菱心体简");
        case 2:
            return QStringLiteral("Noto Sans CJK TC Regular");
        default:
            return QStringLiteral("Verdana Unicode MS");
    }
}

bool LanguageChangesFonts(int current, int next) {
    auto special = [](int i) { return i == 15 || i == 0 || i == 2; };
    // The table is rebuilt when either side uses one of the special faces, or on the first Apply
    // (current -1); for example, 1 to 3 keeps the fonts, while 3 to 15 or 0 to 1 rebuilds them.
    return special(next) || special(current) || current == -1;
}

void ApplyMainFontTable(ui::CPaintManagerUI& pm, const QString& face) {
    struct Row {
        int id;
        int size;
        bool bold;
        bool underline;
    };
    static constexpr Row kTable[] = {
        {0, 15, false, false}, {1, 14, false, true},   {2, 18, false, false},
        {3, 30, false, false}, {4, 16, false, false},  {5, 20, false, false},
        {6, 22, false, false}, {7, 14, false, false},  {8, 12, false, false},
        {9, 11, false, false}, {10, 10, false, false}, {11, 28, false, false},
        {50, 18, true, false},
    };
    // Clearing first makes the table a replacement, so ids from an earlier face do not survive.
    pm.RemoveAllFonts();
    pm.SetDefaultFont(face, 14);
    for (const Row& r : kTable)
        pm.AddFont(r.id, face, r.size, r.bold, r.underline);
    // Before InstallFontSubstitutions has stored a brand face, the brand id falls back to the
    // table's face.
    pm.AddFont(kBrandFontId, BrandFace().isEmpty() ? face : BrandFace(), 18, true);
}

void InstallFontSubstitutions(const QStringList& simplifiedChinese, const QStringList& brand,
                              const QStringList& thai, const QStringList& traditionalChinese) {
    auto first = [](const QStringList& l) { return l.isEmpty() ? QString() : l.first(); };
    // Latin text first, then the CJK faces for the characters Latin faces lack.
    QStringList latin;
    if (!first(brand).isEmpty())
        latin << first(brand);
    QStringList cjk;
    if (!first(simplifiedChinese).isEmpty())
        cjk << first(simplifiedChinese);
    if (!first(traditionalChinese).isEmpty())
        cjk << first(traditionalChinese);
    // Each list is ordered as fallbacks: the brand face for Latin text first, then the simplified
    // and the traditional CJK faces.
    QFont::insertSubstitutions(QStringLiteral("汉仪菱心体简"), latin + cjk);
    QFont::insertSubstitutions(QStringLiteral("Verdana Unicode MS"), latin + cjk);
    QStringList tc;
    if (!first(traditionalChinese).isEmpty())
        tc << first(traditionalChinese);
    // The traditional face comes ahead of the simplified one for this face, so shared characters
    // take the traditional forms.
    QFont::insertSubstitutions(QStringLiteral("Noto Sans CJK TC Regular"), latin + tc + cjk);
    // Without a Thai face no substitution is installed for the Thai family.
    if (!first(thai).isEmpty())
        QFont::insertSubstitutions(QStringLiteral("Noto Sans Thai"),
                                   QStringList{first(thai)} + latin + cjk);
    g_brandFace = first(brand);
}

QString BrandFace() {
    return g_brandFace;
}

QString LanguageTableFile(const LanguageEntry& entry) {
    // "Language_file" is relative to the skin folder.
    return platform::NormalizeRelativePath(entry.file);
}

bool MainLanguage::Apply(ui::CPaintManagerUI& pm, int index, bool persist) {
    // Asking for the current index succeeds at once without touching fonts, texts or the stored
    // setting.
    if (index == current_)
        return true;
    const auto list = ReadLanguageList(LanguageListPath());
    if (index < 0 || index >= int(list.size())) {
        platform::DebugLineF("language index %d has no entry", index);
        return false;
    }
    // Fonts are switched before current_ changes, because LanguageChangesFonts compares the old
    // index with the new one.
    if (LanguageChangesFonts(current_, index))
        ApplyMainFontTable(pm, FaceForLanguageIndex(index));
    current_ = index;
    const LanguageEntry& e = list[std::size_t(index)];
    auto* rm = ui::CResourceManager::GetInstance();
    rm->SetLanguage(e.name);
    const QString table = LanguageTableFile(e);
    // A missing or failing table is only logged; the language name is still set and texts are
    // reloaded, so the call still returns true.
    if (table.isEmpty() || !rm->LoadLanguage(table))
        platform::DebugLine(QStringLiteral("language table %1 not loaded").arg(e.file));
    rm->ReloadText();
    platform::DebugLine(QStringLiteral("language %1").arg(e.name));
    // The setting stores the entry's id rather than the index, which LoadLanguageIndex maps back
    // to a position; the debug line is written only when the write succeeds.
    if (persist && platform::WriteSetting(QStringLiteral("LANGUAGE"), e.id))
        platform::DebugLine(QStringLiteral("写成功！"));
    pm.NeedUpdate();
    pm.Invalidate();
    return true;
}

}  // namespace app
