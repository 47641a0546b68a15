#pragma once
// Reading the fields the engine acts on from a parsed SIP message; missing parts read as empty.

#include <osipparser2/osip_parser.h>

#include <string>

namespace orvane::sip {

// The Call-ID's number part: the engine's maps are keyed by it.
std::string CallIdOf(const osip_message_t* message);
std::string CSeqMethodOf(const osip_message_t* message);
std::string RequestUserOf(const osip_message_t* message);
std::string ToUserOf(const osip_message_t* message);
std::string FromUserOf(const osip_message_t* message);
std::string FromDisplayNameOf(const osip_message_t* message);
// The value of the first header with this name; empty when there is none.
std::string HeaderValueOf(const osip_message_t* message, const char* name);
bool HasHeader(const osip_message_t* message, const char* name);
// The first body's text; empty when there is none.
std::string FirstBodyOf(const osip_message_t* message);

}  // namespace orvane::sip
