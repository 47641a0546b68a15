orvane_fuzzer(fuzz_phone_book_response ${CMAKE_CURRENT_LIST_DIR}/fuzz_phone_book_response.cpp
              orvane_services)
orvane_fuzzer(fuzz_content_record ${CMAKE_CURRENT_LIST_DIR}/fuzz_content_record.cpp
              orvane_services)
