# One warning set for every target of the project.
set(KITABORA_WARNINGS -Wall -Wextra -Wshadow -Wsuggest-override -Wformat=2)
# The tests build (and CI) treats every warning as an error; user builds do not,
# so a newer compiler's new warning never stops a school from building.
option(KITABORA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(KITABORA_WARNINGS_AS_ERRORS)
  list(APPEND KITABORA_WARNINGS -Werror)
endif()

function(kitabora_apply_conventions target)
  target_compile_options(${target} PRIVATE ${KITABORA_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    QT_USE_QSTRINGBUILDER QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
