# The unit tests: the tool's logic linked against the scriptable fake of the
# operating system. Built natively, and for Windows to run under Wine.
set(UNIT_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})

include(${UNIT_TEST_DIR}/fake_operating_system.cmake)

add_executable(unit_tests
    ${UNIT_TEST_DIR}/hotsync_suspension_test.cpp
    ${UNIT_TEST_DIR}/install_conduit_test.cpp
    ${UNIT_TEST_DIR}/library_loading_test.cpp
    ${UNIT_TEST_DIR}/path_text_test.cpp
    ${UNIT_TEST_DIR}/report_outcome_test.cpp
    ${UNIT_TEST_DIR}/run_tarnset_test.cpp
    ${UNIT_TEST_DIR}/uninstall_conduit_test.cpp
)
target_link_libraries(unit_tests PRIVATE tarnset_core fake_operating_system GTest::gmock GTest::gtest_main)
tarnset_strict_warnings(unit_tests)
