#pragma once
// CTaskbarNotifier: a small skinned pop-up that slides out of the taskbar edge, stays a while
// and slides back. Clicks are posted to the owner: WM_USER+123 in the upper part (the text),
// WM_USER+124 below it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/message_target.h"

namespace orvane::ui {

inline constexpr uint32_t WM_NOTIFIER_TEXT_CLICK = platform::WM_USER + 123;
inline constexpr uint32_t WM_NOTIFIER_OTHER_CLICK = platform::WM_USER + 124;

enum class TaskbarEdge { kTop = 1, kLeft = 2, kRight = 3, kBottom = 4 };

// The edge the taskbar sits on, from the work area and the whole screen.
TaskbarEdge DetectTaskbarEdge(const QRect& work_area, const QRect& screen);

// Font style flags of SetTextFont.
inline constexpr int kNotifierBold = 1;
inline constexpr int kNotifierItalic = 2;
inline constexpr int kNotifierUnderline = 4;

class CTaskbarNotifier final : public QWidget {
  public:
    enum class State { kHidden = 0, kAppearing = 1, kWaiting = 2, kDisappearing = 3 };
    struct ScreenAreas {
        QRect workArea;
        QRect screen;
    };
    using ScreenAreasSource = std::function<ScreenAreas()>;

    CTaskbarNotifier();
    ~CTaskbarNotifier() override;

    void Create(platform::MessageTarget* owner) { owner_ = owner; }
    // The skin bitmap; a missing file leaves the pop-up empty. Pixels of the transparent colour
    // are cut out of the window shape.
    bool SetSkin(const std::filesystem::path& bitmap, std::optional<QColor> transparent = {});
    // Size in tenths of a point; the styles are kNotifier* flags for normal and hover text.
    void SetTextFont(const QString& face, int size_tenths, int normal_style, int hover_style);
    void SetTextColor(QColor normal, QColor hover);
    void SetTextRect(const QRect& rect) { textRect_ = rect; }
    // Where the work area and the screen are read from (the primary screen by default).
    void SetScreenAreasSource(ScreenAreasSource source) { areas_ = std::move(source); }

    void Show(const QString& caption, int time_to_show, int time_to_stay, int time_to_hide,
              int increment = 1);
    void Hide();

    State CurrentState() const { return state_; }
    TaskbarEdge Edge() const { return edge_; }
    const QString& Caption() const { return caption_; }
    bool MouseOver() const { return mouseOver_; }
    // The fully shown position and the start position just outside the work area.
    QPoint ShownPosition() const { return target_; }
    QPoint HiddenPosition() const { return start_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void OnAppearStep();
    void OnStayOver();
    void OnDisappearStep();
    void PlaceForEdge(const ScreenAreas& areas);
    // One increment along `direction`; true when `goal` has been reached.
    bool StepTowards(QPoint goal, QPoint direction);

    platform::MessageTarget* owner_ = nullptr;
    QImage skin_;
    QFont font_;
    QFont hoverFont_;
    QColor color_ = Qt::black;
    QColor hoverColor_ = QColor(0, 0, 200);
    QRect textRect_;
    QString caption_;
    int timeToStay_ = 0;
    int appearInterval_ = 1;
    int disappearInterval_ = 1;
    int increment_ = 1;
    TaskbarEdge edge_ = TaskbarEdge::kBottom;
    QPoint start_;
    QPoint target_;
    QPoint inward_;  // one increment towards the inside of the work area
    State state_ = State::kHidden;
    bool mouseOver_ = false;
    QTimer appearTimer_;
    QTimer stayTimer_;
    QTimer disappearTimer_;
    ScreenAreasSource areas_;
};

}  // namespace orvane::ui
