# The demo must call none of the C library's transcendental functions: their last bit differs
# between C libraries and between processors, and with it the demo everyone renders. Rounding to
# an integer (lround) is exact everywhere and allowed.
# cmake -DOBJECT=<file.o> -DNM=<nm> -P CheckNoLibraryMaths.cmake
execute_process(COMMAND ${NM} --undefined-only ${OBJECT}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${OBJECT}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${line}")
  if(name MATCHES "^_*(a?sinh?|a?cosh?|a?tanh?|atan2|sincos|pow|exp|exp2|exp10|expm1|log|log2|log10|log1p|cbrt|hypot|erfc?|lgamma|tgamma)(f|l)?(_finite)?$")
    list(APPEND found "${name}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${OBJECT} calls the C library's ${found}")
endif()
message(STATUS "${OBJECT}: no C library maths")
