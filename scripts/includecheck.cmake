# Fails when a source of DIR includes a header of our own outside the folders it may use
# (ALLOWED, separated by commas): a layer's sources name only its own layer and those below.
# EXCEPT (optional, separated by commas) names single headers still allowed besides them.
# cmake -DTOP=<source dir> -DDIR=text -DALLOWED=text,base -P includecheck.cmake
# With FORBIDDEN instead of ALLOWED, DIR may name several folders, and the check fails when one
# of their sources includes a header of the forbidden folders (a feature above them):
# cmake -DTOP=<source dir> -DDIR=view,edit -DFORBIDDEN=macro -P includecheck.cmake
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
string(REPLACE "," ";" EXCEPT "${EXCEPT}")
string(REPLACE "," ";" FORBIDDEN "${FORBIDDEN}")
string(REPLACE "," ";" DIRS "${DIR}")
set(files "")
foreach(d IN LISTS DIRS)
  file(GLOB_RECURSE f ${TOP}/${d}/*.cpp ${TOP}/${d}/*.h)
  list(APPEND files ${f})
endforeach()
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(l IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${l}")
    string(REGEX MATCH "^[^/]*" top "${inc}")
    if(NOT inc MATCHES "/")
      continue()
    endif()
    list(FIND FORBIDDEN ${top} forbidden)
    list(FIND ALLOWED ${top} allowed)
    list(FIND EXCEPT ${inc} except)
    if(except LESS 0 AND ((FORBIDDEN AND forbidden GREATER_EQUAL 0) OR (NOT FORBIDDEN AND allowed LESS 0)))
      file(RELATIVE_PATH rel ${TOP} ${f})
      string(APPEND bad "  ${rel}: ${inc}\n")
    endif()
  endforeach()
endforeach()
if(bad AND FORBIDDEN)
  message(FATAL_ERROR "Sources include headers of ${FORBIDDEN}/, a layer above them:\n${bad}")
elseif(bad)
  message(FATAL_ERROR "${DIR}/ includes headers of the layers above it:\n${bad}")
endif()
