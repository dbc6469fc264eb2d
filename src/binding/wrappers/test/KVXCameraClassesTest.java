import swig.KVXSwigWrapperJNI;

// The natives of the cameras and calibration managers, through the
// simulator camera that the camera manager connects to: every row once with
// valid arguments, and the null rules and edge cases.
public final class KVXCameraClassesTest {
  public static void main(String[] args) {
    KVXProbe.load();
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();

    // Camera manager.
    long cameras = KVXSwigWrapperJNI.CameraManager_New();
    Check.equal("CameraManager", KVXSwigWrapperJNI.CameraManager_GetClassName(cameras), "class name");
    // No places before Init: the first camera is the null camera that the
    // engine keeps for every camera manager.
    long nullCamera = KVXSwigWrapperJNI.CameraManager_GetFirstCamera(cameras);
    Check.that(nullCamera != 0, "the null camera before Init");
    Check.equal(nullCamera, KVXSwigWrapperJNI.CameraManager_GetNthCamera(cameras, -1), "the engine's null camera");
    KVXSwigWrapperJNI.CameraManager_SetNumCamera(cameras, 1);
    KVXSwigWrapperJNI.CameraManager_SetCameraCalibrationFileName(cameras, null);
    KVXSwigWrapperJNI.CameraManager_SetCameraCalibrationFileName(cameras, "lens.txt");
    KVXSwigWrapperJNI.CameraManager_SetDesiredCameraName(cameras, "Simulator");
    KVXSwigWrapperJNI.CameraManager_SetCanonCameraPortType(cameras, "USB");
    Check.throwsWith(NullPointerException.class, "null std::string",
        () -> KVXSwigWrapperJNI.CameraManager_SetCanonCameraPortType(cameras, null), "a null port type");
    KVXSwigWrapperJNI.CameraManager_Init(cameras);
    int connected = KVXSwigWrapperJNI.CameraManager_ConnectToAllCameras(cameras);
    System.out.println("simulator connection: " + connected);
    Check.equal(KVXSwigWrapperJNI.CameraManager_ReConnectToCamera(cameras, 0),
        KVXSwigWrapperJNI.CameraManager_ReConnectToFirstCamera(cameras), "reconnecting the first camera");
    KVXSwigWrapperJNI.CameraManager_DidWeSuccessfullyConnectToAllCameras(cameras);
    KVXSwigWrapperJNI.CameraManager_DidWeSuccessfullyConnectToACamera(cameras, 0);
    Check.equal(1, KVXSwigWrapperJNI.CameraManager_GetNumCameras(cameras), "one simulated camera");
    long camera = KVXSwigWrapperJNI.CameraManager_GetFirstCamera(cameras);
    Check.that(camera != 0, "the simulator camera");
    Check.equal(camera, KVXSwigWrapperJNI.CameraManager_GetNthCamera(cameras, 0), "the first is the 0th");
    Check.equal(0, KVXSwigWrapperJNI.CameraManager_GetListOfConnectedButNotWorkingCameras(cameras).length,
        "no list: an empty array");
    Check.equal(null, KVXSwigWrapperJNI.CameraManager_GetListOfConnectedButNotWorkingCameras(0), "null self");

    // Camera.
    Check.equal("SimulatorCamera", KVXSwigWrapperJNI.Camera_GetClassName(camera), "class name");
    Check.equal("SimulatorCamera", KVXSwigWrapperJNI.Object_GetClassName(camera), "class name through the base");
    KVXSwigWrapperJNI.Camera_Update(camera);
    KVXSwigWrapperJNI.Camera_GetColorOrder(camera);
    KVXSwigWrapperJNI.Camera_IncreaseGain(camera);
    KVXSwigWrapperJNI.Camera_DecreaseGain(camera);
    KVXSwigWrapperJNI.Camera_GetISOSpeed(camera);
    Check.equal(50, KVXSwigWrapperJNI.Camera_SetISOSpeed(camera, 100), "the simulator sets no ISO speed");
    KVXSwigWrapperJNI.Camera_IncreaseISOSpeed(camera);
    KVXSwigWrapperJNI.Camera_DecreaseISOSpeed(camera);
    KVXSwigWrapperJNI.Camera_DoesCameraSupportAnyVideoProperties(camera);
    KVXSwigWrapperJNI.Camera_DoesCameraSupportVideoProperty(camera, 0);
    KVXSwigWrapperJNI.Camera_SetProperty(camera, 0, 5);
    for (int property = 0; property < 10; ++property) {
      Check.equal(-1, KVXSwigWrapperJNI.Camera_GetVideoPropertyMax(camera, property), "max of property " + property);
      Check.equal(-1, KVXSwigWrapperJNI.Camera_GetVideoPropertyMin(camera, property), "min");
      Check.equal(-1, KVXSwigWrapperJNI.Camera_GetVideoPropertyValue(camera, property), "value");
      Check.equal(-1, KVXSwigWrapperJNI.Camera_GetVideoPropertyStep(camera, property), "step");
    }
    KVXSwigWrapperJNI.Camera_SetDesiredCameraName(camera, "Simulator");
    KVXSwigWrapperJNI.Camera_SetDesiredCameraName(camera, null);
    Check.that(KVXSwigWrapperJNI.Camera_GetActualCameraName(camera) != null, "actual camera name");
    Check.that(KVXSwigWrapperJNI.Camera_GetLastImageFileTaken(camera) != null, "last image file");
    Check.that(KVXSwigWrapperJNI.Camera_ReadCalibrationData(camera, "no such lens file") != 0, "a missing lens file");
    KVXSwigWrapperJNI.Camera_ReadCalibrationData(camera, null);
    KVXSwigWrapperJNI.Camera_MaskOutput(camera);
    KVXSwigWrapperJNI.Camera_SubtractBackground(camera);
    float focal = KVXSwigWrapperJNI.Camera_GetFocalLengthInPixels(camera);
    Check.equal(focal > 0, KVXSwigWrapperJNI.Camera_IsFocalLengthKnown(camera), "known exactly when positive");
    KVXSwigWrapperJNI.Camera_SetSaveCameraImages(camera, 1);
    Check.equal(1, KVXSwigWrapperJNI.Camera_GetSaveCameraImages(camera), "save images");
    KVXSwigWrapperJNI.Camera_SetSaveCameraImages(camera, 0);
    KVXSwigWrapperJNI.Camera_SetDesired16bit(camera, 1);
    Check.equal(1, KVXSwigWrapperJNI.Camera_GetDesired16bit(camera), "16 bit");
    KVXSwigWrapperJNI.Camera_SetResolutionRange(camera, 3);
    Check.equal(3, KVXSwigWrapperJNI.Camera_GetResolutionRange(camera), "resolution range");
    KVXSwigWrapperJNI.Camera_SetGainAdjustmentType(camera, KVXSwigWrapperJNI.KVX_GAIN_ADJUST_SHUTTER_get());
    Check.equal(2, KVXSwigWrapperJNI.Camera_GetGainAdjustmentType(camera), "gain adjustment");
    KVXSwigWrapperJNI.Camera_SetImageCount(camera, 7);
    Check.equal(7, KVXSwigWrapperJNI.Camera_GetImageCount(camera), "image count");
    KVXSwigWrapperJNI.CameraManager_TakeAndSetBackgroundImages(cameras);
    Check.equal(0, KVXSwigWrapperJNI.CameraManager_SetNthCamera(cameras, 0, camera), "the same camera again");

    // Focal lengths of 0 and below are unknown.
    long plainCamera = KVXProbe.newCameraWithPicture(0, 1, 1, new int[0]);
    Check.equal(0f, KVXSwigWrapperJNI.Camera_GetFocalLengthInPixels(plainCamera) > 0 ? 1f : 0f, "no focal length");
    Check.that(!KVXSwigWrapperJNI.Camera_IsFocalLengthKnown(plainCamera), "unknown focal length");
    Check.equal(-1, KVXSwigWrapperJNI.Camera_GetVideoPropertyMax(plainCamera, 3), "max on another camera");
    KVXProbe.releaseObject(plainCamera);

    // Calibration manager.
    long geometry = KVXSwigWrapperJNI.GeometryCalibrationManager_New();
    // The application made the class-wide manager first.
    Check.that(KVXSwigWrapperJNI.GeometryCalibrationManager_GetManager() != 0, "a current manager");
    Check.equal("GeometryCalibrationManager", KVXSwigWrapperJNI.GeometryCalibrationManager_GetClassName(geometry), "class name");
    Check.equal(geometry, KVXSwigWrapperJNI.SWIGGeometryCalibrationManagerUpcast(geometry), "upcast");
    KVXSwigWrapperJNI.GeometryCalibrationManager_ClassInitialize(geometry);
    Check.that(!KVXSwigWrapperJNI.GeometryCalibrationManager_IsInitialized(geometry), "no calibration objects yet");
    KVXSwigWrapperJNI.GeometryCalibrationManager_CheckBrightImages(geometry);
    Check.equal(KVXSwigWrapperJNI.GeometryCalibrationManager_ReadProjectorCalibrationFromDisk__SWIG_0(geometry),
        KVXSwigWrapperJNI.GeometryCalibrationManager_ReadProjectorCalibrationFromDisk__SWIG_1(geometry),
        "both read overloads alike");
    Check.equal(KVXSwigWrapperJNI.GeometryCalibrationManager_WriteProjectorCalibrationToDisk__SWIG_0(geometry),
        KVXSwigWrapperJNI.GeometryCalibrationManager_WriteProjectorCalibrationToDisk__SWIG_1(geometry),
        "both write overloads alike");
    KVXSwigWrapperJNI.GeometryCalibrationManager_SetNumDisplay(geometry, 2);
    Check.equal(2, KVXSwigWrapperJNI.GeometryCalibrationManager_GetNumDisplay(geometry), "displays");
    KVXSwigWrapperJNI.GeometryCalibrationManager_SetUseManyGrids(geometry, 1);
    Check.equal(1, KVXSwigWrapperJNI.GeometryCalibrationManager_GetUseManyGrids(geometry), "many grids");
    KVXSwigWrapperJNI.GeometryCalibrationManager_SetAllSpotsGuaranteedVisible(geometry, 1);
    Check.equal(1, KVXSwigWrapperJNI.GeometryCalibrationManager_GetAllSpotsGuaranteedVisible(geometry), "all spots");
    KVXSwigWrapperJNI.GeometryCalibrationManager_SetUseBackCamera(geometry, true);
    Check.that(KVXSwigWrapperJNI.GeometryCalibrationManager_GetUseBackCamera(geometry), "back camera");
    KVXSwigWrapperJNI.GeometryCalibrationManager_SetCharacterizeProjectorColors(geometry, true);
    Check.that(KVXSwigWrapperJNI.GeometryCalibrationManager_GetCharacterizeProjectorColors(geometry), "colours");
    KVXSwigWrapperJNI.GeometryCalibrationManager_SetPerColorGeometry(geometry, 1);
    Check.equal(1, KVXSwigWrapperJNI.GeometryCalibrationManager_GetPerColorGeometry(geometry), "per colour");
    KVXSwigWrapperJNI.GeometryCalibrationManager_Reset(geometry);

    // Camera-to-screen transform.
    long transform = KVXSwigWrapperJNI.CameraToScreenTransform_New();
    Check.equal("CameraToScreenTransform", KVXSwigWrapperJNI.CameraToScreenTransform_GetClassName(transform), "class name");
    Check.equal(transform, KVXSwigWrapperJNI.SWIGCameraToScreenTransformUpcast(transform), "upcast");
    KVXSwigWrapperJNI.CameraToScreenTransform_ClassInitialize(transform);
    KVXSwigWrapperJNI.CameraToScreenTransform_SetTransformType(transform,
        KVXSwigWrapperJNI.CameraToScreenTransform_TransUseRatio_get());
    Check.equal(7, KVXSwigWrapperJNI.CameraToScreenTransform_GetTransformType(transform), "transform type");
    Check.equal(-1, KVXSwigWrapperJNI.CameraToScreenTransform_GetNumDisplay(transform), "no displays yet");
    KVXSwigWrapperJNI.CameraToScreenTransform_SetPerColorGeometry(transform, 1);
    Check.equal(1, KVXSwigWrapperJNI.CameraToScreenTransform_GetPerColorGeometry(transform), "per colour");
    KVXSwigWrapperJNI.CameraToScreenTransform_Update(transform);
    KVXSwigWrapperJNI.CameraToScreenTransform_ResetCameraToScreenWarp(transform);
    KVXSwigWrapperJNI.CameraToScreenTransform_ResetMemoryExceptWarp(transform);
    KVXSwigWrapperJNI.CameraToScreenTransform_Reset(transform);

    // A null self gives the zero result and calls nothing.
    Check.equal(0, KVXSwigWrapperJNI.Camera_GetVideoPropertyMax(0, 1), "null camera");
    Check.equal(0, KVXSwigWrapperJNI.CameraManager_GetNumCameras(0), "null manager");
    Check.equal(0, KVXSwigWrapperJNI.GeometryCalibrationManager_ReadProjectorCalibrationFromDisk__SWIG_1(0), "null");

    KVXSwigWrapperJNI.Object_Release(transform);
    KVXSwigWrapperJNI.Object_Release(geometry);
    KVXSwigWrapperJNI.Object_Release(cameras);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }

  private KVXCameraClassesTest() {}
}
