# Each source folder feeds both libraries. A file belongs to quillet_ui when its name says it
# is a Qt piece (qt_*, *_form*, *_dialog*, *_widget*, *_view*, *_model*, *_window*); all other
# files go to quillet_core, which does not link Qt, so a stray Qt include fails to compile.
function(quillet_folder_sources)
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(ui_regex "/(qt_[^/]*|[^/]*_(form|dialog|widget|view|model|window)[^/]*)\\.cpp$")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "${ui_regex}")
      target_sources(quillet_ui PRIVATE ${src})
    else()
      target_sources(quillet_core PRIVATE ${src})
    endif()
  endforeach()
endfunction()
