/*
 * Shows message boxes as modal Qt dialogs parented to the given window. On the object's own thread
 * the dialog opens directly. From other threads, show hands the request over and blocks until the
 * user closes the box.
 */
#include "platform/qt/qt_message_box.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace orvane::platform {
namespace {

// Information, and any value not listed, maps to Qt's Information icon.
QMessageBox::Icon qtIcon(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Warning:
            return QMessageBox::Warning;
        case MessageBoxIcon::Error:
            return QMessageBox::Critical;
        case MessageBoxIcon::Question:
            return QMessageBox::Question;
        case MessageBoxIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

QtMessageBox::QtMessageBox(QWidget* parent_window) : parentWindow_(parent_window) {}

void QtMessageBox::show(const MessageBoxRequest& request) {
    if (QThread::currentThread() == thread()) {
        showHere(request);
        return;
    }
    // BlockingQueuedConnection would deadlock if the caller were on the object's thread, which the
    // check above rules out.
    QMetaObject::invokeMethod(
        this, [this, request] { showHere(request); }, Qt::BlockingQueuedConnection);
}

void QtMessageBox::showHere(const MessageBoxRequest& request) {
    QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::Ok, parentWindow_);
    box.exec();
}

}  // namespace orvane::platform
