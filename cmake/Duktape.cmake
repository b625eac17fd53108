# The JavaScript interpreter, built from the packaged Duktape source as C++ with C++
# exceptions: a script error raised inside a native binding then unwinds the binding's
# C++ frames (destructors run) instead of jumping over them with longjmp.
# The packaged configuration leaves that option off, so a copy of the three files is
# made in the build tree with it switched on; every engine file includes that copy.
set(DUKTAPE_PACKAGE_DIR /usr/share/duktape)
set(DUKTAPE_BUILD_DIR ${CMAKE_BINARY_DIR}/generated/duktape)

file(READ ${DUKTAPE_PACKAGE_DIR}/duk_config.h _duk_config)
string(REPLACE "#undef DUK_USE_CPP_EXCEPTIONS" "#define DUK_USE_CPP_EXCEPTIONS" _duk_config_cpp "${_duk_config}")
if(_duk_config_cpp STREQUAL _duk_config)
  message(FATAL_ERROR "${DUKTAPE_PACKAGE_DIR}/duk_config.h has no DUK_USE_CPP_EXCEPTIONS switch")
endif()
# Written through a staging file so that an unchanged configuration keeps its time
# stamp and a new configure run does not rebuild the interpreter.
file(WRITE ${DUKTAPE_BUILD_DIR}/duk_config.h.staged "${_duk_config_cpp}")
configure_file(${DUKTAPE_BUILD_DIR}/duk_config.h.staged ${DUKTAPE_BUILD_DIR}/duk_config.h COPYONLY)
configure_file(${DUKTAPE_PACKAGE_DIR}/duktape.h ${DUKTAPE_BUILD_DIR}/duktape.h COPYONLY)
configure_file(${DUKTAPE_PACKAGE_DIR}/duktape.c ${DUKTAPE_BUILD_DIR}/duktape.c COPYONLY)

add_library(engine_duktape STATIC ${DUKTAPE_BUILD_DIR}/duktape.c)
set_source_files_properties(${DUKTAPE_BUILD_DIR}/duktape.c PROPERTIES LANGUAGE CXX)
# Third-party code: its own warnings are not ours to fix.
target_compile_options(engine_duktape PRIVATE -w)
target_include_directories(engine_duktape SYSTEM PUBLIC ${DUKTAPE_BUILD_DIR})
target_link_libraries(engine_duktape PUBLIC m)
