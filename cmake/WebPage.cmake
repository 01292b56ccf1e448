# Run by the browser build after each link (cmake -P): puts the page's files beside the code,
# names the service worker's cache after a digest of what was built, and writes a gzip copy of
# each file that compresses (and a Brotli one where the brotli tool was found), for servers that
# send precompressed files (scripts/web serve, nginx's gzip_static).
#   -DSOURCE=<web/ folder> -DOUT=<build-web> -DBROTLI=<brotli or empty>
file(COPY_FILE "${SOURCE}/index.html" "${OUT}/index.html" ONLY_IF_DIFFERENT)
file(COPY_FILE "${SOURCE}/manifest.webmanifest" "${OUT}/manifest.webmanifest" ONLY_IF_DIFFERENT)

# A new build, whatever changed in it, gets a new cache; an unchanged one keeps the visitors' cache.
set(digest_input "")
foreach(name index.html manifest.webmanifest sharkarena.js sharkarena.wasm sharkarena.data icons/icon-192.png icons/icon-512.png)
  file(SHA256 "${OUT}/${name}" hash)
  string(APPEND digest_input "${hash}")
endforeach()
file(READ "${SOURCE}/sw.js" worker)
string(SHA256 digest "${digest_input}${worker}")
string(SUBSTRING "${digest}" 0 16 build_id)
string(REPLACE "@BUILD@" "${build_id}" worker "${worker}")
file(WRITE "${OUT}/sw.js.new" "${worker}")
file(COPY_FILE "${OUT}/sw.js.new" "${OUT}/sw.js" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}/sw.js.new")

# The songs (MP3) and icons (PNG) are compressed already.
foreach(name index.html manifest.webmanifest sw.js sharkarena.js sharkarena.wasm sharkarena.data)
  set(file "${OUT}/${name}")
  if(NOT EXISTS "${file}.gz" OR "${file}" IS_NEWER_THAN "${file}.gz")
    execute_process(COMMAND gzip -9 -n -k -f "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
  endif()
  if(BROTLI AND (NOT EXISTS "${file}.br" OR "${file}" IS_NEWER_THAN "${file}.br"))
    execute_process(COMMAND "${BROTLI}" -q 11 -k -f "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli could not compress ${file}")
    endif()
  endif()
endforeach()
