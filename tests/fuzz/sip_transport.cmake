# The tunnel relay's reading of datagrams from the network.
orvane_fuzzer(fuzz_sip_transport ${CMAKE_CURRENT_LIST_DIR}/fuzz_sip_transport.cpp orvane_sip)
