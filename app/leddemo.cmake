# leddemo: a window hosting several LED displays, and a renderer of one
# saved display to PNG.
add_executable(leddemo
    ${CMAKE_CURRENT_LIST_DIR}/displaycheck.h
    ${CMAKE_CURRENT_LIST_DIR}/leddemo_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/leddemowindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/leddemowindow.h
    ${CMAKE_CURRENT_LIST_DIR}/leddemorender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/leddemorender.h)
target_link_libraries(leddemo PRIVATE ledcontrol)
target_compile_definitions(leddemo PRIVATE TARVELINK_VERSION="${PROJECT_VERSION}")
