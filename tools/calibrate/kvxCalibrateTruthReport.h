// The outputs of a run measured against the simulated scene: the simulator
// knows for every projector pixel the screen point it lights (through its
// own screen mesh), so each output kind written (the result file, the
// texture-space and the perspective meshes) is read back as its reader reads
// it and compared, pixel by pixel, with where its content belongs.
// Misregistration, fidelity, folded faces, coverage and the blend's light
// sum come out as printable lines.
//
//   kvx::calibrate::TruthReport::Outputs outputs;
//   outputs.ResultFile = "StackingData.vrx";
//   outputs.MeshSets = {{"QuorvaneData.ol0", ...}};
//   for (auto const &line : kvx::calibrate::TruthReport::Measure(*simulator, frames, outputs))
//     print(line);
#ifndef kvxCalibrateTruthReport_h
#define kvxCalibrateTruthReport_h

#include "kvxCalibrateSimulatedScene.h"

#include <string>
#include <vector>

namespace kvx
{
class Simulator3D;

namespace calibrate
{
class TruthReport
{
public:
  using Frame = ProjectorFrame;
  struct Outputs
  {
    std::string ResultFile;
    // Each OPENMESH writer's files, one per projector in projector order;
    // the files tell whether they are texture-space or perspective meshes.
    std::vector<std::vector<std::string>> MeshSets;
  };
  // The blend's light is the sum of the weights to this power.
  static constexpr double Gamma = 2.4;

  // The report's lines; a line saying why where an output cannot be read.
  static std::vector<std::string> Measure(Simulator3D const &simulator,
                                          std::vector<Frame> const &frames, Outputs const &outputs);
};
} // namespace calibrate
} // namespace kvx

#endif
