# Run by the browser build after each link (cmake -P): puts the page's files beside the code,
# names the service worker's cache after a digest of what was built, and writes a gzip copy of
# each file that compresses (and a Brotli one where the brotli tool was found), for servers that
# send precompressed files (scripts/web serve, nginx's gzip_static).
#   -DSOURCE=<web/ folder> -DOUT=<build-web> -DBROTLI=<brotli or empty>
foreach(name index.html manifest.webmanifest offline.js)
  file(COPY_FILE "${SOURCE}/${name}" "${OUT}/${name}" ONLY_IF_DIFFERENT)
endforeach()

# Writes `text` to OUT/name unless it is there already (an unchanged file keeps its time, so its
# compressed copies are not made again).
function(write_if_changed name text)
  file(WRITE "${OUT}/${name}.new" "${text}")
  file(COPY_FILE "${OUT}/${name}.new" "${OUT}/${name}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}/${name}.new")
endfunction()

# The loading screen's sizes: the data and the code as unpacked, and a song's five files on
# average over the songs served.
file(SIZE "${OUT}/sharkarena.data" data_bytes)
file(SIZE "${OUT}/sharkarena.wasm" wasm_bytes)
# A song is its full mix NAME.mp3 and its layers NAME1.mp3 to NAME4.mp3 (the button click beside
# them is no song).
file(GLOB first_layers "${OUT}/songs/*1.mp3")
set(song_bytes 0)
set(song_count 0)
foreach(layer ${first_layers})
  string(REGEX REPLACE "1\\.mp3$" "" base "${layer}")
  foreach(part "" 1 2 3 4)
    if(EXISTS "${base}${part}.mp3")
      file(SIZE "${base}${part}.mp3" size)
      math(EXPR song_bytes "${song_bytes} + ${size}")
    endif()
  endforeach()
  math(EXPR song_count "${song_count} + 1")
endforeach()
if(song_count GREATER 0)
  math(EXPR song_bytes "${song_bytes} / ${song_count}")
endif()
file(READ "${SOURCE}/loader.js" loader)
string(REPLACE "@DATA_BYTES@" "${data_bytes}" loader "${loader}")
string(REPLACE "@WASM_BYTES@" "${wasm_bytes}" loader "${loader}")
string(REPLACE "@SONG_BYTES@" "${song_bytes}" loader "${loader}")
write_if_changed(loader.js "${loader}")

# A new build, whatever changed in it, gets a new cache; an unchanged one keeps the visitors' cache.
# The worker also keeps the face of the script the game's first download lacks and fetches only
# on need (not the faces it fetches at start: they would come twice), so that it is there offline.
set(kept_fonts "")
set(kept_font_list "")
foreach(name fonts/Lohit-Devanagari.ttf)
  if(EXISTS "${OUT}/${name}")
    list(APPEND kept_fonts "${name}")
    string(APPEND kept_font_list "${sep}'${name}'")
    set(sep ", ")
  endif()
endforeach()
set(digest_input "")
foreach(name index.html manifest.webmanifest loader.js offline.js sharkarena.js sharkarena.wasm sharkarena.data
             icons/icon-192.png icons/icon-512.png ${kept_fonts} fonts/DejaVuSans.ttf fonts/DejaVuSans-Bold.ttf)
  if(EXISTS "${OUT}/${name}")
    file(SHA256 "${OUT}/${name}" hash)
    string(APPEND digest_input "${hash}")
  endif()
endforeach()
file(READ "${SOURCE}/sw.js" worker)
string(SHA256 digest "${digest_input}${worker}")
string(SUBSTRING "${digest}" 0 16 build_id)
string(REPLACE "@BUILD@" "${build_id}" worker "${worker}")
string(REPLACE "@FONTS@: if the build serves it" "if the build serves it" worker "${worker}")
string(REPLACE "@FONTS@" "${kept_font_list}" worker "${worker}")
write_if_changed(sw.js "${worker}")

# The songs (MP3) and icons (PNG) are compressed already; so are the colour emoji (PNG strikes:
# gzip saves 7 % of 11 MB, Brotli takes a minute for 11 %). The other fetched faces halve.
file(GLOB fetched_fonts RELATIVE "${OUT}" "${OUT}/fonts/*.ttf" "${OUT}/fonts/*.ttc")
list(FILTER fetched_fonts EXCLUDE REGEX "ColorEmoji")
foreach(name index.html manifest.webmanifest sw.js loader.js offline.js sharkarena.js sharkarena.wasm sharkarena.data
             ${fetched_fonts})
  set(file "${OUT}/${name}")
  # A copy carries its file's time (the servers send only a copy as new as its file); a copy
  # made from an older file is made again. brotli keeps only whole seconds of it, so both
  # copies get the file's time from touch.
  if(NOT EXISTS "${file}.gz" OR NOT "${file}.gz" IS_NEWER_THAN "${file}")
    execute_process(COMMAND gzip -9 -n -k -f "${file}" RESULT_VARIABLE failed)
    if(NOT failed)
      execute_process(COMMAND touch -r "${file}" "${file}.gz" RESULT_VARIABLE failed)
    endif()
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
  endif()
  if(BROTLI AND (NOT EXISTS "${file}.br" OR NOT "${file}.br" IS_NEWER_THAN "${file}"))
    execute_process(COMMAND "${BROTLI}" -q 11 -k -f "${file}" RESULT_VARIABLE failed)
    if(NOT failed)
      execute_process(COMMAND touch -r "${file}" "${file}.br" RESULT_VARIABLE failed)
    endif()
    if(failed)
      message(FATAL_ERROR "brotli could not compress ${file}")
    endif()
  endif()
endforeach()
