/*
 * Implements the one-line and multi-line text inputs by placing a Qt editor widget inside the
 * skinned control. The inner editor is the focus proxy. Each SetPos insets it by the text padding
 * and border, and a generated style sheet restyles it whenever colours, font or enablement change.
 * An event filter catches the editor's focus changes (and, for the one-line edit, its key
 * presses), wraps them in TEventUI and sends them through Event into DoEvent. DoEvent passes them
 * to the label base and notifies the manager. User edits notify through Qt signals, while text set
 * from code is written straight into the editor.
 */
#include "ui/UIEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTextEdit>

#include "ui/UIManager.h"
#include "ui/UIResourceManager.h"

namespace ui {

namespace {
// Turns an ARGB DWORD into a CSS rgba() string, with alpha as a fraction to three decimals; for
// example 0x80FF0000 gives "rgba(255,0,0,0.502)".
QString cssColor(DWORD c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((c >> 16) & 0xFF)
        .arg((c >> 8) & 0xFF)
        .arg(c & 0xFF)
        .arg(((c >> 24) & 0xFF) / 255.0, 0, 'f', 3);
}
}  // namespace

// The line edit is a Qt child of this control, so it is deleted with it; it has no frame, so the
// control's own border painting stays visible.
CEditUI::CEditUI() : m_edit(new QLineEdit(this)) {
    m_uTextStyle = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    m_edit->setFrame(false);
    m_edit->setMaxLength(m_iMaxChar);
    // Routes the line edit's focus and key events through eventFilter before the line edit handles
    // them.
    m_edit->installEventFilter(this);
    m_edit->setContextMenuPolicy(Qt::DefaultContextMenu);
    setFocusProxy(m_edit);
    // textEdited fires only for user edits, not for setText, so text set from code never sends
    // "textchanged"; using m_edit as the context object ends the connection with the line edit.
    QObject::connect(m_edit, &QLineEdit::textEdited, m_edit, [this](const QString&) {
        if (m_pManager)
            m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_TEXTCHANGED));
    });
    QObject::connect(m_edit, &QLineEdit::returnPressed, m_edit, [this] {
        if (m_pManager)
            m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_RETURN));
    });
    ApplyStyle();
}

QString CEditUI::GetClass() const {
    return QStringLiteral("EditUI");
}
void* CEditUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Edit"))
        return this;
    return CLabelUI::GetInterface(name);
}

// Reads the live content of the line edit; in resource mode m_sText holds the text id, not what is
// shown.
QString CEditUI::GetText() const {
    return m_edit->text();
}

// Tries the tool tip, then the text of the accessible-name id, then the placeholder; text that is
// only whitespace counts as empty.
QString CEditUI::GetAccessibleName() const {
    QString name = GetToolTip();
    if (name.trimmed().isEmpty() && !m_sAccessibleNameId.isEmpty())
        name = CResourceManager::GetInstance()->GetText(m_sAccessibleNameId);
    if (name.trimmed().isEmpty())
        name = m_edit->placeholderText();
    return name.trimmed();
}

// Setting the line edit only when the text differs leaves its cursor and selection alone on
// redundant calls.
void CEditUI::SetText(const QString& text) {
    // A text id is resolved once; the edit holds plain text afterwards.
    const QString shown = m_bResourceText ? CResourceManager::GetInstance()->GetText(text) : text;
    m_sText = text;
    if (m_edit->text() != shown)
        m_edit->setText(shown.left(m_iMaxChar));
    Invalidate();
}

// Resolves the text id and the prompt id again in the current language and pushes the refreshed
// name to the line edit; in resource mode this replaces the edit's content.
void CEditUI::ReloadText() {
    CLabelUI::ReloadText();
    if (m_bResourceText)
        m_edit->setText(CResourceManager::GetInstance()->GetText(m_sText));
    if (m_bPromptId)
        m_edit->setPlaceholderText(CResourceManager::GetInstance()->GetText(m_sPrompt));
    // The line edit inside is what a screen reader lands on: it speaks the
    // edit's name.
    m_edit->setAccessibleName(GetAccessibleName());
}

