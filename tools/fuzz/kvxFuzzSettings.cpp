// Fuzz target: the configuration store reading a settings file, then every
// kind of query on it, with fixed keys and with the first word of the file.
// Links: kvxCommon
#include "kvxClassInitializer.h"
#include "kvxFuzzSupport.h"

#include <sstream>

namespace
{
void Query(char const *key)
{
  int i = 0;
  kvx::ClassInitializer::Get(key, i, 3, -10, 10);
  float f = 0;
  kvx::ClassInitializer::Get(key, f, 1.5f, -1e6f, 1e6f);
  double d = 0;
  kvx::ClassInitializer::Get(key, d, 2.5, -1e300, 1e300);
  bool b = false;
  kvx::ClassInitializer::Get(key, b, true, false, true);
  std::string s;
  kvx::ClassInitializer::Get(key, s, "default");
  char *text = nullptr;
  kvx::ClassInitializer::Get(key, text, "default");
  delete[] text;
  char **texts = nullptr;
  int count = 0;
  kvx::ClassInitializer::Get(key, texts, count);
  kvx::ClassInitializer::FreeStrings(texts, count);
  int *ints = nullptr;
  kvx::ClassInitializer::Get(key, ints, count);
  delete[] ints;
  float *floats = nullptr;
  kvx::ClassInitializer::Get(key, floats, count);
  delete[] floats;
  std::vector<std::string> words;
  kvx::ClassInitializer::Get(key, words);
  std::vector<int> intList;
  kvx::ClassInitializer::Get(key, intList);
  std::vector<float> floatList;
  kvx::ClassInitializer::Get(key, floatList);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "Initialization");
  kvx::ClassInitializer::ReInitialize(file.c_str());
  kvx::ClassInitializer::GetReportGets();
  Query("Key");
  Query("ReportGets");
  std::istringstream in(std::string(reinterpret_cast<char const *>(data), size));
  std::string first;
  in >> first;
  Query(first.c_str());
  kvx::ClassInitializer::GetNumberOfLines();
  std::ostringstream out;
  kvx::ClassInitializer::PrintMe(out);
  kvx::ClassInitializer::ReInitialize("");
  return 0;
}
