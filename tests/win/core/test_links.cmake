# The test program carries resources of the type "100" packed as the main
# program's are: stand-ins written here, two damaged copies, and the very
# packed updater and library that Vantrel.exe carries.
set(carried ${CMAKE_CURRENT_BINARY_DIR}/carried_core)
file(MAKE_DIRECTORY ${carried})
file(WRITE ${carried}/payload.txt.in "Vantrel test payload\r\nsecond line")
file(WRITE ${carried}/Korean.dat.in "[Vantrel]\r\nMsg_NoExe=ko\r\nMsg_UpdateFail=Korean#13#10fail\r\n")
file(WRITE ${carried}/English.dat.in "[Vantrel]\r\nMsg_NoExe=en\r\nMsg_UpdateFail=English#13#10fail\r\n")
set(carried_files "")
foreach(name payload.txt Korean.dat English.dat)
  # Copied only when changed, so that a new configure does not pack again.
  configure_file(${carried}/${name}.in ${carried}/${name} COPYONLY)
  vantrel_pack_resource(${carried}/${name} ${carried}/${name}.packed ${carried}/${name})
  list(APPEND carried_files ${carried}/${name}.packed)
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(mode crc cut)
  add_custom_command(OUTPUT ${carried}/payload-${mode}.packed
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/support/damage_packed.py ${mode}
            ${carried}/payload.txt.packed ${carried}/payload-${mode}.packed
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/damage_packed.py ${carried}/payload.txt.packed)
  list(APPEND carried_files ${carried}/payload-${mode}.packed)
endforeach()
add_custom_target(win_core_carried DEPENDS ${carried_files})
add_dependencies(${test_target} win_core_carried packed_resources VantrelUpdate Schedlet)
# windres looks for the files the .rc names in its include folders.
target_include_directories(${test_target} PRIVATE ${carried} ${CMAKE_BINARY_DIR}/resources/packed)
set_source_files_properties(${dir}/core_tests.rc PROPERTIES OBJECT_DEPENDS
  "${carried_files};${CMAKE_BINARY_DIR}/resources/packed/VantrelUpdate.exe.packed;${CMAKE_BINARY_DIR}/resources/packed/Schedlet.dll.packed")
