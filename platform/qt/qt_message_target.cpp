/*
 * Delivers each post later, on the thread that owns this object, by queueing a call to the handler
 * that carries the message's three arguments.
 */
#include "platform/qt/qt_message_target.h"

#include <QMetaObject>

namespace orvane::platform {

QtMessageTarget::QtMessageTarget(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

void QtMessageTarget::post(uint32_t msg, WPARAM wParam, LPARAM lParam) {
    // Because `this` is the context object, Qt discards the queued call if this object is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this, msg, wParam, lParam] { handler_(msg, wParam, lParam); }, Qt::QueuedConnection);
}

}  // namespace orvane::platform
