# Writes the service worker's list of the site's files as a JSON array:
#   cmake -DNAMES=a.js,b.wasm -DOUTPUT=site-files.json -P site_files.cmake
# "./" (the site's own address) comes first.
string(REPLACE "," ";" NAMES "${NAMES}")
list(SORT NAMES)
set(json "[\n  \"./\"")
foreach(name IN LISTS NAMES)
  string(APPEND json ",\n  \"./${name}\"")
endforeach()
string(APPEND json "\n]\n")
file(WRITE "${OUTPUT}" "${json}")
