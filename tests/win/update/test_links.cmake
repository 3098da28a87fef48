# The stand-in updater image this test program carries as "100"/101, packed
# as Vantrel.exe carries the real one.
set(carried ${CMAKE_CURRENT_BINARY_DIR}/carried_update)
file(MAKE_DIRECTORY ${carried})
file(WRITE ${carried}/updater.txt.in "stand-in updater image\r\n")
configure_file(${carried}/updater.txt.in ${carried}/updater.txt COPYONLY)
vantrel_pack_resource(${carried}/updater.txt ${carried}/updater.txt.packed ${carried}/updater.txt)
add_custom_target(win_update_carried DEPENDS ${carried}/updater.txt.packed)
add_dependencies(${test_target} win_update_carried)
target_include_directories(${test_target} PRIVATE ${carried})
set_source_files_properties(${dir}/update_tests.rc PROPERTIES OBJECT_DEPENDS ${carried}/updater.txt.packed)
