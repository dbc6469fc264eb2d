# Runs a command that must fail and must print every expected line.
#   cmake -DCOMMAND="prog|arg|..." -DEXPECT="regex|regex" [-DREJECT="regex|..."]
#         -P expect_failure.cmake
# Passes when the command exits non-zero, its output matches every EXPECT
# pattern and none of the REJECT patterns.
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(result EQUAL 0)
  message(FATAL_ERROR "the command succeeded; it should have failed")
endif()
string(REPLACE "|" ";" expected "${EXPECT}")
foreach(pattern IN LISTS expected)
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "the output lacks: ${pattern}")
  endif()
endforeach()
string(REPLACE "|" ";" rejected "${REJECT}")
foreach(pattern IN LISTS rejected)
  if(out MATCHES "${pattern}")
    message(FATAL_ERROR "the output has: ${pattern}")
  endif()
endforeach()
