orvane_fuzzer(fuzz_xml_element ${CMAKE_CURRENT_LIST_DIR}/fuzz_xml_element.cpp orvane_services)
orvane_fuzzer(fuzz_login_response ${CMAKE_CURRENT_LIST_DIR}/fuzz_login_response.cpp
    orvane_services)
