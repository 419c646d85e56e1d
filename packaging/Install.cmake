# What `cmake --install` puts where (GNU layout under the prefix): the three
# programs in bin/, the desktop entry, the NC file type, the AppStream
# description and the application icon in the freedesktop places, the man
# pages, and the package's copyright, changelog and lintian overrides.
# Included from the top-level CMakeLists.txt after every target exists.
include(GNUInstallDirs)

# Folders made by the install get these modes whatever the umask of whoever
# builds: with umask 000 they would otherwise be writable by every user (and
# so would the folders of the .deb, which CPack makes the same way). Files
# get theirs from install() itself: 644, programs 755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The umask of whoever installs must not decide the folders' modes either:
# file(INSTALL) makes missing folders with mkdir, which the umask cuts (077
# gives 0700 folders that no other user may enter, and lintian's
# non-standard-dir-perm in the .deb). Once every rule has run, each folder
# that holds an installed file, from the file up to the prefix, is set to
# 0755; so is the prefix when the install made it (or in a staged install,
# DESTDIR, as CPack makes the .deb), never a prefix that was there before.
# Deferred to the end of the top folder, so the rules added after this file
# still come first.
install(CODE [[
    set(velmora_prefix_is_new TRUE)
    if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" AND "$ENV{DESTDIR}" STREQUAL "")
        set(velmora_prefix_is_new FALSE)
    endif()
]])
function(velmora_install_folder_modes)
    install(CODE [[
        set(velmora_prefix "${CMAKE_INSTALL_PREFIX}")
        set(velmora_folders)
        if(velmora_prefix_is_new)
            list(APPEND velmora_folders "$ENV{DESTDIR}${velmora_prefix}")
        endif()
        foreach(velmora_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            get_filename_component(velmora_folder "${velmora_file}" DIRECTORY)
            string(FIND "${velmora_folder}/" "${velmora_prefix}/" velmora_at)
            while(velmora_at EQUAL 0 AND NOT velmora_folder STREQUAL velmora_prefix)
                list(APPEND velmora_folders "$ENV{DESTDIR}${velmora_folder}")
                get_filename_component(velmora_folder "${velmora_folder}" DIRECTORY)
                string(FIND "${velmora_folder}/" "${velmora_prefix}/" velmora_at)
            endwhile()
        endforeach()
        list(REMOVE_DUPLICATES velmora_folders)
        if(velmora_folders)
            file(CHMOD ${velmora_folders} DIRECTORY_PERMISSIONS
                OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                WORLD_READ WORLD_EXECUTE)
        endif()
    ]])
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velmora_install_folder_modes)

# Each program answers --version with the project's version.
foreach(program velmora-job virtual-engraver)
    target_compile_definitions(${program} PRIVATE VELMORA_VERSION="${PROJECT_VERSION}")
endforeach()

# The man pages carry the version too. They and the changelog are installed
# compressed, as Debian wants them: gzip -9n (no name, no time stamp, so the
# same sources give the same bytes). They are made while CMake configures,
# so that a package made right after a new configuration (another
# maintainer, say) carries the new texts, built or not.
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(doc_dir ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${doc_dir}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${doc_dir}/copyright @ONLY)
set(compressed ${doc_dir}/changelog)
foreach(page velmora velmora-job virtual-engraver)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${page}.1.in ${man_dir}/${page}.1 @ONLY)
    list(APPEND compressed ${man_dir}/${page}.1)
endforeach()
foreach(file ${compressed})
    execute_process(COMMAND gzip -9nkf ${file} RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
        message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
endforeach()

install(TARGETS velmora-job virtual-engraver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_dir}/velmora-job.1.gz ${man_dir}/virtual-engraver.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package's own documents, where Debian looks for them.
set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velmora)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION ${package_doc_dir})
# The demo's sample jobs, which the man pages name.
install(FILES ${CMAKE_SOURCE_DIR}/samples/nameplate.nc ${CMAKE_SOURCE_DIR}/samples/ring.nc
    DESTINATION ${package_doc_dir}/examples)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides RENAME velmora
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

if(VELMORA_UI)
    target_compile_definitions(velmora PRIVATE VELMORA_VERSION="${PROJECT_VERSION}")
    install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${man_dir}/velmora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/velmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # The NC file type that the desktop entry opens, as a shared-mime-info
    # package (Debian's shared-mime-info rebuilds its database by trigger).
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/velmora-mime.xml RENAME velmora.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
    set(metainfo ${doc_dir}/${VELMORA_APPSTREAM_ID}.metainfo.xml)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora.metainfo.xml.in ${metainfo} @ONLY)
    install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # The application icon (picture 128) in the hicolor theme: the SVG as the
    # scalable icon, and PNG sizes rendered from it at build time for the
    # desktops and menus that want pixels.
    set(icon_svg ${CMAKE_SOURCE_DIR}/resources/pictures/128.svg)
    set(icon_sizes 16 22 24 32 48 64 128 256)
    add_executable(velmora-render-icon ${CMAKE_CURRENT_LIST_DIR}/render-icon/main.cpp)
    target_link_libraries(velmora-render-icon PRIVATE Qt6::Gui Qt6::Svg)
    set(icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
    set(icon_pngs)
    foreach(size ${icon_sizes})
        list(APPEND icon_pngs ${icon_dir}/${size}x${size}/apps/velmora.png)
    endforeach()
    add_custom_command(
        OUTPUT ${icon_pngs}
        COMMAND velmora-render-icon ${icon_svg} ${icon_dir} velmora ${icon_sizes}
        DEPENDS velmora-render-icon ${icon_svg}
        COMMENT "Rendering the application icon")
    add_custom_target(velmora_icons ALL DEPENDS ${icon_pngs})
    foreach(size ${icon_sizes})
        install(FILES ${icon_dir}/${size}x${size}/apps/velmora.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES ${icon_svg} RENAME velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Installed straight into a prefix (not staged for a package, whose
# installation runs the system's triggers instead), the NC file type and the
# desktop entry are registered at once: the prefix's MIME and desktop
# databases are brought up to date. `cmake --build build --target uninstall`
# removes what the last install put there and updates them again.
if(VELMORA_UI)
    set(register_script ${CMAKE_CURRENT_LIST_DIR}/UpdateDesktopDatabases.cmake)
    install(CODE "
        if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
            set(velmora_data_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
            include(\"${register_script}\")
        endif()")
endif()
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
        -DREGISTER_SCRIPT=${CMAKE_CURRENT_LIST_DIR}/UpdateDesktopDatabases.cmake
        -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
    COMMENT "Removing the files of the last install")