// The accessible name needs the tool tip and ids from the skin attributes, so it is set here,
// after they are applied.
void CEditUI::DoInit() {
    CLabelUI::DoInit();
    m_edit->setAccessibleName(GetAccessibleName());
}

// For example, 40000 becomes 32767; the limit given to the line edit is never below 1.
void CEditUI::SetMaxChar(int max) {
    m_iMaxChar = std::clamp(max, 0, 32767);
    m_edit->setMaxLength(std::max(1, m_iMaxChar));
}

void CEditUI::SetReadOnly(bool readOnly) {
    m_bReadOnly = readOnly;
    m_edit->setReadOnly(readOnly);
}

void CEditUI::SetPasswordMode(bool on) {
    m_edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

// The validator accepts only the digits 0–9, so no sign can be typed; it is parented to m_edit, so
// Qt deletes it with the line edit.
void CEditUI::SetNumberOnly(bool on) {
    m_bNumberOnly = on;
    if (on)
        m_edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    else
        m_edit->setValidator(nullptr);
}

// Only records the bound; ClampNumber applies it when focus leaves.
void CEditUI::SetMinNumber(int v) {
    m_bHasMin = true;
    m_nMin = v;
}

void CEditUI::SetMaxNumber(int v) {
    m_bHasMax = true;
    m_nMax = v;
}

// m_bPromptId must already say whether text is an id; SetAttribute sets it before calling.
void CEditUI::SetPromptText(const QString& text) {
    m_sPrompt = text;
    m_edit->setPlaceholderText(m_bPromptId ? CResourceManager::GetInstance()->GetText(text) : text);
}

// A negative end means the end of the text, for example SetSel(2, -1) on "hello" selects "llo"; a
// reversed range selects nothing.
void CEditUI::SetSel(int start, int end) {
    if (end < 0)
        end = m_edit->text().size();
    m_edit->setSelection(start, std::max(0, end - start));
}

void CEditUI::SetSelAll() {
    m_edit->selectAll();
}

// ApplyStyle runs again so the style sheet's colours follow the new state.
void CEditUI::SetEnabled(bool enable) {
    CLabelUI::SetEnabled(enable);
    m_edit->setEnabled(enable);
    ApplyStyle();
}

void CEditUI::SetFocus() {
    m_edit->setFocus(Qt::OtherFocusReason);
}

// The line edit is placed in this control's local coordinates, inset by the scaled text padding
// and border; for example a 100x30 control with padding 4 and border 1 gives an edit at (5,5)
// sized 90x20.
void CEditUI::SetPos(const QRect& rc, bool needInvalidate) {
    CLabelUI::SetPos(rc, needInvalidate);
    const TMargins t = GetTextPadding();
    const int b = m_nBorderSize > 0 ? Scale(m_nBorderSize) : 0;
    m_edit->setGeometry(QRect(QPoint(0, 0), rc.size())
                            .adjusted(t.left + b, t.top + b, -t.right - b, -t.bottom - b));
    ApplyStyle();
}

// A colour of 0 means unset: the text colour falls back to the manager's default and then to a
// fixed colour, and the default background of 0 renders fully transparent, so the control's
// painted background shows through.
void CEditUI::ApplyStyle() {
    const DWORD text = m_dwTextColor
                           ? m_dwTextColor
                           : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFFE8EAF0);
    const DWORD disabled = m_dwDisabledTextColor ? m_dwDisabledTextColor : 0xFF5A606C;
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;color:%2;border:none;padding:0;"
                       "selection-background-color:#19C6E6;selection-color:#15171C;}"
                       "QLineEdit:disabled{color:%3;}")
            .arg(cssColor(m_dwNativeBkColor), cssColor(text), cssColor(disabled)));
    if (m_pManager)
        m_edit->setFont(m_pManager->GetFont(m_iFont));
    // Only the alignment bits of m_uTextStyle are passed on; the text flags are dropped.
    m_edit->setAlignment(
        Qt::Alignment(m_uTextStyle & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
}

// Does nothing without a bound, or when the text is empty or not an integer. With min 0 and max
// 10, "50" becomes "10" and "007" becomes "7"; the text is rewritten only when the canonical form
// differs.
void CEditUI::ClampNumber() {
    if (!m_bHasMin && !m_bHasMax)
        return;
    const QString t = m_edit->text().trimmed();
    if (t.isEmpty())
        return;
    bool ok = false;
    long long v = t.toLongLong(&ok);
    if (!ok)
        return;
    if (m_bHasMin && v < m_nMin)
        v = m_nMin;
    if (m_bHasMax && v > m_nMax)
        v = m_nMax;
    if (QString::number(v) != t)
        m_edit->setText(QString::number(v));
}

// Attribute names are case-insensitive, and "minimum"/"maximum" are synonyms of the number bounds.
void CEditUI::SetAttribute(const QString& name, const QString& value) {
    const QString n = name.toLower();
    DWORD c = 0;
    if (n == QLatin1String("readonly")) {
        SetReadOnly(ParseBool(value));
    } else if (n == QLatin1String("numberonly")) {
        SetNumberOnly(ParseBool(value));
    } else if (n == QLatin1String("password")) {
        SetPasswordMode(ParseBool(value));
    } else if (n == QLatin1String("maxchar")) {
        SetMaxChar(value.toInt());
    } else if (n == QLatin1String("minnumber") || n == QLatin1String("minimum")) {
        SetMinNumber(value.toInt());
    } else if (n == QLatin1String("maxnumber") || n == QLatin1String("maximum")) {
        SetMaxNumber(value.toInt());
    } else if (n == QLatin1String("prompttext")) {
        // The id flag is set before SetPromptText, which reads it.
        m_bPromptId = false;
        SetPromptText(value);
    } else if (n == QLatin1String("prompttextid")) {
        m_bPromptId = true;
        SetPromptText(value);
    } else if (n == QLatin1String("nativebkcolor")) {
        // An unparsable colour keeps the previous background.
        if (ParseColor(value, &c))
            m_dwNativeBkColor = c;
        ApplyStyle();
    } else {
        // Label attributes such as the text colour, font and alignment feed the style sheet, so it
        // is rebuilt after them.
        CLabelUI::SetAttribute(name, value);
        ApplyStyle();
    }
}

// Returning true hides the key from the line edit; focus events are never swallowed.
bool CEditUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            TEventUI ev;
            ev.Type = event->type() == QEvent::FocusIn ? UIEVENT_SETFOCUS : UIEVENT_KILLFOCUS;
            ev.qtEvent = event;
            Event(ev);
        } else if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            TEventUI ev;
            ev.Type = UIEVENT_KEYDOWN;
            ev.key = ke->key();
            ev.wKeyState = int(ke->modifiers());
            ev.qtEvent = event;
            Event(ev);
            return ev.qtEvent ==
                   nullptr;  // a derived control may swallow the key by clearing qtEvent
        }
    }
    return CLabelUI::eventFilter(watched, event);
}

