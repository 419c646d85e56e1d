# Brings the MIME and desktop databases under velmora_data_dir (a prefix's
# share/ folder) up to date, so that the desktop knows the NC file type and
# the program that opens it. A tool that is not installed is skipped: the
# desktop then finds the files at its next database update.
foreach(tool_and_folder "update-mime-database;mime" "update-desktop-database;applications")
    list(GET tool_and_folder 0 tool)
    list(GET tool_and_folder 1 folder)
    find_program(velmora_${tool} ${tool})
    if(NOT velmora_${tool})
        message(STATUS "${tool} is not installed: ${velmora_data_dir}/${folder} not updated")
    elseif(IS_DIRECTORY "${velmora_data_dir}/${folder}")
        message(STATUS "Updating ${velmora_data_dir}/${folder}")
        # The databases are read by every user and written by their owner only,
        # whatever the umask of whoever installs.
        execute_process(COMMAND sh -c "umask 022 && exec \"$0\" \"$1\""
            ${velmora_${tool}} "${velmora_data_dir}/${folder}" RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(WARNING "${tool} ${velmora_data_dir}/${folder} failed (${status})")
        endif()
    endif()
endforeach()
