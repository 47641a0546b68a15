// The main window's commands: skin buttons, the keyboard, the volume sliders, the skin's popup
// menus and their commands, and the texts looked up again after a change of language.
#include <QKeyEvent>
#include <QMenu>

#include "records/recent_numbers.h"
#include "services/service_messages.h"
#include "sip/sip_client.h"
#include "skin/widgets/color_edit.h"
#include "skin/widgets/skin_button.h"
#include "ui/language_text.h"
#include "ui/orvane_dlg.h"
#include "ui/tray/taskbar_notifier.h"
#include "ui/tray/tray_icon.h"

namespace orvane::ui {
namespace {

// Routes the main window's input to its actions. OnSkinButton turns a skin button number into a
// keypad character, a link page or a named command, and the keyboard, mouse and volume hooks feed
// into the same paths. OnMenuInfo builds the three skin popup menus one entry at a time and gives
// each action a command number. OnMenuCommand resolves that number against the recent numbers
// first, then the tray commands, then the skin menu slots, and RunMenuSlot replays a slot's type
// as a button press. ReapplyTexts refreshes the tooltips, menu 1's texts and the tray tip.
enum Button : int {
    kButtonMinimise = 13,
    kButtonClose = 14,
    kButtonMicOff = 15,
    kButtonSpeakerOff = 16,
    kButtonSettings = 17,
    kButtonLogin = 18,
    kButtonRecentNumbers = 19,
    kButtonCall = 20,
    kButtonClear = 21,
    kButtonHangUp = 22,
    kButtonPhoneBook = 25,
    kButtonMenu1 = 33,
    kButtonMenu3 = 35,
    kButtonPrevious = 36,
    kButtonAbout = 37,
    kButtonCallLog = 38,
    kButtonTextMessages = 39,
    kButtonRingTones = 40,
};

// Skin popup menu commands: menu 1 from 32803, menu 2 from 32813, menu 3 from 32823.
constexpr int kSkinMenuFirstCommand = 32803;
// Each menu reserves ten command numbers, and OnMenuInfo drops positions outside 0 to 9, so one
// menu's commands never reach the next menu's range.
constexpr int kSkinMenuSize = 10;

// The character of dial-pad buttons 1 to 12.
char KeypadChar(int number) {
    // Buttons map by position: 10 is '*', 11 is '0' and 12 is '#'. Any other number gives '\0',
    // which OnSkinButton reads as no key.
    static constexpr char kKeys[] = "123456789*0#";
    return number >= 1 && number <= 12 ? kKeys[number - 1] : '\0';
}

// Buttons 23, 24 and 26 to 32 open web pages; 25, which lies between them, is the phone book.
bool IsLinkButton(int number) {
    return number == 23 || number == 24 || (number >= 26 && number <= 32);
}

}  // namespace

// Keypad and link buttons are handled before the switch, so their numbers never reach it. Numbers
// with no case that fall outside 33 to 35 are ignored, and left and bottom are used only to place
// a menu popup.
void COrvaneDlg::OnSkinButton(int number, int left, int bottom) {
    if (const char key = KeypadChar(number); key != '\0') {
        numberField_->TypeChar(QChar(key));
        return;
    }
    if (IsLinkButton(number)) {
        OpenLinkButtonPage(number);
        return;
    }
    switch (number) {
        case kButtonMinimise:
            // The window only hides and the program keeps running; the message and ringtone notice
            // flags are cleared at the same time.
            Notify(LanguageText("IDS_NOTIFICATION_ALERADY_RUNNING"));
            messageNotice_ = false;
            ringtoneNotice_ = false;
            hide();
            return;
        case kButtonClose:
            // Close is refused while a call is up. Otherwise WM_CLOSE is posted rather than
            // handled here, so the close runs from the message loop after this handler returns.
            if (!logic_->CallActive()) {
                Messages().post(services::WM_CLOSE, 0, 0);
            }
            return;
        case kButtonMicOff:
        case kButtonSpeakerOff: {
            // Both buttons mute by sending volume 0 to the client and moving the matching slider
            // to 0, so the skin shows the same level.
            const bool mic = number == kButtonMicOff;
            SendVolume(mic ? skin::kVolumeMicrophone : skin::kVolumeSpeaker, 0);
            SetTrackbarPosition(mic ? "TRACKBAR_MIC" : "TRACKBAR_SP", 0);
            return;
        }
        case kButtonSettings:
            OpenSettings();
            return;
        case kButtonLogin:
            ChangeUser();
            return;
        case kButtonRecentNumbers:
            ShowRecentNumbersMenu();
            return;
        case kButtonCall:
            Dial();
            return;
        case kButtonClear:
            numberField_->clear();
            return;
        case kButtonHangUp:
            logic_->HangUp();
            return;
        case kButtonPhoneBook:
            OpenPhoneBook();
            return;
        case kButtonPrevious:
            // Puts previousNumber_ into the number field and dials it, just as button 20 would.
            numberField_->setText(QString::fromStdString(previousNumber_));
            Dial();
            return;
        case kButtonAbout:
            OpenAbout();
            return;
        case kButtonCallLog:
            OpenCallLog();
            return;
        case kButtonTextMessages:
            OpenTextMessages();
            return;
        case kButtonRingTones:
            OpenRingTones();
            return;
        default:
            // Buttons 33, 34 and 35 open skin menus 0, 1 and 2 at (left, bottom) in window
            // coordinates.
            if (number >= kButtonMenu1 && number <= kButtonMenu3) {
                ShowSkinMenu(number - kButtonMenu1, left, bottom);
            }
            return;
    }
}

void COrvaneDlg::keyPressEvent(QKeyEvent* event) {
    // Return or Enter dials only while no call is up, and the key is consumed either way, so it
    // never reaches CSkinDialog's key handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!logic_->CallActive()) {
            Dial();
        }
        return;
    }
    CSkinDialog::keyPressEvent(event);
}

