# The example programs, built against an installed Lumavex the way any application would be:
#   cmake -S PREFIX/share/doc/lumavex/examples -B BUILD -DCMAKE_PREFIX_PATH=PREFIX
# Each .cpp file here is one program, lumavex-<name>; the headers beside them are what they share.
cmake_minimum_required(VERSION 3.25)
project(LumavexExamples LANGUAGES CXX)

find_package(Lumavex 1 REQUIRED)
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME_WE)
  string(TOLOWER ${name} name)
  add_executable(lumavex-${name} ${source})
  target_link_libraries(lumavex-${name} PRIVATE Lumavex::Lumavex)
endforeach()
