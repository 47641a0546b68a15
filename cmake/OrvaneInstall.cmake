# Installation (`cmake --install build --prefix P`) and the Debian package (`cpack` in build/).
#
# The installed layout is the read-only program folder of platform/folders.h: programs in
# P/bin, private libraries in P/lib/orvane, assets in P/share/orvane. A program finds its assets
# from its own location, so the same tree works under any prefix.
include(GNUInstallDirs)

set(ORVANE_PRIVATE_LIBDIR lib/orvane)
set(orvane_programs orvane orvane-console pemba-call orvane-ringtone-convert orvane-skinpack)
foreach(program IN LISTS orvane_programs)
    if(TARGET ${program})
        set_target_properties(${program} PROPERTIES
            INSTALL_RPATH "$ORIGIN/../${ORVANE_PRIVATE_LIBDIR}")
    endif()
endforeach()
if(TARGET orvane)
    install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS mediaengine LIBRARY DESTINATION ${ORVANE_PRIVATE_LIBDIR})

# The desktop entry: Orvane in the menu and as the handler of tel: and callto: links.
install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/orvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/orvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "Orvane developers")
set(CPACK_PACKAGE_CONTACT "Orvane developers <orvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop softphone for prepaid calling")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvane logs in to a prepaid calling service, registers with its SIP proxy and places and
receives voice calls. It shows the balance and call cost, keeps a call log and an online phone
book, and dials tel: and callto: links through its click-to-call component.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/orvane")
# Libraries the programs link come from dpkg-shlibdeps; the private ones are in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/bin ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# Opened with dlopen, so dpkg-shlibdeps cannot see them: libcurl and the PulseAudio client
# (libavcodec, which G.723.1 opens, is linked by the ring-tone converter anyway); Qt's display
# plugins (xcb) live in their own package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libpulse0, qt6-qpa-plugins")
include(CPack)
