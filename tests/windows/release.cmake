# The release: two fresh builds that must agree to the byte, the package and
# its sums, and a signed package with signed example installers. The builds
# are a fixture of their own (the signed one runs the Inno Setup compiler
# under Wine, as every build of the example installers does); the checks
# need no Wine. And a 64-bit build, which makes no package.
set(RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
# The SOURCE_DATE_EPOCH of every release build here: 2023-11-14 22:13:20 UTC.
set(RELEASE_EPOCH 1700000000)
add_test(NAME release.builds COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/release_builds.sh
    ${PROJECT_SOURCE_DIR} ${CMAKE_TOOLCHAIN_FILE} ${CMAKE_GENERATOR} ${RELEASE_DIR})
# The longest builds start early, beside the Wine cases, in a run that has
# no times of its own yet.
set_tests_properties(release.builds PROPERTIES FIXTURES_SETUP release_builds LABELS static TIMEOUT 1500 COST 500
    ENVIRONMENT SOURCE_DATE_EPOCH=${RELEASE_EPOCH})

tarnset_cases_of(${CMAKE_CURRENT_LIST_DIR}/release_cases.sh RELEASE_CASES)
foreach(case ${RELEASE_CASES})
    add_test(NAME release.${case} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/release_cases.sh ${case})
    set_tests_properties(release.${case} PROPERTIES FIXTURES_REQUIRED release_builds LABELS static TIMEOUT 60
        ENVIRONMENT "RELEASE_DIR=${RELEASE_DIR};OBJDUMP=${CMAKE_OBJDUMP};TOOL=${CONDUIT_TOOL};VERSION=${PROJECT_VERSION};SOURCE_DATE_EPOCH=${RELEASE_EPOCH}")
endforeach()

# The windows-x64 preset builds, and refuses to make a package.
add_test(NAME release.x64_preset COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/x64_preset.sh
    ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/x64-preset)
set_tests_properties(release.x64_preset PROPERTIES LABELS static TIMEOUT 300 COST 500 ENVIRONMENT "TOOL=${CONDUIT_TOOL}")
