/*
 * Drives an InteractiveSession over scripted input and checks the exact text its EventLog writes,
 * then checks that EventLog waits see lines printed from other threads. Each command line gets one
 * reply, blank lines get none, and both quit and end of input call the shutdown callback and make
 * run return 0. SessionOutput gives the log a memory-backed FILE so that everything written can be
 * read back as one string.
 */
#include "console/interactive_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "console/event_log.h"

using namespace orvane::console;
using namespace std::chrono_literals;

namespace {

// Collects what the session prints in a memory file.
class SessionOutput {
  public:
    SessionOutput() : file_(open_memstream(&buffer_, &size_)) {}
    // The buffer belongs to the caller once the stream is closed, so it is freed only after
    // fclose.
    ~SessionOutput() {
        std::fclose(file_);
        std::free(buffer_);
    }
    std::FILE* file() { return file_; }
    std::string text() {
        // open_memstream updates buffer_ and size_ only on a flush or close, so text() flushes
        // before copying.
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

  private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

}  // namespace

TEST(InteractiveSession, AnswersEveryCommandAndShutsDownAtQuit) {
    SessionOutput out;
    EventLog log(out.file());
    std::vector<std::string> called;
    // A handler that returns an empty string makes the session answer "OK"; a non-empty string
    // comes back as "ERR " plus that text, e.g. "ERR usage: call NUMBER".
    InteractiveSession session(log,
                               {{"call", [&](const std::vector<std::string>& args) -> std::string {
                                     if (args.size() != 1) {
                                         return "usage: call NUMBER";
                                     }
                                     called.push_back(args[0]);
                                     // Printed during the command, so this line appears in the
                                     // output before the command's "OK".
                                     log.print("WM_SIP_EVENT 2 0");
                                     return "";
                                 }}});
    // wait takes a text and a number of seconds. The first wait matches the line that call logged,
    // the second finds that line already used and times out after 0 s, and "nope" is rejected as a
    // number. Nothing after quit runs, so 999 is never called.
    std::istringstream in(
        "call 123\n\n  call\nbogus\nwait WM_SIP_EVENT 1\nwait WM_SIP_EVENT 0\n"
        "wait X nope\nquit\ncall 999\n");
    bool shut_down = false;
    EXPECT_EQ(session.run(in, [&] { shut_down = true; }), 0);
    EXPECT_TRUE(shut_down);
    EXPECT_EQ(called, std::vector<std::string>{"123"});
    EXPECT_EQ(out.text(),
              "WM_SIP_EVENT 2 0\nOK\nERR usage: call NUMBER\nERR unknown command: bogus\nOK\n"
              "ERR timeout\nERR bad SECONDS: nope\n");
}

TEST(InteractiveSession, EndOfInputShutsDownToo) {
    SessionOutput out;
    EventLog log(out.file());
    // A lone unterminated line followed by end of input; run still returns 0 and calls the
    // shutdown callback.
    std::istringstream in("wait");
    bool shut_down = false;
    InteractiveSession session(log, {});
    EXPECT_EQ(session.run(in, [&] { shut_down = true; }), 0);
    EXPECT_TRUE(shut_down);
}

TEST(EventLog, WaitSeesLinesFromOtherThreadsOnceEach) {
    SessionOutput out;
    EventLog log(out.file());
    log.print("WM_SIP_EVENT 180 0");
    EXPECT_TRUE(log.waitFor("WM_SIP_EVENT 180", 0ms));
    EXPECT_FALSE(log.waitFor("WM_SIP_EVENT 180", 0ms)) << "already matched by the previous wait";
    // The line is printed about 20 ms later from another thread, so waitFor has to notice lines
    // that arrive while it waits; 5 s only bounds the wait.
    std::thread engine([&] {
        std::this_thread::sleep_for(20ms);
        log.print("WM_SIP_EVENT 200 0");
    });
    EXPECT_TRUE(log.waitFor("WM_SIP_EVENT 200", 5s));
    engine.join();
}
