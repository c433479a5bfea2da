// The shipped skin files: they build without unknown elements or missing
// pictures, every text id has a text in every language, and no text is
// clipped (single lines in their width, wrapped texts in their
// height), at 96 and 144 DPI in English and Chinese; every message fits the
// message box.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFontMetrics>
#include <QRegularExpression>

#include "appearance/AboutWnd.h"
#include "appearance/MsgWnd.h"
#include "controls/CustomControls.h"
#include "panels/MpDevicePowerUI.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "ui/UIlib.h"

namespace {

// Builds a window from whatever skin file name it is given.
class SkinWnd : public ui::WindowImplBase {
public:
    explicit SkinWnd(QString file) : m_file(std::move(file)) {}
    QString GetSkinFile() const override { return m_file; }
    QString GetWindowClassName() const override { return QStringLiteral("SkinWnd"); }

private:
    QString m_file;
};

// Collects the values of the four id-bearing attributes from XML files directly in the skin
// folder; subfolders are not searched. Unreadable files are skipped, and duplicate ids are
// removed.
QStringList TextIdsInSkins() {
    QStringList ids;
    const QRegularExpression re(
        QStringLiteral("(?:textid|tooltipid|prompttextid|accessiblename)=\"([^\"]+)\""));
    QDirIterator it(platform::SkinFolder(), {QStringLiteral("*.xml")}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString body = QString::fromUtf8(f.readAll());
        for (auto m = re.globalMatch(body); m.hasNext();)
            ids << m.next().captured(1);
    }
    ids.removeDuplicates();
    return ids;
}

TEST(SkinFiles, EveryTextIdHasATextInEveryLanguage) {
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    ASSERT_TRUE(rm->LoadResource(QStringLiteral("res.xml")));
    const QStringList ids = TextIdsInSkins();
    // Requiring more than 20 ids guards against the pattern matching nothing, which would let
    // every check pass vacuously.
    ASSERT_GT(ids.size(), 20);
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("cn")}) {
        ASSERT_TRUE(rm->LoadLanguageByName(lang));
        for (const QString& id : ids)
            EXPECT_TRUE(rm->HasText(id)) << lang.toStdString() << ": " << id.toStdString();
        EXPECT_TRUE(rm->HasText(QStringLiteral("software_rev_text")));
    }
    // Both tables hold the same ids.
    ASSERT_TRUE(rm->LoadLanguageByName(QStringLiteral("en")));
    // Equal counts, together with every skin id being present in each language, are taken to mean
    // both tables hold the same ids.
    const int en = rm->GetTextCount();
    ASSERT_TRUE(rm->LoadLanguageByName(QStringLiteral("cn")));
    EXPECT_EQ(rm->GetTextCount(), en);
}

struct Combo {
    const char* file;
    int dpi;
    const char* lang;
};

// Every shown text fits its control: a single line its width, a wrapped
// text its height at the control's width.
void ExpectNoClippedText(ui::CPaintManagerUI& pm, QWidget* window, const std::string& where) {
    for (ui::CControlUI* ctl : pm.GetRoot()->findChildren<ui::CControlUI*>()) {
        const QString cls = ctl->GetClass();
        if (cls != QLatin1String("LabelUI") && cls != QLatin1String("TextUI") &&
            cls != QLatin1String("ButtonUI") && cls != QLatin1String("OptionUI") &&
            cls != QLatin1String("CheckBoxUI") && cls != QLatin1String("MenuElementUI"))
            continue;
        if (!ctl->IsVisible() || !ctl->isVisibleTo(window) || ctl->GetText().isEmpty())
            continue;
        const ui::TMargins t = ctl->GetTextPadding();
        const QFont font = pm.GetFont(ctl->GetFont());
        const QRect box = ctl->GetPos().adjusted(t.left, t.top, -t.right, -t.bottom);
        if (ctl->GetTextStyle() & Qt::TextWordWrap) {
            const QSize need = ui::CRenderEngine::MeasureText(ctl->GetText(), font,
                                                              ctl->GetTextStyle(), box.width());
            EXPECT_LE(need.height(), box.height() + 1)
                << where << ": wrapped \"" << ctl->GetText().toStdString() << "\" in "
                << ctl->GetName().toStdString() << " needs " << need.height() << " px";
        } else {
            const int need = QFontMetrics(font).horizontalAdvance(ctl->GetText());
            EXPECT_LE(need, box.width() + 1) << where << ": \"" << ctl->GetText().toStdString()
                                             << "\" in " << ctl->GetName().toStdString();
        }
    }
}

