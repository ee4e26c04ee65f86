# Runs at install time: a settings file already in the folder is the user's,
# so an upgrade leaves it as it is.
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/tarvelink.ini")
if(EXISTS "${target}")
    message(STATUS "Kept: ${target}")
else()
    # file(INSTALL) puts DESTDIR in front itself.
    file(INSTALL "${TARVELINK_DEFAULT_INI}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
endif()
