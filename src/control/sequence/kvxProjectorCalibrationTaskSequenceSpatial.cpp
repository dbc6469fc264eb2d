// The steps of kvx::ProjectorCalibrationTaskSequence that turn the
// measurements into calibration data and warps, balance colours, measure the
// lens distortion and show pictures across the projectors.
#include "kvxProjectorCalibrationTaskSequence.h"

#include "kvxCameraGroup.h"
#include "kvxCameraManager.h"
#include "kvxCameraToScreenTransform.h"
#include "kvxChooser.h"
#include "kvxClassInitializer.h"
#include "kvxColorBalanceManager.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxCreateMeshWarpingRepresentation.h"
#include "kvxCreateOpenMesh.h"
#include "kvxData2D.h"
#include "kvxDecoupleRadialKeystone.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxDisplayManager.h"
#include "kvxEmulateCameraProjectorSystemFromData.h"
#include "kvxErrorHelper.h"
#include "kvxFormMapping.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxImageWriter.h"
#include "kvxOpenMesh.h"
#include "kvxProjectorCalibrationManyGrids.h"
#include "kvxProjectorConnectionManager.h"
#include "kvxRadialLensWarp.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxShowImageAcrossProjectors.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivityManager.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxWarpEngineManager.h"
#include "kvxWin32OpenGLRenderWindow.h"
#include "kvxWindowsReadImageFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvx
{
int ProjectorCalibrationTaskSequence::ScreenTransformData(int const &color)
{
  m_CameraToScreen->ResetCameraToScreenWarp();
  m_CameraToScreen->ResetMemoryExceptWarp();
  if (m_GeometryManager->GetPerColorGeometry())
  {
    m_CameraToScreen->SetAllProjectorCalibration(
        m_NumDisplay, m_GeometryManager->GetAllGeometryCalibration(color));
  }
  else
  {
    m_CameraToScreen->SetAllProjectorCalibration(m_NumDisplay,
                                                 m_GeometryManager->GetAllGeometryCalibration());
  }
  m_CameraToScreen->SetPerColorGeometry(0);
  SpatialConnectivity *connectivity = m_ConnectivityManager->GetCurrentConnectivity();
  m_CameraToScreen->SetSpatialConnectivity(connectivity);
  m_ScreenToTexture->SetSpatialConnectivity(connectivity);
  if (int const code = m_CameraToScreen->Update())
  {
    return code;
  }
  m_CameraToScreen->ResetMemoryExceptWarp();
  return KVX_SUCCESS;
}

FormMapping *
ProjectorCalibrationTaskSequence::CreateMapFormer(int const &count,
                                                  ProjectorCalibrationBase **calibrations)
{
  FormMapping *former = FormMapping::New();
  former->SetScreenToTextureSpace(m_ScreenToTexture);
  former->SetDisplay(GetDisplay());
  former->SetAllProjectorCalibration(count, calibrations);
  CreateWarpingRepresentation *writer = GetMainRepresentationCreator();
  former->SetRepresentationCreator(writer);
  if (writer)
  {
    writer->SetUseFrustumView(m_UseFrustumView);
  }
  former->SetScreenRegion(m_ScreenRegion);
  former->ClassInitialize();
  // Where the content's edge runs along a projector's edge (the content is
  // a projector's rectangle) nothing lies beyond it to fade into.
  former->SetContentEdgeIsNoBlendSide(true);
  // Where a frame ends inside the area two other projectors light (in a
  // stack) the blend fades it out within a few pixels: the cells beside it
  // are halved once more.
  former->SetBorderSubdivideIncrease(1);
  return former;
}

int ProjectorCalibrationTaskSequence::FormTheMapping(FormMapping *former)
{
  kvxMessageMacro(<< "About to form mapping");
  int const code = former->Update();
  kvxMessageMacro(<< "Done forming mapping");
  return code;
}

int ProjectorCalibrationTaskSequence::ProcessMonochromeSpatialCalibration()
{
  // The diagnostic pictures of the screen sampling are written while the
  // mapping is formed and the warps are written, and are all done when the
  // step ends, whichever way it ends.
  struct PicturesDone
  {
    CameraToScreenTransform *Transform;
    ~PicturesDone()
    {
      if (Transform)
      {
        Transform->FinishPictures();
        Transform->SetPicturesAfterUpdate(0);
      }
    }
  } const done{m_CameraToScreen};
  if (m_CameraToScreen)
  {
    m_CameraToScreen->SetPicturesAfterUpdate(1);
  }
  if (!m_MapFormer)
  {
    if (int const code = ScreenTransformData(-1))
    {
      return code;
    }
    m_MapFormer = CreateMapFormer(m_NumDisplay, m_GeometryManager->GetAllGeometryCalibration());
    // None unless the intensities were measured in this run.
    m_MapFormer->SetSpatialIntensityVariations(m_IntensityMeasurer);
    // A failed mapping must not reach the writers: they would write a result
    // from it. The map former is dropped, so a rerun forms it again.
    if (int const code = FormTheMapping(m_MapFormer))
    {
      kvxErrorMacro(<< "The mapping could not be formed; no warp data is written");
      ReleaseCountedObject(m_MapFormer);
      return code;
    }
  }
  CreateWarpingRepresentation *writer = m_MapFormer->GetRepresentationCreator();
  if (m_CorrectIntensities)
  {
    if (int const code = CorrectTheIntensities(writer))
    {
      return code;
    }
  }
  m_DelayedError = Chooser::CreateAdditionalMonochromeWarpingRepresentations(writer);
  // Also after a correction: the corrector last ran the writer before its
  // final pass and the smoothing, so only this run writes the final alphas.
  if (int const code = writer ? writer->Update() : KVX_INVALID_PARAMETERS)
  {
    kvxErrorMacro(<< "Problems in the Main Mesh Creator");
    return code;
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationTaskSequence::ProcessMultiColorSpatialCalibration()
{
  int result = KVX_SUCCESS;
  for (int c = 0; c < 3; ++c)
  {
    if (int const code = ScreenTransformData(c))
    {
      return code;
    }
    ReleaseCountedObject(m_MapFormer);
    m_MapFormer = CreateMapFormer(m_NumDisplay, m_GeometryManager->GetAllGeometryCalibration(c));
    result = FormTheMapping(m_MapFormer);
    // As in the monochrome step: a failed mapping reaches no writer.
    if (result)
    {
      kvxErrorMacro(<< "The mapping could not be formed; no warp data is written");
      ReleaseCountedObject(m_MapFormer);
      return result;
    }
    CreateWarpingRepresentation *writer = m_MapFormer->GetRepresentationCreator();
    if (writer)
    {
      writer->SetMeshGroupNumber(c);
    }
    m_DelayedError = Chooser::CreateAdditionalMonochromeWarpingRepresentations(writer);
    if (c == 0)
    {
      kvxErrorMacro(<< "Not set up to do lateral color with the default "
                    << "software warping representation.  Using the "
                    << "mesh for the first color to be calibrated.");
      if (!writer || writer->Update())
      {
        kvxErrorMacro(<< "Problems in the Main Mesh Creator");
      }
    }
    ReleaseCountedObject(m_MapFormer);
  }
  return result;
}

int ProjectorCalibrationTaskSequence::BalanceColors()
{
  if (m_ColorBalanceFailure)
  {
    return m_ColorBalanceFailure;
  }
  if (!m_ColorBalanceManager->GetActiveColorBalancer())
  {
    if (int const code = m_ConnectivityGraph->FormAdjacencyArray())
    {
      m_ColorBalanceFailure = code;
      return code;
    }
    // The balancer drives one projector connection per display: with fewer
    // it would read past the connections.
    m_ProjectorConnectionManager->Initialize();
    int const connections = m_ProjectorConnectionManager->GetNumActiveProjectorConnections();
    if (connections < m_NumDisplay)
    {
      char text[ErrorHelper::CustomErrorMessageSize];
      std::snprintf(text, sizeof(text),
                    "You are connected to %d Projectors but %d Displays. The two numbers should "
                    "agree.",
                    connections, m_NumDisplay);
      kvxErrorMacro(<< text);
      return ErrorHelper::ErrorWithCustomMessage(KVX_WRONG_NUMBER_OF_PROJECTOR_CONNECTIONS, text);
    }
    m_ColorBalanceManager->InitializeActiveColorBalancer();
    ProjectorColorBalance3 *balancer = m_ColorBalanceManager->GetActiveColorBalancer();
    if (!balancer)
    {
      m_ColorBalanceFailure = KVX_FAILED_TO_ALLOCATE_MEMORY;
      return m_ColorBalanceFailure;
    }
    int const layer = m_ColorBalanceManager->GetActiveColorBalanceLayer();
    balancer->SetConnectivityGraph(m_ConnectivityGraph);
    balancer->SetLayerToCalibrate(layer);
    balancer->SetAllProjectors(m_NumDisplay,
                               m_ProjectorConnectionManager->GetProjectorConnections(),
                               m_GeometryManager->GetAllGeometryCalibration());
    balancer->ClassInitialize();
    balancer->SetGoldStandardProjector(m_ProjectorConnectionManager->GetGoldStandardProjector());
    if (layer > 0)
    {
      float gold[3] = {0.0f, 0.0f, 0.0f};
      m_ColorBalanceManager->GetReferenceRGB(gold);
      balancer->SetGoldMeasurements(gold);
    }
    balancer->SetDisplay(GetDisplay());
    balancer->SetCameraGroup(GetCameraGroup());
    balancer->SetOverlapFractionX(0.2f);
    balancer->SetOverlapFractionY(0.0f);
    balancer->SetUseCurvedColorImages(m_UseCurvedColorImages);
    if (m_UseCurvedColorImages)
    {
      balancer->SetGeometryCalibrationMesh(CreateMeshWarpingRepresentation::m_CalibrationMesh,
                                           CreateMeshWarpingRepresentation::m_Tuv,
                                           CreateMeshWarpingRepresentation::m_Alpha);
    }
  }
  int const result = m_ColorBalanceManager->BalanceColorsAllLayers();
  if (result != KVX_SUCCESS &&
      !ErrorHelper::AreErrorsTheSame(result, KVX_TASK_SEQUENCE_MAINTAIN_CONTROL))
  {
    m_ColorBalanceFailure = result;
  }
  return result;
}

int ProjectorCalibrationTaskSequence::MeasureRadialDistortion()
{
  auto *grids = dynamic_cast<ProjectorCalibrationManyGrids *>(GetGeometryCalibration(0));
  if (!grids)
  {
    kvxErrorMacro(<< "Measuring the radial distortion needs a many-grids calibration");
    return KVX_INVALID_PARAMETERS;
  }
  int gridWidth = 0;
  int gridHeight = 0;
  DataArray<Vector2> *points = grids->GetRawPointData(gridWidth, gridHeight);
  RunLengthEncodedImage<unsigned char> const *bright = grids->GetDeprecatedBrightImage();
  if (!points || !bright)
  {
    kvxErrorMacro(<< "Measuring the radial distortion needs the spots and the bright picture");
    return KVX_INVALID_PARAMETERS;
  }
  auto decouple = MakeNew<DecoupleRadialKeystone>();
  decouple->SetImageSizeX(bright->GetNumx());
  decouple->SetImageSizeY(bright->GetNumy());
  decouple->SetGridWidth(gridWidth);
  decouple->SetGridHeight(gridHeight);
  decouple->SetImagePoints(points);
  int const code = decouple->Update();
  if (code == KVX_SUCCESS && decouple->GetRadialWarp())
  {
    RadialLensWarp const *r = decouple->GetRadialWarp();
    kvxMessageMacro(<< ": radial: k0 *r k1*r^3 k2^r^5" << r->Getk0() << " " << r->Getk1() << " "
                    << r->Getk2());
  }
  return code;
}

int ProjectorCalibrationTaskSequence::CorrectAndProcessResults()
{
  auto convert = MakeNew<SpotMeasurementsToCalibrationData>();
  convert->SetDisplay(GetDisplay());
  convert->SetCameraGroup(GetCameraGroup());
  convert->SetAllProjectorCalibration(m_GeometryManager->GetNumDisplay(),
                                      m_GeometryManager->GetAllGeometryCalibration());
  convert->ClassInitialize();
  // On the Quayward screen (set now, or by its override when the cameras
  // are fitted) the correspondences beyond the spots come from the screen
  // model (kvx::ScreenToInputSpace), which holds them further beyond the
  // frame than the camera picture's continuation.
  bool const quayward =
      m_ScreenRegion && (m_ScreenRegion->GetScreenType() == ScreenRegion::QuaywardAWT ||
                         m_ScreenRegion->GetQuaywardAWT().GetScreenTypeOverride());
  convert->SetContinuedOnScreen(quayward && m_CameraToScreen->GetContinueOnScreen() != 0);
  convert->SetKeepRawData(true);
  // Only 0 is returned: the conversion reports its own trouble.
  convert->Update();
  return KVX_SUCCESS;
}

// Showing pictures ------------------------------------------------------------------

int ProjectorCalibrationTaskSequence::DisplayDefaultImage()
{
  Display *display = GetDisplay();
  if (!display)
  {
    return KVX_INVALID_PARAMETERS;
  }
  std::string const file = m_DisplayManager->GetImageFileName();
  if (DrivesOneWarpEnginePerDisplay())
  {
    display->SetShowInitialLineImage(1);
    display->Clear();
    int const engines = m_UploadOldWarps ? m_WarpEngineManager->EnableWarpingBoxes()
                                         : m_WarpEngineManager->UploadWarpMaps();
    int const shown = LoadTextureInWarpEngine(file.c_str());
    return engines ? engines : shown;
  }
  return LoadTexture(file.c_str());
}

int ProjectorCalibrationTaskSequence::LoadTexture(char const *file)
{
  if (m_UseFrustumView)
  {
    return LoadTextureWithFrustumView();
  }
  int on = 0;
  int const error = m_WarpEngineManager->AreWarpingBoxesEnabled(on);
  if (error == KVX_SUCCESS && on)
  {
    return LoadTextureInWarpEngine(file);
  }
  kvxMessageMacro(<< "loading texture from file");
  kvxMessageMacro(<< "isOn" << on);
  kvxMessageMacro(<< "overlap" << m_WarpEngineManager->GetUseGraphicsCardOverlap());
  kvxMessageMacro(<< "error " << error);
  return m_ShowImage->LoadTexture(std::string(file ? file : ""));
}

int ProjectorCalibrationTaskSequence::LoadTextureInWarpEngine(char const *file)
{
  Display *display = GetDisplay();
  if (!display)
  {
    return KVX_INVALID_PARAMETERS;
  }
  auto reader = SmartPointer<WindowsReadImageFile>::Take(WindowsReadImageFile::New());
  reader->SetFileName(file);
  if (int const code = reader->Update())
  {
    return code;
  }
  kvxMessageMacro(<< "read the file successfully.");
  Data2D<unsigned char, 3> const *picture = reader->GetOutput();
  int const W = picture ? picture->GetWidth() : 0;
  int const H = picture ? picture->GetHeight() : 0;
  display->Clear();
  for (int i = display->GetNumMonitorUsed() - 1; i >= 0; --i)
  {
    int xoff = 0;
    int yoff = 0;
    m_WarpEngineManager->GetOffsetsForBigDisplayResolution(i, xoff, yoff);
    kvxMessageMacro(<< "disp xoff yoff " << i << " " << xoff << " " << yoff);
    int left = 0, top = 0, right = 0, bottom = 0;
    display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    int x1 = xoff + (right - left);
    int y1 = yoff + (bottom - top);
    kvxMessageMacro(<< "subregion-almost " << xoff << " " << yoff << " " << x1 << " " << y1);
    x1 = std::min(x1, W);
    y1 = std::min(y1, H);
    kvxMessageMacro(<< "subregion " << xoff << " " << yoff << " " << x1 << " " << y1);
    int const x0 = std::max(xoff, 0);
    int const y0 = std::max(yoff, 0);
    if (x0 >= x1 || y0 >= y1)
    {
      continue;
    }
    int const w = x1 - x0;
    int const h = y1 - y0;
    std::vector<unsigned char> piece(static_cast<size_t>(w) * static_cast<size_t>(h) * 3u);
    for (int y = 0; y < h; ++y)
    {
      std::memcpy(&piece[static_cast<size_t>(y) * static_cast<size_t>(w) * 3u],
                  picture->GetPixel(x0, y0 + y), static_cast<size_t>(w) * 3u);
    }
    display->PushBytes(i, static_cast<unsigned>(left), static_cast<unsigned>(top),
                       static_cast<unsigned>(left + w), static_cast<unsigned>(top + h),
                       piece.data());
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationTaskSequence::LoadTextureWithFrustumView()
{
  Display *display = GetDisplay();
  if (!display)
  {
    return KVX_INVALID_PARAMETERS;
  }
  int on = 0;
  bool const warp = m_WarpEngineManager->AreWarpingBoxesEnabled(on) != KVX_SUCCESS || !on;
  EmulateCameraProjectorSystemFromData::EmulateResultsBeginIfAppropriate(1);
  for (int i = display->GetNumMonitorUsed() - 1; i >= 0; --i)
  {
    Data2D<unsigned char, 3> *picture = GenerateImageFromFrustum(i, warp);
    if (!picture)
    {
      continue;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    display->PushBytes(i, static_cast<unsigned>(left), static_cast<unsigned>(top),
                       static_cast<unsigned>(left + picture->GetWidth()),
                       static_cast<unsigned>(top + picture->GetHeight()),
                       picture->GetDataPointer());
    EmulateCameraProjectorSystemFromData::EmulateResultsPushBytes(i, picture);
    picture->UnRegister();
  }
  EmulateCameraProjectorSystemFromData::EmulateResultsFinalize();
  return KVX_SUCCESS;
}

Data2D<unsigned char, 3> *
ProjectorCalibrationTaskSequence::GenerateImageFromFrustum(int const &i, bool const &warp)
{
  Display *display = GetDisplay();
  int left = 0, top = 0, right = 0, bottom = 0;
  display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
  int const w = right - left;
  int const h = bottom - top;
  DataArray<OpenMesh *> const *meshes = CreateOpenMesh::GetMeshesToFillIn();
  OpenMesh const *mesh = meshes && static_cast<unsigned>(i) < meshes->GetNumElements()
                             ? meshes->GetDataPointer()[i]
                             : nullptr;
  if (w <= 0 || h <= 0 || !mesh)
  {
    kvxErrorMacro(<< "No frustum for projector " << i);
    return nullptr;
  }
  auto window = SmartPointer<Win32OpenGLRenderWindow>::Take(Win32OpenGLRenderWindow::New());
  window->SetOffScreenRendering(0);
  window->SetSize(w, h);
  window->Initialize();
  kvxMessageMacro(<< "Supports OpenGL" << window->SupportsOpenGL());
  kvxMessageMacro(<< "Hardware Acceleration" << window->IsDirect());
  kvxMessageMacro(<< "ReportCapabilities" << window->ReportCapabilities());

  SoftmergeSDK_Frustum frustum;
  std::memcpy(&frustum, &mesh->m_PerspectiveXOffset, sizeof(frustum));
  window->SetFrustum(frustum, 0.001, 10.0);
  ClassInitializer::Get("FrustumViewBackgroundGray", m_FrustumViewBackgroundGray, -1, -1, 255);
  ClassInitializer::Get("FrustumSphereNumLong", m_FrustumSphereNumLong, 600, 0, 100000);
  window->DrawSphere(1.0, m_FrustumSphereNumLong, m_FrustumSphereNumLong,
                     m_FrustumViewBackgroundGray);
  if (warp)
  {
    window->WarpBackBuffer(mesh);
  }
  window->Frame();
  unsigned char *rgb = window->GetPixelData(0, 0, w - 1, h - 1, 0);
  if (!rgb)
  {
    kvxErrorMacro(<< "No picture read back for projector " << i);
    return nullptr;
  }
  Data2D<unsigned char, 3> *picture = Data2D<unsigned char, 3>::New();
  picture->SetWidth(w);
  picture->SetHeight(h);
  if (picture->Allocate() != KVX_SUCCESS)
  {
    delete[] rgb;
    picture->UnRegister();
    return nullptr;
  }
  // OpenGL hands the bottom row first.
  size_t const row = static_cast<size_t>(w) * 3u;
  for (int y = 0; y < h; ++y)
  {
    std::memcpy(picture->GetPixel(0, h - 1 - y), rgb + static_cast<size_t>(y) * row, row);
  }
  delete[] rgb;
  // For diagnosis, in the temporary directory (below the temporary root).
  std::string const name = std::string(DirectoryInitializer::GetTempDirectoryName()) +
                           "opengl-results" + std::to_string(i) + ".tif";
  ImageWriter::Write(name.c_str(), picture);
  return picture;
}
} // namespace kvx
