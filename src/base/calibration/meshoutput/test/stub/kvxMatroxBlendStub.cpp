// Stand-in for the graphics card's blend library in the tests: "SetMesh"
// writes the three structures it receives, as bytes, to the file that
// KVX_MTXBLEND_RECORD names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void SetMesh(std::int32_t *header, void *vertices,
                                                                void *triangles)
{
  char const *file = std::getenv("KVX_MTXBLEND_RECORD");
  std::FILE *out = file ? std::fopen(file, "wb") : nullptr;
  if (!out)
  {
    return;
  }
  std::fwrite(header, 4, 4, out);
  std::fwrite(vertices, 20, static_cast<std::size_t>(header[0]), out);
  std::fwrite(triangles, 12, static_cast<std::size_t>(header[1]), out);
  std::fclose(out);
}
