# Installation. The program reads its catalogue from the folder that holds
# its real file, so the two are installed together in one folder of their
# own (ZORVIK_INSTALL_DIR, lib/zorvik under the prefix), and bin gets a
# symbolic link to the program: started through the link, it still finds its
# catalogue, since it follows the link to its own file. zorvik-find finds the
# catalogue the same way and lives beside the program, with a link of its
# own. The other tools need no catalogue and go straight into bin.
include(GNUInstallDirs)
set(ZORVIK_INSTALL_DIR lib/zorvik CACHE STRING
    "Folder for the program and its catalogue: under the prefix, or a whole path")

set(catalogue_files manuf.dat products.dat phones.dat
                    manuf1.idx manuf2.idx manuf3.idx prod1.idx prod2.idx phone1.idx)
list(TRANSFORM catalogue_files PREPEND ${ZORVIK_BIN_DIR}/)

# A folder of the install as the code of an install script names it: a
# folder given whole as it is, another under the prefix of the install
# itself (cmake --install --prefix may change it).
function(zorvik_install_path variable folder)
  if(IS_ABSOLUTE "${folder}")
    set(${variable} "${folder}" PARENT_SCOPE)
  else()
    set(${variable} "\${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

if(TARGET zorvik)
  install(FILES ${catalogue_files} DESTINATION ${ZORVIK_INSTALL_DIR})
endif()
foreach(program zorvik zorvik-find)
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${ZORVIK_INSTALL_DIR})
  # The link is relative, so the installed tree can be moved (DESTDIR, a
  # package) without breaking it; a folder given whole (either of the two)
  # is named whole, since no path from the prefix leads to it.
  if(IS_ABSOLUTE "${ZORVIK_INSTALL_DIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    zorvik_install_path(link_target ${ZORVIK_INSTALL_DIR}/${program})
  else()
    file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${ZORVIK_INSTALL_DIR}/${program})
  endif()
  zorvik_install_path(bin_dir ${CMAKE_INSTALL_BINDIR})
  install(CODE "
    set(bin \"\$ENV{DESTDIR}${bin_dir}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/${program}\")
    file(CREATE_LINK \"${link_target}\" \"\${bin}/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${program} -> ${link_target}\")")
endforeach()
foreach(tool zorvik-mkdb zorvik-keys)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sample's sources, as examples of the CSV files zorvik-mkdb builds from.
install(FILES ${CMAKE_SOURCE_DIR}/data/sample/manufacturers.csv
              ${CMAKE_SOURCE_DIR}/data/sample/products.csv
              ${CMAKE_SOURCE_DIR}/data/sample/phones.csv
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The manual pages name the folders where this copy is installed, and the
# version of project() in CMakeLists.txt. The prefix
# is the one of the install itself (cmake --install --prefix may change it),
# so each page is made from its template when it is installed, not
# configured.
function(zorvik_install_folder variable folder)
  zorvik_install_path(path ${folder})
  set(${variable} "\"${path}\"" PARENT_SCOPE)
endfunction()
zorvik_install_folder(catalogue_dir_code ${ZORVIK_INSTALL_DIR})
zorvik_install_folder(bin_dir_code ${CMAKE_INSTALL_BINDIR})
zorvik_install_folder(doc_dir_code ${CMAKE_INSTALL_DOCDIR})
zorvik_install_folder(man_dir_code ${CMAKE_INSTALL_MANDIR})
install(CODE "
  set(ZORVIK_VERSION ${PROJECT_VERSION})
  set(ZORVIK_CATALOGUE_DIR ${catalogue_dir_code})
  set(ZORVIK_INSTALL_BIN ${bin_dir_code})
  set(ZORVIK_LINK \"\${ZORVIK_INSTALL_BIN}/zorvik\")
  set(ZORVIK_DOC_DIR ${doc_dir_code})
  set(man_dir ${man_dir_code})
  foreach(page zorvik.1 zorvik-mkdb.1 zorvik-keys.1 zorvik-find.1)
    configure_file(\"${CMAKE_SOURCE_DIR}/man/\${page}.in\" \"${CMAKE_BINARY_DIR}/man/\${page}\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/man/\${page}\" DESTINATION \"\${man_dir}/man1\")
  endforeach()")
