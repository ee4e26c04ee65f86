# The LED control's redraw against QLCDNumber and a bare polygon baseline.
# Run by hand (build/led_bench); not part of the test suite.
add_executable(led_bench ${CMAKE_CURRENT_SOURCE_DIR}/led_bench.cpp)
target_link_libraries(led_bench PRIVATE ledcontrol Qt6::Widgets)

# Loading and saving property bags with many captions. Run by hand
# (build/ledbag_bench).
add_executable(ledbag_bench ${CMAKE_CURRENT_SOURCE_DIR}/ledbag_bench.cpp)
target_link_libraries(ledbag_bench PRIVATE ledcontrol Qt6::Widgets)
