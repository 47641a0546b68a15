/*
 * Base of skinned windows: it reads a skin definition and its screen images from a folder,
 * optionally unpacking a container into it first, then cuts each control's pictures out of the
 * full-window images and shapes the window from a mask. Controls report by index through the
 * notify methods, which resolve names and call name-based hooks. Private messages, menu commands
 * and timers reach hooks the same way, and the defaults shown here do nothing. Callers hand over
 * the skin settings, then call InitSkin. LoadSkin rebuilds every control and image each time it
 * runs.
 */
#include "skin/widgets/skin_dialog.h"

#include <QCursor>
#include <QHideEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_message_target.h"
#include "skin/language_file.h"
#include "skin/messages_map.h"
#include "skin/skin_container.h"
#include "skin/skin_definition.h"
#include "skin/widgets/animated_label.h"
#include "skin/widgets/bitmap_progress.h"
#include "skin/widgets/bitmap_slider.h"
#include "skin/widgets/skin_button.h"
#include "skin/widgets/skin_images.h"
#include "skin/widgets/ui_trace.h"

namespace orvane::skin {
namespace {

// Shown when the skin cannot be loaded; no language table exists yet at that point.
constexpr const char* kErrorToLoadSkin = "Error to load skin";
// Paths whose narrow string form is longer than this are cut to their first 260 characters, so a
// 300-character path keeps only its 260-character prefix.
constexpr std::size_t kMaxPathChars = 260;

std::filesystem::path LimitPath(const std::filesystem::path& path) {
    const std::string text = path.string();
    return text.size() > kMaxPathChars ? std::filesystem::path(text.substr(0, kMaxPathChars))
                                       : path;
}

// Treats the definition's strings as UTF-8.
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

// Frameless top-level window; error boxes go to its own message box until a service is set.
CSkinDialog::CSkinDialog(CSkinDialog* main_window, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Window),
      mainWindow_(main_window),
      ownMessageBox_(std::make_unique<platform::QtMessageBox>(this)),
      messageBox_(ownMessageBox_.get()) {
    // Created here, on the window's thread, so that posts from any thread land on it.
    messages_ = std::make_unique<platform::QtMessageTarget>(
        [this](uint32_t msg, WPARAM w, LPARAM l) { HandleMessage(msg, w, l); }, this);
    // Tracking delivers moves without a pressed button, which feeds the hover hook.
    setMouseTracking(true);
    // paintEvent covers every pixel, with either the skin image or the window colour, so Qt need
    // not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSkinDialog::~CSkinDialog() {
    // Timers and controls go before the window they call back into.
    timers_.clear();
    DestroyControls();
}

void CSkinDialog::SetSkinContainerPath(const std::filesystem::path& path) {
    containerPath_ = LimitPath(path);
}
void CSkinDialog::SetSkinFolder(const std::filesystem::path& folder) {
    skinFolder_ = LimitPath(folder);
}
void CSkinDialog::SetSkinFileName(const std::string& name) {
    skinFileName_ = name;
}
void CSkinDialog::SetUnpackSkin(bool unpack) {
    unpack_ = unpack;
}

// Passing null restores the dialog's own box, so messageBox_ is never null.
void CSkinDialog::SetMessageBoxService(platform::MessageBoxService* service) {
    messageBox_ = service != nullptr ? service : ownMessageBox_.get();
}

// Full scale for the volume trackbars: a 0-100 level is multiplied by these and divided by 100.
void CSkinDialog::SetVolumeScales(int microphone, int speaker) {
    microphoneScale_ = microphone;
    speakerScale_ = speaker;
}

// An empty key shows the fallback text as given, with no lookup; the caption is always looked up.
void CSkinDialog::ShowError(const std::string& key, const std::string& fallback_text) {
    CMessagesMap& texts = CMessagesMap::Instance();
    const std::string text = key.empty() ? fallback_text : texts.GetText(key);
    messageBox_->show({texts.GetText("APP_NAME"), text, platform::MessageBoxIcon::Error});
}

// Uses fixed text rather than a language key, then ends the dialog with result 0.
void CSkinDialog::FailSkinLoad() {
    ShowError("", kErrorToLoadSkin);
    done(0);
}

bool CSkinDialog::InitSkin() {
    std::error_code ec;
    // The container must exist as a regular file even when nothing is unpacked. The error code
    // swallows filesystem errors, so an unreadable path simply fails.
    if (!std::filesystem::is_regular_file(containerPath_, ec)) {
        FailSkinLoad();
        return false;
    }
    // Cleared first so the list names only the files this run unpacks.
    unpackedFiles_.clear();
    if (unpack_) {
        if (!UnpackSkinContainer(containerPath_, skinFolder_, unpackedFiles_)) {
            FailSkinLoad();
            return false;
        }
        // The language file is loaded only after unpacking, and its result is not checked.
        LoadLanguageFile(skinFolder_, GetLanguageFileName());
    }
    if (!LoadSkin()) {
        FailSkinLoad();
        return false;
    }
    return true;
}

void CSkinDialog::DestroyControls() {
    buttons_.clear();
    trackbars_.clear();
    labels_.clear();
    progressBars_.clear();
}

bool CSkinDialog::LoadSkin() {
    // Controls and images go first, so a failed load leaves nothing from the old skin behind.
    DestroyControls();
    main_ = over_ = down_ = disabled_ = QImage();
    ipAddresses_.clear();

    const std::filesystem::path file = skinFolder_ / skinFileName_;
    const std::optional<SkinDefinition> def = SkinDefinition::FromFile(file);
    if (!def) {
        return false;
    }
    const SkinScreenFiles screen = def->Screen();
    QImage mask;
    QSize mask_size;
    // Stops at the first image that fails. The mask is used only for its shape and size, not kept.
    if (!LoadPictureFile(skinFolder_ / screen.main, main_) ||
        !LoadPictureFile(skinFolder_ / screen.mask, mask, &mask_size) ||
        !LoadPictureFile(skinFolder_ / screen.over, over_) ||
        !LoadPictureFile(skinFolder_ / screen.down, down_) ||
        !LoadPictureFile(skinFolder_ / screen.disabled, disabled_)) {
        // Drops any images that did load before the failure.
        main_ = over_ = down_ = disabled_ = QImage();
        return false;
    }
    // Window size comes from the mask image, not the main image.
    setFixedSize(mask_size);
    ApplyWindowShape(mask);

    branding_ = app::LoadBrandingProfile(file);
    // Controls are made before the info hooks run, in this order: buttons, labels, trackbars,
    // progress bars. After them come phone numbers, controls, IP addresses, menus 1 to 3, and
    // check boxes.
    CreateButtons(*def);
    CreateLabels(*def);
    CreateTrackbars(*def);
    CreateProgressBars(*def);
    for (SkinPhoneNumberEntry& e : def->PhoneNumbers()) {
        OnPhoneNumberInfo(e.number, e.a, e.b, e.c, e.d, e.e, e.rect, e.f, e.g);
    }
    for (SkinControlsEntry& e : def->Controls()) {
        // Passes e.e before e.d, matching the hook's parameter order (a, b, c, e, d).
        OnControlsInfo(e.number, e.a, e.b, e.c, e.e, e.d, e.f, e.rect, e.g, e.h);
    }
    for (std::string& address : def->IpAddresses()) {
        ipAddresses_.push_back(std::move(address));
    }
    for (int menu = 1; menu <= 3; ++menu) {
        for (SkinMenuEntry& e : def->Menu(menu)) {
            OnMenuInfo(e.menu, e.position, e.field2, e.field3, e.field4);
        }
    }
    for (SkinCheckBoxEntry& e : def->CheckBoxes()) {
        OnCheckBoxInfo(e.position, e.a, e.b, e.rect, e.c);
    }
    update();
    return true;
}

void CSkinDialog::CreateButtons(const SkinDefinition& def) {
    // A button's index is its position in buttons_, which OnButtonClicked uses to find it again.
    // Each state image is the same rectangle cut from one of the four screen images.
    for (const SkinButtonEntry& e : def.Buttons()) {
        auto button = std::make_unique<CSkinButton>(*this, static_cast<int>(buttons_.size()),
                                                    e.name, e.labelKey);
        button->setGeometry(ToQRect(e.rect));
        button->SetImages(CutSkinImage(main_, e.rect), CutSkinImage(over_, e.rect),
                          CutSkinImage(down_, e.rect), CutSkinImage(disabled_, e.rect));
        button->SetToggle(e.toggle);
        button->show();
        buttons_.push_back(std::move(button));
    }
}

void CSkinDialog::CreateLabels(const SkinDefinition& def) {
    for (const SkinTextEntry& e : def.Texts()) {
        // The label's background is cut from the main image so the text sits on the skin.
        // OnTextInfo runs once the label is already in labels_.
        auto label = std::make_unique<CSkinLabel>(*this, static_cast<int>(labels_.size()), e.name);
        label->setGeometry(ToQRect(e.rect));
        label->SetBackground(CutSkinImage(main_, e.rect));
        label->SetTextFont(SkinFont(e.fontFace, e.bold, e.italic, e.fontHeight));
        label->SetTextColor(ToQColor(e.textColor));
        label->SetAlignment(e.align);
        label->SetText(Text(e.text));
        label->show();
        labels_.push_back(std::move(label));
        OnTextInfo(e.number, e.name, e.extra);
    }
}

void CSkinDialog::CreateTrackbars(const SkinDefinition& def) {
    for (const SkinTrackbarEntry& e : def.Trackbars()) {
        auto bar =
            std::make_unique<CSkinSlider>(*this, static_cast<int>(trackbars_.size()), e.name);
        // Thumb images come from their own files rather than the screen images; the load results
        // are not checked.
        QImage thumb;
        QImage active;
        LoadPictureFile(skinFolder_ / e.thumbImage, thumb);
        LoadPictureFile(skinFolder_ / e.activeThumbImage, active);
        bar->setGeometry(ToQRect(e.rect));
        bar->SetImages(CutSkinImage(main_, e.rect), QPixmap::fromImage(thumb),
                       QPixmap::fromImage(active));
        bar->SetHorizontal(e.horizontal);
        // Stored as given, with no flip for vertical bars, unlike SetTrackbarPosition.
        bar->SetPosition(e.position);
        bar->show();
        trackbars_.push_back(std::move(bar));
    }
}

void CSkinDialog::CreateProgressBars(const SkinDefinition& def) {
    for (const SkinProgressEntry& e : def.ProgressBars()) {
        auto bar =
            std::make_unique<CSkinProgress>(*this, static_cast<int>(progressBars_.size()), e.name);
        bar->setGeometry(ToQRect(e.rect));
        // Both pictures are cut at the bar's rectangle, from the main and down screen images.
        bar->SetProgressImages(CutSkinImage(main_, e.rect), CutSkinImage(down_, e.rect));
        bar->SetFillByHeight(e.byHeight);
        bar->SetTooltipText(Text(e.tooltip));
        bar->show();
        progressBars_.push_back(std::move(bar));
    }
}

void CSkinDialog::ApplyWindowShape(const QImage& mask) {
    // No region gives error 1 and an empty region gives error 2. In both cases setMask is skipped
    // and the window keeps whatever mask it had.
    const std::optional<QRegion> region = BuildRegionFromMask(mask);
    if (!region) {
        ShowError("IDS_SKIN_ERROR_1");
    } else if (region->isEmpty()) {
        // An empty mask would make the window vanish; the window system cannot take it.
        ShowError("IDS_SKIN_ERROR_2");
    } else {
        setMask(*region);
    }
    update();
}

// ---- Hook defaults ----

void CSkinDialog::OnProgressClicked(std::string) {}

void CSkinDialog::DeleteUnpackedFiles() {
    // Delegates to the free function with the files recorded by the last unpack.
    skin::DeleteUnpackedFiles(unpackedFiles_);
}

void CSkinDialog::OnSkinButton(int, int, int) {}

// The click position is ignored. The hook gets a 1-based button number and the button's
// bottom-left corner in dialog coordinates: index 2 at (10, 20), 30 high, gives OnSkinButton(3,
// 10, 50).
void CSkinDialog::OnButtonClicked(int index, int, int) {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) {
        return;
    }
    const QRect r = buttons_[static_cast<std::size_t>(index)]->geometry();
    OnSkinButton(index + 1, r.left(), r.top() + r.height());
}

void CSkinDialog::OnTrackbarChanged(std::string name, int, int position) {
    CSkinSlider* bar = nullptr;
    for (const auto& t : trackbars_) {
        if (t->Name() == name) {
            bar = t.get();
            break;
        }
    }
    // A name with no matching bar is treated as horizontal.
    const bool vertical = bar != nullptr && !bar->IsHorizontal();
    // Vertical bars count from the bottom. Position 30 gives level 70, and with a speaker scale of
    // 255 the volume is 70 * 255 / 100 = 178 in integer arithmetic.
    const int level = vertical ? 100 - position : position;
    if (name == "TRACKBAR_SP") {
        OnVolumeChanged(kVolumeSpeaker, level * speakerScale_ / 100);
    } else if (name == "TRACKBAR_MIC") {
        OnVolumeChanged(kVolumeMicrophone, level * microphoneScale_ / 100);
    } else {
        // Bars other than the two volume bars get no volume call and no repaint.
        return;
    }
    if (bar != nullptr) {
        bar->update();
    }
}

void CSkinDialog::OnTrackbarNotify(int index, int code, int position) {
    // Out-of-range indexes are dropped here, as in OnLabelNotify and OnButtonClicked.
    if (index < 0 || index >= static_cast<int>(trackbars_.size())) {
        return;
    }
    OnTrackbarChanged(trackbars_[static_cast<std::size_t>(index)]->Name(), code, position);
}

void CSkinDialog::OnLabelClicked(std::string) {}

void CSkinDialog::OnLabelNotify(int index) {
    if (index < 0 || index >= static_cast<int>(labels_.size())) {
        return;
    }
    OnLabelClicked(labels_[static_cast<std::size_t>(index)]->Name());
    // Runs after every label click, whatever OnLabelClicked did.
    AfterLabelClicked();
}

void CSkinDialog::OnControlHover(std::string, int, int) {}
void CSkinDialog::OnMessage24(WPARAM, LPARAM) {}
void CSkinDialog::OnMessage25(WPARAM, LPARAM) {}
void CSkinDialog::OnMessage26(WPARAM, LPARAM) {}
int CSkinDialog::OnTimerHook(int) {
    // The timer connection in SetTimer discards this value.
    return 0;
}
void CSkinDialog::OnMessage27(WPARAM, LPARAM) {}
void CSkinDialog::OnMessage28(WPARAM, LPARAM) {}
void CSkinDialog::OnMessage32(WPARAM, LPARAM) {}
void CSkinDialog::OnMessage31(WPARAM, LPARAM) {}
void CSkinDialog::OnMessage30(WPARAM, LPARAM) {}
void CSkinDialog::OnMessage29(WPARAM, LPARAM) {}
void CSkinDialog::OnMessage33(WPARAM, LPARAM) {}
void CSkinDialog::OnMenuCommand8009() {}
void CSkinDialog::OnMenuCommand8007() {}
void CSkinDialog::OnMenuCommand8008() {}
void CSkinDialog::OnCheckBoxInfo(int, std::string, std::string, SkinRect, std::string) {}
void CSkinDialog::OnTextInfo(int, std::string, std::string) {}
void CSkinDialog::OnMessage34(WPARAM, LPARAM) {}
void CSkinDialog::OnPhoneNumberInfo(int, std::string, std::string, std::string, std::string,
                                    std::string, SkinRect, std::string, std::string) {}
void CSkinDialog::OnControlsInfo(int, std::string, std::string, std::string, std::string,
                                 std::string, std::string, SkinRect, std::string, std::string) {}
void CSkinDialog::OnMenuInfo(int, int, std::string, std::string, std::string) {}
void CSkinDialog::OnVolumeChanged(int, int) {}
void CSkinDialog::AfterLabelClicked() {}
std::string CSkinDialog::GetAgentId() const {
    // Empty until LoadSkin has read the branding profile.
    return branding_.agentId;
}

// ---- Operations ----

void CSkinDialog::SetLabelText(const std::string& name, const QString& text) {
    // Only the first label with the name changes. The trace line is written only when the text
    // actually differs.
    for (const auto& label : labels_) {
        if (label->Name() == name) {
            if (UiTraceEnabled() && label->Text() != text) {
                UiTrace("label " + skinFileName_ + " " + name + " " + text.toStdString());
            }
            label->SetText(text);
            return;
        }
    }
}

void CSkinDialog::ShowLabel(const std::string& name, bool show) {
    // Unlike SetLabelText, this applies to every label with the name.
    for (const auto& label : labels_) {
        if (label->Name() == name) {
            label->setVisible(show);
            label->update();
        }
    }
}

void CSkinDialog::SetTrackbarPosition(const std::string& name, int position) {
    for (const auto& bar : trackbars_) {
        if (bar->Name() == name) {
            // Vertical bars store 100 minus the level, so 30 is stored as 70; OnTrackbarChanged
            // maps it back.
            bar->SetPosition(bar->IsHorizontal() ? position : 100 - position);
            return;
        }
    }
}

void CSkinDialog::SetTimer(int id, int interval_ms) {
    // operator[] makes an empty slot for a new id. Each id gets one timer and one connection;
    // later calls restart it with the new interval.
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // With the dialog as context, the connection ends when the dialog is destroyed.
        QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] { OnTimerHook(id); });
    }
    timer->start(interval_ms);
}

