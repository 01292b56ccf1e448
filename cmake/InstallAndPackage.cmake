# What `cmake --install` puts where, and the Debian package CPack makes of it:
#
#   P/bin/sharkarena                                   the game
#   P/share/sharkarena/{Resources,StreamingAssets}     the packaged assets
#   P/share/sharkarena/songs                           the songs composed at build time
#   P/share/applications, P/share/icons/hicolor        the desktop entry and its icons
#   P/share/metainfo                                   the AppStream description
#   P/share/doc/sharkarena                             the licence and the release notes
#   P/share/man/man6/sharkarena.6.gz                   the manual page
#
# The game finds share/sharkarena from its own executable (engine/platform/DataFolder.h), so
# the tree works at any prefix and after a move; nothing installed names this machine's paths.
include(GNUInstallDirs)

set(SHARK_APP_ID org.sharkarena.SharkArena)
# The date of the release PROJECT_VERSION names, for the AppStream metadata.
set(SHARK_RELEASE_DATE 2027-01-04)
set(SHARK_PACKAGE_MAINTAINER "The Shark Arena developers <developers@sharkarena.org>"
    CACHE STRING "the Debian package's Maintainer field")
set(share "${CMAKE_INSTALL_DATADIR}")

install(TARGETS sharkarena RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/Resources" "${CMAKE_SOURCE_DIR}/assets/StreamingAssets"
        DESTINATION "${share}/sharkarena")
install(DIRECTORY "${SHARK_SONGS_DIR}/" DESTINATION "${share}/sharkarena/songs" FILES_MATCHING PATTERN "*.mp3")

# The application icon at the sizes desktops ask for, and as SVG. One build step draws them;
# to draw them from another picture, change its command (it writes <size>.png and scalable.svg
# into the folder it is given).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# They draw the logo's mark with numpy (python3-numpy): Debian's python3, where that lives.
find_program(SHARK_TOOLS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SHARK_TOOLS_PYTHON)
  set(SHARK_TOOLS_PYTHON "${Python3_EXECUTABLE}")
endif()
set(icon_dir "${CMAKE_BINARY_DIR}/icons")
set(icon_sizes 48 128 256)
set(icon_files "${icon_dir}/scalable.svg")
foreach(size ${icon_sizes})
  list(APPEND icon_files "${icon_dir}/${size}.png")
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND "${SHARK_TOOLS_PYTHON}" "${CMAKE_SOURCE_DIR}/tools/make_icons.py" --app "${icon_dir}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_icons.py" "${CMAKE_SOURCE_DIR}/tools/make_ui_art.py"
  COMMENT "Drawing the application icon"
  VERBATIM)
add_custom_target(app_icons ALL DEPENDS ${icon_files})
foreach(size ${icon_sizes})
  install(FILES "${icon_dir}/${size}.png" RENAME "${SHARK_APP_ID}.png"
          DESTINATION "${share}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${icon_dir}/scalable.svg" RENAME "${SHARK_APP_ID}.svg" DESTINATION "${share}/icons/hicolor/scalable/apps")

install(FILES "${CMAKE_SOURCE_DIR}/packaging/${SHARK_APP_ID}.desktop" DESTINATION "${share}/applications")
configure_file("${CMAKE_SOURCE_DIR}/packaging/${SHARK_APP_ID}.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/packaging/${SHARK_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${SHARK_APP_ID}.metainfo.xml" DESTINATION "${share}/metainfo")

# Debian's layout for a package's licence and release notes (compressed the reproducible way,
# without a name or a time stamp in the gzip header).
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  COMMAND gzip -9nc "${CMAKE_SOURCE_DIR}/packaging/changelog" > "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog"
  COMMENT "Compressing the release notes")
add_custom_target(release_notes ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" RENAME copyright DESTINATION "${share}/doc/sharkarena")
install(FILES "${CMAKE_BINARY_DIR}/packaging/changelog.gz" DESTINATION "${share}/doc/sharkarena")
# The manual page wraps what the installed binary's --help prints, so it lists the same flags.
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/packaging/sharkarena.6.gz"
  COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/make_manpage.py" "$<TARGET_FILE:sharkarena>"
          "${PROJECT_VERSION}" "${SHARK_RELEASE_DATE}" "${CMAKE_BINARY_DIR}/packaging/sharkarena.6.gz"
  DEPENDS sharkarena "${CMAKE_SOURCE_DIR}/tools/make_manpage.py"
  COMMENT "Writing the manual page"
  VERBATIM)
add_custom_target(man_page ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/sharkarena.6.gz")
install(FILES "${CMAKE_BINARY_DIR}/packaging/sharkarena.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# The game lives in bin/ like any program (root's PATH has no /usr/games), which lintian
# reports for a package of the games section; the override file says it is meant.
install(FILES "${CMAKE_SOURCE_DIR}/packaging/lintian-overrides" RENAME sharkarena
        DESTINATION "${share}/lintian/overrides")

# The Debian package: `cpack -G DEB` in the build folder (or `cpack -G DEB -B DIR`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sharkarena)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Shark Arena developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arena game: eat fish, grow and outrace six rival sharks")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "A single-player arena game set to music. You steer a shark through a side-view\n"
    "sea, eat fish to grow, and race six named rival sharks in a live ranking over a\n"
    "two-minute match with a half-time break. The song is split into layers that\n"
    "join as the shark levels up. The game plays offline. A window needs SDL2, and\n"
    "songs from a server need libcurl.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SHARK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends comes from the libraries the game links (dpkg-shlibdeps), plus the font it draws its
# labels with. SDL2 and libcurl are opened while it runs, only by a window, a sound device or a
# request (engine/platform/SdlLibrary.cpp, engine/net/CurlLibrary.cpp): without them it still
# plays headless and offline, so they are recommended. The CJK font shows Chinese labels.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0, libcurl4, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-color-emoji")
include(CPack)
