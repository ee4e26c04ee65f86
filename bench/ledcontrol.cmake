# The LED control's redraw against QLCDNumber and a bare polygon baseline.
# Run by hand (build/led_bench); not part of the test suite.
qt_add_executable(led_bench ${CMAKE_CURRENT_LIST_DIR}/led_bench.cpp)
target_link_libraries(led_bench PRIVATE ledcontrol Qt6::Widgets tarvelink_warnings)

# Loading and saving property bags with many captions. Run by hand
# (build/ledbag_bench).
qt_add_executable(ledbag_bench ${CMAKE_CURRENT_LIST_DIR}/ledbag_bench.cpp)
target_link_libraries(ledbag_bench PRIVATE ledcontrol Qt6::Widgets tarvelink_warnings)
