# Installing QUIBELO as a desktop application, and the Debian package.
#
# quibelo-replay and quibelo-sim, their manual pages and the package's
# documentation are always installed; the window comes with its own manual page, the desktop entry,
# the icons and the AppStream metainfo when it is built.

set(QUIBELO_APP_ID org.quibelo.quibelo)
set(QUIBELO_MAINTAINER "QUIBELO maintainers <maintainers@quibelo.example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(_quibelo_pkg_src ${PROJECT_SOURCE_DIR}/packaging)
set(_quibelo_pkg_bin ${PROJECT_BINARY_DIR}/packaging)

# Generated into the build tree under their installed names, so that the
# tests validate exactly the files that get installed.
configure_file(${_quibelo_pkg_src}/${QUIBELO_APP_ID}.desktop
               ${_quibelo_pkg_bin}/${QUIBELO_APP_ID}.desktop COPYONLY)
# The program's web page, when the build names one, is the metainfo's and the
# package's home page; an empty address names none.
set(QUIBELO_HOMEPAGE_URL "")
if(QUIBELO_WEBSIT)
  set(QUIBELO_HOMEPAGE_URL "<url type=\"homepage\">${QUIBELO_WEBSIT}</url>")
endif()
# The software centre shows pictures of the window and of the web page on a
# phone: those of doc/, published beside the web site (its build copies
# them there), so the metainfo names them only when the build knows where
# the site is.
set(QUIBELO_SCREENSHOTS "")
if(QUIBELO_WEBSIT)
  string(REGEX REPLACE "/+$" "" _quibelo_site "${QUIBELO_WEBSIT}")
  set(QUIBELO_SCREENSHOTS "<screenshots>
    <screenshot type=\"default\">
      <caption>The table: the numbers entered, the pad and the stake proposed</caption>
      <image>${_quibelo_site}/screenshot-window.png</image>
    </screenshot>
    <screenshot>
      <caption>The web edition on a phone</caption>
      <image>${_quibelo_site}/screenshot-phone.png</image>
    </screenshot>
  </screenshots>")
endif()
configure_file(${_quibelo_pkg_src}/${QUIBELO_APP_ID}.metainfo.xml.in
               ${_quibelo_pkg_bin}/${QUIBELO_APP_ID}.metainfo.xml @ONLY)

# Manual pages and the changelog are installed gzipped, as Debian wants them;
# gzip -n leaves out the name and time stamp, so that the same sources give
# the same package bytes.
find_program(QUIBELO_GZIP gzip REQUIRED)
function(quibelo_gzipped source output)
  add_custom_command(
    OUTPUT ${output}.gz
    COMMAND ${QUIBELO_GZIP} -9nc ${source} > ${output}.gz
    DEPENDS ${source}
    COMMENT "Compressing ${output}.gz"
    VERBATIM)
endfunction()

set(_quibelo_man_pages quibelo-replay quibelo-sim)
if(QUIBELO_BUILD_GUI)
  list(APPEND _quibelo_man_pages quibelo)
endif()
set(_quibelo_gzipped)
foreach(page IN LISTS _quibelo_man_pages)
  configure_file(${_quibelo_pkg_src}/${page}.1.in ${_quibelo_pkg_bin}/${page}.1 @ONLY)
  quibelo_gzipped(${_quibelo_pkg_bin}/${page}.1 ${_quibelo_pkg_bin}/${page}.1)
  list(APPEND _quibelo_gzipped ${_quibelo_pkg_bin}/${page}.1.gz)
endforeach()
quibelo_gzipped(${_quibelo_pkg_src}/changelog ${_quibelo_pkg_bin}/changelog)
list(APPEND _quibelo_gzipped ${_quibelo_pkg_bin}/changelog.gz)
add_custom_target(quibelo_docs ALL DEPENDS ${_quibelo_gzipped})

# The PNG icons are rendered from the one SVG at build time, so that they can
# never drift from it.
set(QUIBELO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(_quibelo_icon_svg ${_quibelo_pkg_src}/quibelo.svg)
find_program(QUIBELO_RSVG_CONVERT rsvg-convert)
set(_quibelo_icon_pngs)
if(QUIBELO_RSVG_CONVERT)
  foreach(size IN LISTS QUIBELO_ICON_SIZES)
    set(dir ${_quibelo_pkg_bin}/icons/hicolor/${size}x${size}/apps)
    add_custom_command(
      OUTPUT ${dir}/${QUIBELO_APP_ID}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${QUIBELO_RSVG_CONVERT} --width=${size} --height=${size}
              --output=${dir}/${QUIBELO_APP_ID}.png ${_quibelo_icon_svg}
      DEPENDS ${_quibelo_icon_svg}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND _quibelo_icon_pngs ${dir}/${QUIBELO_APP_ID}.png)
  endforeach()
  add_custom_target(quibelo_icons ALL DEPENDS ${_quibelo_icon_pngs})
else()
  message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: "
                  "only the scalable icon will be installed")
endif()

# --- install layout ---------------------------------------------------------

install(TARGETS quibelo-replay quibelo-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(page IN LISTS _quibelo_man_pages)
  install(FILES ${_quibelo_pkg_bin}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The licence in the machine-readable form Debian reads, and the history.
install(FILES ${_quibelo_pkg_src}/copyright ${_quibelo_pkg_bin}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quibelo)
# Texts of the program that must stay as they are (a typo among them) and
# that lintian would otherwise correct: see packaging/lintian-overrides.
install(FILES ${_quibelo_pkg_src}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quibelo)

if(QUIBELO_BUILD_GUI)
  install(TARGETS quibelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The guide, registered with doc-base so that documentation browsers list it.
  install(FILES ${_quibelo_pkg_src}/quibelo-guide.doc-base
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base RENAME quibelo.quibelo-guide)
  install(FILES ${_quibelo_pkg_bin}/${QUIBELO_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_quibelo_pkg_bin}/${QUIBELO_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The session file type, so that file managers open *.quibelo in QUIBELO.
  install(FILES ${_quibelo_pkg_src}/${QUIBELO_APP_ID}.mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ${QUIBELO_APP_ID}.xml)
  install(FILES ${_quibelo_icon_svg}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${QUIBELO_APP_ID}.svg)
  if(_quibelo_icon_pngs)
    foreach(size IN LISTS QUIBELO_ICON_SIZES)
      install(FILES ${_quibelo_pkg_bin}/icons/hicolor/${size}x${size}/apps/${QUIBELO_APP_ID}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
  endif()
endif()

# The installed programs carry no .comment section (the compilers' version
# strings, read by nothing), as Debian's own packages do not.
if(CMAKE_OBJCOPY)
  set(_quibelo_programs quibelo-replay quibelo-sim)
  if(QUIBELO_BUILD_GUI)
    list(APPEND _quibelo_programs quibelo)
  endif()
  foreach(program IN LISTS _quibelo_programs)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# --- Debian package (cpack -G DEB) -----------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quibelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The QUIBELO developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "${QUIBELO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME quibelo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # quibelo_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUIBELO_MAINTAINER}")
# A helper for players, not a game itself (Debian's games section is for
# programs under /usr/games that one plays).
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(QUIBELO_WEBSIT)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUIBELO_WEBSIT}")
endif()
# The window draws its texts in the fonts its layout was measured with (or
# their metric-compatible free twins), every face of them real: DejaVu's
# slanted faces are in fonts-dejavu-extra. The shared libraries come from
# shlibdeps.
if(QUIBELO_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "fonts-liberation2, fonts-comic-neue, fonts-dejavu-core, fonts-dejavu-extra")
  # The guide and the web site open through the desktop's opener.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the
# extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"QUIBELO follows a game of roulette for a player who bets the three pairs
of even-money chances (red/black, 19-36/1-18, even/odd). For each number
entered it tracks every pair, proposes at most one bet, sizes the stake
with a Dutch, Martingale, unbeatable or American progression, keeps a
record sheet and warns at the player's stop-win and stop-loss limits.
.
quibelo-replay runs a recorded permanence or a practice script through the
same engine without a window and prints the record sheet as CSV.
quibelo-sim compares the four staking plans over millions of sessions, on
random numbers or a permanence, on every core.")

include(CPack)
