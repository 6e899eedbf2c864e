# The 32-bit exe built for a second, made-up conduit, in a build of its own:
# only what its tests need. Its exe is checked here and run under Wine by a
# case script of its own.
set(SECOND_CONDUIT_BUILD ${CMAKE_BINARY_DIR}/second-conduit)
add_test(NAME second_conduit.build COMMAND ${CMAKE_CTEST_COMMAND}
    --build-and-test ${PROJECT_SOURCE_DIR} ${SECOND_CONDUIT_BUILD}
    --build-generator ${CMAKE_GENERATOR} --build-target tarnset --build-noclean
    --build-options -DTARNSET_CONDUIT=${PROJECT_SOURCE_DIR}/tests/conduits/larkspur.conduit
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DTARNSET_BUILD_TESTS=OFF)
set_tests_properties(second_conduit.build PROPERTIES
    FIXTURES_SETUP second_conduit LABELS "static;wine" TIMEOUT 600 ENVIRONMENT CMAKE_BUILD_PARALLEL_LEVEL=2)
add_test(NAME second_conduit.binary COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_second_conduit.sh
    ${SECOND_CONDUIT_BUILD} ${CMAKE_OBJDUMP} ${CMAKE_STRIP} ${PROJECT_VERSION})
set_tests_properties(second_conduit.binary PROPERTIES FIXTURES_REQUIRED second_conduit LABELS static TIMEOUT 60)
tarnset_wine_suite(wine.second_conduit. wine_second_conduit_cases.sh)
tarnset_cases_of(${CMAKE_CURRENT_LIST_DIR}/wine_second_conduit_cases.sh SECOND_CONDUIT_WINE_CASES)
foreach(case ${SECOND_CONDUIT_WINE_CASES})
    set_property(TEST wine.second_conduit.${case} APPEND PROPERTY FIXTURES_REQUIRED second_conduit)
endforeach()
add_test(NAME second_conduit.installers COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/second_conduit_installers.sh
    ${SECOND_CONDUIT_BUILD} ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(second_conduit.installers PROPERTIES FIXTURES_REQUIRED second_conduit LABELS static TIMEOUT 300)
