# Writes the service worker with this build's version: a hash of every file it caches.
#   cmake -DOUT=build/web -DSOURCE=web -P version.cmake
set(files index.html shell.js manifest.json fivefold.js fivefold.wasm fivefold.data
  icons/hicolor/128x128/apps/fivefold.png icons/hicolor/256x256/apps/fivefold.png
  icons/hicolor/512x512/apps/fivefold.png)
set(hashes "")
set(listed "")
foreach(file ${files})
  if(EXISTS "${OUT}/${file}")
    file(SHA256 "${OUT}/${file}" hash)
    string(APPEND hashes "${hash}")
    string(APPEND listed "'${file}', ")
  endif()
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 FIVEFOLD_WEB_VERSION)
set(FIVEFOLD_WEB_FILES "'./', ${listed}")
configure_file("${SOURCE}/sw.js.in" "${OUT}/sw.js" @ONLY)