// The focus moves to the number field before the base handler runs, so typing after any click on
// the window lands there.
void COrvaneDlg::mousePressEvent(QMouseEvent* event) {
    numberField_->setFocus();
    CSkinDialog::mousePressEvent(event);
}

void COrvaneDlg::mouseMoveEvent(QMouseEvent* event) {
    numberField_->setFocus();
    CSkinDialog::mouseMoveEvent(event);
}

// The base reject is not called, so Esc never closes the dialog.
void COrvaneDlg::reject() {
    // Esc hangs up, as the hang-up button.
    logic_->HangUp();
}

void COrvaneDlg::OnVolumeChanged(int kind, int value) {
    numberField_->setFocus();
    SendVolume(kind, value);
}

void COrvaneDlg::AfterLabelClicked() {
    numberField_->setFocus();
}

// Does nothing before the SIP client exists, and ignores any kind other than microphone or
// speaker.
void COrvaneDlg::SendVolume(int kind, int value) {
    if (!client_) {
        return;
    }
    if (kind == skin::kVolumeMicrophone) {
        client_->SetMicVolume(value);
    } else if (kind == skin::kVolumeSpeaker) {
        client_->SetSpeakerVolume(value);
    }
}

// Entries are appended in the order of the calls, while the command comes from the position: menu
// 2, position 4 gives 32803 + 10 + 4 = 32817.
void COrvaneDlg::OnMenuInfo(int menu, int position, std::string name, std::string type,
                            std::string link) {
    if (menu < 1 || menu > 3 || position < 0 || position >= kSkinMenuSize) {
        return;
    }
    auto& skin_menu = skinMenus_[static_cast<size_t>(menu - 1)];
    if (!skin_menu.menu) {
        skin_menu.menu = std::make_unique<QMenu>(this);
    }
    // A name of "-" adds a separator and an empty slot of type 0, which FindMenuSlot skips.
    if (name == "-") {
        skin_menu.menu->addSeparator();
        skin_menu.entries.emplace_back();
        return;
    }
    MenuSlot slot;
    // atoi yields 0 for text that is not a number, so such an entry gets type 0 and can never be
    // run.
    slot.type = std::atoi(type.c_str());
    slot.link = std::atoi(link.c_str());
    slot.text = LanguageText(name);
    slot.command = kSkinMenuFirstCommand + (menu - 1) * kSkinMenuSize + position;
    const int command = slot.command;
    QAction* action = skin_menu.menu->addAction(QString::fromStdString(slot.text), this,
                                                [this, command] { OnMenuCommand(command); });
    // The action is kept so that ReapplyTexts can change its text later.
    slot.action = action;
    skin_menu.entries.push_back(std::move(slot));
}

