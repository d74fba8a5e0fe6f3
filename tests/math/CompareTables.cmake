# Regenerates the math tables into OUT and compares each with the committed one in SOURCE.
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the table generator failed")
endif()
foreach(table SineTable.h LogTable.h ExpTable.h)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${table} ${SOURCE}/${table}
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "dsp/math/${table} differs from what its generator writes")
  endif()
endforeach()
