# Reads the program's name and version from the version block of the resource list, so that
# packages made beside the executable say what it says.
#
#   tonella_version_block(<resource-list> <prefix>)
#     Sets <prefix>_FILE_VERSION to FILEVERSION as dotted numbers ("1.0.0.0"),
#     <prefix>_PRODUCT_VERSION and <prefix>_PRODUCT_NAME to the ProductVersion and ProductName
#     strings ("1.0b", "Тонелла для гитары"); stops the configuration when one is missing.
function(tonella_version_block resource_list prefix)
    file(READ "${resource_list}" text)
    set(number "[ \t]*([0-9]+)[ \t]*")
    if(NOT text MATCHES "\nFILEVERSION${number},${number},${number},${number}\n")
        message(FATAL_ERROR "${resource_list} has no FILEVERSION a,b,c,d line")
    endif()
    set(${prefix}_FILE_VERSION
        "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}" PARENT_SCOPE)
    foreach(name ProductVersion ProductName)
        if(NOT text MATCHES "VALUE[ \t]+\"${name}\"[ \t]*,[ \t]*\"([^\"]+)\"")
            message(FATAL_ERROR "${resource_list} has no ${name} string")
        endif()
        set(value "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" variable "${name}")
        string(TOUPPER "${variable}" variable)
        set(${prefix}_${variable} "${value}" PARENT_SCOPE)
    endforeach()
endfunction()
