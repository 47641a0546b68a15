#pragma once
// The message-box service shown as a modal QMessageBox on the GUI thread. A box requested from
// another thread is shown on the GUI thread while the requesting thread waits.

#include <QObject>

#include "platform/message_box.h"

namespace orvane::platform {

class QtMessageBox final : public QObject, public MessageBoxService {
  public:
    // Lives on the GUI thread; `parent` is the window the boxes belong to (may be null).
    explicit QtMessageBox(QWidget* parent_window = nullptr);

    void show(const MessageBoxRequest& request) override;

  private:
    void showHere(const MessageBoxRequest& request);

    QWidget* parentWindow_;
};

}  // namespace orvane::platform
