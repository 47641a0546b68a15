orvane_fuzzer(fuzz_skin_container ${CMAKE_CURRENT_LIST_DIR}/fuzz_skin_container.cpp orvane_skin)
orvane_fuzzer(fuzz_skin_definition ${CMAKE_CURRENT_LIST_DIR}/fuzz_skin_definition.cpp orvane_skin)
