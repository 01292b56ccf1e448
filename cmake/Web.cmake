# The browser build (emcmake with Debian's emscripten): the same layers as the native build, their
# platform libraries taken from SHARK_WEB_DEPS (built by scripts/web-deps), and one page that
# loads the game. The tests, benchmarks and tools stay native; the songs come from the native
# build's generator (SHARK_SONGS_DIR).
set(SHARK_WEB_DEPS "" CACHE PATH "prefix holding the libraries built for the browser")
set(SHARK_SONGS_DIR "" CACHE PATH "the generated songs to serve next to the page")
if(NOT EXISTS "${SHARK_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "SHARK_WEB_DEPS (${SHARK_WEB_DEPS}) holds no browser libraries: build with scripts/web")
endif()

list(APPEND CMAKE_PREFIX_PATH "${SHARK_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${SHARK_WEB_DEPS}")
find_package(fmt REQUIRED)

# Exceptions stay on: the engine reports bad outside input through them. They are WebAssembly's
# own: with the script-side kind every call that may throw inside a try or past a destructor
# went out to a script wrapper and back, and the scene calls each component's hooks inside one
# (that made a settled match frame 1.2 times slower, a whole headless match 1.5 times, and the
# code 0.3 MB larger).
# -ffp-contract=off as in the native build: both must round every operation alike.
add_compile_options(-fwasm-exceptions -fno-math-errno -ffp-contract=off)
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/include")
add_link_options(-fwasm-exceptions)

add_library(shark_warnings INTERFACE)
target_compile_options(shark_warnings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wimplicit-fallthrough)

add_library(shark_web_platform INTERFACE)
target_include_directories(shark_web_platform SYSTEM INTERFACE "${SHARK_WEB_DEPS}/include" "${SHARK_WEB_DEPS}/include/SDL2"
                           "${SHARK_WEB_DEPS}/include/freetype2" "${SHARK_WEB_DEPS}/include/harfbuzz"
                           "${SHARK_WEB_DEPS}/include/fribidi")
target_link_libraries(shark_web_platform INTERFACE "${SHARK_WEB_DEPS}/lib/libSDL2.a"
  "${SHARK_WEB_DEPS}/lib/libharfbuzz.a" "${SHARK_WEB_DEPS}/lib/libfribidi.a" "${SHARK_WEB_DEPS}/lib/libfreetype.a" "${SHARK_WEB_DEPS}/lib/libpng16.a" "${SHARK_WEB_DEPS}/lib/libz.a"
  "${SHARK_WEB_DEPS}/lib/libmpg123.a" "${SHARK_WEB_DEPS}/lib/libsqlite3.a")

set(SHARK_ASSETS_DIR "/assets")

# The browser's network module is its own file; libcurl's and the MP3 encoder (a build tool's) stay native.
file(GLOB_RECURSE engine_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/engine/*.cpp")
list(FILTER engine_sources EXCLUDE REGEX "/engine/net/(Network|CurlLibrary)\\.cpp$|/engine/audio/Mp3Encoder\\.cpp$|/engine/render/FontFetch\\.cpp$")
add_library(engine STATIC ${engine_sources})
target_include_directories(engine PUBLIC "${CMAKE_SOURCE_DIR}")
target_include_directories(engine SYSTEM PUBLIC "${SHARK_WEB_DEPS}/include")
target_link_libraries(engine PUBLIC fmt::fmt PRIVATE shark_web_platform shark_warnings)
target_compile_definitions(engine PUBLIC SHARK_ASSETS_DIR="${SHARK_ASSETS_DIR}")
include(${CMAKE_SOURCE_DIR}/cmake/BuildIdentity.cmake)
shark_build_identity(engine web)

foreach(layer sdk kit game)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${layer}/*.cpp")
  add_library(${layer} STATIC ${sources})
  target_link_libraries(${layer} PUBLIC engine PRIVATE shark_warnings)
endforeach()
target_link_libraries(kit PUBLIC sdk)
target_link_libraries(game PUBLIC kit sdk)

add_library(shark_cli STATIC app/CommandLine.cpp)
target_include_directories(shark_cli PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(shark_cli PRIVATE fmt::fmt shark_warnings)

# The page: index.html loads sharkarena.js, which fetches sharkarena.wasm and sharkarena.data
# (the resources and fonts, packed into the virtual file system at the paths the engine uses).
# The resources as packaged, but the song list points at the songs served next to the page
# (relative addresses, so the real download path runs against the page's own server).
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${asset_files})  # an edited asset is packed again
set(packed "${CMAKE_BINARY_DIR}/packed/assets")
file(REMOVE_RECURSE "${packed}")
file(COPY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${packed}")
file(GLOB song_assets "${packed}/Resources/Songs/*.asset")
foreach(song ${song_assets})
  file(READ "${song}" text)
  string(REPLACE "file://@SONGS@/" "songs/" text "${text}")
  file(WRITE "${song}" "${text}")
endforeach()

# Debian's python3, which has the font and picture modules the build's tools use.
find_program(SHARK_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(font_dir /usr/share/fonts/truetype/dejavu)
# Packed: the Latin letters of DejaVu Sans and its bold face (80 KB compressed; the whole faces
# are 740), which is all the screens draw, and the buttons' click, which the game loads from its
# file system at start (the songs come over HTTP, the click does not). The whole faces come next,
# fetched from fonts/ as soon as the game runs (engine/render/FontFiles.cpp), for names in any
# script. Latin-1 and Latin Extended-A, general punctuation, the euro and trade mark signs and
# the replacement character; every layout table and the hinting kept, so that the letters they
# have are drawn exactly as by the whole faces.
set(latin_code_points "U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+FFFD")
set(latin_fonts "")
set(web_packed_extras "SHELL:--preload-file ${SHARK_SONGS_DIR}/click.mp3@/songs/click.mp3")
foreach(face DejaVuSans DejaVuSans-Bold)
  set(latin "${CMAKE_BINARY_DIR}/packed/fonts/${face}-Latin.ttf")
  add_custom_command(OUTPUT "${latin}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packed/fonts"
    COMMAND "${SHARK_PYTHON}" -m fontTools.subset "${font_dir}/${face}.ttf" "--unicodes=${latin_code_points}"
            "--layout-features=*" --notdef-outline "--name-IDs=*" "--name-languages=*" --legacy-kern
            "--drop-tables+=FFTM" "--output-file=${latin}"
    DEPENDS "${font_dir}/${face}.ttf" COMMENT "The Latin letters of ${face}" VERBATIM)
  list(APPEND latin_fonts "${latin}")
  list(APPEND web_packed_extras "SHELL:--preload-file ${latin}@/fonts/${face}-Latin.ttf")
endforeach()
add_custom_target(web_latin_fonts DEPENDS ${latin_fonts})
# Served beside the page and fetched: the whole DejaVu faces at once, the Devanagari face (150 KB),
# a CJK face of 5 MB and the colour emoji of 10 MB the first time a label needs one of their glyphs
# (engine/render/web/FontFetch.cpp).
set(web_fetched_fonts "${font_dir}/DejaVuSans.ttf" "${font_dir}/DejaVuSans-Bold.ttf"
    /usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf
    /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
add_executable(sharkarena app/main.cpp)
set_target_properties(sharkarena PROPERTIES OUTPUT_NAME sharkarena SUFFIX ".js")
target_link_libraries(sharkarena PRIVATE game shark_cli shark_warnings)
target_link_options(sharkarena PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  # No Asyncify: the hosts' frames are callbacks of the browser's loop and main() returns into it
  # (Asyncify, only there to wait for animation frames, made the wasm 1.6 times larger and its
  # frames 1.5 times slower). What follows the loop runs when the run ends, and what it keeps
  # also when the page is hidden or left.
  -sFETCH=1 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  # SDL's browser audio calls these runtime helpers (the list is a file: its "$" names would not
  # survive the shell).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
  # The runtime's socket layer calls htons and ntohs from its script; nothing else exports them.
  "-sEXPORTED_RUNTIME_METHODS=['FS']" "-sEXPORTED_FUNCTIONS=['_main','_htons','_ntohs']"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page-text-box.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page-phone.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page-replay.js"
  "SHELL:--preload-file ${packed}@/assets"
  ${web_packed_extras})
add_dependencies(sharkarena web_latin_fonts)
set_property(TARGET sharkarena APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js"
             "${CMAKE_SOURCE_DIR}/web/page-text-box.js" "${CMAKE_SOURCE_DIR}/web/page-phone.js"
             "${CMAKE_SOURCE_DIR}/web/page-replay.js" ${asset_files} ${latin_fonts})

# The songs and the lazily fetched fonts beside the page.
set(fetched_font_copies)
foreach(font ${web_fetched_fonts})
  if(EXISTS "${font}")
    # copy_if_different: an unchanged face keeps its time, so its compressed copies stay.
    list(APPEND fetched_font_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different "${font}" "${CMAKE_BINARY_DIR}/fonts/")
  else()
    message(WARNING "${font} is not installed: the page draws its glyphs as boxes")
  endif()
endforeach()
add_custom_command(TARGET sharkarena POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/fonts"
  ${fetched_font_copies}
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${SHARK_SONGS_DIR}" "${CMAKE_BINARY_DIR}/songs"
  VERBATIM)

# The app's icons, drawn by the icon tool at build time from the logo's mark (the manifest's and
# the loading screen's).
set(icons "")
foreach(size 192 512)
  set(icon "${CMAKE_BINARY_DIR}/icons/icon-${size}.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons"
    COMMAND "${SHARK_PYTHON}" "${CMAKE_SOURCE_DIR}/tools/make_icons.py" --app-icon ${size} "${icon}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_icons.py" "${CMAKE_SOURCE_DIR}/tools/make_ui_art.py" VERBATIM)
  list(APPEND icons "${icon}")
endforeach()

# The page, the manifest and the service worker beside the code, and the precompressed copies.
# Brotli is optional: without Debian's brotli the servers send gzip.
find_program(SHARK_BROTLI brotli)
set(page_files index.html manifest.webmanifest sw.js loader.js offline.js sharkarena.js sharkarena.wasm sharkarena.data)
set(page_outputs "")
foreach(name index.html manifest.webmanifest sw.js loader.js offline.js)
  list(APPEND page_outputs "${CMAKE_BINARY_DIR}/${name}")
endforeach()
foreach(name ${page_files})
  list(APPEND page_outputs "${CMAKE_BINARY_DIR}/${name}.gz")
  if(SHARK_BROTLI)
    list(APPEND page_outputs "${CMAKE_BINARY_DIR}/${name}.br")
  endif()
endforeach()
add_custom_command(OUTPUT ${page_outputs}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/web -DOUT=${CMAKE_BINARY_DIR} -DBROTLI=${SHARK_BROTLI}
          -P "${CMAKE_SOURCE_DIR}/cmake/WebPage.cmake"
  DEPENDS sharkarena ${icons} "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest"
          "${CMAKE_SOURCE_DIR}/web/sw.js" "${CMAKE_SOURCE_DIR}/web/loader.js" "${CMAKE_SOURCE_DIR}/web/offline.js"
          "${CMAKE_SOURCE_DIR}/cmake/WebPage.cmake"
  COMMENT "The page, its service worker and the compressed copies" VERBATIM)
add_custom_target(web_page ALL DEPENDS ${page_outputs})
