# `package`: <tool>-<version>-win32.zip, what a conduit author ships to
# installer authors. It holds the exe (stripped, and signed when a
# certificate is given: signing.cmake), the kit (kit/setup-check.exe, built
# for the conduit, with the simulated libraries it makes HotSync installs
# of), a guide for installer authors written for this
# conduit (docs/installer-guide.md.in), the example installers' sources with
# the conduit's defines for them, and SHA256SUMS over all of them. The same
# commit gives the same zip: fixed file times (SOURCE_DATE_EPOCH, else the
# last commit's time), modes and order, and a signature of that date.

# The HotSync libraries are 32-bit, and a 64-bit exe cannot load them: such a
# build has a package target that says so and fails, not a package.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_custom_target(package
        COMMAND ${CMAKE_COMMAND} -E echo
            "package: this build makes a 64-bit ${CONDUIT_TOOL}.exe, which cannot load the 32-bit HotSync libraries; package the 32-bit build (preset windows-x86)"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
    return()
endif()

find_program(ZIP zip)

# The one example source with this extension, by the name the package gives
# it, for the guide.
function(tarnset_example_source extension variable)
    set(sources ${TARNSET_EXAMPLE_SOURCES})
    list(FILTER sources INCLUDE REGEX "\\.${extension}$")
    list(LENGTH sources count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "TARNSET_EXAMPLE_SOURCES: ${count} .${extension} files; the guide names one")
    endif()
    get_filename_component(name "${sources}" NAME)
    set(${variable} "${name}" PARENT_SCOPE)
endfunction()
tarnset_example_source(nsi EXAMPLE_SETUP)
tarnset_example_source(wxs EXAMPLE_PACKAGE)
tarnset_example_source(iss EXAMPLE_INNO)
tarnset_example_source(sh EXAMPLE_BUILD_MSI)
tarnset_example_source(cmd EXAMPLE_WRAPPER)
get_filename_component(INNO_MODULE "${TARNSET_INNO_MODULE}" NAME)
# The usage's second line starts under the first's text, after the tool's name.
string(LENGTH "${CONDUIT_TOOL}" length)
math(EXPR length "${length} + 22")
string(REPEAT " " ${length} GUIDE_USAGE_INDENT)
include(${CMAKE_CURRENT_LIST_DIR}/render_guide.cmake)
set(guide_template ${PROJECT_SOURCE_DIR}/docs/installer-guide.md.in)
set(TARNSET_GUIDE ${PROJECT_BINARY_DIR}/installer-guide.md)
tarnset_render_guide(${guide_template} package ${TARNSET_GUIDE})
# The same for the repository, whose docs/installer-authors.md is this one
# for the default conduit (a release case compares them).
tarnset_render_guide(${guide_template} repository ${PROJECT_BINARY_DIR}/installer-authors.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide_template})

set(TARNSET_PACKAGE_NAME ${CONDUIT_TOOL}-${PROJECT_VERSION}-win32)
set(TARNSET_PACKAGE ${PROJECT_BINARY_DIR}/${TARNSET_PACKAGE_NAME}.zip)
set(package_settings ${PROJECT_BINARY_DIR}/package-settings.cmake)
# Written as CMake quoted arguments, so that any printable value survives.
function(tarnset_package_setting variable value)
    tarnset_write_setting(${package_settings} ${variable} "${value}")
endfunction()
file(WRITE ${package_settings} "# What make_package.cmake needs, from the configure step.\n")
tarnset_package_setting(PACKAGE_NAME "${TARNSET_PACKAGE_NAME}")
tarnset_package_setting(PACKAGE "${TARNSET_PACKAGE}")
tarnset_package_setting(STAGING "${PROJECT_BINARY_DIR}/package")
tarnset_package_setting(OBJCOPY "${CMAKE_OBJCOPY}")
tarnset_package_setting(ZIP "${ZIP}")
tarnset_package_setting(SOURCE_DIR "${PROJECT_SOURCE_DIR}")
tarnset_package_setting(GUIDE "${TARNSET_GUIDE}")
# The kit and the simulated libraries beside it (kit/CMakeLists.txt, sim/CMakeLists.txt).
tarnset_package_setting(KIT_FOLDER "${PROJECT_BINARY_DIR}/sim")
tarnset_package_setting(EXAMPLES "${TARNSET_EXAMPLE_SOURCES};${TARNSET_INSTALLER_MODULES};${TARNSET_CONDUIT_NSH};${TARNSET_CONDUIT_WXI};${TARNSET_CONDUIT_ISS}")
tarnset_package_setting(CONDUIT_NAME "${CONDUIT_NAME}")
tarnset_package_setting(OSSLSIGNCODE "${OSSLSIGNCODE}")
tarnset_package_setting(SIGNING_PKCS12 "${TARNSET_SIGNING_PKCS12}")
tarnset_package_setting(SIGNING_PASSWORD_FILE "${TARNSET_SIGNING_PASSWORD_FILE}")
tarnset_package_setting(SIGNING_TIMESTAMP_URL "${TARNSET_SIGNING_TIMESTAMP_URL}")
add_custom_command(OUTPUT ${TARNSET_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${package_settings} -DEXE=$<TARGET_FILE:tarnset>
        -P ${PROJECT_SOURCE_DIR}/cmake/make_package.cmake
    DEPENDS tarnset setup-check sim_conduit_manager sim_hotsync_api ${package_settings} ${PROJECT_SOURCE_DIR}/cmake/make_package.cmake ${TARNSET_GUIDE}
        ${TARNSET_EXAMPLE_SOURCES} ${TARNSET_INSTALLER_MODULES} ${TARNSET_CONDUIT_NSH} ${TARNSET_CONDUIT_WXI} ${TARNSET_CONDUIT_ISS}
    COMMENT "Packaging ${TARNSET_PACKAGE_NAME}.zip"
    VERBATIM)
add_custom_target(package DEPENDS ${TARNSET_PACKAGE})
