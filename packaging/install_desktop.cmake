# Runs at install time: the menu entry names the executable by its installed
# path, which is only known once the prefix is. CPack stages into a folder of
# its own that does not exist after unpacking, so a package's entry names the
# program and its icon as a menu finds them: the archive's when its folder is
# on PATH, the Debian package's through its launcher in /usr/bin; the icon in
# a theme.
set(stage "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(stage MATCHES "/_CPack_Packages/")
    set(TARVELINK_EXEC "tarvelink")
    set(TARVELINK_ICON "tarvelink")
else()
    get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    set(TARVELINK_EXEC "${prefix}/tarvelink")
    set(TARVELINK_ICON "${prefix}/share/icons/hicolor/256x256/apps/tarvelink.png")
endif()
configure_file("${TARVELINK_DESKTOP_IN}" "${stage}/share/applications/tarvelink.desktop" @ONLY)
message(STATUS "Installing: ${stage}/share/applications/tarvelink.desktop")
