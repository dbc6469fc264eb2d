// Support of the front end's projector tests: a scratch program folder
// holding the projector control library, simulated projectors in the same
// process on their own loopback block, and the settings record's current
// connection pointed at one of them.
#ifndef kvxProjectorTestSupport_h
#define kvxProjectorTestSupport_h

#include "kvxHelmlinkBinding.h"
#include "kvxSettingsRecord.h"
#include "kvxSimulatorServer.h"
#include "kvxStandLib.h"
#include "kvxTandemtrimTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kvx
{
namespace frontend
{
namespace test
{
// Places the library (a symbolic link) in the scratch folder and makes the
// folder the program folder while the scope lasts.
class ProgramFolderInUse
{
public:
  ProgramFolderInUse(ScratchFolder const &scratch, std::string const &library)
  {
    Helmlink::Unbind();
    if (!library.empty())
    {
      std::filesystem::create_symlink(library, scratch.File(HelmlinkFileName));
    }
    SetProgramFolder(scratch.Path());
  }
  ~ProgramFolderInUse()
  {
    Helmlink::Unbind();
    SetProgramFolder("");
  }
  ProgramFolderInUse(ProgramFolderInUse const &) = delete;
  ProgramFolderInUse &operator=(ProgramFolderInUse const &) = delete;
};

// `count` simulated projectors from 127.0.<block>.2 up on one free port.
inline std::unique_ptr<projsim::SimulatorServer> StartProjectors(int count, int block)
{
  projsim::SimulatorOptions options;
  options.Projectors = count;
  options.FirstAddress = "127.0." + std::to_string(block) + ".2";
  options.Port = 0;
  auto server = std::make_unique<projsim::SimulatorServer>(options);
  std::string error;
  EXPECT_TRUE(server->Start(&error)) << error;
  return server;
}

// The current connection goes to projector n of the server.
inline void PointAt(projsim::SimulatorServer const &server, int n)
{
  Settings().ConnectionKind = 1;
  Settings().CurrentAddress = server.Address(n);
  Settings().CurrentPort = std::to_string(server.Port());
  Settings().AckTimeOut = 1000;
}
} // namespace test
} // namespace frontend
} // namespace kvx

#endif
