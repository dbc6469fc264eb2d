// kvx::ProjectorCalibrationData is one projector's geometric result: its
// display output and monitor, the range and the triangle mesh of its
// input-space sampling points, and per camera where those points were seen
// (with the camera's lens warp and focal length). Every per-projector
// calibration object is one; everything downstream reads only this data. It
// writes and reads itself as the text block of the per-projector calibration
// files.
//
//   auto data = kvx::MakeNew<kvx::ProjectorCalibrationData>();
//   data->AllocateCameraSpaceCorrespondences(cameras);
//   data->SetInputSpaceMesh(mesh);
//   data->SetCameraSpaceCorrespondences(0, points);
//   if (int err = data->Write(&out)) return err;   // 0, 149, 178
//   if (int err = data->Read(&in)) return err;     // 0, 1, 24, 100, ...
//
// Accessors take camera and channel indices unchecked: callers pass valid
// ones.
#ifndef kvxProjectorCalibrationData_h
#define kvxProjectorCalibrationData_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxVector2.h"

#include <istream>
#include <ostream>

namespace kvx
{
class Display;
class MultiValuedLookupTable;
class RadialLensWarp;
class RectilinearConnectivityTriangleMesh;
class TriangleMesh;

class ProjectorCalibrationData : public Object
{
public:
  kvxTypeMacro(ProjectorCalibrationData, Object);
  kvxNewMacro(ProjectorCalibrationData);

  // What the camera correspondences hold: 1 raw camera pixels, 2 lens
  // distortion removed, 3 to 11 transformed for screen space.
  enum CameraCorrespondencesState : int
  {
    NothingYet = 0,
    Raw = 1,
    CameraCorrected = 2,
    FirstScreenSpaceState = 3,
    LastScreenSpaceState = 11
  };

  // One camera's view of the projector; a camera saw it when
  // CameraCorrespondences is set. Every pointer is one counted reference.
  struct CameraData
  {
    DataArray<Vector2> *CameraCorrespondences = nullptr;
    DataArray<bool> *IsCorrespondenceMeasured = nullptr;
    ::kvx::RadialLensWarp *RadialLensWarp = nullptr;
    float FocalLengthInPixels = -1.0f;
  };

  void SetDisplay(Display *display);
  Display *GetDisplay() const { return m_Display; }
  void SetProjectorNum(int const &n) { m_ProjectorNum = n; }
  int GetProjectorNum() const { return m_ProjectorNum; }
  void SetDisplayOrientation(int const &o) { m_DisplayOrientation = o; }
  int GetDisplayOrientation() const { return m_DisplayOrientation; }
  void SetInputSpaceRange(Rectangle const &r) { m_InputSpaceRange = r; }
  Rectangle GetInputSpaceRange() const { return m_InputSpaceRange; }
  void SetInputSpaceMesh(RectilinearConnectivityTriangleMesh *mesh);
  RectilinearConnectivityTriangleMesh *GetInputSpaceMesh() const { return m_InputSpaceMesh; }
  void SetCorrespondenceState(CameraCorrespondencesState const &s) { m_CorrespondenceState = s; }
  CameraCorrespondencesState GetCorrespondenceState() const { return m_CorrespondenceState; }
  bool IsCameraStateRaw() const { return m_CorrespondenceState == Raw; }
  bool IsCameraStateCameraCorrected() const { return m_CorrespondenceState == CameraCorrected; }
  bool AreCorrespondencesTransformedForScreenSpace() const
  {
    return m_CorrespondenceState >= FirstScreenSpaceState &&
           m_CorrespondenceState <= LastScreenSpaceState;
  }
  void SetScreenToInputSpaceCorrespondences(DataArray<Vector2> *points);
  DataArray<Vector2> *GetScreenToInputSpaceCorrespondences() const
  {
    return m_ScreenToInputSpaceCorrespondences;
  }
  void SetProcessedCorrespondences(DataArray<Vector2> *points);
  DataArray<Vector2> *GetProcessedCorrespondences() const { return m_ProcessedCorrespondences; }
  // Channel -1 (all channels together) to 2.
  void SetColorTable(MultiValuedLookupTable *table, int const &channel);
  MultiValuedLookupTable *GetColorTable(int const &channel) const
  {
    return m_ColorTable[channel + 1];
  }
  void SetTableOutputColorOrder(int const &o) { m_TableOutputColorOrder = o; }
  int GetTableOutputColorOrder() const { return m_TableOutputColorOrder; }
  void SetDisplayInputColorOrder(int const &o) { m_DisplayInputColorOrder = o; }
  int GetDisplayInputColorOrder() const { return m_DisplayInputColorOrder; }

