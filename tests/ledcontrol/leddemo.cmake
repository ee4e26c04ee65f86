# leddemo run as a process: its command line and the renderer.
tarvelink_test(tst_leddemo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_leddemo.cpp LIBS ledcontrol)
add_dependencies(tst_leddemo leddemo)
target_compile_definitions(tst_leddemo PRIVATE LEDDEMO="$<TARGET_FILE:leddemo>"
                                               TARVELINK_VERSION="${PROJECT_VERSION}")
