#include "kvxCreateOpenMeshOrthographic.h"

#include "kvxDirectoryInitializer.h"

#include <cstdio>

namespace kvx
{
int CreateOpenMeshOrthographic::GetLocalOutputFileNameBase(char *const name)
{
  std::snprintf(name, OutputFileNameSize, "%sOrthographic.ol",
                DirectoryInitializer::GetMeshFileName());
  return 0;
}
} // namespace kvx
