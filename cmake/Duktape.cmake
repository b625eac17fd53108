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
# The sanitizer build leaves out one check for the interpreter: float-cast-overflow.
# Duktape tells whether a number key such as -1, NaN or 2^32 is an array index by
# casting it to an unsigned 32-bit integer and keeping the result only when it converts
# back to the same number (duk_hobject_props.c). Such a cast of an out-of-range value is
# undefined in C, yet on every target Duktape supports it yields some integer that fails
# the comparison, so the key is an ordinary property name, as ES5 says. The check would
# end every script that reads a[-1]. The other sanitizers stay on for the interpreter,
# and this one stays on for the engine's own code.
if(ENGINE_SANITIZERS)
  target_compile_options(engine_duktape PRIVATE -fno-sanitize=float-cast-overflow)
endif()
target_include_directories(engine_duktape SYSTEM PUBLIC ${DUKTAPE_BUILD_DIR})
target_link_libraries(engine_duktape PUBLIC m)
