# Installs BUILD_DIR into folders under WORK_DIR and checks what lands there.
# STARTUP_CHECK is startup_bench, built when the X DAMAGE client library is
# there; it starts the installed terminal
# on a private X server and succeeds once its main window has painted.
# READELF lists the sections of the installed binaries.

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

# Fails showing both lists when they differ.
function(compare_lists what expected found)
    if(NOT expected STREQUAL found)
        list(JOIN expected "\n    " e)
        list(JOIN found "\n    " f)
        fail("${what} differ\n  expected:\n    ${e}\n  found:\n    ${f}")
    endif()
endfunction()

function(install_into prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        fail("cmake --install --prefix ${prefix} failed:\n${output}")
    endif()
endfunction()

# Every file under root, relative to it and sorted.
function(list_files root out)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
    list(SORT files)
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(desktop_key file key out)
    file(STRINGS ${file} lines REGEX "^${key}=")
    string(REPLACE "${key}=" "" value "${lines}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

# The layout: one folder, the settings file beside the executable, the LED
# control's library and its public headers alone (no header of its insides).
install_into(${prefix})
set(expected
    help/index.html help/readout.html help/settings.html help/style.css help/tools.html
    help/window.html
    include/tarvelink/inibag.h include/tarvelink/numberled.h
    leddemo
    lib/cmake/NumberLED/NumberLEDConfig.cmake lib/cmake/NumberLED/NumberLEDConfigVersion.cmake
    lib/cmake/NumberLED/NumberLEDTargets.cmake
    lib/libnumberled.so lib/libnumberled.so.1 lib/libnumberled.so.${VERSION}
    lib/pkgconfig/numberled.pc
    share/applications/tarvelink.desktop
    share/icons/hicolor/16x16/apps/tarvelink.png share/icons/hicolor/256x256/apps/tarvelink.png
    share/icons/hicolor/32x32/apps/tarvelink.png share/icons/hicolor/48x48/apps/tarvelink.png
    tarvelink tarvelink.ini)
list_files(${prefix} installed)
# The Designer plugin installs itself under plugins/; what it puts there is its
# own. The imported target's file is named after the build type.
list(FILTER installed EXCLUDE REGEX "^plugins/|^lib/cmake/NumberLED/NumberLEDTargets-.*[.]cmake$")
compare_lists("installed files" "${expected}" "${installed}")

# A host needs Qt and nothing else of ours to compile against the headers.
file(GLOB headers ${prefix}/include/tarvelink/*.h)
foreach(header ${headers})
    file(STRINGS ${header} includes REGEX "^#include")
    foreach(line ${includes})
        if(NOT line MATCHES "^#include <(Q[A-Za-z]*|tarvelink/[a-z]+[.]h|[a-z_]+)>$")
            fail("${header} includes what a host does not have: ${line}")
        endif()
    endforeach()
endforeach()
foreach(page index.html readout.html settings.html style.css tools.html window.html)
    file(SHA256 ${SOURCE_DIR}/resources/help/${page} want)
    file(SHA256 ${prefix}/help/${page} got)
    if(NOT want STREQUAL got)
        fail("help/${page} differs from resources/help/${page}")
    endif()
endforeach()
file(READ ${SOURCE_DIR}/resources/tarvelink.ini default_ini)
file(READ ${prefix}/tarvelink.ini installed_ini)
if(NOT installed_ini STREQUAL default_ini)
    fail("tarvelink.ini is not the default settings file")
endif()

# The installed programs and the plugin are stripped of debug information.
file(GLOB plugins ${prefix}/plugins/designer/*.so)
foreach(binary ${prefix}/tarvelink ${prefix}/leddemo ${prefix}/lib/libnumberled.so.${VERSION}
               ${plugins})
    execute_process(COMMAND ${READELF} -S -W ${binary} OUTPUT_VARIABLE sections RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        fail("${READELF} -S ${binary} failed")
    endif()
    if(sections MATCHES "\\.debug_|\\.symtab")
        fail("${binary} is not stripped")
    endif()
endforeach()

# The menu entry names the installed executable and icon by absolute path.
set(desktop ${prefix}/share/applications/tarvelink.desktop)
desktop_key(${desktop} Exec exec)
desktop_key(${desktop} Icon icon)
if(NOT exec STREQUAL "${prefix}/tarvelink")
    fail("Exec=${exec}, expected ${prefix}/tarvelink")
endif()
if(NOT EXISTS "${icon}" OR NOT IS_ABSOLUTE "${icon}")
    fail("Icon=${icon} is not an installed file")
endif()

# A reinstall leaves the user's settings as they are.
file(APPEND ${prefix}/tarvelink.ini "; the user's own line\n")
install_into(${prefix})
file(READ ${prefix}/tarvelink.ini reinstalled_ini)
if(NOT reinstalled_ini STREQUAL "${default_ini}; the user's own line\n")
    fail("a reinstall replaced the user's tarvelink.ini")
endif()

# Staged under DESTDIR: everything below DESTDIR/PREFIX, the entry naming PREFIX.
set(stage ${WORK_DIR}/stage)
set(ENV{DESTDIR} ${stage})
install_into(/opt/tarvelink)
unset(ENV{DESTDIR})
list_files(${stage} staged)
list(FILTER staged EXCLUDE REGEX
     "^opt/tarvelink/plugins/|^opt/tarvelink/lib/cmake/NumberLED/NumberLEDTargets-.*[.]cmake$")
list(TRANSFORM expected PREPEND opt/tarvelink/ OUTPUT_VARIABLE expected_staged)
compare_lists("files staged under DESTDIR" "${expected_staged}" "${staged}")
desktop_key(${stage}/opt/tarvelink/share/applications/tarvelink.desktop Exec exec)
if(NOT exec STREQUAL "/opt/tarvelink/tarvelink")
    fail("staged Exec=${exec}, expected /opt/tarvelink/tarvelink")
endif()

# The installed leddemo renders a saved display without a window.
file(WRITE ${WORK_DIR}/bag.ini "[NumberLED]\nMode=1\nValue=42\nLedOnColor=255\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                        ${prefix}/leddemo --render ${WORK_DIR}/bag.ini ${WORK_DIR}/led.png 160 40
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/led.png)
    fail("installed leddemo --render failed (${result}): ${errors}")
endif()
file(READ ${WORK_DIR}/led.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    fail("led.png is not a PNG")
endif()

# The installed terminal starts from its folder and paints its window.
if(EXISTS ${STARTUP_CHECK})
    execute_process(COMMAND ${STARTUP_CHECK} --check ${prefix}/tarvelink
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message(STATUS "${output}")
    if(NOT result EQUAL 0)
        fail("the installed tarvelink did not start cleanly:\n${output}")
    endif()
else()
    # Without the X watcher: still running after three seconds offscreen,
    # having said nothing, counts as started. A desktop session's runtime
    # folder keeps Qt from remarking on its absence.
    file(MAKE_DIRECTORY ${WORK_DIR}/runtime)
    file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND timeout 3 ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                            XDG_RUNTIME_DIR=${WORK_DIR}/runtime ${prefix}/tarvelink
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 124 OR NOT errors STREQUAL "")
        fail("the installed tarvelink ended early (${result}): ${errors}")
    endif()
endif()
