/*
 * Checks the Qt adapters under one offscreen QApplication. QtMessageTarget runs posts from worker
 * threads on the GUI thread in posting order and drops messages still queued when it is destroyed;
 * QtMessageBox::show, called from a worker, puts the box up on the GUI thread and returns after it
 * is dismissed. The tests pump the event loop on the main thread, where that delivery happens.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <thread>

#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_message_target.h"

using namespace orvane::platform;

namespace {

// One QApplication for the whole test program, on the main thread.
QApplication& app() {
    // argc and argv are static because QApplication keeps referring to them for its whole life.
    static int argc = 1;
    static char name[] = "test_platform_qt";
    static char* argv[] = {name, nullptr};
    // Setting the platform before the first construction lets the tests run without a display;
    // later calls set it again to no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until `done` or five seconds have passed.
template <typename Done>
void spinUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        // Each pass handles events for up to 20 ms, so the five-second limit is checked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace

TEST(QtMessageTarget, PostsFromWorkerThreadsRunOnTheGuiThreadInOrder) {
    app();
    std::vector<std::pair<uint32_t, std::thread::id>> seen;
    QtMessageTarget target(
        [&](uint32_t msg, WPARAM, LPARAM) { seen.emplace_back(msg, std::this_thread::get_id()); });
    std::thread worker([&] {
        for (uint32_t i = 1; i <= 50; ++i) {
            post(&target, WM_USER + i);
        }
    });
    // The worker finishes all 50 posts before the main thread handles any, so delivery must be
    // queued and happen during spinUntil on this thread.
    worker.join();
    spinUntil([&] { return seen.size() == 50; });
    ASSERT_EQ(seen.size(), 50u);
    for (uint32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(seen[i].first, WM_USER + i + 1);
        EXPECT_EQ(seen[i].second, std::this_thread::get_id());
    }
}

TEST(QtMessageTarget, MessagesQueuedForADestroyedTargetAreDropped) {
    app();
    int handled = 0;
    {
        QtMessageTarget target([&](uint32_t, WPARAM, LPARAM) { ++handled; });
        post(&target, WM_USER + 1);
    }
    // The handler would run here if the destroyed target's message were still delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
}

TEST(QtMessageBox, ABoxFromAWorkerThreadIsShownOnTheGuiThread) {
    app();
    QtMessageBox boxes;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Dismiss the box once it is up, noting what it shows.
    QTimer closer;
    // Fired every 10 ms, this finds the box once it is the active modal widget, copies what it
    // shows and accepts it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        }
    });
    closer.start(10);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        boxes.show({"Orvane", "Port 5060 is in use", MessageBoxIcon::Error});
        returned = true;
    });
    // The worker sets returned only after show comes back, which the test expects once the box was
    // accepted; caption and text are checked after that.
    spinUntil([&] { return returned.load(); });
    worker.join();
    EXPECT_EQ(caption, "Orvane");
    EXPECT_EQ(text, "Port 5060 is in use");
    // MessageBoxIcon::Error shows as QMessageBox::Critical.
    EXPECT_EQ(icon, QMessageBox::Critical);
}
