# The link placement list of the login answer.
orvane_fuzzer(fuzz_link_placement ${CMAKE_CURRENT_LIST_DIR}/fuzz_link_placement.cpp orvane_ui_core)
