# leddemo: a window hosting several LED displays, and a renderer of one
# saved display to PNG. It links libnumberled as any host does: no serial
# control.
qt_add_executable(leddemo
    ${CMAKE_CURRENT_LIST_DIR}/leddemo_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/leddemorender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/leddemorender.h
    ${CMAKE_CURRENT_LIST_DIR}/leddemowindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/leddemowindow.h
)
target_link_libraries(leddemo PRIVATE numberled displaycheck tarvelink_version tarvelink_warnings)
