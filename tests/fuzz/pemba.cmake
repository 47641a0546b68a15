orvane_fuzzer(fuzz_pemba_wav ${CMAKE_CURRENT_LIST_DIR}/fuzz_pemba_wav.cpp orvane_wave)
