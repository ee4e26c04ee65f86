# The control's model: properties, persistence, layout, frame, captions, bags.
foreach(area bags ledlayout numberled numberled_captions numberled_persist)
    tarvelink_test(ledcontrol_${area} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${area}.cpp
                   LIBS ledcontrol)
endforeach()
# docs/numberled.md against the control's tables.
tarvelink_test(ledcontrol_reference SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reference.cpp
               LIBS ledreference)
target_compile_definitions(ledcontrol_reference PRIVATE SOURCE_DIR="${PROJECT_SOURCE_DIR}")
