/*
 * Checks ReportSocketBindFailure against Winsock bind errors. For the eight codes with a key, it
 * shows one error box whose caption is the APP_NAME text and whose text is the language text under
 * that key; for any other code it shows nothing. Either way it returns the code it was given, so a
 * caller can report the failure and return in one step.
 */
#include "sip/udp_socket_error.h"

#include <gtest/gtest.h>

#include "platform/wsa_errors.h"
#include "skin/messages_map.h"

namespace orvane::sip {
namespace {

struct BindErrorCase {
    int code;
    const char* key;  // nullptr: nothing is shown
};

TEST(ReportSocketBindFailureTest, ShowsTheLanguageTextOfTheErrorsKeyAndReturnsTheCode) {
    auto& texts = skin::CMessagesMap::Instance();
    texts.SetText("APP_NAME", "Orvane Phone");
    const BindErrorCase cases[] = {
        {platform::WSAEFAULT, "IDS_SOCK_WSAEFAULT_ERR"},
        {platform::WSAEINVAL, "IDS_SOCK_WSAEINVAL_ERR"},
        {platform::WSAEINPROGRESS, "IDS_SOCK_WSAEINPROGRESS_ERR"},
        {platform::WSAEADDRINUSE, "IDS_SOCK_WSAEADDRINUSE_ERR"},
        {platform::WSAEADDRNOTAVAIL, "IDS_SOCK_WSAEADDRNOTAVAIL_ERR"},
        {platform::WSAENETDOWN, "IDS_SOCK_WSAENETDOWN_ERR"},
        {platform::WSAENOBUFS, "IDS_SOCK_WSAENOBUFS_ERR"},
        {platform::WSANOTINITIALISED, "IDS_SOCK_WSANOTINITIALISED_ERR"},
        {platform::WSAEACCES, nullptr},
        {platform::WSAEMFILE, nullptr},
        {platform::WSA_UNKNOWN, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh recording box per case, so each case counts only its own boxes.
        platform::RecordingMessageBox boxes;
        if (c.key != nullptr) {
            // Each key gets a distinct text, so a box showing the wrong key's text fails.
            texts.SetText(c.key, std::string("text of ") + c.key);
        }
        EXPECT_EQ(ReportSocketBindFailure(boxes, c.code), c.code);
        const auto shown = boxes.shown();
        if (c.key == nullptr) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Orvane Phone");
        EXPECT_EQ(shown[0].text, std::string("text of ") + c.key);
        EXPECT_EQ(shown[0].icon, platform::MessageBoxIcon::Error);
    }
}

}  // namespace
}  // namespace orvane::sip
