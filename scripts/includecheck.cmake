# Fails when a source of DIR includes a header of our own outside the folders it may use
# (ALLOWED, separated by commas): a layer's sources name only its own layer and those below.
# cmake -DTOP=<source dir> -DDIR=text -DALLOWED=text,base -P includecheck.cmake
# With DENIED in place of ALLOWED it fails when a source of any folder of DIR (separated by
# commas) includes a header of a DENIED folder: the layers below a feature never name it.
# cmake -DTOP=<source dir> -DDIR=view,edit -DDENIED=markdown -P includecheck.cmake
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
string(REPLACE "," ";" DENIED "${DENIED}")
string(REPLACE "," ";" dirs "${DIR}")
set(files "")
foreach(d IN LISTS dirs)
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
    if(DENIED)
      list(FIND DENIED ${top} at)
      math(EXPR at "-1 - ${at}")  # named: not an allowed folder
    else()
      list(FIND ALLOWED ${top} at)
    endif()
    if(at LESS 0)
      file(RELATIVE_PATH rel ${TOP} ${f})
      string(APPEND bad "  ${rel}: ${inc}\n")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "${DIR} include headers of the layers above them:\n${bad}")
endif()
