# Delay-import libraries: a program linked against one loads the DLL on the
# first call of one of its functions instead of at start-up. Each is made
# from the toolchain's ordinary import library of the DLL, so it names every
# function that library names.
#
# qx_delay_import_libraries(OUT_VAR dll...) sets OUT_VAR to the paths of the
# libraries made (in the build tree, at configure time).
function(qx_delay_import_libraries out_var)
  find_program(QX_NM ${QX_TRIPLE}-nm REQUIRED)
  find_program(QX_DLLTOOL ${QX_TRIPLE}-dlltool REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/delayimp)
  file(MAKE_DIRECTORY ${dir})
  set(made)
  foreach(dll IN LISTS ARGN)
    find_library(QX_IMPLIB_${dll} NAMES lib${dll}.a REQUIRED NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
    set(implib ${QX_IMPLIB_${dll}})
    set(out ${dir}/lib${dll}-delay.a)
    if(NOT EXISTS ${out} OR ${implib} IS_NEWER_THAN ${out} OR ${CMAKE_CURRENT_FUNCTION_LIST_FILE} IS_NEWER_THAN ${out})
      execute_process(COMMAND ${QX_NM} ${implib} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot read the import library ${implib}")
      endif()
      # A function has its thunk ("T name") and its import slot ("I __imp_name");
      # data exports have only the slot and cannot be delay-loaded.
      string(REGEX MATCHALL "[\n ]T [^\n]+" thunks "\n${symbols}")
      set(exports)
      foreach(t IN LISTS thunks)
        string(REGEX REPLACE "^[\n ]T " "" name "${t}")
        if(NOT symbols MATCHES "I __imp_${name}\n")
          continue()
        endif()
        # 32-bit symbols carry a leading underscore the export's name has not.
        if(QX_BITS EQUAL 32)
          string(REGEX REPLACE "^_" "" name "${name}")
        endif()
        list(APPEND exports "${name}")
      endforeach()
      list(REMOVE_DUPLICATES exports)
      list(LENGTH exports n)
      if(n EQUAL 0)
        message(FATAL_ERROR "no functions found in ${implib}")
      endif()
      list(JOIN exports "\n  " body)
      file(WRITE ${dir}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n  ${body}\n")
      # --kill-at: a 32-bit function is imported by its plain name, as the
      # ordinary import library does.
      execute_process(COMMAND ${QX_DLLTOOL} --kill-at --input-def ${dir}/${dll}.def --dllname ${dll}.dll
                              --output-delaylib ${out}
                      WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc ERROR_VARIABLE err)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dlltool could not make ${out}: ${err}")
      endif()
      message(STATUS "Delay-import library for ${dll}.dll: ${n} functions")
    endif()
    list(APPEND made ${out})
  endforeach()
  set(${out_var} ${made} PARENT_SCOPE)
endfunction()
