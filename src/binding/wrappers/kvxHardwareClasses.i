// The projector drivers and the hardware managers as the Java side sees
// them: the driver base, the projector chooser's tables of makes and
// models, and the managers of projectors, warping hardware, service
// information and the image shown across all projectors. The chooser's
// makes and the warping boxes' flag are written by hand elsewhere.
%{
#include "kvxDisplayManager.h"
#include "kvxProjectorChooser.h"
#include "kvxProjectorConnection.h"
#include "kvxProjectorConnectionManager.h"
#include "kvxShowImageAcrossProjectors.h"
#include "kvxTroubleShootingManager.h"
#include "kvxWarpEngineManager.h"
%}

// The model names of a make: an unknown make gets no table, which goes out
// as an empty array.
%apply std::wstring const *KVX_WSTRING_LIST { std::wstring const *GetNamesOfProjectorModels };

// The translated model name takes both names as references.
%typemap(in) std::wstring const &KVX_WSTRING_REF (std::wstring text) %{
  if (!$input)
  {
    SWIG_JavaThrowException(jenv, SWIG_JavaNullPointerException,
                            "std::wstring const & reference is null");
    return $null;
  }
  if (!kvx::jni::ToWString(jenv, $input, text))
  {
    return $null;
  }
  $1 = &text;
%}

namespace kvx
{
class CommunicationBase;
class DeprecatedSerialPort;

class ProjectorConnection : public Object
{
public:
  virtual int InitializeProjector(char *address, DeprecatedSerialPort *(*factory)(std::string));
  virtual int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string));
  virtual bool CanUseCommunicationClasses();
  virtual void GetName(wchar_t *const name);
  bool IsNull() const;
  virtual int VisualVerify();
  virtual int SetDefaults();
  virtual int InitializeProjectorColors();
  virtual int ShutterProjector();
  virtual int UnShutterProjector();
  virtual int LightBulbOn();
  virtual int LightBulbOff();
  virtual int IsLightBulbOn(int &on);
  virtual int IncreaseGain(int const &channel, int const &step);
  virtual int DecreaseGain(int const &channel, int const &step);
  virtual int GetGain(int const &channel, int &KVX_INT_CELL);
  virtual int SetGain(int const &channel, int const &value);
  virtual int GetGainRange(int const &channel, int &KVX_INT_CELL, int &KVX_INT_CELL);
  virtual int GetMaxGainStep();
  void GetState(int *const state);
  virtual void SetState(int const *const state);
  int WriteState(char const *const file);
  int ReadState(char const *const file);
  int WriteState();
  int ReadState();
  int GetUniqueIDFromPort() const;
  virtual int SelectVideoInput(int input);
  void SetSerialPortType(std::string const &type);
  std::string GetSerialPortType() const;
  std::string GetAddress() const;
  char const *GetClassName() const;
};

class ProjectorChooser
{
public:
  static ProjectorConnection *GetProjectorConnection();
  static ProjectorConnection *GetProjectorConnection(char const *type);
  static int GetNumberOfProjectorMakes();
  static int GetNumberOfProjectorModels(std::wstring make);
  static std::wstring const *GetNamesOfProjectorModels(std::wstring make);
  static std::wstring TranslateFullModelName(std::wstring const &KVX_WSTRING_REF,
                                             std::wstring const &KVX_WSTRING_REF);
};

class ProjectorConnectionManager : public Object
{
public:
  static ProjectorConnectionManager *New();
  int Initialize();
  int CreateProjectorConnection(unsigned int i, char const *type, char *address);
  int ExpandArrayForCreatingConnections(int const &n);
  int DisconnectProjectors();
  int SetDefaults();
  int WriteStateToDisk();
  int ReadStateFromDisk();
  int WriteCommunicationPortsToDisk();
  ProjectorConnection *GetProjectorConnection(int const &i);
  int GetNumActiveProjectorConnections();
  void SetSerialPortType(std::string const &type);
  std::string GetSerialPortType() const;
  int GetUseVirtualSerialPorts() const;
  void SetTalkToProjectors(int const &talk);
  int GetTalkToProjectors();
  void SetSendDefaults(bool const &send);
  bool GetSendDefaults() const;
  void SetGoldStandardProjector(int const &i);
  int GetGoldStandardProjector() const;
  static int GetMaxNumProjectorConnections();
  static int GetMaxProjectorConnectionID();
  char const *GetClassName() const;
};

class WarpEngineManager : public Object
{
public:
  typedef void (*HardwareBusyCallback)(int const &status, Object const *data);
  static WarpEngineManager *New();
  int Initialize();
  int Reset();
  void SetDisplayManager(DisplayManager *manager);
  void SetWarpNumber(int number);
  void SetDisplaySignalResolution(int const &x, int const &y);
  void GetOffsetsForBigDisplayResolution(int const &i, int &x, int &y);
  int UploadWarpMaps();
  int EnableWarpingBoxes();
  int DisableWarpingBoxes();
  int BlankOutputOfWarpEngine(int const &i);
  int UnBlankOutputOfWarpEngine(int const &i);
  int GetNumWarpEngines();
  int GetTalkToWarpEngines();
  int GetUseGraphicsCardOverlap() const;
  void SetPerColorGeometry(int const &v);
  int GetPerColorGeometry() const;
  void SetHardwareBusyCallback(HardwareBusyCallback callback, Object *data);
  char const *GetClassName() const;
};

class TroubleShootingManager : public Object
{
public:
  static TroubleShootingManager *New();
  int ServicePreparations();
  int CollectCalibrationRun();
  char const *GetClassName() const;
};

class ShowImageAcrossProjectors : public Object
{
public:
  static ShowImageAcrossProjectors *New();
  bool UseOverlaps();
  bool CanWeUseSDKToShowImages();
  void SetWireFrameMode(bool const &on);
  bool GetWireFrameMode() const;
  void SetEmulateResults(bool const &on);
  bool GetEmulateResults() const;
  char const *GetClassName() const;
};
} // namespace kvx