void COrvaneDlg::ShowSkinMenu(int index, int left, int bottom) {
    auto& skin_menu = skinMenus_[static_cast<size_t>(index)];
    if (skin_menu.menu) {
        skin_menu.menu->popup(mapToGlobal(QPoint(left, bottom)));
    }
}

// Slots of type 0 never match and the first match wins; nullptr means no skin menu owns the
// command.
const COrvaneDlg::MenuSlot* COrvaneDlg::FindMenuSlot(int command) const {
    for (const auto& skin_menu : skinMenus_) {
        for (const auto& slot : skin_menu.entries) {
            if (slot.command == command && slot.type != 0) {
                return &slot;
            }
        }
    }
    return nullptr;
}

// Recent-number commands are tried first, then the three tray commands, then the skin slots; a
// command that none of them claims is ignored.
void COrvaneDlg::OnMenuCommand(int command) {
    if (RunRecentNumberCommand(command)) {
        return;
    }
    switch (command) {
        case kTrayCommandOpen:
        case kTrayCommandAbout:
        case kTrayCommandClose:
            OnTrayCommand(command);
            return;
        default:
            break;
    }
    if (const MenuSlot* slot = FindMenuSlot(command)) {
        RunMenuSlot(*slot);
    }
}

// Most types replay a button press, so the entry behaves exactly like the button, including its
// call-state checks. Unknown types do nothing.
void COrvaneDlg::RunMenuSlot(const MenuSlot& slot) {
    switch (slot.type) {
        case 1:
            OnSkinButton(kButtonSettings, 0, 0);
            return;
        case 2:
            OnSkinButton(kButtonLogin, 0, 0);
            return;
        case 3:
            OpenAccountPage(slot.link, slot.text);
            return;
        case 4:
            OnSkinButton(kButtonCall, 0, 0);
            return;
        case 5:
            OnSkinButton(kButtonHangUp, 0, 0);
            return;
        case 6:
            OnSkinButton(kButtonClear, 0, 0);
            return;
        case 7:
            OnSkinButton(kButtonPrevious, 0, 0);
            return;
        case 8:
            OnSkinButton(kButtonAbout, 0, 0);
            return;
        case 9:
            OnSkinButton(kButtonCallLog, 0, 0);
            return;
        case 10:
            // Opening the text messages page clears the pending flag and puts back the plain tray
            // icon first.
            if (slot.link == services::kTextMessagesPage) {
                textMessagePending_ = false;
                RestoreTrayIcon();
            }
            OpenMessageCentrePage(slot.link, slot.text);
            return;
        case 11:
            OnSkinButton(kButtonPhoneBook, 0, 0);
            return;
        default:
            return;
    }
}

// Only menu 1 is retitled; menus 2 and 3 keep the texts they were built with.
void COrvaneDlg::ReapplyTexts() {
    for (const auto& button : Buttons()) {
        button->RefreshTooltip();
    }
    for (auto& slot : skinMenus_[0].entries) {
        if (slot.action == nullptr) {
            continue;
        }
        // Menu 1's items take the texts MENU1_1 to MENU1_10 by position.
        const int position = slot.command - kSkinMenuFirstCommand;
        // For example, command 32805 gives position 2 and the key MENU1_3.
        slot.text = LanguageText("MENU1_" + std::to_string(position + 1));
        slot.action->setText(QString::fromStdString(slot.text));
    }
    // The tray is absent before the first initialisation; when it exists, it gets back the
    // application icon and the APP_NAME tip.
    if (tray_) {
        tray_->SetIcon(appIcon_, QLanguageText("APP_NAME"), false);
    }
}

}  // namespace orvane::ui
