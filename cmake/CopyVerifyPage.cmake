# cmake -DPAGE=<the page> -DTO=<its copy> -P CopyVerifyPage.cmake
# A page gone from the source goes from the build tree too, so the built
# program shows what the package would.
if(EXISTS "${PAGE}")
  get_filename_component(folder "${TO}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${PAGE}" "${TO}" ONLY_IF_DIFFERENT)
else()
  file(REMOVE "${TO}")
endif()
