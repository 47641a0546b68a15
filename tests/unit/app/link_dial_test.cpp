/*
 * Tests link parsing, the loopback check over /proc/net/udp text, and DeferredLinkDial.
 * DeferredLinkDial polls a listening callback, waits out a settle delay, dials once and gives up
 * after a time limit. Each instance works in the background until its scope ends, and the tests
 * count callback calls from outside through atomics.
 */
#include "app/link_dial.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;

// Only tel: and callto: links, in any case and anywhere on the line, give a number. Separators and
// parameters after ';' are dropped, and an empty or badly escaped number gives none.
TEST(LinkNumberArgumentTest, OnlyTelAndCalltoLinksAreRead) {
    struct Case {
        const char* line;
        std::optional<std::string> number;
    } cases[] = {
        {"tel:+1-800-555-0100", "+18005550100"},
        {"TEL:4990099", "4990099"},
        {"callto://18005550100/", "18005550100"},
        {"--some-flag tel:123;phone-context=example.com", "123"},
        {"18005550100", std::nullopt},  // a plain number is no link
        {"tel:", std::nullopt},
        {"tel:%zz1", std::nullopt},
        {"/RegServer", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkNumberArgument(c.line), c.number) << c.line;
    }
}

TEST(UdpTableTest, FindsOnlyALoopbackSocketOnThePort) {
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid\n"
        "   0: 00000000:FE63 00000000:0000 07 00000000:00000000 00:00000000 00000000     0\n"
        "   1: 0100007F:1F90 00000000:0000 07 00000000:00000000 00:00000000 00000000     0\n";
    EXPECT_FALSE(UdpTableHasLoopbackPort(table, 65123));
    EXPECT_TRUE(UdpTableHasLoopbackPort(table, 8080));
    EXPECT_FALSE(UdpTableHasLoopbackPort("", 8080));
}

TEST(UdpTableTest, SeesASocketThisProcessBinds) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    // Port 0 lets the kernel pick a free port, and getsockname then reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::ostringstream table;
    table << std::ifstream("/proc/net/udp").rdbuf();
    EXPECT_TRUE(UdpTableHasLoopbackPort(table.str(), ntohs(address.sin_port)));
    ::close(fd);
}

TEST(DeferredLinkDialTest, DialsOnceAfterTheServiceListensAndTheStartSettles) {
    std::atomic<int> polls = 0;
    std::atomic<int> dials = 0;
    {
        // listening turns true on the third poll, and the loop waits at most 400 × 5 ms = 2 s for
        // the dial.
        DeferredLinkDial dial({.listening = [&] { return ++polls >= 3; },
                               .dial = [&] { ++dials; },
                               .poll = 5ms,
                               .settle = 20ms,
                               .giveUp = 10s});
        for (int i = 0; i < 400 && dials == 0; ++i) {
            std::this_thread::sleep_for(5ms);
        }
    }
    EXPECT_EQ(dials, 1);
    // No poll happens after listening is seen, even during the 20 ms settle.
    EXPECT_EQ(polls, 3);
}

TEST(DeferredLinkDialTest, ClosingBeforeTheServiceListensStopsAtOnceWithoutDialling) {
    std::atomic<int> dials = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        // With 10 s poll and settle steps, the 5 s bound below only holds if destruction
        // interrupts the wait.
        DeferredLinkDial dial({.listening = [] { return false; },
                               .dial = [&] { ++dials; },
                               .poll = 10s,
                               .settle = 10s,
                               .giveUp = std::chrono::minutes(10)});
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(dials, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(DeferredLinkDialTest, GivesUpWhenTheServiceNeverListens) {
    std::atomic<int> dials = 0;
    std::atomic<int> polls = 0;
    {
        DeferredLinkDial dial({.listening =
                                   [&] {
                                       ++polls;
                                       return false;
                                   },
                               .dial = [&] { ++dials; },
                               .poll = 5ms,
                               .settle = 0ms,
                               .giveUp = 30ms});
        // After 200 ms the 30 ms limit has passed; a poll count that stays put for 50 ms more
        // shows that polling stopped.
        std::this_thread::sleep_for(200ms);
        const int after_give_up = polls;
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(polls, after_give_up);
    }
    EXPECT_EQ(dials, 0);
}

}  // namespace
}  // namespace orvane::app
