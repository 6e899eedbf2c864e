# A proper Windows file: version information and an embedded manifest (run
# as invoked, supported Windows versions, DPI awareness), and linked as
# terminal-server aware, so that Terminal Services does not remap its paths.
enable_language(RC)
# The manifest is embedded without its comments and the space between its
# elements: every 512 bytes count in an exe this small.
set(TARNSET_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/tarnset.exe.manifest)
file(READ ${CMAKE_CURRENT_LIST_DIR}/tarnset.exe.manifest.xml manifest)
string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" manifest "${manifest}")
string(REGEX REPLACE ">[ \n]+<" "><" manifest "${manifest}")
string(STRIP "${manifest}" manifest)
file(CONFIGURE OUTPUT ${TARNSET_MANIFEST} CONTENT "${manifest}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tarnset.exe.manifest.xml)
# The conduit's name, its publisher and the tool's name as resource texts,
# which show exactly the value: a quote is doubled, a backslash would start
# an escape, and '?' is written in octal, so that the preprocessor that
# windres runs first sees no trigraph.
foreach(variable CONDUIT_NAME CONDUIT_PUBLISHER CONDUIT_TOOL)
    string(REPLACE "\\" "\\\\" ${variable}_RC "${${variable}}")
    string(REPLACE "\"" "\"\"" ${variable}_RC "${${variable}_RC}")
    string(REPLACE "?" "\\077" ${variable}_RC "${${variable}_RC}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnset.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tarnset.rc @ONLY)
target_sources(tarnset PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tarnset.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/tarnset.rc PROPERTIES OBJECT_DEPENDS ${TARNSET_MANIFEST})
target_link_options(tarnset PRIVATE -Wl,--tsaware)
