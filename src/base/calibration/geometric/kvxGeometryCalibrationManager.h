// kvx::GeometryCalibrationManager owns the per-projector calibration objects
// of a run: one per display output, of the class the calibration type names,
// each wired to the display and the camera group. GetManager answers the
// manager that was built first and still lives.
//
//   auto manager = kvx::MakeNew<kvx::GeometryCalibrationManager>();
//   manager->ClassInitialize();
//   manager->SetNumDisplay(display->GetNumMonitors());
//   manager->Initialize(cameras, display);
//   if (int err = manager->CheckBrightImages()) return err;   // 0 or 83
//
// A measured calibration is saved with WriteProjectorCalibrationToDisk and
// read back instead of measuring with ReadProjectorCalibrationFromDisk:
// per projector (and colour channel) a calibration file
// "WarpingDataCameraIdealizedRAW<n>" and per camera that saw it a bright
// picture "Bright<display>[-<camera>].tif" in the calibration directory.
#ifndef kvxGeometryCalibrationManager_h
#define kvxGeometryCalibrationManager_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxSetGet.h"

#include <fstream>

namespace kvx
{
class CameraGroup;
class Display;
class ProjectorCalibrationBase;

// The calibration types.
enum ProjectorCalibrationType : int
{
  KVX_PROJECTOR_CALIBRATION_BACK_CAMERA = 1,
  KVX_PROJECTOR_CALIBRATION_MANY_GRIDS_RPTV = 2,
  KVX_PROJECTOR_CALIBRATION_MULTI_COLOR = 3,
  KVX_PROJECTOR_CALIBRATION_MANY_GRIDS = 4,
  KVX_PROJECTOR_CALIBRATION_RPTV = 5,
  KVX_PROJECTOR_CALIBRATION_BASE = 6,
  KVX_PROJECTOR_CALIBRATION_COLOR = 7
};

class GeometryCalibrationManager : public Object
{
public:
  kvxTypeMacro(GeometryCalibrationManager, Object);
  kvxNewMacro(GeometryCalibrationManager);

  // The oldest living manager; null when none lives.
  static GeometryCalibrationManager *GetManager();

  // "PerColorGeometry", "UseManyGrids", "AllSpotsGuaranteedVisible",
  // "SelectCamerasFromFile".
  void ClassInitialize();

  void SetPerColorGeometry(int const &v) { m_PerColorGeometry = v; }
  int GetPerColorGeometry() const { return m_PerColorGeometry; }
  void SetUseManyGrids(int const &v) { m_UseManyGrids = v; }
  int GetUseManyGrids() const { return m_UseManyGrids; }
  void SetAllSpotsGuaranteedVisible(int const &v) { m_AllSpotsGuaranteedVisible = v; }
  int GetAllSpotsGuaranteedVisible() const { return m_AllSpotsGuaranteedVisible; }
  void SetSelectCamerasFromFile(int const &v) { m_SelectCamerasFromFile = v; }
  int GetSelectCamerasFromFile() const { return m_SelectCamerasFromFile; }
  void SetUseBackCamera(bool const &v) { m_UseBackCamera = v; }
  bool GetUseBackCamera() const { return m_UseBackCamera; }
  void SetCharacterizeProjectorColors(bool const &v) { m_CharacterizeProjectorColors = v; }
  bool GetCharacterizeProjectorColors() const { return m_CharacterizeProjectorColors; }
  void SetNumDisplay(int const &n) { m_NumDisplay = n; }
  int GetNumDisplay() const { return m_NumDisplay; }
  Display *GetDisplay() const { return m_Display; }
  DataArray<bool> *GetCameraUseArray() const { return m_CameraUseArray; }

  // The type from the flags, then Initialize(type, ...).
  void Initialize(CameraGroup *cameras, Display *display);
  // One object per display of the type's class; an unknown type logs and
  // makes base objects. Called on a manager without objects.
  void Initialize(int const &type, CameraGroup *cameras, Display *display);
  int IsInitialized() const { return m_Calibrations ? 1 : 0; }

