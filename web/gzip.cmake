# Writes a .gz sibling of each of the page's compressible files, for a server that sends it to
# browsers taking gzip (the game server does); an up-to-date sibling is left as it is.
#   cmake -DOUT=build/web -P gzip.cmake
find_program(GZIP gzip REQUIRED)
foreach(file index.html shell.js manifest.json sw.js fivefold.js fivefold.wasm fivefold.data)
  set(source "${OUT}/${file}")
  set(target "${source}.gz")
  if(NOT EXISTS "${source}")
    continue()
  endif()
  # IS_NEWER_THAN is also true for equal times; the sibling is written after its file.
  if(EXISTS "${target}" AND NOT "${source}" IS_NEWER_THAN "${target}")
    continue()
  endif()
  # Written aside and moved, so that a server never sends half a file.
  execute_process(COMMAND "${GZIP}" -9 -n -c "${source}" OUTPUT_FILE "${target}.part"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
  file(RENAME "${target}.part" "${target}")
endforeach()
