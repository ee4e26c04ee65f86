# The control's model: properties, persistence, layout, frame, captions, bags.
foreach(area bags ledlayout numberled numberled_captions numberled_persist)
    tarvelink_test(ledcontrol_${area} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${area}.cpp
                   LIBS ledcontrol)
endforeach()