// Stops the timer but keeps it, so SetTimer reuses it. An unknown id does nothing.
void CSkinDialog::KillTimer(int id) {
    const auto it = timers_.find(id);
    if (it != timers_.end()) {
        it->second->stop();
    }
}

bool CSkinDialog::IsTimerActive(int id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

long CSkinDialog::HandleMessage(uint32_t msg, WPARAM w, LPARAM l) {
    // The subtraction is unsigned, so messages below WM_USER wrap to huge values and fall into
    // default.
    switch (msg - platform::WM_USER) {
        case 24:
            OnMessage24(w, l);
            break;
        case 25:
            OnMessage25(w, l);
            break;
        case 26:
            OnMessage26(w, l);
            break;
        case 27:
            OnMessage27(w, l);
            break;
        case 28:
            OnMessage28(w, l);
            break;
        case 29:
            OnMessage29(w, l);
            break;
        case 30:
            OnMessage30(w, l);
            break;
        case 31:
            OnMessage31(w, l);
            break;
        case 32:
            OnMessage32(w, l);
            break;
        case 33:
            OnMessage33(w, l);
            break;
        case 34:
            OnMessage34(w, l);
            break;
        default:
            break;
    }
    return 0;
}

void CSkinDialog::HandleCommand(int command) {
    // Commands other than the three are ignored.
    switch (command) {
        case kSkinMenuCommand8007:
            OnMenuCommand8007();
            break;
        case kSkinMenuCommand8008:
            OnMenuCommand8008();
            break;
        case kSkinMenuCommand8009:
            OnMenuCommand8009();
            break;
        default:
            break;
    }
}

platform::MessageTarget& CSkinDialog::Messages() {
    // Always valid: the constructor creates it.
    return *messages_;
}

// ---- Window events ----

void CSkinDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (UiTraceEnabled()) {
        const QRect r = geometry();
        char line[160];
        // snprintf truncates anything beyond 160 bytes instead of overrunning the buffer.
        std::snprintf(line, sizeof line, " window 0x%llx at %d %d size %d %d",
                      static_cast<unsigned long long>(effectiveWinId()), r.x(), r.y(), r.width(),
                      r.height());
        UiTrace("shown " + skinFileName_ + line);
    }
}

void CSkinDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    UiTrace("hidden " + skinFileName_);
}

void CSkinDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Before a skin loads there is no image, so the window colour fills the area to keep the
    // opaque-paint promise.
    if (!main_.isNull()) {
        painter.drawImage(0, 0, main_);
    } else {
        painter.fillRect(rect(), palette().window());
    }
}

void CSkinDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Let the window system move the window; where it cannot, follow the mouse ourselves.
        QWindow* window = windowHandle();
        // The manual drag is used only when there is no native window or the system refuses the
        // move.
        if (window == nullptr || !window->startSystemMove()) {
            dragging_ = true;
            // Offset from the frame's corner to the cursor. Cursor (500, 300) over a frame at
            // (450, 280) gives (50, 20); moving the cursor to (600, 400) then moves the frame to
            // (550, 380).
            dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        }
        return;
    }
    // QPointer reads as null once the caller's menu is deleted, so a deleted menu is never shown.
    if (event->button() == Qt::RightButton && popupMenu_ != nullptr) {
        popupMenu_->popup(QCursor::pos());
        return;
    }
    QDialog::mousePressEvent(event);
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
    }
    const QPoint p = event->position().toPoint();
    // Moves over the dialog itself report an empty control name.
    OnControlHover("", p.x(), p.y());
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Any left release ends a manual drag, even one that never started.
        dragging_ = false;
    }
    QDialog::mouseReleaseEvent(event);
}

}  // namespace orvane::skin
