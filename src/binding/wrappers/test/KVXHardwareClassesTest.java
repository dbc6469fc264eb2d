import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import swig.KVXSwigWrapperJNI;

// The natives of the projector drivers and the hardware managers: each row
// once on a driver or manager of the engine, the rows that raise with their
// null argument, the chooser's tables read from a supported-projectors file
// of the test's own, and a manager that connects its configured projectors
// when first asked whether it talks to them.
public final class KVXHardwareClassesTest {
  interface Call {
    void run();
  }

  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    // The application object finds the installation beside the library.
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    // The chooser reads its table once, on first use.
    Path info = Paths.get(KVXProbe.calibrationLockFile()).getParent();
    if (!info.toAbsolutePath().normalize().startsWith(Check.root().toAbsolutePath().normalize())) {
      throw new IllegalStateException("the information folder is outside the installation: " + info);
    }
    Files.createDirectories(info.resolve("Projectors"));
    Files.write(info.resolve("Projectors/SupportedProjectors.txt"),
        "Vyr LX-1 FakeProjector\nVyr LX-2 FakeProjector\nSanyo PLV-Z5 FakeProjector\n"
            .getBytes(StandardCharsets.UTF_8));

    // Projector chooser.
    int makes = KVXSwigWrapperJNI.ProjectorChooser_GetNumberOfProjectorMakes();
    String[] names = KVXSwigWrapperJNI.ProjectorChooser_GetNamesOfProjectorMakes();
    Check.equal(2, makes, "the makes' count");
    Check.equal(makes, names.length, "one name per make");
    Check.equalArrays(new String[] {"Vyr", "Sanyo"}, names, "the makes");
    Check.equal(2, KVXSwigWrapperJNI.ProjectorChooser_GetNumberOfProjectorModels("Vyr"), "Vyr's models");
    Check.equalArrays(new String[] {"LX-1", "LX-2"},
        KVXSwigWrapperJNI.ProjectorChooser_GetNamesOfProjectorModels("Vyr"), "Vyr's model names");
    Check.equal(-1, KVXSwigWrapperJNI.ProjectorChooser_GetNumberOfProjectorModels("Acme"), "an unknown make");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorChooser_GetNamesOfProjectorModels("Acme").length,
        "an unknown make has no models");
    Check.equal("FakeProjector", KVXSwigWrapperJNI.ProjectorChooser_TranslateFullModelName("Sanyo", "PLV-Z5"),
        "a known model");
    Check.equal("UnknownProjector", KVXSwigWrapperJNI.ProjectorChooser_TranslateFullModelName("Acme", "Z"),
        "an unknown make and model");
    Check.equal("UnknownProjector", KVXSwigWrapperJNI.ProjectorChooser_TranslateFullModelName("Vyr", "LX-9"),
        "an unknown model");
    long byDefault = KVXSwigWrapperJNI.ProjectorChooser_GetProjectorConnection__SWIG_0();
    Check.that(byDefault != 0, "a driver of the configured type");
    KVXProbe.releaseObject(byDefault);

    // A driver.
    long driver = KVXSwigWrapperJNI.ProjectorChooser_GetProjectorConnection__SWIG_1("FakeProjector");
    Check.that(driver != 0, "a new driver");
    Check.equal("FakeProjector", KVXSwigWrapperJNI.ProjectorConnection_GetClassName(driver), "its class");
    Check.equal(false, KVXSwigWrapperJNI.ProjectorConnection_IsNull(driver), "not the null driver");
    Check.equal(false, KVXSwigWrapperJNI.ProjectorConnection_CanUseCommunicationClasses(driver), "old ports");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnection_InitializeProjector__SWIG_0(driver, "10.0.0.7", 0),
        "initialised");
    Check.equal("10.0.0.7", KVXSwigWrapperJNI.ProjectorConnection_GetAddress(driver), "its address");
    KVXSwigWrapperJNI.ProjectorConnection_InitializeProjector__SWIG_1(driver, "10.0.0.8", 0);
    long name = KVXProbe.newCell(4 * 128);
    KVXSwigWrapperJNI.ProjectorConnection_GetName(driver, name);
    Check.that(KVXProbe.getInt(name, 0) != 0, "the driver wrote its name");
    KVXProbe.freeCell(name);
    int[] ok = {0};
    for (Call c : new Call[] {() -> ok[0] |= KVXSwigWrapperJNI.ProjectorConnection_VisualVerify(driver),
             () -> ok[0] |= KVXSwigWrapperJNI.ProjectorConnection_SetDefaults(driver),
             () -> KVXSwigWrapperJNI.ProjectorConnection_InitializeProjectorColors(driver),
             () -> ok[0] |= KVXSwigWrapperJNI.ProjectorConnection_ShutterProjector(driver),
             () -> ok[0] |= KVXSwigWrapperJNI.ProjectorConnection_UnShutterProjector(driver),
             () -> ok[0] |= KVXSwigWrapperJNI.ProjectorConnection_LightBulbOn(driver),
             () -> ok[0] |= KVXSwigWrapperJNI.ProjectorConnection_LightBulbOff(driver),
             () -> KVXSwigWrapperJNI.ProjectorConnection_SelectVideoInput(driver, 1),
             () -> KVXSwigWrapperJNI.ProjectorConnection_GetUniqueIDFromPort(driver)}) {
      c.run();
    }
    Check.equal(0, ok[0], "the fake driver's operations succeed");
    long on = KVXProbe.newCell(4);
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnection_IsLightBulbOn(driver, on), "bulb state");
    KVXProbe.freeCell(on);
    int[] gain = {-7};
    int[] min = {-7};
    int[] max = {-7};
    if (KVXSwigWrapperJNI.ProjectorConnection_GetGainRange(driver, 0, min, max) == 0) {
      Check.that(min[0] <= max[0], "a gain range");
    }
    int setGain = KVXSwigWrapperJNI.ProjectorConnection_SetGain(driver, 0, 5);
    int getGain = KVXSwigWrapperJNI.ProjectorConnection_GetGain(driver, 0, gain);
    if (setGain == 0 && getGain == 0) {
      Check.equal(5, gain[0], "the gain set");
    }
    KVXSwigWrapperJNI.ProjectorConnection_IncreaseGain(driver, 0, 1);
    KVXSwigWrapperJNI.ProjectorConnection_DecreaseGain(driver, 0, 1);
    KVXSwigWrapperJNI.ProjectorConnection_GetMaxGainStep(driver);
    long state = KVXProbe.newCell(4 * 11);
    KVXSwigWrapperJNI.ProjectorConnection_GetState(driver, state);
    KVXSwigWrapperJNI.ProjectorConnection_SetState(driver, state);
    KVXProbe.freeCell(state);
    String stateFile = Check.scratch().resolve("driver.state").toString();
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnection_WriteState__SWIG_0(driver, stateFile), "state written");
    Check.that(Files.exists(Paths.get(stateFile)), "the state file");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnection_ReadState__SWIG_0(driver, stateFile), "state read");
    KVXSwigWrapperJNI.ProjectorConnection_WriteState__SWIG_1(driver);
    KVXSwigWrapperJNI.ProjectorConnection_ReadState__SWIG_1(driver);
    KVXSwigWrapperJNI.ProjectorConnection_SetSerialPortType(driver, "PassthroughSerialPort");
    Check.equal("PassthroughSerialPort", KVXSwigWrapperJNI.ProjectorConnection_GetSerialPortType(driver), "type");

    // The raising rows: exception class and text, nothing called.
    Object[][] raising = {
        {NullPointerException.class, "int & reference is null",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorConnection_IsLightBulbOn(driver, 0)},
        {NullPointerException.class, "array null",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorConnection_GetGain(driver, 0, null)},
        {IndexOutOfBoundsException.class, "Array must contain at least 1 element",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorConnection_GetGain(driver, 0, new int[0])},
        {NullPointerException.class, "array null",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorConnection_GetGainRange(driver, 0, null, max)},
        {NullPointerException.class, "null std::string",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorConnection_SetSerialPortType(driver, null)},
        {NullPointerException.class, "null std::wstring",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorChooser_GetNumberOfProjectorModels(null)},
        {NullPointerException.class, "null std::wstring",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorChooser_GetNamesOfProjectorModels(null)},
        {NullPointerException.class, "std::wstring const & reference is null",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorChooser_TranslateFullModelName(null, null)},
        {NullPointerException.class, "std::wstring const & reference is null",
            (Runnable) () -> KVXSwigWrapperJNI.ProjectorChooser_TranslateFullModelName("Vyr", null)},
    };
    for (Object[] r : raising) {
      @SuppressWarnings("unchecked")
      Class<? extends Throwable> type = (Class<? extends Throwable>) r[0];
      Check.throwsWith(type, (String) r[1], (Runnable) r[2], (String) r[1]);
    }
    // A null max array after the min array passed: min stays unwritten.
    int[] min2 = {-7};
    Check.throwsWith(NullPointerException.class, "array null",
        () -> KVXSwigWrapperJNI.ProjectorConnection_GetGainRange(driver, 0, min2, null), "null max");
    Check.equal(-7, min2[0], "nothing called for a null max array");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnection_VisualVerify(0), "null self");
    KVXProbe.releaseObject(driver);

    // Projector connection manager.
    long manager = KVXSwigWrapperJNI.ProjectorConnectionManager_New();
    Check.equal("ProjectorConnectionManager", KVXSwigWrapperJNI.ProjectorConnectionManager_GetClassName(manager),
        "class");
    Check.equal(80, KVXSwigWrapperJNI.ProjectorConnectionManager_GetMaxNumProjectorConnections(), "places");
    Check.equal(79, KVXSwigWrapperJNI.ProjectorConnectionManager_GetMaxProjectorConnectionID(), "last id");
    Check.equal(1, KVXSwigWrapperJNI.ProjectorConnectionManager_GetTalkToProjectors(manager),
        "initialised from the settings before answering");
    Check.equal(2, KVXSwigWrapperJNI.ProjectorConnectionManager_GetNumActiveProjectorConnections(manager),
        "the configured projectors connected");
    Check.equal("10.0.0.2", KVXSwigWrapperJNI.ProjectorConnection_GetAddress(
        KVXSwigWrapperJNI.ProjectorConnectionManager_GetProjectorConnection(manager, 1)), "the second address");
    Check.equal(true, KVXSwigWrapperJNI.ProjectorConnection_IsNull(
        KVXSwigWrapperJNI.ProjectorConnectionManager_GetProjectorConnection(manager, 200)), "out of range: null driver");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnectionManager_Initialize(manager), "initialise again");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnectionManager_ExpandArrayForCreatingConnections(manager, 4),
        "room up to index 3");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnectionManager_CreateProjectorConnection(manager, 3,
        "FakeProjector", "10.0.0.4"), "a fourth projector");
    Check.equal(3, KVXSwigWrapperJNI.ProjectorConnectionManager_GetNumActiveProjectorConnections(manager), "three");
    Check.that(KVXSwigWrapperJNI.ProjectorConnectionManager_CreateProjectorConnection(manager, 80,
        "FakeProjector", "x") != 0, "an id too big");
    KVXSwigWrapperJNI.ProjectorConnectionManager_SetDefaults(manager);
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnectionManager_WriteStateToDisk(manager), "states written");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnectionManager_ReadStateFromDisk(manager), "states read");
    KVXSwigWrapperJNI.ProjectorConnectionManager_WriteCommunicationPortsToDisk(manager);
    KVXSwigWrapperJNI.ProjectorConnectionManager_SetSerialPortType(manager, "PassthroughSerialPort");
    Check.equal("PassthroughSerialPort", KVXSwigWrapperJNI.ProjectorConnectionManager_GetSerialPortType(manager),
        "serial-port type");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnectionManager_GetUseVirtualSerialPorts(manager), "virtual ports");
    KVXSwigWrapperJNI.ProjectorConnectionManager_SetSendDefaults(manager, false);
    Check.equal(false, KVXSwigWrapperJNI.ProjectorConnectionManager_GetSendDefaults(manager), "send defaults");
    KVXSwigWrapperJNI.ProjectorConnectionManager_SetGoldStandardProjector(manager, 2);
    Check.equal(2, KVXSwigWrapperJNI.ProjectorConnectionManager_GetGoldStandardProjector(manager), "reference");
    KVXSwigWrapperJNI.ProjectorConnectionManager_SetTalkToProjectors(manager, 0);
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnectionManager_DisconnectProjectors(manager), "disconnected");
    Check.equal(0, KVXSwigWrapperJNI.ProjectorConnectionManager_GetNumActiveProjectorConnections(manager), "none");
    Check.throwsWith(NullPointerException.class, "null std::string",
        () -> KVXSwigWrapperJNI.ProjectorConnectionManager_SetSerialPortType(manager, null), "null type");
    KVXProbe.releaseObject(manager);

    // Warp engine manager.
    long warp = KVXSwigWrapperJNI.WarpEngineManager_New();
    Check.equal(warp, KVXSwigWrapperJNI.SWIGWarpEngineManagerUpcast(warp), "upcast");
    Check.equal("WarpEngineManager", KVXSwigWrapperJNI.WarpEngineManager_GetClassName(warp), "class");
    Check.equal(0, KVXSwigWrapperJNI.WarpEngineManager_GetTalkToWarpEngines(warp), "no warping hardware");
    Check.equal(0, KVXSwigWrapperJNI.WarpEngineManager_Initialize(warp), "initialised");
    Check.equal(0, KVXSwigWrapperJNI.WarpEngineManager_GetNumWarpEngines(warp), "no engines");
    KVXSwigWrapperJNI.WarpEngineManager_SetDisplayManager(warp, 0);
    KVXSwigWrapperJNI.WarpEngineManager_SetWarpNumber(warp, 2);
    KVXSwigWrapperJNI.WarpEngineManager_SetDisplaySignalResolution(warp, 1024, 768);
    long x = KVXProbe.newCell(4);
    long y = KVXProbe.newCell(4);
    KVXSwigWrapperJNI.WarpEngineManager_GetOffsetsForBigDisplayResolution(warp, 0, x, y);
    Check.throwsWith(NullPointerException.class, "int & reference is null",
        () -> KVXSwigWrapperJNI.WarpEngineManager_GetOffsetsForBigDisplayResolution(warp, 0, 0, y), "null x");
    Check.throwsWith(NullPointerException.class, "int & reference is null",
        () -> KVXSwigWrapperJNI.WarpEngineManager_GetOffsetsForBigDisplayResolution(warp, 0, x, 0), "null y");
    KVXProbe.freeCell(x);
    KVXProbe.freeCell(y);
    KVXSwigWrapperJNI.WarpEngineManager_UploadWarpMaps(warp);
    KVXSwigWrapperJNI.WarpEngineManager_EnableWarpingBoxes(warp);
    KVXSwigWrapperJNI.WarpEngineManager_DisableWarpingBoxes(warp);
    KVXSwigWrapperJNI.WarpEngineManager_BlankOutputOfWarpEngine(warp, 0);
    KVXSwigWrapperJNI.WarpEngineManager_UnBlankOutputOfWarpEngine(warp, 0);
    Check.equal(0, KVXSwigWrapperJNI.WarpEngineManager_Reset(warp), "reset");
    Check.equal(0, KVXSwigWrapperJNI.WarpEngineManager_GetUseGraphicsCardOverlap(warp), "overlap switch");
    KVXSwigWrapperJNI.WarpEngineManager_SetPerColorGeometry(warp, 1);
    Check.equal(1, KVXSwigWrapperJNI.WarpEngineManager_GetPerColorGeometry(warp), "per-colour geometry");
    KVXSwigWrapperJNI.WarpEngineManager_SetHardwareBusyCallback(warp, 0, 0);
    KVXProbe.releaseObject(warp);

    // Service information and the image across projectors.
    long service = KVXSwigWrapperJNI.TroubleShootingManager_New();
    Check.equal(service, KVXSwigWrapperJNI.SWIGTroubleShootingManagerUpcast(service), "upcast");
    Check.equal("TroubleShootingManager", KVXSwigWrapperJNI.TroubleShootingManager_GetClassName(service), "class");
    Check.equal(0, KVXSwigWrapperJNI.TroubleShootingManager_ServicePreparations(service), "service prepared");
    KVXSwigWrapperJNI.TroubleShootingManager_CollectCalibrationRun(service);
    KVXProbe.releaseObject(service);
    long show = KVXSwigWrapperJNI.ShowImageAcrossProjectors_New();
    Check.equal(show, KVXSwigWrapperJNI.SWIGShowImageAcrossProjectorsUpcast(show), "upcast");
    Check.equal("ShowImageAcrossProjectors", KVXSwigWrapperJNI.ShowImageAcrossProjectors_GetClassName(show), "class");
    KVXSwigWrapperJNI.ShowImageAcrossProjectors_UseOverlaps(show);
    KVXSwigWrapperJNI.ShowImageAcrossProjectors_CanWeUseSDKToShowImages(show);
    KVXSwigWrapperJNI.ShowImageAcrossProjectors_SetWireFrameMode(show, true);
    Check.equal(true, KVXSwigWrapperJNI.ShowImageAcrossProjectors_GetWireFrameMode(show), "wire frame");
    KVXSwigWrapperJNI.ShowImageAcrossProjectors_SetEmulateResults(show, true);
    Check.equal(true, KVXSwigWrapperJNI.ShowImageAcrossProjectors_GetEmulateResults(show), "emulate");
    KVXProbe.releaseObject(show);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }
}
