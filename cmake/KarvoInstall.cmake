# Everything installed beside the two programs (whose folders install them):
# the example series, the man pages, the AppStream metadata and the files
# Debian wants in the package's documentation folder.

install(FILES ${karvo_example_data} DESTINATION ${karvo_install_datadir}/data)

set(karvo_generated ${PROJECT_BINARY_DIR}/install)

# gzip -n: no name or time stamp in the header, so the files are the same
# from build to build.
function(karvo_gzipped source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

set(man_pages karvo-batch.1)
if(KARVO_GUI)
  list(APPEND man_pages karvo.1)
endif()
set(installed_docs)
foreach(page ${man_pages})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${karvo_generated}/${page} @ONLY)
  karvo_gzipped(${karvo_generated}/${page} ${karvo_generated}/${page}.gz)
  list(APPEND installed_docs ${karvo_generated}/${page}.gz)
  install(FILES ${karvo_generated}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${karvo_generated}/changelog @ONLY)
karvo_gzipped(${karvo_generated}/changelog ${karvo_generated}/changelog.gz)
list(APPEND installed_docs ${karvo_generated}/changelog.gz)
add_custom_target(karvo_installed_docs ALL DEPENDS ${installed_docs})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${karvo_generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(KARVO_GUI)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/org.example.karvo.metainfo.xml
                 ${karvo_generated}/org.example.karvo.metainfo.xml @ONLY)
  install(FILES ${karvo_generated}/org.example.karvo.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
