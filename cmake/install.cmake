# Installation. The program reads its catalogue from the folder that holds
# its real file, so the two are installed together in one folder of their
# own (ZORVIK_INSTALL_DIR, lib/zorvik under the prefix), and bin gets a
# symbolic link to the program: started through the link, it still finds its
# catalogue, since it follows the link to its own file. The tools need no
# catalogue and go straight into bin.
include(GNUInstallDirs)
set(ZORVIK_INSTALL_DIR lib/zorvik CACHE STRING
    "Folder, under the prefix, for the program and its catalogue")

set(catalogue_files manuf.dat products.dat phones.dat
                    manuf1.idx manuf2.idx manuf3.idx prod1.idx prod2.idx phone1.idx)
list(TRANSFORM catalogue_files PREPEND ${ZORVIK_BIN_DIR}/)

if(TARGET zorvik)
  install(TARGETS zorvik RUNTIME DESTINATION ${ZORVIK_INSTALL_DIR})
  install(FILES ${catalogue_files} DESTINATION ${ZORVIK_INSTALL_DIR})
  # The link is relative, so the installed tree can be moved (DESTDIR, a
  # package) without breaking it.
  file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${ZORVIK_INSTALL_DIR}/zorvik)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/zorvik\")
    file(CREATE_LINK \"${link_target}\" \"\${bin}/zorvik\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/zorvik -> ${link_target}\")")
endif()
foreach(tool zorvik-mkdb zorvik-keys)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/man/zorvik.1 ${CMAKE_SOURCE_DIR}/man/zorvik-mkdb.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
