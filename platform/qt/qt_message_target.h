#pragma once
// A message target on the Qt side: a post from any thread is delivered to the handler on the
// thread that owns this object (the GUI thread for windows).

#include <QObject>
#include <functional>

#include "platform/message_target.h"

namespace orvane::platform {

class QtMessageTarget final : public QObject, public MessageTarget {
  public:
    using Handler = std::function<void(uint32_t msg, WPARAM wParam, LPARAM lParam)>;

    explicit QtMessageTarget(Handler handler, QObject* parent = nullptr);

    // Queued: the handler runs later on this object's thread; a message still queued when the
    // object is destroyed is dropped, as a message to a closed window is.
    void post(uint32_t msg, WPARAM wParam, LPARAM lParam) override;

  private:
    Handler handler_;
};

}  // namespace orvane::platform