  // The calibration type that the flags name.
  int GetCalibrationType() const;

  ProjectorCalibrationBase **GetAllGeometryCalibration() const { return m_Calibrations; }
  // The objects in GetAllGeometryCalibration(); NumDisplay may have changed since.
  int GetNumCalibration() const { return m_NumCalibration; }
  ProjectorCalibrationBase *GetGeometryCalibration(int const &display) const;
  // With per-colour geometry the objects holding one channel's result (0 to
  // 2); without it, logged, the plain ones.
  ProjectorCalibrationBase **GetAllGeometryCalibration(int const &channel);
  ProjectorCalibrationBase *GetGeometryCalibration(int const &display, int const &channel);

  // Whether every camera can pass what it saw to the others through
  // projectors seen by two of them: 0, or 83 naming the first camera that
  // cannot.
  int CheckBrightImages() const;

  // Releases the objects, the per-channel lists, the display and the
  // camera-use array; the count and the flags stay.
  void Reset();

  // Every projector's (and channel's) calibration file and bright pictures;
  // with SelectCamerasFromFile also the camera-use file. 0, or the first
  // failure: 23 or the writer's code for a calibration file, the image
  // writer's code for a bright picture.
  int WriteProjectorCalibrationToDisk();
  static int WriteProjectorCalibrationToDisk(void *manager);
  // The files written by WriteProjectorCalibrationToDisk into the objects;
  // 0 or the first failure (objects read so far stay filled).
  int ReadProjectorCalibrationFromDisk();
  static int ReadProjectorCalibrationFromDisk(void *manager);
  // 0 when every calibration file exists and every display has a bright
  // picture of some camera of the group; 1 when one is missing.
  int CanProjectorCalibrationBeRead(CameraGroup *cameras);
  // Calibration directory + "Bright<display>.tif" for camera 0, else
  // "Bright<display>-<camera>.tif", into a buffer of BrightFileNameSize.
  static constexpr int BrightFileNameSize = 1024;
  static void GetBrightFileName(int const &display, char *buffer, int const &camera);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  GeometryCalibrationManager();
  ~GeometryCalibrationManager() override;

  void SetDisplay(Display *display);
  void SetCameraUseArray(DataArray<bool> *a);
  // "DisplayOrientations" with exactly one value per display sets them.
  void InitializeProjectorOrientations();
  // The "CameraUseArray" file of the configuration directory: NumDisplay x
  // cameras flags. 0 or the reader's code; on failure the old array stays.
  int ReadCameraUseArray(int const &numCamera);
  // Writes that file from the bright images unless there is one camera or
  // the file exists already; 0 or the writer's code.
  int WriteCameraUseArray();

  // The input-space grid and each camera's raw spot measurements after the
  // calibration block; 0 or the first failure.
  int WriteUnProcessedData(std::ofstream *stream, ProjectorCalibrationBase *object,
                           bool const &binary);
  int ReadUnProcessedData(std::ifstream *stream, ProjectorCalibrationBase *object,
                          bool const &binary);
  // Display i's bright pictures of the cameras that saw it; 0 or the
  // reader's code.
  int ReadBrightImage(int const &display);

  int m_NumDisplay = 0;
  ProjectorCalibrationBase **m_Calibrations = nullptr;
  ProjectorCalibrationBase **m_ChannelCalibrations[3] = {nullptr, nullptr, nullptr};
  Display *m_Display = nullptr;
  DataArray<bool> *m_CameraUseArray = nullptr;
  int m_PerColorGeometry = 0;
  int m_UseManyGrids = 0;
  int m_AllSpotsGuaranteedVisible = 1;
  int m_SelectCamerasFromFile = 0;
  bool m_UseBackCamera = false;
  bool m_CharacterizeProjectorColors = false;
  // Objects held in m_Calibrations and in each built channel list.
  int m_NumCalibration = 0;

  static GeometryCalibrationManager *m_Manager;

  kvxNoCopyMacro(GeometryCalibrationManager);
};
} // namespace kvx

#endif
