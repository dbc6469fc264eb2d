// kvx::ProjectorCalibrationManyGrids measures the spot grid as SampleX x
// SampleY interleaved sub-grids shown and captured one after the other, so
// neighbouring spots never share a picture; the sub-grids' measurements are
// merged into one full-grid measurement per camera. Sub-grid k starts at
// column k mod SampleX and row k / SampleX.
//
//   p->ClassInitialize();                       // "SampleX", "SampleY", ...
//   tasks.Add(&kvx::ProjectorCalibrationManyGrids::CollectAllSpots, p);  // 19 until done
#ifndef kvxProjectorCalibrationManyGrids_h
#define kvxProjectorCalibrationManyGrids_h

#include "kvxPredictShiftedSubGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSmartPointer.h"

#include <vector>

namespace kvx
{
class ProjectorCalibrationManyGrids : public ProjectorCalibrationBase
{
public:
  kvxTypeMacro(ProjectorCalibrationManyGrids, ProjectorCalibrationBase);
  kvxNewMacro(ProjectorCalibrationManyGrids);

  // Task steps: 19 to be run again, 0 when done, else an error code.
  static int CollectAllSpots(void *object);
  static int ControllingTaskB(void *object);
  static int ResetTheWorld(void *object);

  int CollectAllSpots();
  int ControllingTaskB();
  int ResetTheWorld();

  // The base's settings, then "SampleX", "SampleY",
  // "PredictPatternsFromFirstPattern", "FractionOfSpotsToFind",
  // "FractionForTooManySpotsFound".
  void ClassInitialize();
  void InitializePatterns();
  int ShowPattern();
  // Captures the sub-grid shown last; the counter is left alone.
  int CapturePattern();
  void Reset();

  // Camera 0's merged measurements with a reference for the caller.
  DataArray<Vector2> *GetRawPointData(int &numx, int &numy) const;

  int GetPatternCounter() const { return m_PatternCounter; }
  int GetNumPatterns() const { return m_NumPatterns; }
  int GetSampleX() const { return m_SampleX; }
  int GetSampleY() const { return m_SampleY; }
  float GetFractionOfSpotsToFind() const { return m_FractionOfSpotsToFind; }
  float GetFractionForTooManySpotsFound() const { return m_FractionForTooManySpotsFound; }

  // Columns and rows of the sub-grid that starts at (column, row) and takes
  // every stepX-th column and stepY-th row of numx x numy spots.
  static void SubGridSize(int const &numx, int const &numy, int const &column, int const &row,
                          int const &stepX, int const &stepY, int &nx, int &ny);
  // The least and the most spots a search of n spots accepts.
  static unsigned MinimumSpots(unsigned const &n, float const &fraction);
  static unsigned MaximumSpots(unsigned const &n, float const &fraction);

protected:
  ProjectorCalibrationManyGrids() = default;
  ~ProjectorCalibrationManyGrids() override;

  void PredictGridToBeDetected(PredictShiftedSubGrid *predictor, int const &numx, int const &numy,
                               int const &column, int const &row) const;
  // The sub-grid's points into the full grid's measurements (numx columns of
  // the pattern), with confidences.
  void InsertStoredData(int const &column, int const &row, int const &stepX, int const &stepY,
                        int const &numx, int const &numy, DataArray<Vector2> *full,
                        Vector2 const *points, DataArray<float> *confidences) const;
  void IfNecessaryCreateFakeBrightImages();
  static void CreateFakeBrightImage(CameraCollectedInfo &info, Data2D<unsigned char, 3> *picture);
  void ReleasePredictors();

  int m_PatternCounter = -2;
  int m_NumPatterns = -1;
  int m_SampleX = -1;
  int m_SampleY = -1;
  std::vector<SmartPointer<PredictShiftedSubGrid>> m_Predictors;
  int m_PredictPatternsFromFirstPattern = 0;
  float m_FractionOfSpotsToFind = 1.0f;
  float m_FractionForTooManySpotsFound = 1.0f;

  kvxNoCopyMacro(ProjectorCalibrationManyGrids);
};
} // namespace kvx

#endif
