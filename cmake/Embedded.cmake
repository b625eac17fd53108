# Compiles every file of src/main/resources/_embedded into the program as a constant block
# and generates addEmbeddedResources(), which registers them under "_embedded/<file>" in
# the order below (files not listed follow in name order). The generated source is
# rebuilt whenever a file there changes; a new or removed file is picked up at configure.
set(ENGINE_EMBEDDED_DIR ${CMAKE_SOURCE_DIR}/src/main/resources/_embedded)
set(ENGINE_EMBEDDED_ORDER
  polyfill.js Core.js Settings.js Utils.js Effect.js Shader.js Sync.js Scene.js Audio.js
  Loader.js Player.js Graphics.js Video.js Image.js Text.js Fbo.js Model.js Mesh.js Light.js
  Camera.js Menu.js Input.js Socket.js CatmullRomSpline.js README.md defaultWhite.png
  defaultTransparent.png default.vs defaultPlain.vs default.fs defaultPlain.fs progressBar.fs
  shadertoyBootstrap.fs.part)

file(GLOB ENGINE_EMBEDDED_PRESENT CONFIGURE_DEPENDS RELATIVE ${ENGINE_EMBEDDED_DIR}
  ${ENGINE_EMBEDDED_DIR}/*)
list(SORT ENGINE_EMBEDDED_PRESENT)
set(ENGINE_EMBEDDED_FILES)
foreach(name IN LISTS ENGINE_EMBEDDED_ORDER)
  if(NOT EXISTS ${ENGINE_EMBEDDED_DIR}/${name})
    message(FATAL_ERROR "Compiled-in file missing: ${ENGINE_EMBEDDED_DIR}/${name}")
  endif()
  list(APPEND ENGINE_EMBEDDED_FILES ${name})
endforeach()
foreach(name IN LISTS ENGINE_EMBEDDED_PRESENT)
  if(NOT IS_DIRECTORY ${ENGINE_EMBEDDED_DIR}/${name} AND NOT name MATCHES "^\\.")
    list(FIND ENGINE_EMBEDDED_FILES ${name} index)
    if(index EQUAL -1)
      list(APPEND ENGINE_EMBEDDED_FILES ${name})
    endif()
  endif()
endforeach()

set(ENGINE_EMBEDDED_DEPENDS)
foreach(name IN LISTS ENGINE_EMBEDDED_FILES)
  list(APPEND ENGINE_EMBEDDED_DEPENDS ${ENGINE_EMBEDDED_DIR}/${name})
endforeach()

set(ENGINE_EMBEDDED_OUTPUT ${CMAKE_BINARY_DIR}/generated/EmbeddedResources.cpp)
string(REPLACE ";" "|" ENGINE_EMBEDDED_FILE_ARGUMENT "${ENGINE_EMBEDDED_FILES}")
add_custom_command(
  OUTPUT ${ENGINE_EMBEDDED_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -DINPUT_DIR=${ENGINE_EMBEDDED_DIR} -DOUTPUT=${ENGINE_EMBEDDED_OUTPUT}
          "-DFILES=${ENGINE_EMBEDDED_FILE_ARGUMENT}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
  DEPENDS ${ENGINE_EMBEDDED_DEPENDS} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
  COMMENT "Compiling in ${CMAKE_SOURCE_DIR}/src/main/resources/_embedded"
  VERBATIM)
list(APPEND ENGINE_GENERATED_SOURCES ${ENGINE_EMBEDDED_OUTPUT})
