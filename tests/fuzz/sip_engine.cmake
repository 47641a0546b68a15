# The SIP engine's handling of received datagrams.
orvane_fuzzer(fuzz_sip_engine ${CMAKE_CURRENT_LIST_DIR}/fuzz_sip_engine.cpp orvane_sip)
