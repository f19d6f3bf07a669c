# One line per test executable:
#   vx_gtest(name SOURCES a.cpp b.cpp LIBS lib...)   GoogleTest, one ctest entry per TEST()
#   vx_qttest(name SOURCES a.cpp LIBS lib...)        Qt Test, headless
function(vx_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vx_testsupport GTest::gtest_main GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "VEXLORIN_HOME=${CMAKE_BINARY_DIR}/test-home/${name}")
endfunction()

function(vx_qttest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vx_testsupport Qt6::Test Qt6::Widgets)
    add_test(NAME ${name} COMMAND ${name})
    # A window writes its settings and its desktop entry at exit: keep them out of real homes.
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    set(environment
        "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=120000;VEXLORIN_HOME=${home};XDG_DATA_HOME=${home}/xdg")
    # Windows are closed with their pages at the end of many tests: in the address sanitizer
    # build, what they leave behind fails the test at exit however ctest is started.
    if(VEXLORIN_SANITIZE MATCHES "address")
        list(APPEND environment "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
