// kvx::SimulatorEngine renders what simulated cameras see of a modelled
// screen lit by simulated projectors: every projector's picture is carried
// through the screen mesh into every camera and the light of overlapping
// projectors is added; the room outside the screen stays grey (50). A
// projector turns its signal into light through its response curve (signal
// to the power gamma; 1 unless set, so that the projectors' values add as
// they are) and loses light towards its frame's
// corners by its radial fall-off (none unless set); the cameras record the
// light. Given 3-D points and glyphs of the optical objects can be marked on
// top. Which triangle draws each camera pixel is kept from one picture to
// the next while the geometry stays, with the projectors' light (about
// 50 MB for the built-in installation's two 12-megapixel cameras).
//
//   auto *sim = kvx::SimulatorEngine::New();
//   sim->SetScreen(scene->m_Screen);          // with its mesh
//   sim->AddAndCacheProjector(projector);     // poses are read here, once
//   sim->AddAndCacheCamera(camera);           // camera->m_Picture allocated
//   sim->TakePicture();
#ifndef kvxSimulatorEngine_h
#define kvxSimulatorEngine_h

#include "kvxDataArray.h"
#include "kvxModeledScreen.h"
#include "kvxObject.h"
#include "kvxSimulatorOpticalObject.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <vector>

namespace kvx
{
class SimulatorEngine : public Object
{
public:
  kvxTypeMacro(SimulatorEngine, Object);
  kvxNewMacro(SimulatorEngine);

  void SetScreen(ModeledScreen *screen) { SetCountedObject(m_Screen, screen); }
  ModeledScreen *GetScreen() const { return m_Screen; }

  // Appends the object and the pixels of every screen-mesh point in it.
  void AddAndCacheProjector(SimulatorOpticalObject *projector);
  void AddAndCacheCamera(SimulatorOpticalObject *camera);
  // A set of 3-D points marked in every picture.
  void AddScreenPoints(DataArray<Vector3> *points);

  // The projectors' response: light = (signal / 255)^gamma, gamma > 0.
  void SetProjectorGamma(double const &gamma);
  double GetProjectorGamma() const { return m_ProjectorGamma; }
  // The share of light a projector loses at its frame's corners, falling
  // off with the square of the distance from the frame's centre; 0 none.
  void SetProjectorFallOff(double const &share) { m_ProjectorFallOff = share; }
  double GetProjectorFallOff() const { return m_ProjectorFallOff; }

  void SetShowOpticalObjects(bool const &show) { m_ShowOpticalObjects = show; }
  bool GetShowOpticalObjects() const { return m_ShowOpticalObjects; }

  // Renders every camera's picture.
  void TakePicture();
  // True when TakePicture writes every byte of every camera picture whose
  // data has the picture's size (it has a screen mesh).
  bool DrawsWholePictures() const { return m_Screen && m_Screen->m_Mesh; }

  SimulatorOpticalObject *GetCamera(int const &i) const;
  int GetNumCameras() const { return m_SimCameras.GetNumElements(); }
  int GetNumProjectors() const { return m_SimProjectors.GetNumElements(); }
  // The pixels of every screen-mesh point in projector i, (-5, -5) where it
  // sees none; null for an unknown projector.
  DataArray<Vector2> const *GetProjectorPixelCache(int const &i) const
  {
    return i >= 0 && i < m_ProjectorPixelCaches.GetNumElements() ? m_ProjectorPixelCaches[i]
                                                                 : nullptr;
  }

  // The tolerance of the triangle tests.
  static float m_Epsilon;

  static unsigned char const Palette[6][3];

protected:
  SimulatorEngine() { SetProjectorGamma(1.0); }
  ~SimulatorEngine() override;

  Data2D<unsigned char, 3> *GetCameraImage(int const &i) const;
  Data2D<unsigned char, 3> *GetProjectorImage(int const &i) const;

