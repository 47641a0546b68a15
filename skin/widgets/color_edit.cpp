/*
 * A frameless line edit with set colours. Typed characters go through TypeChar, which filters them
 * by mode_ and, if lengthCheck_ is set, by length, and beeps on a refusal. Pastes from keys or the
 * context menu go through PasteChecked, which checks the trimmed clipboard text as a whole and
 * shows a warning from CMessagesMap when it fails. In phone mode, every accepted key is posted to
 * owner_.messages, and during a call the key is not put into the text.
 */
#include "skin/widgets/color_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "skin/messages_map.h"

namespace orvane::skin {
namespace {

// Backspace is passed through TypeChar as a character, so it is filtered and posted like typed
// keys.
constexpr QChar kBackspace(0x08);

// Only tabs, CRs, LFs and spaces are removed, and only at the two ends. Blanks inside the text
// stay.
QString TrimPasted(const QString& text) {
    const auto blank = [](QChar c) { return c == u'\t' || c == u'\r' || c == u'\n' || c == u' '; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start])) {
        ++start;
    }
    while (end > start && blank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

}  // namespace

CColorEdit::CColorEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    SetBackgroundColor(QApplication::palette().color(QPalette::Button));
    SetTextColor(Qt::black);
}

void CColorEdit::SetBackgroundColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void CColorEdit::SetTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

bool CColorEdit::AcceptsChar(QChar c) const {
    const bool digit = c >= u'0' && c <= u'9';
    switch (mode_) {
        // Modes 1 and 3 take digits, '#', '*' and backspace. Mode 2 takes digits and backspace.
        // Any other mode takes every character.
        case 1:
        case 3:
            return digit || c == kBackspace || c == u'#' || c == u'*';
        case 2:
            return digit || c == kBackspace;
        default:
            return true;
    }
}

bool CColorEdit::LengthAllows(QChar c) {
    const int length = static_cast<int>(text().size());
    // With maxLength_ 10, a 9-character text accepts one more character. A 10-character text
    // refuses anything but backspace. The result is also kept in lengthPassed_.
    lengthPassed_ = maxLength_ >= length + 1 || c == kBackspace ||
                    (mode_ == kModePhone && InCall() && maxLength_ >= length + 2);
    return lengthPassed_;
}

void CColorEdit::TypeChar(QChar c) {
    if (!AcceptsChar(c) || (lengthCheck_ && !LengthAllows(c))) {
        QApplication::beep();
        return;
    }
    if (mode_ == kModePhone) {
        // The key is posted with the same code in both parameters, before it is inserted. During a
        // call the text itself stays unchanged.
        platform::post(owner_.messages, WM_NUMBER_FIELD_KEY, c.unicode(), c.unicode());
        if (InCall()) {
            return;
        }
    }
    if (c == kBackspace) {
        backspace();
    } else {
        insert(QString(c));
    }
}

void CColorEdit::PasteChecked() {
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty()) {
        return;
    }
    const QString pasted = TrimPasted(clip);
    // The selected text will be replaced, so it does not count. Text 8 long, a 4-character paste
    // and 2 selected give 10.
    const qsizetype after = text().size() + pasted.size() - selectedText().size();
    lengthPassed_ = maxLength_ >= after;
    bool chars_ok = true;
    for (QChar c : pasted) {
        // Every pasted character must pass. In a mode that accepts everything, only the length can
        // fail.
        chars_ok = chars_ok && AcceptsChar(c);
    }
    if (lengthPassed_ && chars_ok) {
        insert(pasted);
        return;
    }
    // A length failure is reported ahead of a bad character.
    const char* key = !lengthPassed_         ? "TEXT_TOO_LONG"
                      : mode_ == kModeDigits ? "NUM_INVALID"
                                             : "PHONE_NUM_INVALID";
    const std::string text = CMessagesMap::Instance().GetText(key);
    if (owner_.boxes != nullptr) {
        // No box is shown when owner_.boxes is null. The same text fills both of the first two
        // fields.
        owner_.boxes->show({text, text, platform::MessageBoxIcon::Warning});
    }
    lengthPassed_ = true;
}

void CColorEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Backspace goes through TypeChar so that phone mode posts it as well.
    if (event->key() == Qt::Key_Backspace) {
        TypeChar(kBackspace);
        return;
    }
    const QString typed = event->text();
    // Anything that is not one printable character without Ctrl or Alt goes to QLineEdit
    // unfiltered: arrows, Delete, shortcuts.
    const bool printable = typed.size() == 1 && typed[0].isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!printable) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    TypeChar(typed[0]);
}

void CColorEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is owned here and deleted once exec returns.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The standard Paste would skip the checks.
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // All connections to the standard action's triggered signal are removed before the checked
        // paste is connected.
        QObject::disconnect(paste, &QAction::triggered, nullptr, nullptr);
        QObject::connect(paste, &QAction::triggered, this, [this] { PasteChecked(); });
    }
    menu->exec(event->globalPos());
}

}  // namespace orvane::skin
