orvane_fuzzer(fuzz_content_decrypt ${CMAKE_CURRENT_LIST_DIR}/fuzz_content_decrypt.cpp
              orvane_services)
