# A test program: its sources, what it links, the precompiled headers it
# shares with the others, the definitions it reads and the programs it
# starts. It finds its helpers in tests/.
function(quillmar_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADERS" "SOURCES;LINK;DEFINE;DEPENDS")
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  target_precompile_headers(${name} REUSE_FROM ${arg_HEADERS})
  if(arg_DEFINE)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINE})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
endfunction()
