orvane_fuzzer(fuzz_records ${CMAKE_CURRENT_LIST_DIR}/fuzz_records.cpp orvane_records)
