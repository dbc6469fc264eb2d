// The folders of a kvx-calibrate run. The working files lie in
// "<folder>/kvx-calibrate.work", made afresh each run: an installation
// layout (bin/ and HKT/ as the configuration store expects them, with the
// information folder's pictures), the registry with the front end's
// hand-over and, unless KVX_TEMP_DIR is set, the temporary root. Results
// reach <folder> only when the run succeeded.
//
//   kvx::calibrate::Workspace w(folder);
//   if (!w.Create(settingsText, monitors, handOver, problem)) fail(problem);
#ifndef kvxCalibrateWorkspace_h
#define kvxCalibrateWorkspace_h

#include <string>

namespace kvx
{
namespace calibrate
{
class Workspace
{
public:
  explicit Workspace(std::string const &folder);

  std::string const &Folder() const { return m_Folder; }
  // "<folder>/kvx-calibrate.work/"
  std::string const &Work() const { return m_Work; }
  std::string Binary() const { return m_Work + "bin/"; }
  std::string Registry() const { return m_Work + "registry/"; }
  std::string Temporary() const { return m_Work + "temp/"; }
  // Where the result-file writer writes ("StackingData.vrx").
  std::string ResultFile() const { return m_Work + ResultName; }

  // Makes <folder> when missing and checks it can be written; false with
  // the reason.
  bool Prepare(std::string &problem) const;
  // What the front end hands over besides the projectors: the image
  // boundary (1 the master projector's, 2 automatic, 3 the ratio's) and the
  // ratio.
  struct HandOver
  {
    int ImageBoundary = 2;
    int RatioWidth = 16;
    int RatioHeight = 9;
    // The first projector's panel, which the result file's grid spans.
    int ResolutionX = 1024;
    int ResolutionY = 768;
  };

  // Replaces the working folder: the layout, the white test picture and the
  // check picture, the settings as the store's "Initialization" file, and
  // the registry hand-over for `projectors` projectors. Sets KVX_REGISTRY_DIR (and KVX_TEMP_DIR
  // when unset).
  bool Create(std::string const &settings, int const &projectors, HandOver const &handOver,
              std::string &problem) const;

  static constexpr char const *ResultName = "StackingData.vrx";

private:
  std::string m_Folder;
  std::string m_Work;
};
} // namespace calibrate
} // namespace kvx

#endif
