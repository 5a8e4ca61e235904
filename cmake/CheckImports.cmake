# Fails when a program imports a MinGW runtime DLL: the programs must run on a
# machine that has only Windows' own libraries. Fails too when a program loads
# at start-up one of the libraries meant to load on first use (DELAYED, names
# without ".dll"): an ordinary import library linked before the delay-import
# one would bring it back into the start.
# Usage: cmake -DOBJDUMP=... -DPROGRAMS="a.exe;b.exe" [-DDELAYED="x;y"] -P CheckImports.cmake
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
    foreach(late IN LISTS DELAYED)
      string(TOLOWER "${late}" late)
      if(dl STREQUAL "dll name: ${late}.dll")
        message(FATAL_ERROR "${exe} loads ${late}.dll at start-up instead of on first use")
      endif()
    endforeach()
  endforeach()
  list(LENGTH dlls n)
  message(STATUS "${exe}: ${n} system DLLs at start-up, no MinGW runtime")
endforeach()
