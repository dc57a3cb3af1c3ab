# The libraries of the web build (emscripten): each one the static library
# and headers scripts/web.sh built into its cache, named by the ROROZ_WEB_*
# variables it prints, under the targets the desktop build finds on the
# system. GL comes with emscripten (WebGL 1); there are no threads.

function(roroz_web_library target variable library)
  set(folder "$ENV{${variable}}")
  if(NOT folder OR NOT EXISTS "${folder}/lib/${library}")
    message(FATAL_ERROR "${variable} must name the folder holding lib/${library}: run `eval \"$(bash scripts/web.sh --libs)\"` first")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${folder}/lib/${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${folder}/include;${ARGN}")
endfunction()

roroz_web_library(SDL2::SDL2 ROROZ_WEB_SDL2 libSDL2.a "$ENV{ROROZ_WEB_SDL2}/include/SDL2")
roroz_web_library(BZip2::BZip2 ROROZ_WEB_BZIP2 libbz2.a)
roroz_web_library(PkgConfig::TINYXML2 ROROZ_WEB_TINYXML2 libtinyxml2.a)
roroz_web_library(roroz_web_openmpt ROROZ_WEB_LIBOPENMPT libopenmpt.a)
roroz_web_library(roroz_web_sndfile ROROZ_WEB_SNDFILE libsndfile.a)
roroz_web_library(JPEG::JPEG ROROZ_WEB_JPEG libjpeg.a)
add_library(PkgConfig::ROROZ_SOUND_LIBS INTERFACE IMPORTED GLOBAL)
set_property(TARGET PkgConfig::ROROZ_SOUND_LIBS PROPERTY INTERFACE_LINK_LIBRARIES roroz_web_openmpt roroz_web_sndfile)
foreach(target OpenGL::GL PkgConfig::GLU Threads::Threads)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
endforeach()

# Exceptions cross libopenmpt's C API and the engine catches some (thread
# start-up, allocation); the libraries were built with the same flag.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(ROROZ_PICTURE_DECODER "stb" CACHE STRING "Picture decoder of the engine: freeimage or stb" FORCE)
set(ROROZ_BUILD_TESTS OFF)
set(ROROZ_BUILD_BENCH OFF)
# stb_image comes as headers only, from Debian's libstb-dev.
set(STB_IMAGE_INCLUDE_DIR /usr/include/stb CACHE PATH "stb_image.h's folder")
# WebGL 1 and the page's one thread: fixed-function GL, GLU and threads are
# not there, and the code that needs them is left out of this build.
add_compile_definitions(GL_GLEXT_PROTOTYPES=1)
