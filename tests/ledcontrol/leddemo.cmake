# leddemo run as a process: its command line and the renderer.
tarvelink_test(ledcontrol_leddemo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_leddemo.cpp LIBS ledcontrol tarvelink_version)
add_dependencies(ledcontrol_leddemo leddemo)
target_compile_definitions(ledcontrol_leddemo PRIVATE LEDDEMO="$<TARGET_FILE:leddemo>")
