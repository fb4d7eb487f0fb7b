# Third-party libraries; only src/engine links them directly.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# The allocator of every program, but not under the sanitizers, which bring their own.
if(NOT KNOCKOUT_SANITIZE AND NOT KNOCKOUT_FUZZ)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
endif()
find_package(glm REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# Debian's Bullet CONFIG package names a missing library; use CMake's Find module.
find_package(Bullet REQUIRED MODULE)
add_library(bullet_all INTERFACE)
target_include_directories(bullet_all SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bullet_all INTERFACE ${BULLET_LIBRARIES})

# Recast/Detour ship neither a CMake package nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  add_library(recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(recast::${lib} PROPERTIES IMPORTED_LOCATION ${${lib}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
endforeach()
