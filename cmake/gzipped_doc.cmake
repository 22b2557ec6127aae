# A page of packaging/linux with @VERSION@ filled in, compressed the way
# Debian wants it, the same every time (gzip -9n: no name, no time). The
# compressed file's path is left in <doc>_gz.
function(quillmar_gzipped_doc doc)
  set(VERSION ${PROJECT_VERSION})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/packaging/${doc})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/${doc} ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9n -c ${page} > ${page}.gz DEPENDS ${page} VERBATIM)
  add_custom_target(doc_${doc} ALL DEPENDS ${page}.gz)
  set(${doc}_gz ${page}.gz PARENT_SCOPE)
endfunction()
