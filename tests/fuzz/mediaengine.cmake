orvane_fuzzer(fuzz_mediaengine ${CMAKE_CURRENT_LIST_DIR}/fuzz_mediaengine.cpp orvane_media mediaengine)
