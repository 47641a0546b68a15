#pragma once
// Tells the user why a UDP socket could not be bound.

#include "platform/message_box.h"

namespace orvane::sip {

// Shows the language text of the error's key in a stop box captioned with the text of
// "APP_NAME"; codes without a message of their own show nothing. Returns the code.
int ReportSocketBindFailure(platform::MessageBoxService& messageBoxes, int wsaError);

}  // namespace orvane::sip
