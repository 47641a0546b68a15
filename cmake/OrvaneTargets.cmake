# Common compile settings for every Orvane target.
add_library(orvane_options INTERFACE)
target_compile_options(orvane_options INTERFACE -Wall -Wextra -Werror)
target_compile_features(orvane_options INTERFACE cxx_std_20)
if(ORVANE_SANITIZE)
    target_compile_options(orvane_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(orvane_options INTERFACE -fsanitize=address,undefined)
endif()

# orvane_library(NAME [SHARED] SOURCES ... [DEPS ...])
# Declares a library of one source folder; the repository root is its include root,
# so headers are included as "platform/registry_store.h".
function(orvane_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_SOURCES)
        # A folder whose code has not landed yet: an empty interface keeps its dependents building.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE orvane_options ${ARG_DEPS})
        return()
    endif()
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC orvane_options ${ARG_DEPS})
endfunction()

# orvane_test(NAME SOURCES ... DEPS ... [LABELS ...] [PROPERTIES ...])
# One GoogleTest executable; every case becomes a CTest test carrying the labels and the
# further test properties (RESOURCE_LOCK ...).
function(orvane_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;PROPERTIES" ${ARGN})
    if(NOT ARG_SOURCES)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE orvane_options GTest::gtest GTest::gmock GTest::gtest_main
                          ${ARG_DEPS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES}
                         DISCOVERY_TIMEOUT 60)
endfunction()

# orvane_fuzzer(NAME SOURCE DEPS ...): a libFuzzer target, built only with ORVANE_FUZZ.
function(orvane_fuzzer name source)
    if(NOT ORVANE_FUZZ)
        return()
    endif()
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
