#include "kvxUtil.h"

#include "kvxSetGet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
char *CopyOf(char const *begin, std::size_t n)
{
  char *copy = static_cast<char *>(std::malloc(n + 1));
  if (copy)
  {
    std::memcpy(copy, begin, n);
    copy[n] = '\0';
  }
  return copy;
}
} // namespace

int exist_file(char const *const path)
{
  if (!path || !*path)
  {
    return 0;
  }
  struct stat st;
  return stat(path, &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

void ParseFileToLines(char const *path, char ***lines, int *count)
{
  *lines = nullptr;
  *count = 0;
  FILE *in = path ? std::fopen(path, "rb") : nullptr;
  if (!in)
  {
    return;
  }
  std::vector<char *> found;
  std::string line;
  bool pending = false;
  int c;
  while ((c = std::fgetc(in)) != EOF)
  {
    if (c == '\n')
    {
      if (!line.empty() && line.back() == '\r')
      {
        line.pop_back();
      }
      found.push_back(CopyOf(line.data(), line.size()));
      line.clear();
      pending = false;
    }
    else
    {
      line += static_cast<char>(c);
      pending = true;
    }
  }
  std::fclose(in);
  if (pending)
  {
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    found.push_back(CopyOf(line.data(), line.size()));
  }
  if (found.empty())
  {
    return;
  }
  char **array = static_cast<char **>(std::malloc(found.size() * sizeof(char *)));
  if (!array)
  {
    for (char *l : found)
    {
      std::free(l);
    }
    kvxErrorMacro(<< "Out of memory reading " << path);
    return;
  }
  int kept = 0;
  for (char *l : found)
  {
    // A line that could not be copied is dropped rather than handed on as null.
    if (l)
    {
      array[kept++] = l;
    }
  }
  *lines = array;
  *count = kept;
}

void parse_string_to_tokens(char *line, char *separators, char ***tokens, int *count)
{
  *tokens = nullptr;
  *count = 0;
  if (!line)
  {
    return;
  }
  char const *seps = separators ? separators : " \t\r\n";
  std::vector<char *> found;
  char const *p = line;
  while (*p)
  {
    p += std::strspn(p, seps);
    if (!*p)
    {
      break;
    }
    std::size_t const n = std::strcspn(p, seps);
    if (char *token = CopyOf(p, n))
    {
      found.push_back(token);
    }
    p += n;
  }
  if (found.empty())
  {
    return;
  }
  char **array = static_cast<char **>(std::malloc(found.size() * sizeof(char *)));
  if (!array)
  {
    for (char *t : found)
    {
      std::free(t);
    }
    kvxErrorMacro(<< "Out of memory splitting a line into tokens");
    return;
  }
  std::memcpy(array, found.data(), found.size() * sizeof(char *));
  *tokens = array;
  *count = static_cast<int>(found.size());
}

void *realloc_mem(char const *tag, void *block, unsigned int size)
{
  // A block of size 0 would be freed by realloc; callers expect a block.
  void *grown = std::realloc(block, size ? size : 1);
  if (!grown)
  {
    kvxErrorMacro(<< (tag ? tag : "realloc_mem") << ": unable to allocate " << size << " bytes");
  }
  return grown;
}

void free_mem(void *block)
{
  std::free(block);
}

int getextensionfilename(char const *const fileName, char *buffer, int size)
{
  if (!fileName || !buffer || size <= 0)
  {
    return -1;
  }
  char const *name = fileName;
  for (char const *p = fileName; *p; ++p)
  {
    if (*p == '/' || *p == '\\')
    {
      name = p + 1;
    }
  }
  char const *dot = std::strrchr(name, '.');
  if (!dot || !dot[1])
  {
    return -1;
  }
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", dot + 1);
  return 1;
}
