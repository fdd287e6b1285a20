# korimo_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#                 [FIXTURES <fixtures...>] [ENVIRONMENT <VAR=value...>])
#
# One Qt Test executable per tested class. Every test runs headless: the Qt
# platform is offscreen and Qt Quick renders in software, so no display is needed.
function(korimo_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test korimo_testsupport ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;${T_ENVIRONMENT}"
    TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if("threads" IN_LIST T_LABELS)
    # Qt and GLib are not built with ThreadSanitizer, so their own hand-over of
    # queued calls between threads looks like a race from outside: their
    # accesses are not judged, and the hand-overs that show in code inlined
    # from Qt's headers are suppressed by name. Races in the project's code
    # are still reported.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=string_append::ignore_noninstrumented_modules=1:suppressions=${PROJECT_SOURCE_DIR}/.ci/tsan.supp")
  endif()
  if(T_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
endfunction()
