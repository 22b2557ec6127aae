# Each layer's headers are reached through a folder of its own that holds
# that layer alone, given to those that link it. A source therefore sees the
# layers below it and no others: an include of a layer above does not
# compile, and a link to one is not there.
function(quillmar_layer target folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
