# The fonts the window's layout needs, as Debian installs them (packages
# fonts-dejavu-core, fonts-dejavu-extra, fonts-liberation2 and
# fonts-comic-neue; scripts/deps.sh installs them, the .deb depends on them).
# The window's tests run under a fontconfig configuration that sees these
# files and nothing else: a machine with more fonts measures the same texts
# as a machine with just these, and a machine that lacks one of them fails
# the test that names it instead of measuring a stand-in.
set(QUIBELO_FONT_FILES
  truetype/dejavu/DejaVuSans.ttf
  truetype/dejavu/DejaVuSans-Bold.ttf
  truetype/dejavu/DejaVuSans-Oblique.ttf
  truetype/dejavu/DejaVuSans-BoldOblique.ttf
  truetype/dejavu/DejaVuSansMono.ttf
  truetype/dejavu/DejaVuSansMono-Bold.ttf
  truetype/dejavu/DejaVuSansMono-Oblique.ttf
  truetype/dejavu/DejaVuSansMono-BoldOblique.ttf
  truetype/dejavu/DejaVuSerif.ttf
  truetype/dejavu/DejaVuSerif-Bold.ttf
  truetype/dejavu/DejaVuSerif-Italic.ttf
  truetype/dejavu/DejaVuSerif-BoldItalic.ttf
  truetype/liberation2/LiberationSans-Regular.ttf
  truetype/liberation2/LiberationSans-Bold.ttf
  truetype/liberation2/LiberationSans-Italic.ttf
  truetype/liberation2/LiberationSans-BoldItalic.ttf
  truetype/liberation2/LiberationMono-Regular.ttf
  truetype/liberation2/LiberationMono-Bold.ttf
  truetype/liberation2/LiberationMono-Italic.ttf
  truetype/liberation2/LiberationMono-BoldItalic.ttf
  truetype/liberation2/LiberationSerif-Regular.ttf
  truetype/liberation2/LiberationSerif-Bold.ttf
  truetype/liberation2/LiberationSerif-Italic.ttf
  truetype/liberation2/LiberationSerif-BoldItalic.ttf
  opentype/comic-neue/ComicNeue-Regular.otf
  opentype/comic-neue/ComicNeue-Bold.otf
  opentype/comic-neue/ComicNeue-Italic.otf
  opentype/comic-neue/ComicNeue-BoldItalic.otf)
set(QUIBELO_FONT_ROOT /usr/share/fonts CACHE PATH "Where the window's fonts are installed")

set(QUIBELO_FONT_DIR ${PROJECT_BINARY_DIR}/testfonts/files)
set(QUIBELO_FONT_CACHE ${PROJECT_BINARY_DIR}/testfonts/cache)
file(REMOVE_RECURSE ${QUIBELO_FONT_DIR})
file(MAKE_DIRECTORY ${QUIBELO_FONT_DIR})
set(_missing)
foreach(font IN LISTS QUIBELO_FONT_FILES)
  if(EXISTS ${QUIBELO_FONT_ROOT}/${font})
    get_filename_component(_name ${font} NAME)
    file(CREATE_LINK ${QUIBELO_FONT_ROOT}/${font} ${QUIBELO_FONT_DIR}/${_name} SYMBOLIC)
  else()
    list(APPEND _missing ${font})
  endif()
endforeach()
if(_missing)
  # The window's tests then fail on the face they miss; everything else builds.
  string(REPLACE ";" ", " _missing "${_missing}")
  message(WARNING "Fonts the window's tests need are not installed under "
                  "${QUIBELO_FONT_ROOT}: ${_missing} (run scripts/deps.sh)")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/fonts.conf.in ${PROJECT_BINARY_DIR}/testfonts/fonts.conf @ONLY)
# For the ENVIRONMENT of every test that shows the window.
set(QUIBELO_WINDOW_FONTS "FONTCONFIG_FILE=${PROJECT_BINARY_DIR}/testfonts/fonts.conf")
