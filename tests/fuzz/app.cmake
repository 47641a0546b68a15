orvane_fuzzer(fuzz_profile ${CMAKE_CURRENT_LIST_DIR}/fuzz_profile.cpp orvane_app)
