# Fails when a room of the scope includes a header of a room above it: ROOT/capture/ may
# include nothing of ROOT/trace/ or of ROOT/ itself, and ROOT/trace/ nothing of ROOT/.
# Headers are found by name through the libraries' include folders, so an include is judged
# by its file name, and a header name may live in one room only.
#
#   cmake -DROOT=<folder> -P checkrooms.cmake
cmake_minimum_required(VERSION 3.16)
if(NOT IS_DIRECTORY "${ROOT}/capture" OR NOT IS_DIRECTORY "${ROOT}/trace")
    message(FATAL_ERROR "checkrooms: ${ROOT} has no capture/ and trace/ rooms")
endif()

file(GLOB window_headers RELATIVE ${ROOT} ${ROOT}/*.h)
file(GLOB trace_headers RELATIVE ${ROOT}/trace ${ROOT}/trace/*.h)
file(GLOB capture_headers RELATIVE ${ROOT}/capture ${ROOT}/capture/*.h)

set(failures "")

foreach(name IN LISTS trace_headers capture_headers)
    set(rooms 0)
    foreach(room window trace capture)
        if(name IN_LIST ${room}_headers)
            math(EXPR rooms "${rooms} + 1")
        endif()
    endforeach()
    if(rooms GREATER 1)
        list(APPEND failures "${name} is a header name in more than one room")
    endif()
endforeach()
list(REMOVE_DUPLICATES failures)

# Every file of `room` against the header names of the rooms above it.
function(check_room room)
    set(above ${ARGN})
    file(GLOB files ${ROOT}/${room}/*.h ${ROOT}/${room}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" included "${line}")
            get_filename_component(name "${included}" NAME)
            foreach(upper IN LISTS above)
                if(name IN_LIST ${upper}_headers)
                    file(RELATIVE_PATH shown ${ROOT} ${file})
                    list(APPEND failures "${shown} includes the ${upper}'s ${included}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

check_room(capture trace window)
check_room(trace window)

if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "Includes must run window -> trace -> capture (${ROOT}):\n  ${shown}")
endif()
