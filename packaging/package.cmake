# The man page, the AppStream metainfo and the Debian package's documents,
# and CPack's DEB generator over all the install rules (scripts/package.sh).

# Debian wants these compressed with gzip -9n: no name, no time stamp.
function(install_gzipped source destination)
  get_filename_component(name "${source}" NAME)
  set(output "${CMAKE_BINARY_DIR}/gzipped/${name}.gz")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/gzipped")
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${output}" COMMAND_ERROR_IS_FATAL ANY)
  install(FILES "${output}" DESTINATION "${destination}")
endfunction()

install_gzipped("${CMAKE_SOURCE_DIR}/data/tallybook.1" ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
install(FILES packaging/copyright DESTINATION ${DOC_DIR})
install_gzipped("${CMAKE_SOURCE_DIR}/packaging/changelog" ${DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tallybook maintainers <maintainers@tallybookapp.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "personal budget in euros, kept on this computer
Tallybook keeps track of income and expenses in euros: entries typed by
hand, bank statements imported, and a dashboard per budget cycle. It reads
Revolut CSV statements in any language, OFX, QFX and QIF files, and any
other bank's CSV statements through a mapping of their columns. Its
interface is in French.

Tallybook uses no account. Its records can be kept in step between the
user's own devices through a folder that Syncthing shares between them;
Tallybook then talks only to the Syncthing daemon on this computer, over
the loopback address. Nothing else leaves the computer.")
include(CPack)