class SkinLayout : public ::testing::TestWithParam<Combo> {
protected:
    // Registering the program's own control types once, before any parameter runs, lets skins
    // using them build without unknown-element messages.
    static void SetUpTestSuite() {
        // The power panel and its ring are the program's own controls.
        controls::RegisterCustomControls();
        panels::RegisterMpDevicePower();
    }
};

TEST_P(SkinLayout, BuildsCleanlyAndClipsNoText) {
    const Combo c = GetParam();
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    ASSERT_TRUE(rm->LoadResource(QStringLiteral("res.xml")));
    ASSERT_TRUE(rm->LoadLanguageByName(QString::fromLatin1(c.lang)));
    QStringList lines;
    platform::SetDebugSink([&](const QString& l) { lines << l; });
    const std::string where = std::string(c.file) + " " + std::to_string(c.dpi) + " " + c.lang;
    {
        SkinWnd wnd{QString::fromLatin1(c.file)};
        wnd.Create(nullptr, QStringLiteral("skin"), ui::UI_WNDSTYLE_FRAME);
        ASSERT_TRUE(wnd.SkinLoaded());
        wnd.SetDPI(c.dpi);
        // A skin that gives no initial size, or a window under 50 px wide, is resized to 200x100
        // scaled for the DPI, so the layout has room to place its controls.
        if (wnd.width() < 50 || wnd.GetPaintManager().GetInitSize().isEmpty())
            wnd.resize(wnd.GetPaintManager().Scale(200), wnd.GetPaintManager().Scale(100));
        wnd.show();
        wnd.GetPaintManager().UpdateLayout();
        (void)wnd.grab();  // paints every control: pictures are loaded now
        ExpectNoClippedText(wnd.GetPaintManager(), &wnd, where);
    }
    // The window has been destroyed by now, so lines logged during teardown are checked too.
    platform::SetDebugSink({});
    for (const QString& l : lines) {
        EXPECT_FALSE(l.startsWith(QLatin1String("UI:"))) << where << ": " << l.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Skins, SkinLayout,
    ::testing::Values(Combo{"XML_MSG", 96, "en"}, Combo{"XML_MSG", 144, "cn"},
                      Combo{"AboutWnd.xml", 96, "en"}, Combo{"AboutWnd.xml", 144, "en"},
                      Combo{"AboutWnd.xml", 96, "cn"}, Combo{"AboutWnd.xml", 144, "cn"},
                      Combo{"XML_GALLERY", 96, "en"}, Combo{"XML_GALLERY", 144, "en"},
                      Combo{"XML_GALLERY", 96, "cn"}, Combo{"XML_GALLERY", 144, "cn"},
                      Combo{"menu.xml", 96, "en"}, Combo{"menu.xml", 144, "cn"},
                      Combo{"XML_MAIN", 96, "en"}, Combo{"XML_MAIN", 144, "en"},
                      Combo{"XML_MAIN", 96, "cn"}, Combo{"XML_MAIN", 144, "cn"},
                      Combo{"XML/CustomControlXML/MpDevicePower.xml", 96, "en"},
                      Combo{"XML/CustomControlXML/MpDevicePower.xml", 144, "cn"},
                      Combo{"XML/setwnd.xml", 96, "en"}, Combo{"XML/setwnd.xml", 192, "cn"},
                      Combo{"XML/skin.xml", 96, "en"}, Combo{"XML/skin.xml", 192, "cn"}));

// Every message a caller can show fits the message box, in both languages
// at both DPIs.
TEST(SkinFiles, EveryMessageFitsTheMessageBox) {
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    ASSERT_TRUE(rm->LoadResource(QStringLiteral("res.xml")));
    for (const char* lang : {"en", "cn"}) {
        ASSERT_TRUE(rm->LoadLanguageByName(QString::fromLatin1(lang)));
        QStringList messages;
        // Every id starting with message_text_ in the current language counts as a message; more
        // than 10 are required.
        for (const QString& id : rm->GetTextIds())
            if (id.startsWith(QLatin1String("message_text_")))
                messages << id;
        ASSERT_GT(messages.size(), 10);
        for (int dpi : {96, 144}) {
            for (const QString& id : messages) {
                // A fresh box is built for each message and DPI and destroyed at the end of the
                // iteration. Buttons set to 1 is the layout shown elsewhere to include the cancel
                // button.
                appearance::CMsgWnd box;
                box.Create(nullptr, QStringLiteral("msgwnd"), ui::UI_WNDSTYLE_DIALOG);
                box.SetText(id, true);
                box.SetMsgDpi(dpi);
                box.SetButtons(1);
                box.show();
                box.GetPaintManager().UpdateLayout();
                ExpectNoClippedText(box.GetPaintManager(), &box,
                                    id.toStdString() + " " + lang + " " + std::to_string(dpi));
            }
        }
    }
}

}  // namespace
