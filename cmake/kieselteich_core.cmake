# The core every front-end links, defined once as a function, so that one
# configuration can build it more than once: natively once, for the page
# twice (with SIMD128 and without), as the page loads the one its browser runs.
#
#   kt_add_core(SUFFIX [LEVELS file...] [OPTIONS flag...] [EXCEPTIONS flag])
#
# defines kieselteich_text, _sim, _render, _kernels, _pond and _session, each
# name followed by SUFFIX. LEVELS are the kernel levels' sources beside the
# plain one; OPTIONS go to every compile and link of the flavour. With
# emscripten, EXCEPTIONS is how the parts that throw and catch are built
# (-fexceptions, JavaScript's, unless given), and what links them takes.
function(kt_add_core suffix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCEPTIONS" "LEVELS;OPTIONS")
  if(NOT arg_EXCEPTIONS)
    set(arg_EXCEPTIONS -fexceptions)
  endif()
  set(root ${PROJECT_SOURCE_DIR})
  set(flavour kt_flavour${suffix})
  add_library(${flavour} INTERFACE)
  target_compile_options(${flavour} INTERFACE ${arg_OPTIONS})
  target_link_options(${flavour} INTERFACE ${arg_OPTIONS})

  # The texts the program shows, in German, and text from the user made
  # fit to show: below everything else, so that every layer may use them.
  add_library(kieselteich_text${suffix} STATIC
    ${root}/text/catalogue.h ${root}/text/catalogue.cpp
    ${root}/text/format.h ${root}/text/format.cpp
    ${root}/text/escaped.h ${root}/text/escaped.cpp)
  target_include_directories(kieselteich_text${suffix} PUBLIC ${root})
  target_link_libraries(kieselteich_text${suffix} PUBLIC ${flavour} PRIVATE kt_warnings)

  # The water: height fields, the wave step's reference, drops, obstacles
  # and drawn walls.
  add_library(kieselteich_sim${suffix} STATIC
    ${root}/sim/height_field.h
    ${root}/sim/wave_step.h ${root}/sim/wave_step.cpp
    ${root}/sim/drop.h ${root}/sim/drop.cpp
    ${root}/sim/obstacle.h ${root}/sim/obstacle.cpp
    ${root}/sim/source.h ${root}/sim/source.cpp
    ${root}/sim/walls.h ${root}/sim/walls.cpp)
  target_link_libraries(kieselteich_sim${suffix} PUBLIC kieselteich_text${suffix} PRIVATE kt_warnings)

  # The pictures: the frame's reference, the obstacle's drawing, the user's
  # own picture files, and the backgrounds drawn by their rule.
  add_library(kieselteich_render${suffix} STATIC
    ${root}/render/picture.h ${root}/render/picture.cpp
    ${root}/render/backgrounds.h ${root}/render/backgrounds.cpp
    ${root}/render/frame.h ${root}/render/frame.cpp
    ${root}/render/picture_file.h ${root}/render/picture_file.cpp ${root}/render/stb_image.cpp)
  target_link_libraries(kieselteich_render${suffix}
    PUBLIC kieselteich_sim${suffix} PRIVATE kt_warnings)
  # stb_image, header only, from Debian's libstb-dev: the directory of its
  # headers alone, so that emscripten sees none of the host's other headers.
  find_path(KT_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  target_include_directories(kieselteich_render${suffix} SYSTEM PRIVATE ${KT_STB_INCLUDE_DIR})
  # Damaged JPEGs overflow stb_image's signed arithmetic: let it wrap, alike
  # in every front-end, instead of being undefined.
  set_source_files_properties(${root}/render/stb_image.cpp PROPERTIES COMPILE_OPTIONS -fwrapv)
  if(EMSCRIPTEN)
    # A file that cannot be read is an exception that the page catches; so
    # is a bad scenario's line (below).
    target_compile_options(kieselteich_render${suffix} PRIVATE ${arg_EXCEPTIONS})
    target_link_options(kieselteich_render${suffix} INTERFACE ${arg_EXCEPTIONS})
  endif()

  # The fast kernels of the levels given and the choice among them.
  list(TRANSFORM arg_LEVELS PREPEND ${root}/)
  add_library(kieselteich_kernels${suffix} STATIC
    ${root}/kernels/kernels.h ${root}/kernels/kernels.cpp ${root}/kernels/tick.h
    ${root}/kernels/fastest.h ${root}/kernels/fastest.cpp
    ${root}/kernels/levels.h ${root}/kernels/damping_path.h ${root}/kernels/tables.h
    ${root}/kernels/shared_body.h ${arg_LEVELS})
  target_link_libraries(kieselteich_kernels${suffix}
    PUBLIC kieselteich_render${suffix} PRIVATE kt_warnings)

  # The pond: the water, the pictures and the settings the session changes.
  add_library(kieselteich_pond${suffix} STATIC
    ${root}/pond/controls.h
    ${root}/pond/pond.h ${root}/pond/pond.cpp)
  target_link_libraries(kieselteich_pond${suffix}
    PUBLIC kieselteich_kernels${suffix} PRIVATE kt_warnings)

  # The session every front-end talks to, the scenario language it writes,
  # its player and the GIF encoder, with no file in sight: the runner, the
  # window, their tests, the fuzzers and the page share them.
  add_library(kieselteich_session${suffix} STATIC
    ${root}/session/scenario.h ${root}/session/scenario.cpp
    ${root}/session/language.h ${root}/session/language.cpp
    ${root}/session/scenario_error.h ${root}/session/scenario_error.cpp
    ${root}/session/scenario_player.h ${root}/session/scenario_player.cpp
    ${root}/session/instruments.h ${root}/session/instruments.cpp
    ${root}/session/measurement.h ${root}/session/measurement.cpp
    ${root}/session/session.h ${root}/session/session.cpp
    ${root}/session/session_state.h ${root}/session/session_state.cpp
    ${root}/session/output_name.h ${root}/session/output_name.cpp
    ${root}/session/gif_encoder.h ${root}/session/gif_encoder.cpp
    ${root}/session/gif_frames.h ${root}/session/gif_frames.cpp)
  target_link_libraries(kieselteich_session${suffix}
    PUBLIC kieselteich_pond${suffix} PRIVATE kt_warnings)
  if(EMSCRIPTEN)
    # Parse errors are exceptions that the page catches.
    target_compile_options(kieselteich_session${suffix} PRIVATE ${arg_EXCEPTIONS})
  endif()
endfunction()
