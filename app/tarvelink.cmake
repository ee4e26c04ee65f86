# The terminal: one executable in the build root, its settings file beside it.
add_executable(tarvelink ${CMAKE_CURRENT_LIST_DIR}/tarvelink_main.cpp)
target_link_libraries(tarvelink PRIVATE shell resources)
add_dependencies(tarvelink default_settings)
target_compile_definitions(tarvelink PRIVATE TARVELINK_VERSION="${PROJECT_VERSION}")
