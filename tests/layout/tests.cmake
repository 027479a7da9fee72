# The folders below the two front ends and the command-line tool stay free of Qt; the
# command-line tool links no Qt library.
get_target_property(OMBREL_QT_WIDGET_HEADERS Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(OMBREL_QT_GUI_HEADERS Qt6::Gui INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(OMBREL_QT_CORE_HEADERS Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
add_test(NAME LayoutTest.WidgetsStayInTheWindow
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layout/widgets_stay_in_the_window.sh
          ${CMAKE_SOURCE_DIR} $<TARGET_FILE:ombrel>
          ${OMBREL_QT_WIDGET_HEADERS} ${OMBREL_QT_GUI_HEADERS} ${OMBREL_QT_CORE_HEADERS})