// On focus loss the number is clamped before "killfocus" is sent, so listeners read the clamped
// text.
void CEditUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SETFOCUS) {
        CLabelUI::DoEvent(event);
        if (m_pManager)
            m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_SETFOCUS));
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        ClampNumber();
        CLabelUI::DoEvent(event);
        if (m_pManager)
            m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_KILLFOCUS));
        return;
    }
    // The key skips the base handling while qtEvent stays set, so eventFilter lets it reach the
    // line edit.
    if (event.Type == UIEVENT_KEYDOWN)
        return;  // the line edit handles keys
    CLabelUI::DoEvent(event);
}

void CEditUI::PaintText(QPainter&) {
    // The line edit draws the text.
}

// ---- Rich edit ----

CRichEditUI::CRichEditUI() : m_edit(new QTextEdit(this)) {
    // Rich text is refused, so pasted content arrives as plain text.
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setAcceptRichText(false);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    // textChanged also fires for text set from code, so m_bSettingText silences SetText,
    // AppendText and the truncation below. With a limit of 10, pasting 15 characters keeps the
    // first 10, moves the cursor to the end and sends one "textchanged".
    QObject::connect(m_edit, &QTextEdit::textChanged, m_edit, [this] {
        if (m_bSettingText)
            return;
        if (m_iLimit > 0 && m_edit->toPlainText().size() > m_iLimit) {
            m_bSettingText = true;
            m_edit->setPlainText(m_edit->toPlainText().left(m_iLimit));
            m_edit->moveCursor(QTextCursor::End);
            m_bSettingText = false;
        }
        if (m_pManager)
            m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_TEXTCHANGED));
    });
    ApplyStyle();
}

