// A stand-in for the projector control library in the connector tests: its
// PJSetImageFile checks its arguments as the real one does, records the call
// and answers the result the test set. The test reaches the controls by
// opening the same file (dlopen gives the same copy).
#include <cstdio>
#include <string>

namespace
{
int Result = 0;
int Calls = 0;
int LastProjector = 0;
int LastType = -1;
std::string LastFile;
} // namespace

extern "C"
{
  __attribute__((visibility("default"))) int PJSetImageFile(int projector, char const *file,
                                                            int type)
  {
    ++Calls;
    LastProjector = projector;
    LastType = type;
    LastFile = file ? file : "";
    if (!file)
    {
      return -10;
    }
    if (projector <= 0 || type < 0 || type > 2)
    {
      return -9;
    }
    if (FILE *in = std::fopen(file, "rb"))
    {
      std::fclose(in);
    }
    else
    {
      return -10;
    }
    return Result;
  }

  __attribute__((visibility("default"))) void FakeHelmlinkReset(int result)
  {
    Result = result;
    Calls = 0;
    LastProjector = 0;
    LastType = -1;
    LastFile.clear();
  }

  __attribute__((visibility("default"))) int FakeHelmlinkCalls()
  {
    return Calls;
  }

  __attribute__((visibility("default"))) int FakeHelmlinkLastProjector()
  {
    return LastProjector;
  }

  __attribute__((visibility("default"))) int FakeHelmlinkLastType()
  {
    return LastType;
  }

  __attribute__((visibility("default"))) char const *FakeHelmlinkLastFile()
  {
    return LastFile.c_str();
  }
}
