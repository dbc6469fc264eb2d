#include "kvxUtil.h"
#include "kvxTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Lines(std::string const &path)
{
  char **lines = nullptr;
  int count = -1;
  ParseFileToLines(path.c_str(), &lines, &count);
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i)
  {
    result.emplace_back(lines[i]);
    std::free(lines[i]);
  }
  free_mem(lines);
  return result;
}

std::vector<std::string> Tokens(std::string text, char const *separators = nullptr)
{
  char **tokens = nullptr;
  int count = -1;
  std::string seps = separators ? separators : "";
  parse_string_to_tokens(text.data(), separators ? seps.data() : nullptr, &tokens, &count);
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i)
  {
    result.emplace_back(tokens[i]);
    free_mem(tokens[i]);
  }
  std::free(tokens);
  return result;
}
} // namespace

TEST(Util, ExistFile)
{
  kvx::testing::ScratchDir dir;
  kvx::testing::WriteFile(dir.File("a"), "x");
  EXPECT_NE(exist_file(dir.File("a").c_str()), 0);
  EXPECT_EQ(exist_file(dir.File("b").c_str()), 0);
  EXPECT_EQ(exist_file(dir.Path().c_str()), 0); // a directory is not a file
  EXPECT_EQ(exist_file(nullptr), 0);
  EXPECT_EQ(exist_file(""), 0);
}

TEST(Util, ParseFileToLinesAcceptsCrlfAndLf)
{
  kvx::testing::ScratchDir dir;
  kvx::testing::WriteFile(dir.File("f"), "one\r\ntwo\n\r\n\nlast");
  EXPECT_EQ(Lines(dir.File("f")), (std::vector<std::string>{"one", "two", "", "", "last"}));
  kvx::testing::WriteFile(dir.File("empty"), "");
  EXPECT_TRUE(Lines(dir.File("empty")).empty());
  EXPECT_TRUE(Lines(dir.File("missing")).empty());
}

TEST(Util, TokensSplitAtBlanksAndLineEnds)
{
  struct Case
  {
    char const *Line;
    std::vector<std::string> Expected;
  };
  Case const cases[] = {
      {"Key = value", {"Key", "=", "value"}},
      {"  Key\t=\t1 2  3\r\n", {"Key", "=", "1", "2", "3"}},
      {"Key=value", {"Key=value"}},
      {"", {}},
      {" \t \r\n", {}},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(Tokens(c.Line), c.Expected) << c.Line;
  }
  EXPECT_EQ(Tokens("a,b,,c", ","), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Util, ReallocKeepsContents)
{
  char *block = static_cast<char *>(realloc_mem("test", nullptr, 4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abc", 4);
  block = static_cast<char *>(realloc_mem("test", block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abc");
  void *empty = realloc_mem("test", nullptr, 0);
  EXPECT_NE(empty, nullptr);
  free_mem(empty);
  free_mem(block);
  free_mem(nullptr);
}

TEST(Util, ExtensionOfFileName)
{
  struct Case
  {
    char const *Name;
    int Size;
    int Result;
    char const *Extension;
  };
  Case const cases[] = {
      {"picture.tif", 50, 1, "tif"},
      {"/data/a.b.JPG", 50, 1, "JPG"},
      {"c:\\shots.old\\picture", 20, -1, ""},
      {"/data.d/picture", 20, -1, ""},
      {"picture", 20, -1, ""},
      {"picture.", 20, -1, ""},
      {"x.abcdef", 4, 1, "abc"}, // cut to fit
  };
  for (Case const &c : cases)
  {
    char buffer[64] = "";
    EXPECT_EQ(getextensionfilename(c.Name, buffer, c.Size), c.Result) << c.Name;
    if (c.Result == 1)
    {
      EXPECT_STREQ(buffer, c.Extension) << c.Name;
    }
  }
  EXPECT_LT(getextensionfilename(nullptr, nullptr, 0), 0);
}
