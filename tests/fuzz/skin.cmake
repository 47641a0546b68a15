orvane_fuzzer(fuzz_language_file ${CMAKE_CURRENT_LIST_DIR}/fuzz_language_file.cpp orvane_skin)
