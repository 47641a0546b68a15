#pragma once
// The phone number field: an edit with its own colours that checks every typed and pasted
// character against its input mode and maximum length.

#include <QLineEdit>
#include <functional>
#include <string>

#include "platform/message_box.h"
#include "platform/message_target.h"

namespace orvane::skin {

// Message posted to the owner for each character typed in phone-keypad mode.
inline constexpr uint32_t WM_NUMBER_FIELD_KEY = platform::WM_USER + 40;

class CColorEdit final : public QLineEdit {
  public:
    // Input modes: 1 and 3 phone keypad (digits, "#", "*"), 2 digits, anything else free text.
    static constexpr int kModePhone = 1;
    static constexpr int kModeDigits = 2;

    struct Owner {
        platform::MessageTarget* messages = nullptr;   // receives WM_NUMBER_FIELD_KEY
        platform::MessageBoxService* boxes = nullptr;  // refused pastes
        std::function<bool()> inCall;                  // the main window is in a call
    };

    explicit CColorEdit(QWidget* parent = nullptr);

    void SetOwner(Owner owner) { owner_ = std::move(owner); }
    void SetBackgroundColor(const QColor& color);
    void SetTextColor(const QColor& color);
    void SetInputMode(int mode) { mode_ = mode; }
    int InputMode() const { return mode_; }
    void SetLengthCheck(bool on) { lengthCheck_ = on; }
    void SetMaxLength(int max_length) { maxLength_ = max_length; }
    int MaxLength() const { return maxLength_; }
    bool LastLengthCheckPassed() const { return lengthPassed_; }

    // Whether the input mode accepts the character (backspace is 0x08).
    bool AcceptsChar(QChar c) const;
    // Handles one typed character as the keyboard would deliver it.
    void TypeChar(QChar c);
    // Pastes the clipboard text if it fits and every character is accepted.
    void PasteChecked();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    bool InCall() const { return owner_.inCall && owner_.inCall(); }
    bool LengthAllows(QChar c);

    Owner owner_;
    int mode_ = 0;
    bool lengthCheck_ = false;
    int maxLength_ = 1024;
    bool lengthPassed_ = true;
};

}  // namespace orvane::skin
