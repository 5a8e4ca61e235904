# Fails when a program imports a MinGW runtime DLL: the programs must run on a
# machine that has only Windows' own libraries.
# Usage: cmake -DOBJDUMP=... -DPROGRAMS="a.exe;b.exe" -P CheckImports.cmake
foreach(exe IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${exe}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
  foreach(d IN LISTS dlls)
    string(TOLOWER "${d}" dl)
    if(dl MATCHES "libstdc|libgcc|winpthread|libssp|mingw")
      message(FATAL_ERROR "${exe} imports a MinGW runtime DLL: ${d}")
    endif()
  endforeach()
  list(LENGTH dlls n)
  message(STATUS "${exe}: ${n} system DLLs, no MinGW runtime")
endforeach()
