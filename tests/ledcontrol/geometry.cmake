# Segment outlines, the glyph table, the digit row and the display texts.
tarvelink_test(ledcontrol_digitrow SOURCES tst_digitrow.cpp geometryfixture.h LIBS ledcontrol)
tarvelink_test(ledcontrol_displaytext SOURCES tst_displaytext.cpp LIBS ledcontrol)
tarvelink_test(ledcontrol_glyphs SOURCES tst_glyphs.cpp geometryfixture.h LIBS ledcontrol)
tarvelink_test(ledcontrol_segments SOURCES tst_segments.cpp geometryfixture.h LIBS ledcontrol)
