# The application icon: drawn once as SVG, rendered to the hicolor theme's PNG sizes at build
# time into ${CMAKE_BINARY_DIR}/icons/hicolor/NxN/apps/, where the install rules pick them up.
set(VX_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/vexlorin.svg)
set(VX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)

# Renders the PNG sizes and embeds them in target's resources as :/icons/hicolor/NxN/apps/.
function(vx_add_icon_resource target)
    find_program(VX_RSVG_CONVERT rsvg-convert)
    if(NOT VX_RSVG_CONVERT)
        message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/deps.sh does)")
    endif()
    set(pngs)
    foreach(size IN LISTS VX_ICON_SIZES)
        set(png ${VX_ICON_DIR}/hicolor/${size}x${size}/apps/vexlorin.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_ICON_DIR}/hicolor/${size}x${size}/apps
            COMMAND ${VX_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${VX_ICON_SVG}
            DEPENDS ${VX_ICON_SVG}
            COMMENT "Rendering the ${size}x${size} icon"
            VERBATIM)
        list(APPEND pngs ${png})
    endforeach()
    qt_add_resources(${target} vx_icons PREFIX /icons BASE ${VX_ICON_DIR} FILES ${pngs})
endfunction()
