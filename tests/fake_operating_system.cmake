# The scriptable fake of the operating system, for the unit tests and the fuzz target.
add_library(fake_operating_system STATIC ${CMAKE_CURRENT_LIST_DIR}/fake_operating_system.cpp)
target_include_directories(fake_operating_system PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(fake_operating_system PUBLIC tarnset_core)
tarnset_strict_warnings(fake_operating_system)
