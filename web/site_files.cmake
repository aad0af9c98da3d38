# Writes the site's service worker: its source with the build's files put in,
# each with its revision (the SHA-256 of its bytes), and the build's version,
# the SHA-256 of that list.
#   cmake -DSITE=build-web/site -DNAMES=a.js,b.wasm -DSOURCE=service-worker.js
#         -DOUTPUT=build-web/site/service-worker.js -P site_files.cmake
# NAMES are files in SITE; "./", the site's own address, which answers with
# index.html, comes first.
foreach(variable SITE NAMES SOURCE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "site_files.cmake needs -D${variable}=")
  endif()
endforeach()
string(REPLACE "," ";" NAMES "${NAMES}")
list(SORT NAMES)

file(SHA256 "${SITE}/index.html" revision)
set(files "    {url: './', revision: '${revision}'},\n")
foreach(name IN LISTS NAMES)
  file(SHA256 "${SITE}/${name}" revision)
  string(APPEND files "    {url: './${name}', revision: '${revision}'},\n")
endforeach()
string(SHA256 version "${files}")

set(place "const build = {version: '', files: []};")
file(READ "${SOURCE}" worker)
string(FIND "${worker}" "${place}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} has no line `${place}` to put the files in")
endif()
string(REPLACE "${place}" "const build = {\n  version: '${version}',\n  files: [\n${files}  ],\n};" worker
               "${worker}")
file(WRITE "${OUTPUT}" "${worker}")
