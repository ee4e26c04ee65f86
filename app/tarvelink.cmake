# The terminal: one executable in the build root, its settings file beside it.
qt_add_executable(tarvelink
    ${CMAKE_CURRENT_LIST_DIR}/tarvelink_main.cpp
)
target_link_libraries(tarvelink PRIVATE shell displaycheck tarvelink_version tarvelink_warnings)
add_dependencies(tarvelink default_settings)