  // The number of camera records (= cameras).
  unsigned GetNumCameraSpaceCorrespondences() const;
  DataArray<CameraData> *GetCameraData() const { return m_CameraData; }
  bool AreCameraCorrespondencesSetForCamera(int const &camera) const;
  bool DidCameraSeeThisProjector(int const &camera) const
  {
    return AreCameraCorrespondencesSetForCamera(camera);
  }
  void SetCameraSpaceCorrespondences(int const &camera, DataArray<Vector2> *points);
  DataArray<Vector2> *GetCameraSpaceCorrespondences(int const &camera) const;
  void SetIsCorrespondenceMeasured(int const &camera, DataArray<bool> *measured);
  DataArray<bool> *GetIsCorrespondenceMeasured(int const &camera) const;
  void SetRadialLensWarp(int const &camera, RadialLensWarp *warp);
  RadialLensWarp *GetRadialLensWarp(int const &camera) const;
  void SetFocalLengthInPixels(int const &camera, float const &f);
  float const &GetFocalLengthInPixels(int const &camera) const;
  // The processed correspondences when set, else camera 0's.
  DataArray<Vector2> *GetDeprecatedCameraSpaceCorrespondences() const;
  RadialLensWarp *GetDeprecatedRadialLensWarp() const;

  // A new array of n camera records (null pointers, focal length -1)
  // replaces the old one.
  void AllocateCameraSpaceCorrespondences(int const &n);

  // Number, range, orientation and state copied; mesh, processed and
  // screen-to-input correspondences, display and the camera records shared
  // (counted). Colour tables are not copied.
  void ShallowCopyProjectorCalibrationData(ProjectorCalibrationData *source);

  // Two new objects for the caller: points, the input-space mesh points in
  // the projector's own pixel frame (less its monitor's left and top); mesh,
  // a copy of the input-space mesh on that camera's correspondences. Both
  // null (logged) without mesh, display or enough correspondences.
  void SwitchTriangleAndCorrespondences(DataArray<Vector2> *&points, TriangleMesh *&mesh,
                                        int const &camera) const;

  // The text block of the calibration files. Write: 0; 149 (nothing
  // written) without a stream, mesh or camera records; 178 when the stream
  // has failed; or the mesh writer's code. Read: 0 or the first problem's
  // code (24 format, 1 unreadable count, 100 unreadable or missing values,
  // 89 memory); what was read before it stays.
  int Write(std::ostream *stream) const;
  int Read(std::istream *stream);
  // One camera's section.
  int WriteCameraSpaceData(int const &camera, std::ostream *stream, int const &binary) const;
  int ReadCameraSpaceData(int const &camera, std::istream *stream, int const &binary);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ProjectorCalibrationData() = default;
  ~ProjectorCalibrationData() override;

  // Releases mesh, camera records, colour tables and processed
  // correspondences; state 0. Display, number, orientation and range stay.
  void Reset();
  // Gives up the camera records; their objects are released only by the
  // last holder of the array.
  void ReleaseCameraData();
  CameraData *GetCameraRecord(int const &camera) const;

  Display *m_Display = nullptr;
  int m_ProjectorNum = -1;
  DataArray<Vector2> *m_ScreenToInputSpaceCorrespondences = nullptr;
  int m_DisplayOrientation = 8;
  Rectangle m_InputSpaceRange;
  RectilinearConnectivityTriangleMesh *m_InputSpaceMesh = nullptr;
  DataArray<CameraData> *m_CameraData = nullptr;
  CameraCorrespondencesState m_CorrespondenceState = NothingYet;
  DataArray<Vector2> *m_ProcessedCorrespondences = nullptr;
  MultiValuedLookupTable *m_ColorTable[4] = {nullptr, nullptr, nullptr, nullptr};
  int m_TableOutputColorOrder = -2;
  int m_DisplayInputColorOrder = -2;

  kvxNoCopyMacro(ProjectorCalibrationData);
};

kvxDataTypeNameMacro(ProjectorCalibrationData::CameraData, "CameraData");
} // namespace kvx

#endif