QString CRichEditUI::GetClass() const {
    return QStringLiteral("RichEditUI");
}
void* CRichEditUI::GetInterface(const QString& name) {
    if (name == QLatin1String("RichEdit"))
        return this;
    return CLabelUI::GetInterface(name);
}

QString CRichEditUI::GetText() const {
    return m_edit->toPlainText();
}

// The raw text or id is kept in m_sText; the shown text is resolved and cut to the limit.
void CRichEditUI::SetText(const QString& text) {
    m_sText = text;
    const QString shown = m_bResourceText ? CResourceManager::GetInstance()->GetText(text) : text;
    m_bSettingText = true;
    m_edit->setPlainText(m_iLimit > 0 ? shown.left(m_iLimit) : shown);
    m_bSettingText = false;
}

// With the guard set, appended text is neither limited nor notified.
void CRichEditUI::AppendText(const QString& text) {
    m_bSettingText = true;
    m_edit->moveCursor(QTextCursor::End);
    m_edit->insertPlainText(text);
    m_bSettingText = false;
}

void CRichEditUI::SetReadOnly(bool readOnly) {
    m_bReadOnly = readOnly;
    m_edit->setReadOnly(readOnly);
}

void CRichEditUI::SetEnabled(bool enable) {
    CLabelUI::SetEnabled(enable);
    m_edit->setEnabled(enable);
}

void CRichEditUI::SetFocus() {
    m_edit->setFocus(Qt::OtherFocusReason);
}

void CRichEditUI::SetPos(const QRect& rc, bool needInvalidate) {
    CLabelUI::SetPos(rc, needInvalidate);
    const TMargins t = GetTextPadding();
    const int b = m_nBorderSize > 0 ? Scale(m_nBorderSize) : 0;
    m_edit->setGeometry(QRect(QPoint(0, 0), rc.size())
                            .adjusted(t.left + b, t.top + b, -t.right - b, -t.bottom - b));
    ApplyStyle();
}

// The background is always transparent, so the control's own background painting shows.
void CRichEditUI::ApplyStyle() {
    const DWORD text = m_dwTextColor
                           ? m_dwTextColor
                           : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFFE8EAF0);
    m_edit->setStyleSheet(
        QStringLiteral("QTextEdit{background:transparent;color:%1;border:none;"
                       "selection-background-color:#19C6E6;selection-color:#15171C;}")
            .arg(cssColor(text)));
    if (m_pManager)
        m_edit->setFont(m_pManager->GetFont(m_iFont));
}

void CRichEditUI::SetAttribute(const QString& name, const QString& value) {
    const QString n = name.toLower();
    if (n == QLatin1String("readonly")) {
        SetReadOnly(ParseBool(value));
    } else if (n == QLatin1String("limittext") || n == QLatin1String("maxchar")) {
        SetLimitText(value.toInt());
    } else if (n == QLatin1String("text") || n == QLatin1String("textid")) {
        CLabelUI::SetAttribute(name, value);
        SetText(m_sText);
    } else {
        CLabelUI::SetAttribute(name, value);
        ApplyStyle();
    }
}

// Watches only focus changes; keys go straight to the text edit.
bool CRichEditUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        TEventUI ev;
        ev.Type = event->type() == QEvent::FocusIn ? UIEVENT_SETFOCUS : UIEVENT_KILLFOCUS;
        ev.qtEvent = event;
        Event(ev);
    }
    return CLabelUI::eventFilter(watched, event);
}

void CRichEditUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) {
        CLabelUI::DoEvent(event);
        if (m_pManager)
            m_pManager->SendNotify(
                this, QString::fromLatin1(event.Type == UIEVENT_SETFOCUS ? DUI_MSGTYPE_SETFOCUS
                                                                         : DUI_MSGTYPE_KILLFOCUS));
        return;
    }
    CLabelUI::DoEvent(event);
}

}  // namespace ui
