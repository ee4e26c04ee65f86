# The Designer plugin, loaded from its build folder the way Designer and
# QUiLoader find it.
find_package(Qt6 REQUIRED COMPONENTS UiTools Designer)
tarvelink_test(tst_designer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_designer.cpp
    LIBS ledcontrol Qt6::UiTools Qt6::Designer)
add_dependencies(tst_designer numberledplugin)
target_compile_definitions(tst_designer PRIVATE
    PLUGIN_FILE="$<TARGET_FILE:numberledplugin>"
    PLUGIN_DIR="$<TARGET_FILE_DIR:numberledplugin>"
    FORM_FILE="${CMAKE_CURRENT_LIST_DIR}/designerform.ui")
# A host that links the control itself exports it, so the plugin's controls
# are of the host's own class and qobject_cast finds them.
set_target_properties(tst_designer PROPERTIES ENABLE_EXPORTS ON)
