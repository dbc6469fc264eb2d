// The photometric steps of a run measured against the simulated scene: the
// simulator knows each projector's fall-off, own light and gains, so the
// intensity factors, the light in the overlaps and the projectors' white
// points come out as printable lines.
//
//   kvx::calibrate::Photometry::Inputs in;
//   in.Measurer = sequence->GetIntensityMeasurer();
//   in.TextureMeshes = {"QuorvaneDataOrthographic.ol0", ...};
//   for (auto const &line : kvx::calibrate::Photometry::Measure(*simulator, frames, in))
//     print(line);
#ifndef kvxCalibratePhotometry_h
#define kvxCalibratePhotometry_h

#include "kvxCalibrateSimulatedScene.h"
#include "kvxRectangle.h"

#include <string>
#include <vector>

namespace kvx
{
class GeometryCalibrationManager;
class MeasureIntensityVariations;
class Simulator3D;

namespace calibrate
{
class Photometry
{
public:
  struct Inputs
  {
    // The run's intensity measurement and the screen rectangle its texture
    // coordinates span; no factor lines without it.
    MeasureIntensityVariations *Measurer = nullptr;
    Rectangle ScreenSpace;
    // The texture-space meshes, one per projector in projector order; no
    // overlap lines without them.
    std::vector<std::string> TextureMeshes;
    // The colour balance ran: the white points are printed.
    bool Balanced = false;
  };

  // Relative differences up to this count as even.
  static constexpr double Band = 0.03;

  // The light in the overlaps over the ideal cross-fade of the projectors'
  // own full light there (a single projector's level, with its fall-off):
  // the median, the range and the share within 1 ± Band.
  struct Overlaps
  {
    size_t Count = 0;
    double Median = 0.0;
    double Low = 0.0;
    double High = 0.0;
    double Within = 0.0;
  };
  static bool MeasureOverlaps(Simulator3D const &simulator,
                              std::vector<ProjectorFrame> const &frames,
                              std::vector<std::string> const &textureMeshes, Overlaps &overlaps,
                              std::string &problem);

  // The largest difference of two projectors' white points, as a share of
  // the brightest channel; with `own`, of their own light before any gain.
  static double WhitePointSpread(Simulator3D const &simulator, bool const &own);

  static std::vector<std::string> Measure(Simulator3D const &simulator,
                                          std::vector<ProjectorFrame> const &frames,
                                          Inputs const &inputs);

  // Writes the colour tables of every projector's calibration into `path`
  // ("Projector p", then per channel -1 to 2 "Channel c", a header line and
  // one line per input level: the level and the blue, green and red camera
  // values). The number of tables; 0 writes nothing; -1 when the file
  // cannot be written.
  static int WriteColourTables(GeometryCalibrationManager const &calibrations,
                               std::string const &path);
};
} // namespace calibrate
} // namespace kvx

#endif