  void CacheOpticalObjectPoints(ModeledOpticalObject const &object,
                                VarArray<DataArray<Vector2> *> &list);
  // The room's grey in rows y0 to y1 of a camera's picture (y1 < 0: to the
  // last row).
  void CollectPictureOfRoomBackground(int const &camera, int const &y0, int const &y1);
  // The per-pixel steps are inlined into the picture's inner loop and hidden
  // from other libraries (defined in the engine's own source only).
  inline __attribute__((always_inline, visibility("hidden"))) void
  FindProjectorContributionsToCameraPixel(int const *vertices, float const *weights,
                                          int const &camera, Vector2 const &pixel,
                                          unsigned char *out);
  inline __attribute__((always_inline, visibility("hidden"))) void
  ClampedInPlaceAdd(unsigned char *pixel, float const *values);
  void ShowPointsOnTheScreen();
  void ShowOpticalObjects();
  void CameraCollectOpticalObjectPic(int const &camera, ModeledOpticalObject *object,
                                     unsigned char *colour);
  // The pixel range of a bounding box widened by the tolerance, cut to the
  // picture.
  static void FindPointsInside(Data2D<unsigned char, 3> const &picture, Vector2 const &min,
                               Vector2 const &max, int &x0, int &y0, int &x1, int &y1,
                               float const &tolerance);
  static void InsertCachedOpticalObjectPixels(DataArray<Vector2> &cache, int const &index,
                                              int const &stride, Vector2 const *pixels,
                                              int const &count);
  // A hook for per-pixel modulation of the camera; it does nothing.
  void CameraModulation(int, Vector2, float *) {}
  // The projector's radial fall-off at its pixel.
  inline __attribute__((always_inline, visibility("hidden"))) void
  ProjectorModulation(int projector, Vector2 pixel, float *light);

  // The bilinear sample of an RGB picture; `fallback` outside it. With a
  // `response` (256 values) each pixel's value goes through it first.
  inline __attribute__((always_inline, visibility("hidden"))) static void
  Sample(Data2D<unsigned char, 3> const &picture, float x, float y, float const &fallback,
         float *out, float const *response = nullptr);

  VarArray<DataArray<Vector2> *> m_ProjectorPixelCaches;
  VarArray<DataArray<Vector2> *> m_CameraPixelCaches;
  ModeledScreen *m_Screen = nullptr;
  VarArray<SimulatorOpticalObject *> m_SimProjectors;
  VarArray<SimulatorOpticalObject *> m_SimCameras;
  VarArray<DataArray<Vector3> *> m_ScreenPointSets;
  bool m_ShowOpticalObjects = false;
  double m_ProjectorGamma = 1.0;
  double m_ProjectorFallOff = 0.0;
  // The light of each signal value, 0..255.
  float m_Response[256];

private:
  // True when the camera's picture has the camera's size.
  bool HasCameraPicture(int i) const;

  // What the pictures keep from one to the next: which mesh triangle draws
  // each camera pixel, as long as the mesh's triangles, the cameras' pixels
  // of it, their pictures' sizes and the tolerance stay; and the
  // projectors' pictures turned into light, remade for every picture.
  struct Layout;
  struct CameraLayout;
  struct ProjectorLight;
  // The triangle that draws each pixel of a band of a camera's rows: the
  // last in mesh order whose inside test holds.
  void FindOwners(CameraLayout &camera, int const &y0, int const &y1,
                  std::vector<int> const &triangles) const;
  void MakeProjectorLight(int const &projector, unsigned const &numPoints);
  static void SumBrightTiles(ProjectorLight &projector);
  void MakeLightRows(int const &projector, int const &tile);
  void FindLitTriangles(int const &camera);
  // Rows y0 to y1 of a camera's picture, each byte written once.
  void DrawRows(int const &camera, int const &y0, int const &y1);
  Layout *m_Layout = nullptr;

  kvxNoCopyMacro(SimulatorEngine);
};
} // namespace kvx

#endif
