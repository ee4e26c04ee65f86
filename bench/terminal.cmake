# Benchmarks of the terminal's receive path, file sending and capture, and a
# bounded soak of receive, periodic send and file send together.
foreach(bench capture_bench filesend_bench receive_bench soak_bench)
    qt_add_executable(${bench} ${CMAKE_CURRENT_LIST_DIR}/${bench}.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/benchsupport.h)
    target_link_libraries(${bench} PRIVATE terminal testsupport tarvelink_warnings)
endforeach()
# The receive benchmark runs the main window itself.
target_link_libraries(receive_bench PRIVATE shell)
# Copy and Find on a log of a million lines.
qt_add_executable(logtools_bench ${CMAKE_CURRENT_LIST_DIR}/logtools_bench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/benchsupport.h)
target_link_libraries(logtools_bench PRIVATE terminal tarvelink_warnings)
