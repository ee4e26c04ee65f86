# The control's model: properties, persistence, layout, frame, captions, bags.
foreach(name tst_numberled tst_numberled_persist tst_numberled_captions tst_ledlayout tst_bags)
    tarvelink_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS ledcontrol)
endforeach()
