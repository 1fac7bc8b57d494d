# Makes the site folder: the pages, the modules (the table's and the
# simulator's), the guide, the icons and the service worker whose version is
# a digest of everything it serves.
#   cmake -DSRC=web/site -DOUT=site -DMODULE=quibelo.js -DGUIDE=guide.html
#         -DICON=quibelo.svg -DRSVG=rsvg-convert -P site.cmake
file(MAKE_DIRECTORY ${OUT})
get_filename_component(_moddir ${MODULE} DIRECTORY)
set(_copies
  ${SRC}/app.js ${SRC}/app.css ${SRC}/manifest.webmanifest
  ${SRC}/simulate.html ${SRC}/simulate.js ${SRC}/simulate.css ${SRC}/sim-worker.js
  ${MODULE} ${_moddir}/quibelo.wasm ${_moddir}/quibelo-sim.js ${_moddir}/quibelo-sim.wasm)
foreach(_f IN LISTS _copies)
  file(COPY ${_f} DESTINATION ${OUT})
endforeach()
# The storage's script is put in the page itself: it starts reading the
# storage as soon as the page's head is parsed, without a download first.
file(READ ${SRC}/index.html _page)
file(READ ${SRC}/storage.js _storage)
string(FIND "${_storage}" "</script" _closing)
if(NOT _closing EQUAL -1)
  message(FATAL_ERROR "storage.js cannot be put in the page: it holds </script")
endif()
set(_tag "<script src=\"storage.js\"></script>")
string(FIND "${_page}" "${_tag}" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "index.html does not load storage.js")
endif()
string(REPLACE "${_tag}" "<script>\n${_storage}</script>" _page "${_page}")
file(WRITE ${OUT}/index.html.new "${_page}")
configure_file(${OUT}/index.html.new ${OUT}/index.html COPYONLY)
file(REMOVE ${OUT}/index.html.new)
# The guide served beside the page shows the page's icon in its tab.
file(READ ${GUIDE} _guide)
string(REPLACE "<meta charset=\"utf-8\">" "<meta charset=\"utf-8\">\n<link rel=\"icon\" href=\"icon.svg\" type=\"image/svg+xml\">" _guide "${_guide}")
file(WRITE ${OUT}/guide.html.new "${_guide}")
configure_file(${OUT}/guide.html.new ${OUT}/guide.html COPYONLY)
file(REMOVE ${OUT}/guide.html.new)
# The pictures the guide shows, beside it.
get_filename_component(_guidedir ${GUIDE} DIRECTORY)
file(GLOB _pictures ${_guidedir}/screenshot-*.png)
set(_picture_names "")
foreach(_f IN LISTS _pictures)
  get_filename_component(_name ${_f} NAME)
  configure_file(${_f} ${OUT}/${_name} COPYONLY)
  list(APPEND _picture_names ${_name})
endforeach()
configure_file(${ICON} ${OUT}/icon.svg COPYONLY)
foreach(_size 192 512)
  execute_process(COMMAND ${RSVG} -w ${_size} -h ${_size} -o ${OUT}/icon-${_size}.png ${ICON}
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not render the ${_size} px icon")
  endif()
endforeach()

set(_served ./ index.html app.js app.css manifest.webmanifest quibelo.js quibelo.wasm guide.html
    icon.svg icon-192.png icon-512.png
    simulate.html simulate.js simulate.css sim-worker.js quibelo-sim.js quibelo-sim.wasm
    ${_picture_names})
set(_digest "")
set(_list "")
foreach(_f IN LISTS _served)
  if(NOT _f STREQUAL "./")
    file(SHA256 ${OUT}/${_f} _h)
    string(APPEND _digest ${_h})
  endif()
  string(APPEND _list "'${_f}', ")
endforeach()
string(SHA256 QUIBELO_SITE_VERSION "${_digest}")
string(SUBSTRING ${QUIBELO_SITE_VERSION} 0 16 QUIBELO_SITE_VERSION)
string(REGEX REPLACE ", $" "" QUIBELO_SITE_FILES "${_list}")
configure_file(${SRC}/sw.js.in ${OUT}/sw.js @ONLY)
