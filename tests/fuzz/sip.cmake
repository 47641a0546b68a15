# Parsers of outside input in the SIP folder: STUN answers and received SIP messages.
orvane_fuzzer(fuzz_stun_message ${CMAKE_CURRENT_LIST_DIR}/fuzz_stun_message.cpp orvane_sip)
orvane_fuzzer(fuzz_sip_derived_message ${CMAKE_CURRENT_LIST_DIR}/fuzz_sip_derived_message.cpp
              orvane_sip)
