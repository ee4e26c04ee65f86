# The Designer plugin: the built module loaded from its folder the way
# Designer and QUiLoader find it, and its class compiled in for the cases
# that inspect the controls it makes.
find_package(Qt6 REQUIRED COMPONENTS UiTools Designer)
set(designer_plugin_dir ${PROJECT_SOURCE_DIR}/ledcontrol/designer)
tarvelink_test(ledcontrol_designer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_designer.cpp
            ${designer_plugin_dir}/numberledplugin.cpp ${designer_plugin_dir}/numberledplugin.h
    LIBS numberled Qt6::UiPlugin Qt6::UiTools Qt6::Designer)
add_dependencies(ledcontrol_designer numberledplugin)
target_compile_definitions(ledcontrol_designer PRIVATE
    PLUGIN_FILE="$<TARGET_FILE:numberledplugin>"
    PLUGIN_DIR="$<TARGET_FILE_DIR:numberledplugin>"
    FORM_FILE="${CMAKE_CURRENT_LIST_DIR}/designerform.ui")
