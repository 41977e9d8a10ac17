# Fails when a source of the folders DIRS (separated by commas) includes a header of the feature
# folder FEATURE: the editor and the core reach a feature only through what it registers.
# cmake -DTOP=<source dir> -DDIRS=base,text -DFEATURE=mail -P featurecheck.cmake
string(REPLACE "," ";" DIRS "${DIRS}")
set(bad "")
foreach(dir IN LISTS DIRS)
  file(GLOB_RECURSE files ${TOP}/${dir}/*.cpp ${TOP}/${dir}/*.h)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${FEATURE}/")
    foreach(l IN LISTS lines)
      file(RELATIVE_PATH rel ${TOP} ${f})
      string(STRIP "${l}" l)
      string(APPEND bad "  ${rel}: ${l}\n")
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "the editor and the core include headers of ${FEATURE}/:\n${bad}")
endif()
