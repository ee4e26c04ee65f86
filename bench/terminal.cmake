# Benchmarks of the terminal's receive path and file sending; they print
# figures and are not run by CTest.
foreach(bench receive_bench filesend_bench capture_bench)
    add_executable(${bench} ${CMAKE_CURRENT_LIST_DIR}/${bench}.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/benchsupport.h)
    target_include_directories(${bench} PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                                                ${CMAKE_CURRENT_LIST_DIR}/../tests/terminal)
    target_link_libraries(${bench} PRIVATE terminal testsupport)
endforeach()
# A bounded soak of receive, periodic send and file send together.
add_executable(soak_bench ${CMAKE_CURRENT_LIST_DIR}/soak_bench.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/benchsupport.h)
target_include_directories(soak_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                                              ${CMAKE_CURRENT_LIST_DIR}/../tests/terminal)
target_link_libraries(soak_bench PRIVATE terminal testsupport)
# The receive benchmark runs the main window itself.
target_link_libraries(receive_bench PRIVATE shell)
