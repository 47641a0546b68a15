orvane_fuzzer(fuzz_reg_file ${CMAKE_CURRENT_LIST_DIR}/fuzz_reg_file.cpp orvane_platform)
