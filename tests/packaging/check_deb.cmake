# Makes the Debian package of BUILD_DIR into WORK_DIR with CPack and reads it
# back with dpkg-deb as apt would: its Depends, where its files go, and the
# launcher that gives each user a settings file of their own. QT_PLUGIN_DIR is
# where Debian's Qt 6 Designer looks for plugins.

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        list(JOIN ARGN " " command)
        fail("${command} failed (${result}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
set(deb ${WORK_DIR}/tarvelink_${VERSION}_amd64.deb)
if(NOT EXISTS ${deb})
    fail("no ${deb}:\n${output}")
endif()

# Depends as dpkg-shlibdeps found them in the binaries, and the fonts: on a
# machine with no font but Liberation the menus come out in Liberation Mono.
run(dpkg-deb -f ${deb} Package Version Architecture Depends)
foreach(line "Package: tarvelink" "Version: ${VERSION}" "Architecture: amd64")
    string(FIND "${output}" "${line}\n" at)
    if(at LESS 0)
        fail("the package's control file lacks \"${line}\":\n${output}")
    endif()
endforeach()
string(REGEX MATCH "Depends: [^\n]*" depends "${output}")
foreach(package libc6 libstdc\\+\\+6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6
                libqt6network6 fonts-liberation2 fonts-dejavu-core)
    if(NOT depends MATCHES "(: |, )${package}( \\(|,|$)")
        fail("${package} is missing from ${depends}")
    endif()
endforeach()
if(depends MATCHES "numberled")
    fail("the package depends on its own library: ${depends}")
endif()

# The program folder in /opt, everything a desktop and a host project look
# for under /usr.
run(dpkg-deb -c ${deb})
set(listing "${output}")
foreach(entry
        "-rwxr-xr-x .* ./opt/tarvelink/tarvelink"
        "-rwxr-xr-x .* ./opt/tarvelink/leddemo"
        "-rw-r--r-- .* ./opt/tarvelink/tarvelink.ini"
        "-rw-r--r-- .* ./opt/tarvelink/help/index.html"
        "-rwxr-xr-x .* ./usr/bin/tarvelink"
        "-rw-r--r-- .* ./usr/share/applications/tarvelink.desktop"
        "-rw-r--r-- .* ./usr/share/icons/hicolor/256x256/apps/tarvelink.png"
        "-rw-r--r-- .* ./usr/share/icons/hicolor/16x16/apps/tarvelink.png"
        "-rw-r--r-- .* ./usr/lib/libnumberled.so.${VERSION}"
        "lrwxrwxrwx .* ./usr/lib/libnumberled.so.1 -> libnumberled.so.${VERSION}"
        "lrwxrwxrwx .* ./usr/lib/libnumberled.so -> libnumberled.so.1"
        "-rw-r--r-- .* ./usr/include/tarvelink/numberled.h"
        "-rw-r--r-- .* ./usr/include/tarvelink/inibag.h"
        "-rw-r--r-- .* ./usr/lib/cmake/NumberLED/NumberLEDConfig.cmake"
        "-rw-r--r-- .* ./usr/lib/cmake/NumberLED/NumberLEDConfigVersion.cmake"
        "-rw-r--r-- .* ./usr/lib/cmake/NumberLED/NumberLEDTargets.cmake"
        "-rw-r--r-- .* ./usr/lib/pkgconfig/numberled.pc"
        "-rw-r--r-- .* .${QT_PLUGIN_DIR}/designer/libnumberledplugin.so")
    if(NOT listing MATCHES "(^|\n)${entry}(\n|$)")
        fail("the package holds no ${entry}:\n${listing}")
    endif()
endforeach()
foreach(stray "/_CPack_Packages/" " ./opt/tarvelink/lib/" " ./opt/tarvelink/share/"
              " ./opt/tarvelink/include/" " ./opt/tarvelink/plugins/" "numberled_p[.]h")
    if(listing MATCHES "${stray}")
        fail("the package holds ${stray}:\n${listing}")
    endif()
endforeach()

# The menu entry works from the launcher on PATH and the icon theme.
set(root ${WORK_DIR}/root)
run(dpkg-deb -x ${deb} ${root})
file(STRINGS ${root}/usr/share/applications/tarvelink.desktop entry REGEX "^(Exec|Icon)=")
if(NOT entry STREQUAL "Exec=tarvelink;Icon=tarvelink")
    fail("the menu entry says ${entry}")
endif()

# The launcher, pointed at the unpacked folder: the first start copies the
# default settings file into the user's folder, later ones keep the user's,
# and arguments reach the program.
file(READ ${root}/usr/bin/tarvelink launcher)
string(REPLACE "/opt/tarvelink" "${root}/opt/tarvelink" launcher "${launcher}")
file(WRITE ${WORK_DIR}/launcher "${launcher}")
file(CHMOD ${WORK_DIR}/launcher PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(config ${WORK_DIR}/config)
set(settings ${config}/tarvelink/tarvelink.ini)
foreach(start first second)
    run(${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${config} LD_LIBRARY_PATH=${root}/usr/lib
        ${WORK_DIR}/launcher --version)
    if(NOT output MATCHES "${VERSION}")
        fail("the launcher's ${start} start did not pass --version on: ${output}")
    endif()
    file(READ ${settings} got)
    if(start STREQUAL "first")
        file(READ ${root}/opt/tarvelink/tarvelink.ini default)
        if(NOT got STREQUAL default)
            fail("the first start did not copy the default settings into ${settings}")
        endif()
        file(APPEND ${settings} "; the user's own line\n")
    elseif(NOT got MATCHES "; the user's own line\n$")
        fail("a later start replaced the user's ${settings}")
    endif()
endforeach()
