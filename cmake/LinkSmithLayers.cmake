# One library per layer. A layer's include root holds a single link to its own folder, so its
# users find its headers as "folder/Header.h" and nothing else: an include of a layer that the
# target does not link (a higher one, or a neighbour) is not found and the build fails there.
function(linksmith_layer target folder)
  add_library(${target} STATIC ${ARGN})
  string(REPLACE "/" "_" root_name ${folder})
  set(root ${PROJECT_BINARY_DIR}/include/${root_name})
  get_filename_component(link_parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The Qt headers most window files include: precompiled once, for the lowest Qt library, and
# reused by every other Qt library (all are compiled with the same flags).
set(LINKSMITH_QT_PRECOMPILED <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
    <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QPushButton> <QScrollBar> <QString>
    <QTableWidget> <QTabWidget> <QTimer> <QVBoxLayout> <QWidget>)
function(linksmith_qt_precompiled target)
  if(target STREQUAL linksmith_model_qt)
    target_precompile_headers(${target} PRIVATE ${LINKSMITH_QT_PRECOMPILED})
  else()
    target_precompile_headers(${target} REUSE_FROM linksmith_model_qt)
  endif()
endfunction()
